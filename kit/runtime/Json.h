#pragma once
// The runtime's JSON reader. It reads exactly one value and raises runtime::Error
// with the reader's message on bad input:
//   "Invalid char <code> at position <position>"  (code 0 and the text's length
//                                                 when the text ends too early)
//   "Invalid number at position <start>: <text up to the breaking character>"
//   "Invalid escape sequence \<char> at position <position of char>"
//   "Unclosed string"
// Positions and codes count characters (code points of the UTF-8 text), not bytes;
// a byte that does not belong to a well-formed UTF-8 sequence counts as one
// character whose code is the byte's value.
//
// The grammar is JSON's with these house rules: white space is only space, tab,
// line feed and carriage return; characters below 32 are taken unchanged inside
// texts; a character with code 0 ends the text (what follows is never read); a name
// that occurs twice in an object keeps its first place and the later value. A high
// surrogate escape without a low one after it, and a low surrogate escape on its
// own, both give U+FFFD. Bytes inside texts are copied as they are, even when they
// are not well-formed UTF-8.
//
// Numbers written without "." whose value is a whole number within the 32-bit
// signed range become Int values (so 8e2 is Int 800 and -0 is Int 0); every other
// number is a Float, correctly rounded. Numbers beyond the double range become
// infinities, numbers too small for it zero.
//
// Nesting depth is limited only by memory: the reader keeps its own stack.

#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Json {
 public:
  static Dynamic parse(std::string_view text);
};

}  // namespace runtime
