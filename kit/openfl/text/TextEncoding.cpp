#include "openfl/text/TextEncoding.h"

#include "runtime/TextScan.h"

namespace openfl::text {

std::u32string decodeUtf8(std::string_view text) {
  // At most one character a byte: written in place, then cut to what was decoded.
  std::u32string out(text.size(), U'\0');
  char32_t* to = out.data();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      *to++ = char32_t(*p++);
      continue;
    }
    std::size_t length = runtime::detail::utf8SequenceLength(p, end);
    if (length == 0) {
      *to++ = U'\uFFFD';
      ++p;
      continue;
    }
    auto byte = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(p[i])); };
    *to++ = length == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
            : length == 3
                ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    p += length;
  }
  out.resize(std::size_t(to - out.data()));
  // Text of mostly multi-byte characters would keep several times its room.
  if (out.size() < out.capacity() / 2) out.shrink_to_fit();
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) runtime::detail::appendUtf8(out, c);
  return out;
}

}  // namespace openfl::text
