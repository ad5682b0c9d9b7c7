#pragma once
// A dynamic value as the language runtime gives it: null, a flag, a 32-bit integer,
// a double, an immutable text, an array or an anonymous object whose members keep
// their order of insertion and are read by name.
//
// Arrays and objects have reference semantics, as in the runtime the movie's code
// was written for: copying a Dynamic shares the array or object. Texts are immutable
// and shared too. Reference counts are atomic, so a value built on a worker thread
// may be handed to the event-loop thread.
//
// A JSON reading puts everything it yields in one arena (see DynamicBuilder.h): a
// handle to any part of it keeps the whole arena alive, and the last one frees it
// in a few blocks. Such values stay mutable like any other.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

class Dynamic;

namespace detail {
// The count of references into one arena: every value a single JSON reading yields
// lives in one arena, and handles outside it keep the whole arena alive.
struct ArenaCount {
  std::atomic<std::uint32_t> refs;
};
struct ContainerRep;
// The head of every shared text, array and object.
struct Shared {
  std::atomic<std::uint32_t> refs;  // the rep's own count; unused when it lives in an arena
  std::uint32_t spare;              // free for the rep's own use
  union {
    ArenaCount* arena;       // the arena holding the rep, or nullptr for the heap
    ContainerRep* nextDead;  // a heap container, once dead: the next one waiting to be freed
  };
};
struct StringRep;
struct ObjectRep;
struct Access;
}  // namespace detail

// A read-only run of elements or members, as stored by an array or object. Valid
// until the container changes.
template <typename T>
class View {
 public:
  View() noexcept = default;
  View(const T* begin, std::size_t size) noexcept : begin_(begin), size_(size) {}
  const T* begin() const noexcept { return begin_; }
  const T* end() const noexcept { return begin_ + size_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const T& operator[](std::size_t index) const noexcept { return begin_[index]; }
  const T& front() const noexcept { return begin_[0]; }
  const T& back() const noexcept { return begin_[size_ - 1]; }

 private:
  const T* begin_ = nullptr;
  std::size_t size_ = 0;
};

// One member of an object: its name (always a text) and its value.
struct Member;

class Dynamic {
 public:
  enum class Type : std::uint8_t { Null, Bool, Int, Float, String, Array, Object };

  Dynamic() noexcept : type_(Type::Null) { u_.ptr = nullptr; }
  Dynamic(std::nullptr_t) noexcept : Dynamic() {}
  Dynamic(bool value) noexcept : type_(Type::Bool) { u_.b = value; }
  Dynamic(int value) noexcept : type_(Type::Int) { u_.i = value; }
  Dynamic(double value) noexcept : type_(Type::Float) { u_.d = value; }
  Dynamic(std::string_view text);
  Dynamic(const std::string& text) : Dynamic(std::string_view(text)) {}
  Dynamic(const char* text) : Dynamic(std::string_view(text)) {}
  // Guard against pointers silently turning into flags.
  template <typename T>
  Dynamic(T*) = delete;

  // Only texts, arrays and objects hold a reference; the checks stay inline so that
  // plain values cost nothing to copy or drop.
  Dynamic(const Dynamic& other) noexcept : type_(other.type_), u_(other.u_) {
    if (type_ >= Type::String) retain();
  }
  Dynamic(Dynamic&& other) noexcept : type_(other.type_), u_(other.u_) {
    other.type_ = Type::Null;
    other.u_.ptr = nullptr;
  }
  Dynamic& operator=(const Dynamic& other) noexcept;
  Dynamic& operator=(Dynamic&& other) noexcept {
    if (this != &other) {
      // Other's bits are taken before the old value goes, since other may live inside it.
      const Type type = other.type_;
      const auto u = other.u_;
      other.type_ = Type::Null;
      other.u_.ptr = nullptr;
      if (type_ >= Type::String) release();
      type_ = type;
      u_ = u;
    }
    return *this;
  }
  ~Dynamic() {
    if (type_ >= Type::String) release();
  }

  static Dynamic array();
  static Dynamic array(std::vector<Dynamic> elements);
  static Dynamic object();
  // An object holding these members in this order. A name that occurs again keeps
  // its first place and takes the later value; members whose name is not a text
  // are dropped.
  static Dynamic object(std::vector<Member> members);

  Type type() const noexcept { return type_; }
  bool isNull() const noexcept { return type_ == Type::Null; }
  bool isBool() const noexcept { return type_ == Type::Bool; }
  bool isInt() const noexcept { return type_ == Type::Int; }
  bool isFloat() const noexcept { return type_ == Type::Float; }
  bool isNumber() const noexcept { return type_ == Type::Int || type_ == Type::Float; }
  bool isString() const noexcept { return type_ == Type::String; }
  bool isArray() const noexcept { return type_ == Type::Array; }
  bool isObject() const noexcept { return type_ == Type::Object; }

  // Plain accessors: each expects the value to be of its kind, which the caller has
  // tested; debug builds assert it. asNumber also accepts an integer. The readings in
  // DynamicRead.h take values of any kind.
  bool asBool() const noexcept {
    assert(isBool());
    return u_.b;
  }
  std::int32_t asInt() const noexcept {
    assert(isInt());
    return u_.i;
  }
  double asFloat() const noexcept {
    assert(isFloat());
    return u_.d;
  }
  double asNumber() const noexcept {
    assert(isNumber());
    return type_ == Type::Int ? double(u_.i) : u_.d;
  }
  // The text; in release builds, an empty view for any other kind.
  std::string_view asString() const noexcept;

  // --- arrays (an empty view on anything else) ---
  std::size_t size() const noexcept;
  const Dynamic& operator[](std::size_t index) const noexcept;  // null past the end
  // Read-only, like every view into a container: changes go through push, resize
  // and set, which keep the arena's bookkeeping right.
  View<Dynamic> elements() const noexcept;
  void push(Dynamic value);       // array only
  void resize(std::size_t size);  // array only; new places hold null

  // --- objects ---
  // The member's value, or nullptr when the object has no such member (or this is
  // not an object).
  const Dynamic* find(std::string_view name) const noexcept;
  bool has(std::string_view name) const noexcept { return find(name) != nullptr; }
  // The member's value, or null when missing.
  Dynamic get(std::string_view name) const;
  // Sets a member. A new name goes after the others; a known name keeps its place.
  void set(std::string_view name, Dynamic value);
  // Same, with the name already held as a text value (lets readers share names).
  void setNamed(const Dynamic& name, Dynamic value);
  bool remove(std::string_view name);
  // Members in their order; empty for anything that is not an object.
  View<Member> members() const noexcept;
  std::vector<std::string> fieldNames() const;

  // True when both hold the same array, object or text, or equal plain values.
  bool sameAs(const Dynamic& other) const noexcept;
  // Deep structural equality (texts by content, numbers by value, int 1 == float 1.0).
  friend bool operator==(const Dynamic& a, const Dynamic& b);

  // The most a printed array or object takes before it is cut; see toString.
  static constexpr std::size_t kPrintLimit = std::size_t{1} << 22;

  // The runtime's text form: null, true, false, 12, 0.5, the text itself,
  // [a,b] for arrays and { a => 1, b => 2 } for objects. An array or object whose
  // form runs past `limit` bytes is cut there (never inside a character) and ends
  // with "...": parts shared through references print once per reference, so a few
  // hundred bytes of nested sharing would otherwise print into gigabytes (and an
  // array that holds itself would never end).
  std::string toString(std::size_t limit = kPrintLimit) const;

 private:
  friend struct detail::Access;

  // The count a handle holds: its arena's for a value read in one piece, else the rep's.
  static std::atomic<std::uint32_t>& countOf(detail::Shared* shared) noexcept {
    return shared->arena ? shared->arena->refs : shared->refs;
  }
  // Callers check type_ >= Type::String first.
  void retain() const noexcept { countOf(u_.shared).fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept {
    // A count of 1 seen here is ours alone: nobody else can raise it, so the costly
    // atomic decrement is skipped for the common unshared value.
    std::atomic<std::uint32_t>& refs = countOf(u_.shared);
    if (refs.load(std::memory_order_acquire) == 1 || refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      destroy();
    }
    type_ = Type::Null;
    u_.ptr = nullptr;
  }
  void destroy() noexcept;

  Type type_;
  union {
    bool b;
    std::int32_t i;
    double d;
    void* ptr;
    detail::Shared* shared;
    detail::StringRep* s;
    detail::ContainerRep* c;
    detail::ObjectRep* o;
  } u_;
};

struct Member {
  Dynamic name;  // a text
  Dynamic value;
};

// Text form of a double as the runtime writes it: the shortest text that reads back
// to the same number, integral values without a fraction ("800"), NaN, Infinity.
std::string formatFloat(double value);

}  // namespace runtime
