/*
 * A hash map from the full Key to its texture, paired with a list of keys from most to least
 * recently used; each slot keeps its list position, so find and insert move it to the front in
 * constant time. Each texture counts width*height*4 bytes toward the cap, and trim drops from the
 * list's back.
 */
#include "openfl/_internal/renderer/gl/GlRasterCache.h"

#include <bit>
#include <functional>

namespace openfl::_internal::renderer::gl {

namespace {

std::size_t textureBytes(int width, int height) { return std::size_t(width) * std::size_t(height) * 4; }

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

}  // namespace

// Every field that operator== compares goes into the hash, so equal keys hash equally.
std::size_t GlRasterCache::KeyHash::operator()(const Key& key) const {
  std::size_t seed = std::hash<std::uint64_t>()(key.version);
  combine(seed, std::hash<std::uint64_t>()(key.extra));
  for (double value : {key.a, key.b, key.c, key.d, key.deviceScale}) combine(seed, std::hash<double>()(value));
  for (int value : {key.subpixelX, key.subpixelY, key.x, key.y, key.width, key.height}) {
    combine(seed, std::hash<int>()(value));
  }
  return seed;
}

GlRasterCache::~GlRasterCache() {
  for (auto& [key, slot] : entries_) glDeleteTextures(1, &slot.entry.texture);
}

const GlRasterCache::Entry* GlRasterCache::find(const Key& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  uses_.splice(uses_.begin(), uses_, found->second.use);
  return &found->second.entry;
}

// A texture already under this key is deleted and its bytes taken off before the new one is
// counted.
const GlRasterCache::Entry& GlRasterCache::insert(const Key& key, GLuint texture, int width, int height) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    bytes_ -= textureBytes(found->second.entry.width, found->second.entry.height);
    glDeleteTextures(1, &found->second.entry.texture);
    uses_.erase(found->second.use);
    entries_.erase(found);
  }
  uses_.push_front(key);
  Slot& slot = entries_[key];
  slot.entry = {texture, width, height};
  slot.use = uses_.begin();
  bytes_ += textureBytes(width, height);
  // The new key sits at the list's front, so the loop stops on it only once it is the last entry:
  // with a 4 MB cap, a 2048x1024 texture (8 MB) evicts everything else and stays.
  trim(&key);
  return slot.entry;
}

void GlRasterCache::setCapBytes(std::size_t capBytes) {
  capBytes_ = capBytes;
  // A lowered cap can empty the cache; with a cap of 0, every texture goes.
  trim(nullptr);
}

void GlRasterCache::trim(const Key* keep) {
  // A texture dropped after this frame's draw that used it is kept alive by GL until
  // that draw is done.
  while (bytes_ > capBytes_ && !uses_.empty()) {
    const Key& oldest = uses_.back();
    if (keep && oldest == *keep) break;
    auto found = entries_.find(oldest);
    bytes_ -= textureBytes(found->second.entry.width, found->second.entry.height);
    glDeleteTextures(1, &found->second.entry.texture);
    entries_.erase(found);
    uses_.pop_back();
  }
}

}  // namespace openfl::_internal::renderer::gl
