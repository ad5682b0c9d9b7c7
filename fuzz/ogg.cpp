// Ogg Vorbis decoding over arbitrary bytes: no crash, no runaway allocation, and a
// sound that decodes holds whole frames. Each input is tried as it is and with its
// page checksums made right, so mutations reach past the checksum test into the
// Vorbis headers and packets.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lime/media/AudioBuffer.h"

namespace {

void decode(const std::uint8_t* data, std::size_t size) {
  const auto buffer = lime::media::AudioBuffer::fromBytes(data, size);
  if (buffer &&
      (buffer->channels < 1 || buffer->sampleRate < 1 || buffer->data.size() % std::size_t(buffer->channels) != 0)) {
    std::abort();
  }
}

// Rewrites the checksum of each page that starts where the previous one ended.
void fixChecksums(std::vector<std::uint8_t>& ogg) {
  for (std::size_t pos = 0; pos + 27 <= ogg.size();) {
    if (std::memcmp(&ogg[pos], "OggS", 4) != 0) break;
    const std::size_t segments = ogg[pos + 26];
    if (pos + 27 + segments > ogg.size()) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += ogg[pos + 27 + i];
    if (pos + 27 + segments + body > ogg.size()) break;
    ogg_page page;
    page.header = &ogg[pos];
    page.header_len = long(27 + segments);
    page.body = &ogg[pos + 27 + segments];
    page.body_len = long(body);
    ogg_page_checksum_set(&page);
    pos += 27 + segments + body;
  }
}

}  // namespace

// libvorbisfile 1.3.7 itself loses 8 bytes when it gives up on some chained files
// with a broken later link (plain ov_fopen and ov_clear do the same; seed
// broken-second-link.ogg). Nothing the caller holds can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decode(data, size);
  std::vector<std::uint8_t> fixed(data, data + size);
  fixChecksums(fixed);
  decode(fixed.data(), fixed.size());
  return 0;
}
