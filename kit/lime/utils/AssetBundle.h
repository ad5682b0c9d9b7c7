#pragma once
// A zip archive read entry by entry from its local headers: each entry's bytes by
// name (a later entry of the same name replaces an earlier one) and the names in
// archive order, repeats included.
//
// Reading starts at the first byte and stops at a central-directory or
// end-of-central-directory signature, or where the input ends exactly between two
// entries (the central directory is never needed). Names are kept byte for byte.
// CRCs are not checked; the uncompressed size in a local header is tried, and the
// stream walked for its real size when it does not check out.
// Entries with flag bit 3 are followed by a data descriptor (signature optional)
// whose fields are skipped: a Deflate entry's data ends where its stream ends; a
// stored entry's length is the one in its local header (a streamed stored entry
// whose header says 0 cannot be read).
//
// The entries of one archive inflate to at most a limit, by default half the
// machine's memory; the entry that would take the total past it is refused before
// its memory is taken.
//
// Errors (runtime::Error): "Invalid Zip Data" for an unknown signature and for an
// archive that ends inside a header, name, extra field, data or descriptor;
// "Unsupported flags <n>"; "Unsupported compression <n>"; "Invalid extra fields
// data"; "Zip entry \"<name>\" takes the bundle past its inflated size limit of <n>
// bytes"; and the inflater's "Invalid Deflate data: <reason>" or "Truncated Deflate
// data" (a streamed Deflate entry cut short).

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lime/utils/Bytes.h"

namespace lime::utils {

class AssetBundle {
 public:
  std::map<std::string, SharedBytes> data;
  std::vector<std::string> paths;

  // Where one entry's data lies in the archive, before it is inflated.
  struct Entry {
    std::string name;
    bool deflated = false;
    std::size_t offset = 0;        // of the data, from the archive's first byte
    std::size_t length = 0;        // of the data as stored
    std::size_t inflatedSize = 0;  // from the header, or counted when it could not be trusted
  };

  // What is left of the limit once every entry has its stated size: an entry whose
  // header understated its size takes the difference from here. Shared by the
  // threads that inflate one archive's entries.
  class Allowance {
   public:
    Allowance(std::size_t limit, std::size_t spare) : limit_(limit), spare_(spare) {}
    std::size_t limit() const { return limit_; }
    std::size_t spare() const { return spare_.load(); }
    // Takes count bytes; false (taking nothing) when fewer are left.
    bool take(std::size_t count);

   private:
    std::size_t limit_;
    std::atomic<std::size_t> spare_;
  };

  // Half the machine's memory.
  static std::size_t inflatedLimit();

  // The archive's entries in order, with the errors above (the inflater's only for
  // streamed entries, whose data is walked to find its end). Cheap for entries whose
  // local header gives their sizes. Sets what is left of the limit.
  static std::vector<Entry> scan(const Bytes& bytes, std::size_t limit, std::size_t& spare);
  // One entry's bytes; thread-safe. Raises the inflater's errors, and the limit's when
  // the header understated a size past what is left.
  static Bytes inflate(const Bytes& bytes, const Entry& entry, Allowance& allowance);

  // An archive's entries in order, with what is left of the limit for their inflates
  // to share.
  struct Placed {
    std::vector<Entry> entries;
    std::shared_ptr<Allowance> allowance;
  };
  // The first step of every reading: scan within the limit.
  static Placed place(const Bytes& bytes, std::size_t limit = inflatedLimit());

  // Reads an archive, every entry inflated; raises runtime::Error with the texts
  // above. Empty input is an archive without entries.
  static std::shared_ptr<AssetBundle> fromBytes(const Bytes& bytes, std::size_t limit = inflatedLimit());
};

}  // namespace lime::utils
