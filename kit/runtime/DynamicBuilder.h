#pragma once
// Builds one tree of values in an arena, for readers that produce a whole document
// at once (the JSON reader). Texts, arrays, objects and their element storage all
// come from the arena's blocks, so a reading costs no allocation per value and a
// dropped document is freed in a few blocks. Handles inside the arena to parts of
// the same arena hold no count; handles outside it count on the arena as a whole.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime::detail {

struct Arena;

// A value's bits without a reference of its own: the builder's working form.
struct Raw {
  Dynamic::Type type = Dynamic::Type::Null;
  union {
    bool b;
    std::int32_t i;
    double d;
    void* ptr;
  } u{};

  static Raw boolean(bool value) {
    Raw raw;
    raw.type = Dynamic::Type::Bool;
    raw.u.b = value;
    return raw;
  }
  static Raw integer(std::int32_t value) {
    Raw raw;
    raw.type = Dynamic::Type::Int;
    raw.u.i = value;
    return raw;
  }
  static Raw number(double value) {
    Raw raw;
    raw.type = Dynamic::Type::Float;
    raw.u.d = value;
    return raw;
  }
};

struct RawMember {
  Raw name;  // a text from the same builder
  Raw value;
};

class TreeBuilder {
 public:
  // `sizeHint`: the length of the text being read, to size the first block.
  explicit TreeBuilder(std::size_t sizeHint);
  ~TreeBuilder();  // frees all that was built when finish() was never reached
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  Raw text(std::string_view text);
  Raw array(const Raw* elements, std::size_t count);
  // Names must be texts of this builder, one text per distinct name (the reader
  // pools them), so that a repeated name is found by identity. A repeated name keeps
  // its first place and takes the later value.
  Raw object(const RawMember* members, std::size_t count);
  // The characters of a text this builder made; they stay put while the arena lives.
  static std::string_view view(const Raw& text);

  // The finished tree as a counted handle; the builder lets go of the arena.
  Dynamic finish(Raw root);

 private:
  Arena* arena_;
};

}  // namespace runtime::detail
