/*
 * Tests for Json::parse, which turns text into a Dynamic. Each test feeds literal texts and checks
 * the value kinds, whether a number comes back as an integer or a float, rounding against
 * std::strtod, escapes and surrogates, and the exact error messages with character positions.
 * Further tests cover a zero byte ending the text, repeated member names, nesting a million levels
 * deep, a JSON test suite read from disk, and exponents pushed far out of range. Error texts are
 * read through errorOf, which runs a parse and returns the message of what it threw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/Error.h"
#include "runtime/Json.h"
#include "support/Errors.h"

using runtime::Dynamic;
using runtime::Json;

namespace {

// The text is taken as a string_view, so callers can pass std::string values that hold embedded
// zero bytes.
std::string errorOf(std::string_view text) {
  return vesk::test::errorOf([&] { Json::parse(text); });
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps every byte of the suite files, including line endings and zero bytes, as
  // they are on disk.
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

// toString prints objects as "{ name => value, ... }" in source order, arrays without spaces, and
// strings without quotes, as the expected text shows.
TEST(Json, ReadsEveryKindOfValue) {
  const Dynamic value = Json::parse(R"( {"a":1,"b":[true,false,null],"c":"x","d":{},"e":[],"f":-2.5} )");
  ASSERT_TRUE(value.isObject());
  EXPECT_EQ(value.toString(), "{ a => 1, b => [true,false,null], c => x, d => {}, e => [], f => -2.5 }");
  EXPECT_TRUE(value.get("a").isInt());
  EXPECT_TRUE(value.get("b")[1].isBool());
  EXPECT_TRUE(value.get("b")[2].isNull());
  EXPECT_TRUE(value.get("d").isObject());
  EXPECT_TRUE(value.get("e").isArray());
  EXPECT_TRUE(value.get("f").isFloat());
  // An empty quoted text is still a string value, not null.
  EXPECT_TRUE(Json::parse("\"\"").isString());
}

// The rule these rows pin down: a number is an integer only if its text has no decimal point, its
// value is whole, and it fits in -2147483648 to 2147483647. Exponents do not matter, so "8e2" and
// "10e-1" are integers. "2147483648", "3e9" and "800.0" are not.
TEST(Json, WholeNumbersWithoutPointAreIntegers) {
  struct Case {
    const char* text;
    bool isInt;
    double value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"800", true, 800},
      {"8e2", true, 800},
      {"8E+2", true, 800},
      {"10e-1", true, 1},
      {"1e-400", true, 0},  // rounds to zero, a whole number
      {"2147483647", true, 2147483647.0},
      {"-2147483648", true, -2147483648.0},
      {"2147483648", false, 2147483648.0},
      {"-2147483649", false, -2147483649.0},
      {"3e9", false, 3e9},
      {"800.0", false, 800},
      {"-0.0", false, -0.0},
      {"1e-2", false, 0.01},
      {"1.5e3", false, 1500},
      {"0.5", false, 0.5},
      {"1e400", false, HUGE_VAL},
      {"-1e400", false, -HUGE_VAL},
      {"1.0e-400", false, 0},
      {"12345678901234567890", false, 12345678901234567890.0},
  };
  // asNumber must give the same value whichever kind the number became.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Dynamic value = Json::parse(c.text);
    EXPECT_EQ(value.isInt(), c.isInt);
    EXPECT_TRUE(value.isNumber());
    EXPECT_EQ(value.asNumber(), c.value);
  }
  // "-0" becomes integer zero, but "-0.0" stays a float that keeps its sign bit.
  EXPECT_TRUE(std::signbit(Json::parse("-0.0").asFloat()));
}

// Each text must parse to exactly what std::strtod gives. The cases include 2^53 + 1 (not
// representable as a double), the largest finite double, the smallest subnormal, and digit strings
// longer than a double holds.
TEST(Json, NumbersAreCorrectlyRounded) {
  const char* texts[] = {
      "0.1",
      "0.30000000000000004",
      "9007199254740993",
      "9007199254740993.0",
      "1.7976931348623157e308",
      "2.2250738585072011e-308",
      "4.9e-324",
      "123456789012345678901234567890",
      "3.141592653589793238462643383279",
      "0.000001234567890123456789",
      "7.1e-10",
      "1234567.8901234567e-3",
      "99999999999999999999999e-23",
      "1.00000000000000011102230246251565404236316680908203125",  // a tie: to even
      "1.00000000000000011102230246251565404236316680908203126",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Json::parse(text).asNumber(), std::strtod(text, nullptr));
  }
}

TEST(Json, EscapesAndSurrogates) {
  struct Case {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("a\u0041\u00e9\u20AC")", "aA\xC3\xA9\xE2\x82\xAC"},
      {R"("\uD834\uDD1E")", "\xF0\x9D\x84\x9E"},  // a pair: one character
      {R"("\ud834\udd1e!")", "\xF0\x9D\x84\x9E!"},
      {R"("\uD834x")", "\xEF\xBF\xBDx"},  // high alone
      {R"("\uD834")", "\xEF\xBF\xBD"},    // high at the end
      {R"("\uD834\u0041")",
       "\xEF\xBF\xBD"
       "A"},                                                        // high, then no low
      {R"("\uD834\uD834\uDD1E")", "\xEF\xBF\xBD\xF0\x9D\x84\x9E"},  // high, then a pair
      {R"("\uDD1E")", "\xEF\xBF\xBD"},                              // low alone
      {R"("\uDD1E\uD834")", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // inverted pair
      {"\"a\tb\nc\x01\"", "a\tb\nc\x01"},                           // control characters as they are
      {"\"\xC3\xA9\xFF\"", "\xC3\xA9\xFF"},                         // bytes copied unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Dynamic value = Json::parse(c.json);
    ASSERT_TRUE(value.isString());
    EXPECT_EQ(value.asString(), c.text);
  }
  // An escaped code 0 is a character of the text, not its end.
  EXPECT_EQ(Json::parse(R"("a\u0000b")").asString(), std::string_view("a\0b", 3));
  // A long text with escapes far apart.
  std::string longText(100, 'x');
  // Each run of plain characters is 100 bytes long, with one escape between the two runs.
  EXPECT_EQ(Json::parse("\"" + longText + "\\n" + longText + "\"").asString(), longText + "\n" + longText);
}

// The message forms used below: "Invalid char <code> at position <n>", where n counts characters
// and the end of input reads as char 0 at the input's length ("   " gives position 3). "Invalid
// number at position <n>: <text>" quotes from the number's start through the first character that
// ends it, so "1.5.2" quotes "1.5.". Bad escapes quote the backslash and the next character.
// "Unclosed string" is used when the input ends inside a text, even in the middle of an escape.
TEST(Json, ErrorMessagesCarryCodeAndPosition) {
  struct Case {
    std::string json;
    const char* message;
  } cases[] = {
      // characters that may not stand where they are, and early ends
      {"", "Invalid char 0 at position 0"},
      {"   ", "Invalid char 0 at position 3"},
      {R"({"width":800,"height":600,})", "Invalid char 125 at position 26"},
      {"{,}", "Invalid char 44 at position 1"},
      {R"({"a":1,,"b":2})", "Invalid char 44 at position 7"},
      {R"({"a":1 "b":2})", "Invalid char 34 at position 7"},
      {R"({"a" 1})", "Invalid char 49 at position 5"},
      {R"({"a":})", "Invalid char 125 at position 5"},
      {"{a:1}", "Invalid char 97 at position 1"},
      {"[1,]", "Invalid char 93 at position 3"},
      {"[,1]", "Invalid char 44 at position 1"},
      {"[1 2]", "Invalid char 50 at position 3"},
      {"[1}", "Invalid char 125 at position 2"},
      {"[", "Invalid char 0 at position 1"},
      {R"({"a":1)", "Invalid char 0 at position 6"},
      {R"({"a")", "Invalid char 0 at position 4"},
      {"1 2", "Invalid char 50 at position 2"},
      {"{} x", "Invalid char 120 at position 3"},
      {"+1", "Invalid char 43 at position 0"},
      {".5", "Invalid char 46 at position 0"},
      {"'a'", "Invalid char 39 at position 0"},
      // words
      {"tru", "Invalid char 116 at position 0"},
      {"[nul]", "Invalid char 110 at position 1"},
      {"[1,fals]", "Invalid char 102 at position 3"},
      {"True", "Invalid char 84 at position 0"},
      {"falsey", "Invalid char 121 at position 5"},
      // white space is space, tab, line feed and carriage return only
      {"\v1", "Invalid char 11 at position 0"},
      {"1\f", "Invalid char 12 at position 1"},
      {"[1,\x0B"
       "2]",
       "Invalid char 11 at position 3"},
      {"\xC2\xA0"
       "1",
       "Invalid char 160 at position 0"},
      // numbers
      {"01", "Invalid number at position 0: 01"},
      {"-01", "Invalid number at position 0: -01"},
      {"[00]", "Invalid number at position 1: 00"},
      {"-", "Invalid number at position 0: -"},
      {"[-]", "Invalid number at position 1: -]"},
      {"--1", "Invalid number at position 0: --"},
      {"-a", "Invalid number at position 0: -a"},
      {"1.", "Invalid number at position 0: 1."},
      {"[1.]", "Invalid number at position 1: 1.]"},
      {"[1.e5]", "Invalid number at position 1: 1.e"},
      {"1e", "Invalid number at position 0: 1e"},
      {"[1e+]", "Invalid number at position 1: 1e+]"},
      {"1.5.2", "Invalid number at position 0: 1.5."},
      {"1e5e3", "Invalid number at position 0: 1e5e"},
      {"[1-2]", "Invalid number at position 1: 1-"},
      {"[\"\xC3\xA9\",-\xC3\xA9]", "Invalid number at position 5: -\xC3\xA9"},
      // texts
      {R"("\q")", "Invalid escape sequence \\q at position 2"},
      {R"(["ab\x"])", "Invalid escape sequence \\x at position 5"},
      {"\"\\\xC3\xA9\"", "Invalid escape sequence \\\xC3\xA9 at position 2"},
      {R"("\U0041")", "Invalid escape sequence \\U at position 2"},
      {R"("\u12G4")", "Invalid char 71 at position 5"},
      {"\"abc", "Unclosed string"},
      {"\"abc\\", "Unclosed string"},
      {"\"\\u12", "Unclosed string"},
      {R"({"a)", "Unclosed string"},
      // positions count characters, not bytes
      {"[\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\", x]", "Invalid char 120 at position 8"},
      {"[\xC3\xA9]", "Invalid char 233 at position 1"},
      {"[\xE2\x82\xAC]", "Invalid char 8364 at position 1"},
      {"\xF0\x9D\x84\x9E", "Invalid char 119070 at position 0"},
      // a byte outside well-formed UTF-8 is one character with the byte's value
      {"[\"\xFF\", \xFE]", "Invalid char 254 at position 6"},
      {"[\"\xE2\x82\", x]", "Invalid char 120 at position 7"},
      {"\xEF\xBB\xBF{}", "Invalid char 65279 at position 0"},
      {"[\"\xED\xA0\x80\", x]", "Invalid char 120 at position 8"},  // encoded surrogate: 3 bytes, 3 chars
  };
  // Every case must throw, and the message must match exactly.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(errorOf(c.json), c.message);
  }
}

// A zero byte acts as the end of input. Anything after it is ignored, and inside a text, word or
// number it behaves like the input running out.
TEST(Json, CodeZeroEndsTheText) {
  using namespace std::string_literals;
  // The s suffix makes std::string literals that keep the embedded zero byte. A plain const char*
  // would stop there before the parser ever saw it.
  EXPECT_EQ(Json::parse("{\"a\":1}\0garbage"s).toString(), "{ a => 1 }");
  EXPECT_EQ(Json::parse("1\0"s).asInt(), 1);
  // Trailing white space before the zero byte is allowed, and the 8 after it is never read.
  EXPECT_EQ(Json::parse(" 7 \0 8"s).asInt(), 7);
  struct Case {
    std::string json;
    const char* message;
  } cases[] = {
      {"\0"s, "Invalid char 0 at position 0"},
      {"[1,\0]"s, "Invalid char 0 at position 3"},
      {"\"ab\0cd\""s, "Unclosed string"},
      {"\"ab\\\0\""s, "Unclosed string"},
      {"tr\0ue"s, "Invalid char 116 at position 0"},
      {"1.\0"s
       "5"s,
       "Invalid number at position 0: 1."},
      {"{\"a\":\0}"s, "Invalid char 0 at position 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(errorOf(c.json), c.message);
  }
}

// Space, tab, carriage return and line feed are all accepted before, between and after tokens.
TEST(Json, WhiteSpaceAroundTokens) {
  const Dynamic value = Json::parse(" \t\r\n{ \"a\" :\t[ 1 ,\r\n2 ] , \"b\" : { } }\r\n ");
  EXPECT_EQ(value.toString(), "{ a => [1,2], b => {} }");
}

// A repeated name does not add a member. It replaces the value of the first one, in that member's
// original position.
TEST(Json, RepeatedNameKeepsItsPlaceAndTheLaterValue) {
  const Dynamic small = Json::parse(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(small.toString(), "{ a => 3, b => 2 }");

  std::string large = "{";
  for (int i = 0; i < 20; ++i) large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  large += "\"k5\":\"again\",\"last\":true}";
  const Dynamic big = Json::parse(large);
  // There are 20 names k0 to k19, plus "last". The second k5 adds nothing, so the count is 21.
  ASSERT_EQ(big.members().size(), 21u);
  EXPECT_EQ(big.members()[5].name.asString(), "k5");
  EXPECT_EQ(big.get("k5").asString(), "again");
  EXPECT_EQ(big.members()[20].name.asString(), "last");
  EXPECT_EQ(big.get("k19").asInt(), 19);
}

// Each parsed object keeps its own members even when names and values repeat.
TEST(Json, RepeatedNamesInManyObjectsStayApart) {
  const Dynamic list = Json::parse(R"([{"id":1,"name":"a"},{"id":2,"name":"a"},{"name":"b","id":3}])");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].get("id").asInt(), 3);
  EXPECT_EQ(list[1].get("name").asString(), "a");
  // Changing one parsed object leaves the others alone.
  Dynamic first = list[0];
  first.set("name", "changed");
  EXPECT_EQ(list[1].get("name").asString(), "a");
  EXPECT_EQ(list[0].get("name").asString(), "changed");
}

// Each object is {name: i, "k": name}. Member 0's name, the lookup by that name, and the "k" value
// must all match.
TEST(Json, ManyDistinctShortNamesAreKeptApart) {
  // Names of every length from 1 to 12 bytes, many of them alike, across many objects.
  std::string text = "[";
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    // Names are prefixes of i * 7919 with lengths cycling 1 to 12. For example, i = 1 gives "79"
    // and i = 13 gives "10", so many names repeat or share prefixes across objects.
    std::string name = std::to_string(i * 7919);
    name = name.substr(0, 1 + i % 12);
    // Every third name ends in a byte 1. Such a name differs from the name without it only in that
    // last byte.
    if (i % 3 == 0) name += '\x01';
    names.push_back(name);
    if (i > 0) text += ',';
    text += "{\"" + name + "\":" + std::to_string(i) + ",\"k\":\"" + name + "\"}";
  }
  text += "]";
  const Dynamic list = Json::parse(text);
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(list[i].members()[0].name.asString(), names[i]) << i;
    ASSERT_EQ(list[i].get(names[i]).asInt(), static_cast<int>(i)) << i;
    ASSERT_EQ(list[i].get("k").asString(), names[i]) << i;
  }
}

// A million-deep input would overflow the stack in a recursive parser. Parsing, printing,
// comparing and freeing must all work at that depth.
TEST(Json, DeepNestingNeitherOverflowsNorRecurses) {
  constexpr std::size_t depth = 1000000;
  // A million unclosed brackets fail at the end, position 1000000. In the second text, "1," takes
  // positions 1000000 and 1000001, so the ']' is at 1000002.
  EXPECT_EQ(errorOf(std::string(depth, '[')), "Invalid char 0 at position 1000000");
  EXPECT_EQ(errorOf(std::string(depth, '[') + "1,]"), "Invalid char 93 at position 1000002");

  const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  {
    const Dynamic value = Json::parse(arrays);
    EXPECT_EQ(value.toString(), arrays);
    const Dynamic again = Json::parse(arrays);
    EXPECT_TRUE(value == again);
  }  // both freed here

  std::string objects;
  for (std::size_t i = 0; i < 200000; ++i) objects += "{\"a\":";
  objects += "1";
  objects += std::string(200000, '}');
  // 200000 nested objects, each holding "a", with 1 at the bottom.
  const Dynamic nested = Json::parse(objects);
  const Dynamic other = Json::parse(objects);
  EXPECT_TRUE(nested == other);
  // Each level prints "{ a => " (7 characters) before and " }" (2 characters) after, around the
  // single "1": 200000 * 7 + 1 + 200000 * 2 = 1800001.
  EXPECT_EQ(nested.toString().size(), 200000 * std::string("{ a => ").size() + 1 + 200000 * 2);
}

TEST(Json, SuiteFilesFollowTheHouseGrammar) {
  // VESK_SHARED_TESTDATA_DIR comes from the build. Without the suite folder, the test is skipped
  // instead of failing.
  const std::filesystem::path folder = std::filesystem::path(VESK_SHARED_TESTDATA_DIR) / "JSONTestSuite";
  if (!std::filesystem::is_directory(folder / "test_parsing")) GTEST_SKIP() << "no " << folder;

  // Where the house grammar decides otherwise than the suite's verdict.
  const std::set<std::string> acceptedAgainstSuite = {
      "n_multidigit_number_then_00.json",  // code 0 ends the text: "123" then nothing
      "n_string_unescaped_newline.json",   // control characters are taken unchanged in texts
      "n_string_unescaped_tab.json",       // likewise
  };
  std::size_t files = 0;
  // Each file's first letter gives the suite's verdict: y must be accepted, n must be refused
  // unless listed above, and i may go either way.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "test_parsing")) {
    const std::string name = entry.path().filename().string();
    const std::string text = readFile(entry.path());
    SCOPED_TRACE(name);
    ++files;
    bool accepted = true;
    try {
      Json::parse(text);
    } catch (const runtime::Error&) {
      accepted = false;
    }
    if (name[0] == 'y') {
      EXPECT_TRUE(accepted);
    } else if (name[0] == 'n') {
      EXPECT_EQ(accepted, acceptedAgainstSuite.count(name) == 1);
    }
    // i_ files: either verdict; reaching here without a crash is the test.
  }
  // Requiring more than 300 files shows the folder was really read, not empty or missing files.
  EXPECT_GT(files, 300u);

  // These files must only parse or throw runtime::Error without crashing. Neither result is
  // checked.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "test_transform")) {
    SCOPED_TRACE(entry.path().filename().string());
    try {
      Json::parse(readFile(entry.path()));
    } catch (const runtime::Error&) {
      // either verdict is fine for these edge values; only a crash would fail
    }
  }
}

// Far-off exponents that a long run of zeros brings back: what matters is where the
// first non-zero digit lands, whatever the size of either part.
TEST(Json, OutOfRangeNumbersWeighZerosAgainstTheExponent) {
  // The first digit after a million zeros stands at 10^-1000001, so "e2000000" gives 10^1999999,
  // which is infinite. "e900000" gives 10^-100001, which rounds to zero.
  const std::string zeros(1000000, '0');
  EXPECT_EQ(Json::parse("0." + zeros + "1e2000000").asNumber(), HUGE_VAL);
  EXPECT_EQ(Json::parse("-0." + zeros + "1e2000000").asNumber(), -HUGE_VAL);
  EXPECT_EQ(Json::parse("0." + zeros + "1e900000").asNumber(), 0.0);
  // The million zeros put the 1 at 10^1000000, and the exponent takes it down to 10^-1000000,
  // which is zero.
  EXPECT_EQ(Json::parse("1" + zeros + "e-2000000").asNumber(), 0.0);
}
