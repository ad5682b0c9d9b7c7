#include "lime/utils/AssetBundle.h"

#include <cstdint>
#include <string>

#include "lime/utils/Deflate.h"
#include "runtime/Error.h"

namespace lime::utils {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralDirectory = 0x02014B50;
constexpr std::uint32_t kEndOfCentralDirectory = 0x06054B50;
constexpr std::uint32_t kDataDescriptor = 0x08074B50;

// Only bits 1 and 2 (compression options), 3 (data descriptor) and 11 (UTF-8 names)
// are understood; encryption and the rest are refused.
constexpr std::uint16_t kForbiddenFlags = 0xF7F1;
constexpr std::uint16_t kFlagDataDescriptor = 1 << 3;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;

constexpr std::size_t kLocalHeaderSize = 30;

[[noreturn]] void invalidZip() { throw runtime::Error("Invalid Zip Data"); }

// A bounds-checked little-endian cursor over the archive. Every read that would run
// past the end is a truncated archive.
class Cursor {
 public:
  explicit Cursor(const Bytes& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  const std::uint8_t* here() const { return data_ + pos_; }

  void need(std::size_t count) const {
    if (count > remaining()) invalidZip();
  }
  void skip(std::size_t count) {
    need(count);
    pos_ += count;
  }
  std::uint16_t u16() {
    need(2);
    std::uint16_t value = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return value;
  }
  std::uint32_t u32() {
    need(4);
    std::uint32_t value = static_cast<std::uint32_t>(data_[pos_]) | static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
                          static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return value;
  }
  std::uint32_t peek32() const {
    Cursor copy = *this;
    return copy.u32();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The extra field is a run of (tag, size, payload) records that must fill it exactly.
// Tags are not interpreted.
void checkExtraField(const std::uint8_t* extra, std::size_t length) {
  std::size_t pos = 0;
  while (pos < length) {
    if (length - pos < 4) throw runtime::Error("Invalid extra fields data");
    std::size_t recordSize = static_cast<std::size_t>(extra[pos + 2] | extra[pos + 3] << 8);
    pos += 4;
    if (recordSize > length - pos) throw runtime::Error("Invalid extra fields data");
    pos += recordSize;
  }
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::fromBytes(const Bytes& bytes) {
  auto bundle = std::make_shared<AssetBundle>();
  Cursor in(bytes);

  // Reading stops at the central directory, or where the input ends cleanly
  // between entries (the central directory is never needed).
  while (in.remaining() > 0) {
    std::uint32_t signature = in.u32();
    if (signature == kCentralDirectory || signature == kEndOfCentralDirectory) break;
    if (signature != kLocalHeader) invalidZip();

    in.need(kLocalHeaderSize - 4);
    in.u16();  // version needed
    std::uint16_t flags = in.u16();
    std::uint16_t method = in.u16();
    in.u16();  // modification time
    in.u16();  // modification date
    in.u32();  // CRC-32, never verified
    std::uint32_t compressedSize = in.u32();
    std::uint32_t uncompressedSize = in.u32();
    std::uint16_t nameLength = in.u16();
    std::uint16_t extraLength = in.u16();

    if ((flags & kForbiddenFlags) != 0) throw runtime::Error("Unsupported flags " + std::to_string(flags));
    if (method != kMethodStored && method != kMethodDeflate) {
      throw runtime::Error("Unsupported compression " + std::to_string(method));
    }

    in.need(nameLength);
    std::string name(reinterpret_cast<const char*>(in.here()), nameLength);
    in.skip(nameLength);

    in.need(extraLength);
    checkExtraField(in.here(), extraLength);
    in.skip(extraLength);

    auto content = std::make_shared<Bytes>();
    bool descriptorFollows = (flags & kFlagDataDescriptor) != 0;
    if (method == kMethodDeflate && descriptorFollows) {
      // The sizes are written after the data, so the stream's own end marks where
      // the descriptor starts.
      std::size_t consumed = 0;
      *content = Deflate::inflateRaw(in.here(), in.remaining(), &consumed, uncompressedSize);
      in.skip(consumed);
    } else {
      in.need(compressedSize);
      if (method == kMethodDeflate) {
        *content = Deflate::inflateRaw(in.here(), compressedSize, nullptr, uncompressedSize);
      } else {
        content->assign(in.here(), in.here() + compressedSize);
      }
      in.skip(compressedSize);
    }

    if (descriptorFollows) {
      // The descriptor's signature is optional; its CRC and sizes are not needed,
      // except as a check on a stored entry: its length came from the header, and a
      // header that left the size to the descriptor (streamed writers write 0) means
      // the data was cut at the wrong place. Refuse rather than misread what follows.
      in.need(4);
      if (in.peek32() == kDataDescriptor) in.skip(4);
      in.u32();  // CRC-32
      std::uint32_t descriptorCompressedSize = in.u32();
      in.u32();  // uncompressed size
      if (method == kMethodStored && descriptorCompressedSize != compressedSize) invalidZip();
    }

    bundle->data[name] = std::move(content);
    bundle->paths.push_back(std::move(name));
  }
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::fromFile(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::utils
