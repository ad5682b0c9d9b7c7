/*
 * Decodes Ogg Vorbis held in memory through vorbisfile, which reads the bytes by callbacks over a
 * MemorySource cursor. State keeps that cursor, the owner that keeps the bytes alive, and the
 * decoder, which is cleared only once it has opened. open accepts a stream only within the channel
 * limit and with a rate that fits an int, and both reads reject a chained part whose shape
 * differs. endsWithEndOfStream reads pages from the tail only, to tell whether the stream's last
 * page ends it.
 */
#include "lime/media/VorbisStream.h"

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

// Returns only whole items, so a remainder shorter than itemSize reads as the end: with size 10,
// position 7, itemSize 2 and count 5, one item (2 bytes) is copied and position becomes 9.
std::size_t readMemory(void* out, std::size_t itemSize, std::size_t count, void* source) {
  auto* src = static_cast<MemorySource*>(source);
  if (itemSize == 0) return 0;
  const std::size_t items = std::min(count, (src->size - src->position) / itemSize);
  std::memcpy(out, src->data + src->position, items * itemSize);
  src->position += items * itemSize;
  return items;
}

// Refuses any target before 0 or past the end: with size 100 and position 40, SEEK_CUR by 70 fails
// because 70 > 60, while -40 moves to 0.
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

}  // namespace

struct VorbisStream::State {
  MemorySource source;
  utils::SharedBytes owner;
  OggVorbis_File file;
  bool opened = false;
  // A return from open after the decoder opened destroys State, and this clears the file there
  // too.
  ~State() {
    if (opened) ov_clear(&file);
  }
};

VorbisStream::VorbisStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
VorbisStream::~VorbisStream() = default;

std::unique_ptr<VorbisStream> VorbisStream::open(utils::SharedBytes bytes, int maxChannels) {
  if (!bytes) return nullptr;
  // Pointer and size are taken before the bytes move into the owner, which keeps that same buffer
  // alive.
  const std::uint8_t* data = bytes->data();
  const std::size_t size = bytes->size();
  return open(data, size, std::move(bytes), maxChannels);
}

std::unique_ptr<VorbisStream> VorbisStream::open(const std::uint8_t* bytes, std::size_t size, utils::SharedBytes owner,
                                                 int maxChannels) {
  if (bytes == nullptr || size == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->source = MemorySource{bytes, size};
  state->owner = std::move(owner);
  // No close callback: the memory belongs to the owner.
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  // On failure ov_open_callbacks has already cleared the file.
  if (ov_open_callbacks(&state->source, &state->file, nullptr, 0, callbacks) != 0) return nullptr;
  state->opened = true;
  const vorbis_info* info = ov_info(&state->file, -1);
  if (info == nullptr || info->channels < 1 || info->channels > maxChannels || info->rate < 1 ||
      info->rate > 0x7fffffff) {
    return nullptr;
  }
  std::unique_ptr<VorbisStream> stream(new VorbisStream(std::move(state)));
  stream->channels_ = info->channels;
  stream->sampleRate_ = int(info->rate);
  return stream;
}

std::uint64_t VorbisStream::declaredFrames() const {
  const ogg_int64_t total = ov_pcm_total(&state_->file, -1);
  return total > 0 ? std::uint64_t(total) : 0;
}

long VorbisStream::read(std::int16_t* out, std::size_t maxFrames) {
  // Arguments ask for signed 16-bit words in native byte order.
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  const std::size_t frameBytes = sizeof(std::int16_t) * std::size_t(channels_);
  // Capping at 1 << 30 bytes keeps the int cast in range.
  const std::size_t wanted = std::min<std::size_t>(maxFrames * frameBytes, 1u << 30);
  int link = 0;
  const long got = ov_read(&state_->file, reinterpret_cast<char*>(out), int(wanted), bigEndian, 2, 1, &link);
  if (got <= 0) return got == 0 ? 0 : -1;  // a hole or a bad packet: the stream is damaged
  if (!sameShape(link)) return -1;
  // Bytes become frames: 4096 bytes of stereo are 1024 frames.
  return got / long(frameBytes);
}

long VorbisStream::readFloat(float**& channels, std::size_t maxFrames) {
  int link = 0;
  // The frame count is capped so the int cast stays in range.
  const long got = ov_read_float(&state_->file, &channels, int(std::min<std::size_t>(maxFrames, 1u << 20)), &link);
  if (got <= 0) return got == 0 ? 0 : -1;
  if (!sameShape(link)) return -1;
  return got;
}

// link_ starts at -1, so the first read always checks the current part's info against the shape
// open recorded.
bool VorbisStream::sameShape(int link) {
  if (link == link_) return true;
  const vorbis_info* info = ov_info(&state_->file, -1);
  if (info == nullptr || info->channels != channels_ || info->rate != sampleRate_) return false;
  link_ = link;
  return true;
}

bool VorbisStream::seek(std::uint64_t frame) { return ov_pcm_seek(&state_->file, ogg_int64_t(frame)) == 0; }

bool endsWithEndOfStream(const std::uint8_t* data, std::size_t size) {
  // A page is at most 27 + 255 + 255 * 255 bytes, so the last one lies within that
  // tail: only the tail is searched, rather than checksumming every page.
  constexpr std::size_t kMaxPage = 27 + 255 + 255 * 255;
  // kMaxPage is 65307, so 200000 bytes are searched from offset 134693.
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
    // A positive result is a page, a negative one skipped bytes, and 0 means more bytes are
    // needed.
    const long result = ogg_sync_pageseek(&sync, &page);
    if (result > 0) {
      lastWasEnd = ogg_page_eos(&page) != 0;
      continue;
    }
    if (result < 0) continue;  // skipped bytes that are not a page; the decoder reports holes
    // With every byte fed and no page left, lastWasEnd holds the flag of the last page found, or
    // false when none was.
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

}  // namespace lime::media
