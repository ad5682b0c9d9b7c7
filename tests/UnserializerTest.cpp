/*
 * Checks the text reader against hand-made inputs, given as tables of text and expected outcome
 * that each loop runs through. It covers the scalar markers, percent-decoded texts with
 * character-counted lengths, lists, objects, and the two reference tables. It then covers the
 * exact error message and position for bad input, and the bounds on nesting depth and null runs.
 * Values are inspected through their type, their toString form and sameAs, which tells a shared
 * value from an equal copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Unserializer.h"
#include "support/Errors.h"

using runtime::Dynamic;
using runtime::Unserializer;

namespace {

// Returns the message of whatever Unserializer::run throws for the text, or "no error" when it
// returns normally; the loop near the end of the raw-character test relies on that sentinel.
std::string errorOf(std::string_view text) {
  return vesk::test::errorOf([&] { Unserializer::run(text); });
}

// Concatenates part the given number of times; zero times gives an empty string, so repeat("a", 0)
// + "x" is just "x".
std::string repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace

TEST(Unserializer, ScalarMarkers) {
  struct Case {
    std::string text;
    Dynamic::Type type;
    std::string form;
  } cases[] = {
      {"n", Dynamic::Type::Null, "null"},
      {"t", Dynamic::Type::Bool, "true"},
      {"f", Dynamic::Type::Bool, "false"},
      {"z", Dynamic::Type::Int, "0"},
      {"i-5", Dynamic::Type::Int, "-5"},
      {"i120", Dynamic::Type::Int, "120"},
      {"i2147483647", Dynamic::Type::Int, "2147483647"},
      {"i-2147483648", Dynamic::Type::Int, "-2147483648"},
      {"d1.5", Dynamic::Type::Float, "1.5"},
      {"d-2.5e3", Dynamic::Type::Float, "-2500"},
      {"d+0.25", Dynamic::Type::Float, "0.25"},
      {"d.5", Dynamic::Type::Float, "0.5"},
      // The run is read as far as it forms a number.
      {"d1,5", Dynamic::Type::Float, "1"},
      {"d7/2", Dynamic::Type::Float, "7"},
      {"d1e999", Dynamic::Type::Float, "Infinity"},
      {"d-1e999", Dynamic::Type::Float, "-Infinity"},
      {"d1e-999", Dynamic::Type::Float, "0"},
      {"d0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000001",
       Dynamic::Type::Float, "0"},
      {"k", Dynamic::Type::Float, "NaN"},
      {"m", Dynamic::Type::Float, "-Infinity"},
      {"p", Dynamic::Type::Float, "Infinity"},
      // Characters after the value are ignored.
      {"i5xyz", Dynamic::Type::Int, "5"},
      {"nn", Dynamic::Type::Null, "null"},
  };
  // Each case checks both the type and the printed form, because an Int and a Float can print
  // alike: "z" and "d1e-999" both print "0".
  for (const auto& c : cases) {
    Dynamic value = Unserializer::run(c.text);
    EXPECT_EQ(value.type(), c.type) << c.text;
    EXPECT_EQ(value.toString(), c.form) << c.text;
  }
}

// The length after "y" counts the encoded characters, not the decoded ones: "data%2Fvesk.dat" is
// 15 characters long and decodes to 13.
TEST(Unserializer, TextsArePercentDecoded) {
  struct Case {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"y3:abc", "abc"},
      {"y0:", ""},
      {"y15:data%2Fvesk.dat", "data/vesk.dat"},
      {"y13:data/vesk.dat", "data/vesk.dat"},
      {"y5:a%2fb", "a/b"},
      {"y3:a+b", "a b"},
      {"y5:a%20b", "a b"},
      {"y6:%C3%A9", "\xC3\xA9"},
      {"y3:%2B", "+"},
      // A "%" without two hex digits stands for itself.
      {"y2:%4", "%4"},
      {"y3:%ZZ", "%ZZ"},
      {"y1:%", "%"},
      // Bytes that are not UTF-8 become U+FFFD.
      {"y3:%FF", "\xEF\xBF\xBD"},
      {"y9:%C3%28%41", "\xEF\xBF\xBD(A"},
      {"y3:%00", std::string("\0", 1)},
  };
  // Each case reads its text and compares the decoded string, with the text itself in the failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(Unserializer::run(c.text).asString(), c.decoded) << c.text;
}

// A hand-written text may hold non-ASCII characters raw: lengths and error positions
// count them as one character each, however many bytes they take.
TEST(Unserializer, RawCharactersCountOnceInLengthsAndPositions) {
  struct Case {
    std::string text;
    std::string outcome;  // the text read, or the error
  } cases[] = {
      {"y1:\xC3\xA9", "\xC3\xA9"},
      {"y2:\xC3\xA9", "Invalid string length"},
      {"y3:a\xE2\x82\xAC"
       "b",
       "a\xE2\x82\xAC"
       "b"},
      {"y1:\xF0\x9F\x8E\xB5z", "\xF0\x9F\x8E\xB5"},
      // A byte that starts no character counts as one (and reads as U+FFFD).
      {"y2:\xFF"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"ay1:\xC3\xA9g", "Invalid char g at position 5"},
      {"y2:\xC3\xA9\xC3\xA9"
       "x",
       "\xC3\xA9\xC3\xA9"},
  };
  // Runs the text twice, once for the error and, only when there is none, again for the value, so
  // one expected field holds whichever outcome the case names.
  for (const auto& c : cases) {
    std::string read;
    const std::string error = errorOf(c.text);
    if (error == "no error") read = Unserializer::run(c.text).asString();
    EXPECT_EQ(error == "no error" ? read : error, c.outcome) << c.text;
  }

  // The value of "id" is declared 5 long: the raw non-ASCII character counts as one, then ".png"
  // adds four.
  Dynamic list = Unserializer::run(
      "aoy2:idy5:\xC3\xA9"
      ".pngy4:typey5:IMAGEgh");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].get("id").asString(),
            "\xC3\xA9"
            ".png");
  EXPECT_EQ(list[0].get("type").asString(), "IMAGE");
}

TEST(Unserializer, ManifestExample) {
  // String table order is "id" as 0 and "data/vesk.dat" as 1, so "R1" makes path name the id's
  // value rather than a copy.
  Dynamic list = Unserializer::run("aoy2:idy15:data%2Fvesk.daty4:pathR1y4:typey4:TEXTy4:sizei120gh");
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.size(), 1u);
  const Dynamic& entry = list[0];
  ASSERT_TRUE(entry.isObject());
  // Field names come back in the order the text wrote them, not sorted.
  EXPECT_EQ(entry.fieldNames(), (std::vector<std::string>{"id", "path", "type", "size"}));
  EXPECT_EQ(entry.get("id").asString(), "data/vesk.dat");
  // sameAs checks that the reference yields the very value read earlier, not only an equal string.
  EXPECT_TRUE(entry.get("path").sameAs(entry.get("id")));
  EXPECT_EQ(entry.get("type").asString(), "TEXT");
  EXPECT_TRUE(entry.get("size").isInt());
  EXPECT_EQ(entry.get("size").asInt(), 120);
}

TEST(Unserializer, ListsAndObjects) {
  struct Case {
    std::string text;
    std::string form;
  } cases[] = {
      {"ah", "[]"},
      {"au3h", "[null,null,null]"},
      {"ai1u2i2h", "[1,null,null,2]"},
      {"au0h", "[]"},
      {"ay1:aR0h", "[a,a]"},
      {"og", "{}"},
      {"oy1:ai1y1:bfg", "{ a => 1, b => false }"},
      {"oy1:ai1R0i2g", "{ a => 2 }"},
      {"oy1:aoy1:bahgg", "{ a => { b => [] } }"},
      {"aaahhahh", "[[[]],[]]"},
  };
  // "u3" expands to three nulls, and "u0" to none. In "oy1:ai1R0i2g" the key "a" is written again
  // through R0, so the later value 2 replaces 1 and only one field remains.
  for (const auto& c : cases) EXPECT_EQ(Unserializer::run(c.text).toString(), c.form) << c.text;
}

TEST(Unserializer, ReferencesShareTheValueReadBefore) {
  // Table: 0 the outer list, 1 the inner list, 2 the object inside it.
  Dynamic list = Unserializer::run("aaoghr1r2h");
  ASSERT_EQ(list.size(), 3u);
  // "r1" names the inner list, table entry 1, not the outer list that is still being read.
  EXPECT_TRUE(list[1].sameAs(list[0]));
  EXPECT_TRUE(list[2].sameAs(list[0][0]));
  EXPECT_TRUE(list[2].isObject());

  // Strings have their own table, numbered from 0 by "R", apart from the "r" table of lists and
  // objects.
  Dynamic texts = Unserializer::run("ay2:abR0R0h");
  EXPECT_TRUE(texts[1].sameAs(texts[0]));
  EXPECT_TRUE(texts[2].sameAs(texts[0]));
}

// Positions count characters from 0, and running off the end reports an empty character at the
// text's length; "ai1" therefore fails at position 3.
TEST(Unserializer, ErrorTexts) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      // A JSON array where the text form was expected.
      {"[{\"id\":\"a\"}]", "Invalid char [ at position 0"},
      {"", "Invalid char  at position 0"},
      {"ai1", "Invalid char  at position 3"},
      {"ai1g", "Invalid char g at position 3"},
      {"h", "Invalid char h at position 0"},
      {"u3", "Invalid char u at position 0"},
      {"oy1:au2g", "Invalid char u at position 5"},
      // Markers this reader does not take.
      {"cy3:Foog", "Invalid char c at position 0"},
      {"wy3:Enumy1:A:0", "Invalid char w at position 0"},
      {"bhh", "Invalid char b at position 0"},
      {"s4:AAAA", "Invalid char s at position 0"},
      {"v2026-12-16 10:00:00", "Invalid char v at position 0"},
      // Non-ASCII characters are reported whole.
      {"a\xC3\xA9h", "Invalid char \xC3\xA9 at position 1"},
      {"a\xFFh", "Invalid char \xEF\xBF\xBD at position 1"},
      // Missing or oversized digits.
      {"i", "Invalid char  at position 1"},
      {"i+1", "Invalid char + at position 1"},
      {"i-", "Invalid char  at position 2"},
      {"i2147483648", "Invalid char 8 at position 10"},
      {"i-2147483649", "Invalid char 9 at position 11"},
      {"d", "Invalid char  at position 1"},
      {"d.", "Invalid char . at position 1"},
      {"de5", "Invalid char e at position 1"},
      {"d+-1", "Invalid char - at position 2"},
      {"au", "Invalid char  at position 2"},
      {"auxh", "Invalid char x at position 2"},
      // Texts.
      {"y3abc", "Invalid string length"},
      {"y:", "Invalid string length"},
      {"y4:abc", "Invalid string length"},
      {"y99999999999999999999999:a", "Invalid string length"},
      {"y-1:a", "Invalid string length"},
      {"R0", "Invalid string reference"},
      {"ay1:aR1h", "Invalid string reference"},
      {"aR-1h", "Invalid string reference"},
      {"ay1:aR99999999999999999999h", "Invalid string reference"},
      // Lists and objects.
      {"r0", "Invalid reference"},
      {"aahr2h", "Invalid reference"},
      {"ar", "Invalid reference"},
      {"oi1i2g", "Invalid object key"},
      {"ony1:ag", "Invalid object key"},
      {"oahi1g", "Invalid object key"},
      {"o", "Invalid object"},
      {"oy1:ai1", "Invalid object"},
      {"oy1:aoy1:bi1g", "Invalid object"},
  };
  // Every case must fail with exactly this message; a text that reads without error shows up as
  // "no error".
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

TEST(Unserializer, ReferenceToAnOpenListOrObjectIsRefused) {
  // Taking it would put the list inside itself: a cycle that is never freed.
  EXPECT_EQ(errorOf("ar0h"), "Invalid reference");
  EXPECT_EQ(errorOf("oy1:ar0g"), "Invalid reference");
  // Lists 0, 1 and 2 are all still open when "r1" is read, so the reference is refused even though
  // list 1 is not the innermost one.
  EXPECT_EQ(errorOf("aaar1hhh"), "Invalid reference");
  // Once closed, the same list may be named again.
  Dynamic list = Unserializer::run("aahr1h");
  EXPECT_TRUE(list[1].sameAs(list[0]));
}

TEST(Unserializer, NestingIsBounded) {
  // Exactly kMaxDepth nested lists are accepted; one more fails at the position of the first
  // opener beyond the bound.
  const std::size_t limit = Unserializer::kMaxDepth;
  Dynamic deepest = Unserializer::run(repeat("a", limit) + repeat("h", limit));
  EXPECT_TRUE(deepest.isArray());

  EXPECT_EQ(errorOf(repeat("a", limit + 1) + repeat("h", limit + 1)),
            "Nesting too deep at position " + std::to_string(limit));
  // Each "oy1:k" is five characters, and its "o" opens a level, so the opener past the bound
  // starts at index 5 * limit.
  EXPECT_EQ(errorOf(repeat("oy1:k", limit + 1)), "Nesting too deep at position " + std::to_string(5 * limit));
  // A huge run of openers fails without exhausting the stack.
  EXPECT_EQ(errorOf(repeat("a", 1'000'000)), "Nesting too deep at position " + std::to_string(limit));

  // Only open levels count: list 1 is 600 deep, and naming it 500 levels down makes a
  // value 1100 deep, which nothing walks recursively.
  std::string chained = "a" + repeat("a", 600) + repeat("h", 600) + repeat("a", 500) + "r1" + repeat("h", 501);
  // The open depth peaks at 601 while list 1 is built and is 501 when "r1" is read, so the text
  // passes although the finished value nests far deeper.
  EXPECT_TRUE(Unserializer::run(chained).isArray()) << errorOf(chained);
  std::string shallow = "a" + repeat("a", 600) + repeat("h", 600) + repeat("a", 300) + "r1" + repeat("h", 301);
  EXPECT_TRUE(Unserializer::run(shallow).isArray());
}

TEST(Unserializer, NullRunsAreBounded) {
  const std::size_t limit = Unserializer::kMaxNullElements;
  // A single run of exactly kMaxNullElements nulls reads, giving a list of that size.
  EXPECT_EQ(Unserializer::run("au" + std::to_string(limit) + "h").size(), limit);
  // The error points at the "u" of the run that crosses the bound, position 1 here.
  EXPECT_EQ(errorOf("au" + std::to_string(limit + 1) + "h"), "Too many null elements at position 1");
  EXPECT_EQ(errorOf("au99999999999999999999999h"), "Too many null elements at position 1");
  // The bound is for the whole text, not per run.
  std::string half = "u" + std::to_string(limit / 2);
  // Two runs of limit / 2 nulls come first, then "u1" at index 1 + half.size() + 1 + half.size(),
  // which is where the error is expected.
  EXPECT_EQ(errorOf("a" + half + "a" + half + "u1hh"),
            "Too many null elements at position " + std::to_string(2 + 2 * (half.size())));
}

TEST(Unserializer, OutOfRangeFloatsWeighZerosAgainstTheExponent) {
  const std::string zeros(1000000, '0');
  // The digits give 10^-1000001, so the exponent 2000000 leaves 10^999999, which overflows to
  // Infinity.
  EXPECT_EQ(Unserializer::run("d0." + zeros + "1e2000000").toString(), "Infinity");
  // Here the result is 10^(900000 - 1000001) = 10^-100001, which underflows to 0.
  EXPECT_EQ(Unserializer::run("d0." + zeros + "1e900000").toString(), "0");
  // A 1 followed by a million zeros is 10^1000000; times 10^-2000000 this is 10^-1000000, so 0.
  EXPECT_EQ(Unserializer::run("d1" + zeros + "e-2000000").toString(), "0");
}
