#include "runtime/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/DynamicBuilder.h"
#include "runtime/Error.h"
#include "runtime/StringTools.h"
#include "runtime/TextScan.h"

namespace runtime {
namespace {

using detail::Raw;
using detail::RawMember;
using detail::TreeBuilder;

// --- characters, counted the way error messages count them ---

// Decodes the character starting at p: its code and its length in bytes. A byte that
// does not start a well-formed UTF-8 sequence is one character with the byte's value.
std::size_t decodeCharacter(const char* p, const char* end, std::uint32_t& code) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  code = u[0];
  const std::size_t length = detail::utf8SequenceLength(p, end);
  if (length <= 1) return 1;
  code = u[0] & (0xFFu >> (length + 1));  // the lead byte's value bits
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (u[i] & 0x3F);
  return length;
}

inline bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// --- shared texts ---

// Member names (and short texts) repeat all over a large document: one parse keeps
// a single shared text per content, which saves an allocation per repeat.
class TextPool {
 public:
  Raw get(std::string_view text, TreeBuilder& builder) {
    if (slots_.empty()) slots_.resize(256);
    const Key key = keyOf(text);
    std::size_t mask = slots_.size() - 1;
    std::size_t index = key.hash & mask;
    for (;;) {
      Slot& slot = slots_[index];
      if (slot.text.type == Dynamic::Type::Null) break;
      if (slot.key.hash == key.hash && slot.key.first == key.first && slot.key.last == key.last &&
          slot.length == text.size() && (text.size() <= 16 || std::memcmp(slot.data, text.data(), text.size()) == 0)) {
        return slot.text;
      }
      index = (index + 1) & mask;
    }
    if ((used_ + 1) * 4 > slots_.size() * 3) {
      grow();
      mask = slots_.size() - 1;
      index = key.hash & mask;
      while (slots_[index].text.type != Dynamic::Type::Null) index = (index + 1) & mask;
    }
    ++used_;
    Slot& slot = slots_[index];
    slot.key = key;
    slot.length = text.size();
    slot.text = builder.text(text);
    slot.data = TreeBuilder::view(slot.text).data();  // stays put while the reading lasts
    return slot.text;
  }

 private:
  // Up to 16 bytes, `first` and `last` together with the length hold the whole
  // content, so such texts compare without reading either copy.
  struct Key {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t hash = 0;
  };

  struct Slot {
    Key key;
    std::size_t length = 0;
    const char* data = nullptr;
    Raw text;  // null while the slot is free
  };

  static std::uint64_t load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }

  static std::uint64_t load32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }

  static Key keyOf(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    Key key;
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    if (n >= 8) {
      key.first = load64(p);
      key.last = load64(p + n - 8);
      for (std::size_t at = 8; at + 8 < n; at += 8) {
        h = (h ^ load64(p + at)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
      }
    } else if (n >= 4) {
      key.first = load32(p) | (load32(p + n - 4) << 32);
    } else if (n > 0) {
      key.first = u[0] | (std::uint64_t(u[n / 2]) << 8) | (std::uint64_t(u[n - 1]) << 16);
    }
    h = (h ^ key.first) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h = (h ^ key.last) * 0x94D049BB133111EBull;
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    key.hash = h ^ (h >> 29);
    return key;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (auto& slot : old) {
      if (slot.text.type == Dynamic::Type::Null) continue;
      std::size_t index = slot.key.hash & mask;
      while (slots_[index].text.type != Dynamic::Type::Null) index = (index + 1) & mask;
      slots_[index] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// A stack of plain values that grows by doubling: the reader's pending elements and
// members, pushed once per value.
template <typename T>
class PendingStack {
 public:
  PendingStack() = default;
  PendingStack(const PendingStack&) = delete;
  PendingStack& operator=(const PendingStack&) = delete;
  ~PendingStack() { std::free(begin_); }

  void push(const T& value) {
    if (top_ == end_) grow();
    *top_++ = value;
  }
  T& back() { return top_[-1]; }
  bool empty() const { return top_ == begin_; }
  std::size_t size() const { return static_cast<std::size_t>(top_ - begin_); }
  T* data() { return begin_; }
  void pop() { --top_; }
  void shrink(std::size_t size) { top_ = begin_ + size; }

 private:
  void grow() {
    const std::size_t size = this->size();
    const std::size_t capacity = size ? size * 2 : 64;
    void* memory = std::realloc(begin_, capacity * sizeof(T));
    if (!memory) throw std::bad_alloc();
    begin_ = static_cast<T*>(memory);
    top_ = begin_ + size;
    end_ = begin_ + capacity;
  }

  T* begin_ = nullptr;
  T* top_ = nullptr;
  T* end_ = nullptr;
};

// --- numbers ---

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// --- the reader ---

class Reader {
 public:
  Reader(const char* begin, const char* end)
      : begin_(begin), p_(begin), end_(end), builder_(static_cast<std::size_t>(end - begin)) {}

  Dynamic run() {
    skipWhite();
    Raw value;
    for (;;) {
      if (!readValueOrOpen(value)) continue;
      if (closeContainers(value)) return builder_.finish(value);
    }
  }

 private:
  // Reads the value at the position into `value`; false when it opened an array or
  // object instead, whose first element or member comes next.
  bool readValueOrOpen(Raw& value) {
    if (p_ == end_) failChar(p_);
    switch (*p_) {
      case '{':
        ++p_;
        skipWhite();
        if (p_ < end_ && *p_ == '}') {
          ++p_;
          value = builder_.object(nullptr, 0);
          return true;
        }
        frames_.push({true, members_.size()});
        readMemberName();
        return false;
      case '[':
        ++p_;
        skipWhite();
        if (p_ < end_ && *p_ == ']') {
          ++p_;
          value = builder_.array(nullptr, 0);
          return true;
        }
        frames_.push({false, elements_.size()});
        return false;
      case '"':
        value = readText(false);
        break;
      case 't':
        value = readWord("true", 4, Raw::boolean(true));
        break;
      case 'f':
        value = readWord("false", 5, Raw::boolean(false));
        break;
      case 'n':
        value = readWord("null", 4, Raw());
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        value = readNumber();
        break;
      default:
        failChar(p_);
    }
    return true;
  }

  // Hands a complete value to the open containers, closing each one it ends. True
  // when that completes the text (`value` is then the whole); false when a ","
  // asks for the next value.
  bool closeContainers(Raw& value) {
    for (;;) {
      if (frames_.empty()) {
        skipWhite();
        if (p_ != end_) failChar(p_);
        return true;
      }
      const Frame frame = frames_.back();
      if (frame.object) {
        members_.back().value = value;
      } else {
        elements_.push(value);
      }
      skipWhite();
      if (p_ == end_) failChar(p_);
      if (*p_ == ',') {
        ++p_;
        skipWhite();
        if (frame.object) readMemberName();
        return false;
      }
      if (*p_ != (frame.object ? '}' : ']')) failChar(p_);
      ++p_;
      frames_.pop();
      value = frame.object ? closeObject(frame.start) : closeArray(frame.start);
    }
  }

  struct Frame {
    bool object;
    std::size_t start;  // first pending element or member of this container
  };

  [[noreturn]] void failChar(const char* at) const {
    std::uint32_t code = 0;
    if (at < end_) decodeCharacter(at, end_, code);
    throw Error("Invalid char " + std::to_string(code) + " at position " +
                std::to_string(detail::characterIndex(begin_, at)));
  }

  // `broke` is the character that made the number wrong (or the end of the text).
  [[noreturn]] void failNumber(const char* start, const char* broke) const {
    const char* until = broke;
    if (broke < end_) {
      std::uint32_t code;
      until += decodeCharacter(broke, end_, code);
    }
    throw Error("Invalid number at position " + std::to_string(detail::characterIndex(begin_, start)) + ": " +
                std::string(start, until));
  }

  [[noreturn]] static void failUnclosed() { throw Error("Unclosed string"); }

  void skipWhite() {
    while (p_ < end_ && isWhite(*p_)) ++p_;
  }

  // After "{" or ",": a name, then ":", then the member's value is needed.
  void readMemberName() {
    if (p_ == end_ || *p_ != '"') failChar(p_);
    const Raw name = readText(true);
    skipWhite();
    if (p_ == end_ || *p_ != ':') failChar(p_);
    ++p_;
    skipWhite();
    members_.push(RawMember{name, Raw()});
  }

  // The container's elements leave the reader's stack for storage of exactly their size.
  Raw closeArray(std::size_t start) {
    const Raw array = builder_.array(elements_.data() + start, elements_.size() - start);
    elements_.shrink(start);
    return array;
  }

  Raw closeObject(std::size_t start) {
    const Raw object = builder_.object(members_.data() + start, members_.size() - start);
    members_.shrink(start);
    return object;
  }

  Raw readWord(const char* word, std::size_t length, Raw value) {
    if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) failChar(p_);
    p_ += length;
    return value;
  }

  // The first '"' or '\\' at or after p, or end.
  const char* findTextStop(const char* p) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end_ - p >= 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
      p += 16;
    }
#endif
    while (p < end_ && *p != '"' && *p != '\\') ++p;
    return p;
  }

  static constexpr std::size_t kSharedTextLimit = 32;

  Raw makeText(std::string_view text, bool name) {
    if (name || text.size() <= kSharedTextLimit) return pool_.get(text, builder_);
    return builder_.text(text);
  }

  // At the opening '"'.
  Raw readText(bool name) {
    const char* start = ++p_;
    const char* stop = findTextStop(start);
    if (stop == end_) failUnclosed();
    if (*stop == '"') {
      p_ = stop + 1;
      return makeText(std::string_view(start, static_cast<std::size_t>(stop - start)), name);
    }
    scratch_.assign(start, stop);
    p_ = stop;
    for (;;) {
      // p_ is at a backslash
      ++p_;
      if (p_ == end_) failUnclosed();
      const char escape = *p_++;
      switch (escape) {
        case '"':
          scratch_ += '"';
          break;
        case '\\':
          scratch_ += '\\';
          break;
        case '/':
          scratch_ += '/';
          break;
        case 'b':
          scratch_ += '\b';
          break;
        case 'f':
          scratch_ += '\f';
          break;
        case 'n':
          scratch_ += '\n';
          break;
        case 'r':
          scratch_ += '\r';
          break;
        case 't':
          scratch_ += '\t';
          break;
        case 'u':
          detail::appendUtf8(scratch_, readUnicodeEscape());
          break;
        default: {
          const char* at = p_ - 1;
          std::uint32_t code;
          const std::size_t length = decodeCharacter(at, end_, code);
          throw Error("Invalid escape sequence \\" + std::string(at, length) + " at position " +
                      std::to_string(detail::characterIndex(begin_, at)));
        }
      }
      const char* next = findTextStop(p_);
      if (next == end_) failUnclosed();
      scratch_.append(p_, next);
      p_ = next;
      if (*p_ == '"') {
        ++p_;
        return makeText(scratch_, name);
      }
    }
  }

  // Four hex digits at p_, consumed.
  std::uint32_t readHex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) failUnclosed();
      const int digit = StringTools::hexDigit(*p_);
      if (digit < 0) failChar(p_);
      value = (value << 4) | static_cast<std::uint32_t>(digit);
      ++p_;
    }
    return value;
  }

  // After "\u": the character, joining a surrogate pair. A surrogate without its
  // partner cannot be written in UTF-8 and becomes U+FFFD.
  std::uint32_t readUnicodeEscape() {
    const std::uint32_t code = readHex4();
    if (code >= 0xDC00 && code <= 0xDFFF) return 0xFFFD;
    if (code < 0xD800 || code > 0xDBFF) return code;
    if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
      std::uint32_t low = 0;
      bool hex = true;
      for (int i = 2; i < 6; ++i) {
        const int digit = StringTools::hexDigit(p_[i]);
        if (digit < 0) {
          hex = false;
          break;
        }
        low = (low << 4) | static_cast<std::uint32_t>(digit);
      }
      if (hex && low >= 0xDC00 && low <= 0xDFFF) {
        p_ += 6;
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    return 0xFFFD;
  }

  // A number as scanned: its first 19 digits (leading zeros after the point
  // included) as an integer, which 64 bits always hold, and what they stand for.
  struct NumberForm {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int gathered = 0;   // digits in the mantissa
    bool whole = true;  // every digit is in the mantissa
    long scale = 0;     // the power of ten the mantissa's last digit stands for
    bool fraction = false;
    bool hasExponent = false;
    long exponent = 0;
  };

  // At '-' or a digit. Checks the number's form first, then converts it.
  Raw readNumber() {
    const char* start = p_;
    NumberForm form;
    p_ = scanNumber(start, form);
    return numberValue(start, p_, form);
  }

  // Checks the form of the number at `start`, gathering its digits; gives its end.
  const char* scanNumber(const char* start, NumberForm& form) const {
    const char* p = start;
    form.negative = *p == '-';
    if (form.negative) ++p;
    p = scanIntegerPart(start, p, form);
    p = scanFraction(start, p, form);
    p = scanExponent(start, p, form);
    if (p < end_ && (*p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-' || StringTools::isDigit(*p))) {
      failNumber(start, p);
    }
    return p;
  }

  static void gather(NumberForm& form, char digit, bool afterPoint) {
    if (form.gathered < 19) {
      form.mantissa = form.mantissa * 10 + static_cast<std::uint64_t>(digit - '0');
      ++form.gathered;
      if (afterPoint) --form.scale;
    } else {
      form.whole = false;
    }
  }

  // A lone "0", or digits that do not start with one.
  const char* scanIntegerPart(const char* start, const char* p, NumberForm& form) const {
    if (p == end_) failNumber(start, p);
    if (*p == '0') {
      ++p;
      if (p < end_ && StringTools::isDigit(*p)) failNumber(start, p);
      return p;
    }
    if (!StringTools::isDigit(*p)) failNumber(start, p);
    do {
      gather(form, *p, false);
      ++p;
    } while (p < end_ && StringTools::isDigit(*p));
    return p;
  }

  // An optional "." and at least one digit.
  const char* scanFraction(const char* start, const char* p, NumberForm& form) const {
    if (p == end_ || *p != '.') return p;
    form.fraction = true;
    ++p;
    if (p == end_ || !StringTools::isDigit(*p)) failNumber(start, p);
    do {
      gather(form, *p, true);
      ++p;
    } while (p < end_ && StringTools::isDigit(*p));
    return p;
  }

  // An optional "e" or "E", an optional sign and at least one digit.
  const char* scanExponent(const char* start, const char* p, NumberForm& form) const {
    if (p == end_ || (*p != 'e' && *p != 'E')) return p;
    form.hasExponent = true;
    ++p;
    bool negative = false;
    if (p < end_ && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end_ || !StringTools::isDigit(*p)) failNumber(start, p);
    while (p < end_ && StringTools::isDigit(*p)) {
      // Far beyond any double's range already; the cap keeps the count from overflowing.
      if (form.exponent < 100000) form.exponent = form.exponent * 10 + (*p - '0');
      ++p;
    }
    if (negative) form.exponent = -form.exponent;
    return p;
  }

  // The value of a well-formed number: an integer when it has no fraction and fits
  // 32 bits, else a double.
  static Raw numberValue(const char* start, const char* end, const NumberForm& form) {
    if (!form.fraction && !form.hasExponent && form.gathered <= 18) {
      const std::int64_t value =
          form.negative ? -static_cast<std::int64_t>(form.mantissa) : static_cast<std::int64_t>(form.mantissa);
      if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        return Raw::integer(static_cast<std::int32_t>(value));
      }
      return Raw::number(static_cast<double>(value));  // exact rounding of a 64-bit integer
    }
    const double number = nearestDouble(start, end, form);
    if (!form.fraction && number >= -2147483648.0 && number <= 2147483647.0 && number == std::trunc(number)) {
      return Raw::integer(static_cast<std::int32_t>(number));
    }
    return Raw::number(number);
  }

  static double nearestDouble(const char* start, const char* end, const NumberForm& form) {
    const long scale = form.scale + form.exponent;
    if (form.mantissa == 0 && form.whole) return form.negative ? -0.0 : 0.0;
    if (form.whole && form.mantissa <= (std::uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
      // Both operands are exact doubles: one operation rounds correctly.
      double number = static_cast<double>(form.mantissa);
      number = scale < 0 ? number / kExactPowersOfTen[-scale] : number * kExactPowersOfTen[scale];
      return form.negative ? -number : number;
    }
    return convert(start, end, form.negative);
  }

  // The correctly rounded value of a well-formed number.
  static double convert(const char* start, const char* end, bool negative) {
    const char* digits = negative ? start + 1 : start;
    double value = 0;
    if (std::from_chars(digits, end, value).ec == std::errc::result_out_of_range) {
      value = detail::decimalOverflowsUpward(std::string_view(digits, static_cast<std::size_t>(end - digits)))
                  ? std::numeric_limits<double>::infinity()
                  : 0.0;
    }
    return negative ? -value : value;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  PendingStack<Frame> frames_;
  PendingStack<Raw> elements_;       // elements of the open arrays, innermost last
  PendingStack<RawMember> members_;  // members of the open objects, innermost last
  std::string scratch_;              // a text with escapes, while it is decoded
  TreeBuilder builder_;              // declared before the pool, which points into its arena
  TextPool pool_;
};

}  // namespace

Dynamic Json::parse(std::string_view text) {
  // A character with code 0 ends the text: nothing after it is read.
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  if (zero) text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  Reader reader(text.data(), text.data() + text.size());
  return reader.run();
}

}  // namespace runtime
