#pragma once
// A zip archive read entry by entry from its local headers: each entry's bytes by
// name (a later entry of the same name replaces an earlier one) and the names in
// archive order, repeats included.
//
// Reading starts at the first byte and stops at a central-directory or
// end-of-central-directory signature, or where the input ends exactly between two
// entries (the central directory is never needed). Names are kept byte for byte.
// CRCs are not checked and the uncompressed size is only an allocation hint.
// Entries with flag bit 3 are followed by a data descriptor (signature optional): a
// Deflate entry's data ends where its stream ends; a stored entry's length is the
// one in its local header, and a descriptor that gives another compressed size is
// "Invalid Zip Data" (streamed stored entries whose header says 0 cannot be read).
//
// Errors (runtime::Error): "Invalid Zip Data" for an unknown signature and for an
// archive that ends inside a header, name, extra field, data or descriptor;
// "Unsupported flags <n>"; "Unsupported compression <n>"; "Invalid extra fields
// data"; and the inflater's "Invalid Deflate data: <reason>" or "Truncated Deflate
// data" (a streamed Deflate entry cut short).
//
// There is no limit on the inflated size beyond Deflate's own ratio (about 1032 to
// 1): a bundle is trusted to be the one that ships with the program.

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

  // Reads an archive; raises runtime::Error with the texts above. Empty input is
  // an archive without entries.
  static std::shared_ptr<AssetBundle> fromBytes(const Bytes& bytes);
  // Reads the file at path; null when it cannot be read, errors as fromBytes.
  static std::shared_ptr<AssetBundle> fromFile(const std::string& path);
};

}  // namespace lime::utils
