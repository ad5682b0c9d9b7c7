#include "runtime/Unserializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Error.h"
#include "runtime/StringTools.h"
#include "runtime/TextScan.h"

namespace runtime {
namespace {

using detail::decimalOverflowsUpward;

std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  return detail::utf8SequenceLength(text.data() + pos, text.data() + text.size());
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string percentDecode(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%' && i + 2 < encoded.size() && StringTools::hexDigit(encoded[i + 1]) >= 0 &&
        StringTools::hexDigit(encoded[i + 2]) >= 0) {
      bytes.push_back(
          static_cast<char>(StringTools::hexDigit(encoded[i + 1]) * 16 + StringTools::hexDigit(encoded[i + 2])));
      i += 2;
    } else if (c == '+') {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  // Only copy again when something is broken; the usual text is plain ASCII.
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t length = utf8SequenceLength(bytes, pos);
    if (length == 0) break;
    pos += length;
  }
  if (pos == bytes.size()) return bytes;
  std::string clean(bytes, 0, pos);
  while (pos < bytes.size()) {
    std::size_t length = utf8SequenceLength(bytes, pos);
    if (length == 0) {
      clean += kReplacement;
      ++pos;
    } else {
      clean.append(bytes, pos, length);
      pos += length;
    }
  }
  return clean;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Dynamic read() {
    for (;;) {
      if (stack_.empty()) {
        if (Completed value = readValue()) return std::move(value->value);
        continue;
      }
      Frame& frame = stack_.back();
      std::optional<Value> value;
      if (frame.isObject) {
        if (pos_ >= text_.size()) throw Error("Invalid object");
        if (!frame.key.isString()) {
          char c = text_[pos_];
          if (c == 'g') {
            ++pos_;
            value = close();
          } else if (c == 'y' || c == 'R') {
            ++pos_;
            frame.key = c == 'y' ? readString() : readStringReference();
          } else {
            throw Error("Invalid object key");
          }
        } else {
          value = readValue();
        }
      } else {
        char c = peek();
        if (c == 'h') {
          ++pos_;
          value = close();
        } else if (c == 'u') {
          ++pos_;
          addNulls(frame);
        } else {
          value = readValue();
        }
      }
      if (!value) continue;
      if (stack_.empty()) return std::move(value->value);
      attach(std::move(*value));
    }
  }

 private:
  struct Value {
    Dynamic value;
  };
  using Completed = std::optional<Value>;

  struct Frame {
    Dynamic container;
    std::size_t tableIndex;
    bool isObject;
    Dynamic key;  // a text once the member's name is read
  };

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  [[noreturn]] void invalidChar(std::size_t at) const {
    std::string character;
    if (at < text_.size()) {
      std::size_t length = utf8SequenceLength(text_, at);
      character = length ? std::string(text_.substr(at, length)) : std::string(kReplacement);
    }
    throw Error("Invalid char " + character + " at position " + std::to_string(characterPosition(at)));
  }

  // Error messages count characters, the reader bytes.
  std::size_t characterPosition(std::size_t at) const {
    return detail::characterIndex(text_.data(), text_.data() + at);
  }

  // The byte offset `count` characters after the position, or nothing when the text
  // ends first.
  std::optional<std::size_t> skipCharacters(std::uint64_t count) const {
    std::size_t at = pos_;
    const char* end = text_.data() + text_.size();
    for (; count > 0; --count) {
      if (at >= text_.size()) return std::nullopt;
      at += detail::characterLength(text_.data() + at, end);
    }
    return at;
  }

  // Reads decimal digits at the position; nothing when there are none. Values are
  // capped just above `cap` so the caller sees "too large" without overflow.
  std::optional<std::uint64_t> readDigits(std::uint64_t cap) {
    if (!StringTools::isDigit(peek())) return std::nullopt;
    std::uint64_t value = 0;
    while (StringTools::isDigit(peek())) {
      value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text_[pos_] - '0'), cap + 1);
      ++pos_;
    }
    return value;
  }

  // Reads one value at the position. Scalars, texts and references complete at once;
  // "a" and "o" open a frame and complete later, when their end marker is read.
  Completed readValue() {
    std::size_t start = pos_;
    char marker = peek();
    if (pos_ < text_.size()) ++pos_;
    switch (marker) {
      case 'n':
        return Value{Dynamic()};
      case 't':
        return Value{Dynamic(true)};
      case 'f':
        return Value{Dynamic(false)};
      case 'z':
        return Value{Dynamic(0)};
      case 'i':
        return Value{Dynamic(readInt())};
      case 'd':
        return Value{Dynamic(readFloat())};
      case 'k':
        return Value{Dynamic(std::numeric_limits<double>::quiet_NaN())};
      case 'm':
        return Value{Dynamic(-std::numeric_limits<double>::infinity())};
      case 'p':
        return Value{Dynamic(std::numeric_limits<double>::infinity())};
      case 'y':
        return Value{readString()};
      case 'R':
        return Value{readStringReference()};
      case 'r':
        return readReference();
      case 'a':
        open(false, start);
        return std::nullopt;
      case 'o':
        open(true, start);
        return std::nullopt;
      default:
        invalidChar(start);
    }
  }

  std::int32_t readInt() {
    bool negative = peek() == '-';
    if (negative) ++pos_;
    if (!StringTools::isDigit(peek())) invalidChar(pos_);
    std::int64_t value = 0;
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    while (StringTools::isDigit(peek())) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > limit) invalidChar(pos_);
      ++pos_;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
  }

  double readFloat() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view("+,-./0123456789eE").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
    // The run is read as far as it forms a decimal number, the rest of it ignored.
    std::string_view run = text_.substr(start, pos_ - start);
    std::size_t i = 0;
    bool negative = false;
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
    double value = 0;
    const char* first = run.data() + i;
    const char* last = run.data() + run.size();
    if (first == last || *first == '+' || *first == '-') invalidChar(start + i);
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::invalid_argument) invalidChar(start + i);
    if (error == std::errc::result_out_of_range) {
      value = decimalOverflowsUpward(std::string_view(first, static_cast<std::size_t>(end - first)))
                  ? std::numeric_limits<double>::infinity()
                  : 0.0;
    }
    return negative ? -value : value;
  }

  Dynamic readString() {
    auto length = readDigits(text_.size());
    if (!length || peek() != ':') throw Error("Invalid string length");
    ++pos_;
    auto end = skipCharacters(*length);
    if (!end) throw Error("Invalid string length");
    Dynamic decoded(percentDecode(text_.substr(pos_, *end - pos_)));
    pos_ = *end;
    strings_.push_back(decoded);
    return decoded;
  }

  Dynamic readStringReference() {
    auto index = readDigits(strings_.size());
    if (!index || *index >= strings_.size()) throw Error("Invalid string reference");
    return strings_[*index];
  }

  Completed readReference() {
    auto index = readDigits(objects_.size());
    // A list or object still open would end up inside itself.
    if (!index || *index >= objects_.size() || !closed_[*index]) throw Error("Invalid reference");
    return Value{objects_[*index]};
  }

  void open(bool isObject, std::size_t at) {
    // Each opener costs a frame and a container, many times its one character: the
    // bound keeps a text of openers from asking for far more memory than its size.
    // (Nothing walks the value recursively, so it is not there for the stack; and it
    // cannot bound what "r" sharing builds, a value with exponentially many paths:
    // printing one stops at its limit, but a deep comparison walks every path.)
    if (stack_.size() >= Unserializer::kMaxDepth)
      throw Error("Nesting too deep at position " + std::to_string(characterPosition(at)));
    Dynamic container = isObject ? Dynamic::object() : Dynamic::array();
    objects_.push_back(container);
    closed_.push_back(false);
    stack_.push_back(Frame{std::move(container), objects_.size() - 1, isObject, Dynamic()});
  }

  Value close() {
    Frame& frame = stack_.back();
    closed_[frame.tableIndex] = true;
    Value value{std::move(frame.container)};
    stack_.pop_back();
    return value;
  }

  void attach(Value value) {
    Frame& frame = stack_.back();
    if (frame.isObject) {
      frame.container.setNamed(frame.key, std::move(value.value));
      frame.key = Dynamic();
    } else {
      frame.container.push(std::move(value.value));
    }
  }

  void addNulls(Frame& frame) {
    std::size_t at = pos_ - 1;
    auto count = readDigits(Unserializer::kMaxNullElements);
    if (!count) invalidChar(pos_);
    if (*count > Unserializer::kMaxNullElements - nulls_)
      throw Error("Too many null elements at position " + std::to_string(characterPosition(at)));
    nulls_ += *count;
    frame.container.resize(frame.container.size() + *count);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Dynamic> strings_;
  std::vector<Dynamic> objects_;
  std::vector<bool> closed_;  // per object table entry: only closed ones may be named by "r"
  std::vector<Frame> stack_;
  std::size_t nulls_ = 0;
};

}  // namespace

Dynamic Unserializer::run(std::string_view text) { return Reader(text).read(); }

}  // namespace runtime
