#include "lime/utils/AssetBundle.h"

#include <unistd.h>

#include <algorithm>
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

[[noreturn]] void tooLarge(const std::string& name, std::size_t limit) {
  throw runtime::Error("Zip entry \"" + name + "\" takes the bundle past its inflated size limit of " +
                       std::to_string(limit) + " bytes");
}

// The fixed part of a local header, after its signature.
struct LocalHeader {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::string name;
};

LocalHeader readLocalHeader(Cursor& in) {
  LocalHeader header;
  in.need(kLocalHeaderSize - 4);
  in.u16();  // version needed
  header.flags = in.u16();
  header.method = in.u16();
  in.u16();  // modification time
  in.u16();  // modification date
  in.u32();  // CRC-32, never verified
  header.compressedSize = in.u32();
  header.uncompressedSize = in.u32();
  std::uint16_t nameLength = in.u16();
  std::uint16_t extraLength = in.u16();

  if ((header.flags & kForbiddenFlags) != 0) throw runtime::Error("Unsupported flags " + std::to_string(header.flags));
  if (header.method != kMethodStored && header.method != kMethodDeflate) {
    throw runtime::Error("Unsupported compression " + std::to_string(header.method));
  }

  in.need(nameLength);
  header.name.assign(reinterpret_cast<const char*>(in.here()), nameLength);
  in.skip(nameLength);

  in.need(extraLength);
  checkExtraField(in.here(), extraLength);
  in.skip(extraLength);
  return header;
}

// Places an entry's data: where it starts, how long it is and what it inflates to.
// Only a streamed Deflate entry, or one whose header gives a size Deflate cannot
// reach, is walked here; the rest is left to inflate().
AssetBundle::Entry placeData(Cursor& in, const LocalHeader& header, std::size_t budget) {
  AssetBundle::Entry entry;
  entry.name = header.name;
  entry.deflated = header.method == kMethodDeflate;
  entry.offset = in.position();
  bool streamed = (header.flags & kFlagDataDescriptor) != 0;
  if (entry.deflated && streamed) {
    // The sizes are written after the data, so the stream's own end marks where
    // the descriptor starts.
    Deflate::Extent extent = Deflate::measure(in.here(), in.remaining(), budget);
    entry.length = extent.compressed;
    entry.inflatedSize = extent.inflated;
  } else {
    in.need(header.compressedSize);
    entry.length = header.compressedSize;
    entry.inflatedSize = entry.deflated ? header.uncompressedSize : header.compressedSize;
    // A size Deflate cannot reach from this much data is a lie; count the real one.
    if (entry.deflated && !Deflate::plausible(entry.length, entry.inflatedSize)) {
      entry.inflatedSize = Deflate::measure(in.here(), entry.length, budget).inflated;
    }
  }
  // Past the budget the scan stops at once; where the data ends no longer matters.
  if (entry.inflatedSize <= budget) in.skip(entry.length);
  return entry;
}

// The descriptor after a streamed entry: its signature is optional, and its CRC and
// sizes are not needed (a stored entry's length is the header's).
void skipDescriptor(Cursor& in) {
  in.need(4);
  if (in.peek32() == kDataDescriptor) in.skip(4);
  in.u32();  // CRC-32
  in.u32();  // compressed size
  in.u32();  // uncompressed size
}

}  // namespace

std::size_t AssetBundle::inflatedLimit() {
  // Half the machine's memory: a bundle that inflates past it cannot be played here.
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return std::size_t{1} << 32;
  return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

bool AssetBundle::Allowance::take(std::size_t count) {
  std::size_t left = spare_.load();
  do {
    if (count > left) return false;
  } while (!spare_.compare_exchange_weak(left, left - count));
  return true;
}

std::vector<AssetBundle::Entry> AssetBundle::scan(const Bytes& bytes, std::size_t limit, std::size_t& spare) {
  std::vector<Entry> entries;
  Cursor in(bytes);
  std::size_t total = 0;

  // Reading stops at the central directory, or where the input ends cleanly
  // between entries (the central directory is never needed).
  while (in.remaining() > 0) {
    std::uint32_t signature = in.u32();
    if (signature == kCentralDirectory || signature == kEndOfCentralDirectory) break;
    if (signature != kLocalHeader) invalidZip();

    LocalHeader header = readLocalHeader(in);
    Entry entry = placeData(in, header, limit - total);
    if (entry.inflatedSize > limit - total) tooLarge(entry.name, limit);
    total += entry.inflatedSize;
    if ((header.flags & kFlagDataDescriptor) != 0) skipDescriptor(in);
    entries.push_back(std::move(entry));
  }
  spare = limit - total;
  return entries;
}

Bytes AssetBundle::inflate(const Bytes& bytes, const Entry& entry, Allowance& allowance) {
  const std::uint8_t* data = bytes.data() + entry.offset;
  if (!entry.deflated) return Bytes(data, data + entry.length);
  if (auto exact = Deflate::inflateExact(data, entry.length, entry.inflatedSize)) return std::move(*exact);
  // The header's size was wrong (or the stream is faulty): walk it for the real size
  // and the exact error, and take what it needs past its stated size before
  // allocating.
  const std::size_t most = entry.inflatedSize + std::min(allowance.spare(), SIZE_MAX - 1 - entry.inflatedSize);
  Deflate::Extent extent = Deflate::measure(data, entry.length, most);
  if (extent.inflated > most) tooLarge(entry.name, allowance.limit());
  if (extent.inflated > entry.inflatedSize && !allowance.take(extent.inflated - entry.inflatedSize)) {
    tooLarge(entry.name, allowance.limit());
  }
  return Deflate::inflateMeasured(data, extent);
}

AssetBundle::Placed AssetBundle::place(const Bytes& bytes, std::size_t limit) {
  Placed placed;
  std::size_t spare = 0;
  placed.entries = scan(bytes, limit, spare);
  placed.allowance = std::make_shared<Allowance>(limit, spare);
  return placed;
}

std::shared_ptr<AssetBundle> AssetBundle::fromBytes(const Bytes& bytes, std::size_t limit) {
  auto bundle = std::make_shared<AssetBundle>();
  Placed placed = place(bytes, limit);
  for (auto& entry : placed.entries) {
    bundle->data[entry.name] = std::make_shared<const Bytes>(inflate(bytes, entry, *placed.allowance));
    bundle->paths.push_back(std::move(entry.name));
  }
  return bundle;
}

}  // namespace lime::utils
