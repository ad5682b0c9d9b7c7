/*
 * Stress-tests Dynamic on shapes that could exhaust the stack or race. A chain a million levels
 * deep, alternating arrays and objects, must print, compare and free without overflowing. An
 * object built from a list of members keeps each name at its first place but takes its last value.
 * Elements of one array, copied into handles on other threads, are released there while the
 * original stays readable.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/Dynamic.h"

using runtime::Dynamic;
using runtime::Member;

namespace {
// Arrays and objects alternating `depth` levels down; the innermost holds `bottom`.
Dynamic nestedChain(int depth, Dynamic bottom) {
  // inner walks down the chain while outer keeps the top; both are handles to the same containers,
  // so a push or set through inner changes what outer holds.
  Dynamic outer = Dynamic::array();
  Dynamic inner = outer;
  for (int i = 0; i < depth; ++i) {
    // Level 0 adds an object, level 1 an array, and so on, all under an outer array, which is why
    // the printout starts with "[{ a => [".
    Dynamic next = i % 2 ? Dynamic::array() : Dynamic::object();
    if (inner.isArray()) {
      inner.push(next);
    } else {
      inner.set("a", next);
    }
    inner = next;
  }
  if (inner.isArray()) {
    inner.push(bottom);
  } else {
    inner.set("a", bottom);
  }
  return outer;
}
}  // namespace

TEST(DynamicDeep, NestedValuesAreFreedComparedAndPrintedWithoutRecursion) {
  constexpr int depth = 1000000;
  Dynamic outer = nestedChain(depth, Dynamic(1));
  const std::string text = outer.toString();
  EXPECT_EQ(text.substr(0, 9), "[{ a => [");
  EXPECT_TRUE(outer == outer);
  // Separate chains: no shortcut on identity, the comparison walks to the bottom.
  EXPECT_TRUE(outer == nestedChain(depth, Dynamic(1.0)));
  EXPECT_FALSE(outer == nestedChain(depth, Dynamic(2)));
  Dynamic copy = outer;  // shared: dropping one reference frees nothing
  outer = Dynamic();
  EXPECT_EQ(copy.toString(), text);
  copy = Dynamic();  // the whole chain goes here, without deep recursion
}

TEST(DynamicDeep, ObjectFromMembersKeepsFirstPlacesAndLaterValues) {
  std::vector<Member> members = {{Dynamic("a"), Dynamic(1)},
                                 {Dynamic("b"), Dynamic(2)},
                                 {Dynamic(3), Dynamic("dropped: name is not a text")},
                                 {Dynamic("a"), Dynamic(4)}};
  // The member whose name is a number is dropped, and the second "a" replaces 1 with 4 but keeps
  // a's first place, ahead of b.
  EXPECT_EQ(Dynamic::object(members).toString(), "{ a => 4, b => 2 }");

  std::vector<Member> many;
  // Names m0..m19 repeat for i from 20 to 29, so 20 members remain: m3 keeps index 3 but holds 23,
  // while m19 is never repeated and keeps 19.
  for (int i = 0; i < 30; ++i) many.push_back({Dynamic("m" + std::to_string(i % 20)), Dynamic(i)});
  const Dynamic object = Dynamic::object(many);
  ASSERT_EQ(object.members().size(), 20u);
  EXPECT_EQ(object.members()[3].name.asString(), "m3");
  EXPECT_EQ(object.get("m3").asInt(), 23);
  EXPECT_EQ(object.get("m19").asInt(), 19);
}

TEST(DynamicDeep, ValuesBuiltOnOneThreadDieOnAnother) {
  Dynamic shared = Dynamic::array();
  for (int i = 0; i < 1000; ++i) shared.push(Dynamic::array({Dynamic("x"), Dynamic(i)}));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread takes its own handle copy, so the same containers are referenced from four
    // threads at once; element and text are created and dropped on that thread in every iteration.
    threads.emplace_back([copy = shared]() mutable {
      for (int i = 0; i < 1000; ++i) {
        Dynamic element = copy[static_cast<std::size_t>(i)];
        Dynamic text = element[0];
      }
      copy = Dynamic();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared[999][1].asInt(), 999);
}
