#include "lime/media/AudioBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include <ogg/ogg.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace lime::media {
namespace {

// Bytes in memory as a seekable source for vorbisfile, which then reads the stream's
// length from its last page.
struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
};

std::size_t readMemory(void* out, std::size_t itemSize, std::size_t count, void* source) {
  auto* src = static_cast<MemorySource*>(source);
  if (itemSize == 0) return 0;
  const std::size_t items = std::min(count, (src->size - src->position) / itemSize);
  std::memcpy(out, src->data + src->position, items * itemSize);
  src->position += items * itemSize;
  return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* src = static_cast<MemorySource*>(source);
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = ogg_int64_t(src->position);
      break;
    case SEEK_END:
      base = ogg_int64_t(src->size);
      break;
    default:
      return -1;
  }
  if (offset < -base || offset > ogg_int64_t(src->size) - base) return -1;
  src->position = std::size_t(base + offset);
  return 0;
}

long tellMemory(void* source) { return long(static_cast<MemorySource*>(source)->position); }

// vorbisfile stops quietly at the end of the bytes, so a cut file would decode as a
// shorter sound. A whole stream ends with a page flagged end-of-stream; checks that
// the last intact page of the bytes is one.
bool endsWithEndOfStream(const std::uint8_t* data, std::size_t size) {
  // A page is at most 27 + 255 + 255 * 255 bytes, so the last one lies within that
  // tail: only the tail is searched, rather than checksumming every page.
  constexpr std::size_t kMaxPage = 27 + 255 + 255 * 255;
  if (size > kMaxPage) {
    data += size - kMaxPage;
    size = kMaxPage;
  }
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool lastWasEnd = false;
  constexpr std::size_t kFeed = 64 * 1024;
  std::size_t fed = 0;
  for (;;) {
    ogg_page page;
    const long result = ogg_sync_pageseek(&sync, &page);
    if (result > 0) {
      lastWasEnd = ogg_page_eos(&page) != 0;
      continue;
    }
    if (result < 0) continue;  // skipped bytes that are not a page; the decoder reports holes
    if (fed == size) break;
    const std::size_t n = std::min(kFeed, size - fed);
    char* buffer = ogg_sync_buffer(&sync, long(n));
    if (buffer == nullptr) break;
    std::memcpy(buffer, data + fed, n);
    ogg_sync_wrote(&sync, long(n));
    fed += n;
  }
  ogg_sync_clear(&sync);
  return lastWasEnd;
}

}  // namespace

std::shared_ptr<AudioBuffer> AudioBuffer::fromBytes(const utils::Bytes& bytes) {
  return fromBytes(bytes.data(), bytes.size());
}

std::shared_ptr<AudioBuffer> AudioBuffer::fromBytes(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return nullptr;
  if (!endsWithEndOfStream(bytes, size)) return nullptr;

  MemorySource source{bytes, size};
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  OggVorbis_File file;
  // On failure ov_open_callbacks has already cleared the file.
  if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) return nullptr;
  struct Closer {
    OggVorbis_File* file;
    ~Closer() { ov_clear(file); }
  } closer{&file};

  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 ||
      info->rate > 0x7fffffff) {
    return nullptr;
  }
  auto buffer = std::make_shared<AudioBuffer>();
  buffer->channels = info->channels;
  buffer->sampleRate = static_cast<int>(info->rate);
  buffer->bitsPerSample = 16;

  // The declared length (from the last page's granule position) only sizes the first
  // allocation, and only when it is plausible for the file's size; the decoded
  // samples decide the rest.
  constexpr std::uint64_t kPlausibleExpansion = 64;
  const ogg_int64_t declaredFrames = ov_pcm_total(&file, -1);
  if (declaredFrames > 0 && std::uint64_t(declaredFrames) <= kMaxDecodedBytes) {
    const std::uint64_t declaredBytes = std::uint64_t(declaredFrames) * 2u * std::uint64_t(buffer->channels);
    if (declaredBytes <= kMaxDecodedBytes && declaredBytes <= kPlausibleExpansion * std::uint64_t(size)) {
      buffer->data.reserve(std::size_t(declaredFrames) * std::size_t(buffer->channels));
    }
  }

  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  constexpr std::size_t kMaxSamples = kMaxDecodedBytes / sizeof(std::int16_t);
  std::int16_t chunk[8192];
  int currentLink = -1;
  for (;;) {
    int link = 0;
    const long got = ov_read(&file, reinterpret_cast<char*>(chunk), sizeof chunk, bigEndian, 2, 1, &link);
    if (got == 0) break;
    if (got < 0) return nullptr;  // a hole or a bad packet: the stream is damaged
    if (link != currentLink) {
      const vorbis_info* linkInfo = ov_info(&file, -1);
      if (linkInfo == nullptr || linkInfo->channels != buffer->channels || linkInfo->rate != buffer->sampleRate) {
        return nullptr;  // one buffer cannot hold parts of different shape
      }
      currentLink = link;
    }
    const std::size_t samples = std::size_t(got) / sizeof(std::int16_t);
    if (buffer->data.size() + samples > kMaxSamples) return nullptr;
    buffer->data.insert(buffer->data.end(), chunk, chunk + samples);
  }
  // Only a declared length that was too long leaves spare room worth giving back.
  if (buffer->data.capacity() - buffer->data.size() > buffer->data.size() / 8) buffer->data.shrink_to_fit();
  return buffer;
}

std::shared_ptr<AudioBuffer> AudioBuffer::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::media
