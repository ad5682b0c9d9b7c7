/*
 * Checks the basic behaviour of Dynamic: how each kind of value prints, that objects keep
 * insertion order and are shared by reference between handles, that an Error carries a Dynamic and
 * prints it as its message, and that a handle can be assigned a value living inside the container
 * it currently holds.
 */
#include <gtest/gtest.h>

#include "runtime/Dynamic.h"
#include "runtime/Error.h"

using runtime::Dynamic;

TEST(Dynamic, TextForms) {
  struct Case {
    Dynamic value;
    const char* text;
  } cases[] = {
      {Dynamic(), "null"},     {Dynamic(true), "true"}, {Dynamic(false), "false"}, {Dynamic(-12), "-12"},
      {Dynamic(800.0), "800"}, {Dynamic(0.5), "0.5"},   {Dynamic("abc"), "abc"},   {Dynamic(1.0 / 0.0), "Infinity"},
  };
  // Whole doubles print without a decimal part (800.0 gives "800"), and positive infinity prints
  // as "Infinity".
  for (const auto& c : cases) EXPECT_EQ(c.value.toString(), c.text);

  Dynamic list = Dynamic::array({Dynamic(1), Dynamic("x"), Dynamic()});
  EXPECT_EQ(list.toString(), "[1,x,null]");
  Dynamic record = Dynamic::object();
  EXPECT_EQ(record.toString(), "{}");
  record.set("a", 1);
  record.set("b", list);
  EXPECT_EQ(record.toString(), "{ a => 1, b => [1,x,null] }");
}

TEST(Dynamic, ObjectsKeepOrderAndShareByReference) {
  Dynamic record = Dynamic::object();
  for (int i = 0; i < 40; ++i) record.set("f" + std::to_string(i), i);
  record.set("f3", "again");  // keeps its place
  ASSERT_EQ(record.members().size(), 40u);
  EXPECT_EQ(record.members()[3].value.asString(), "again");
  EXPECT_EQ(record.get("f39").asInt(), 39);
  EXPECT_TRUE(record.get("missing").isNull());

  // Copying a handle shares the object rather than duplicating it, so a member set through alias
  // is seen through record.
  Dynamic alias = record;
  alias.set("extra", true);
  EXPECT_TRUE(record.has("extra"));
  // Removing the first member must not disturb lookup by name of the others; f39 still reads 39.
  EXPECT_TRUE(record.remove("f0"));
  EXPECT_EQ(record.get("f39").asInt(), 39);
  EXPECT_FALSE(record.has("f0"));
}

TEST(Dynamic, ErrorCarriesValueAndText) {
  runtime::Error error(Dynamic::array({Dynamic(1), Dynamic(2)}));
  EXPECT_STREQ(error.what(), "[1,2]");
  // text() gives the same printed form as what(), here for a null payload.
  EXPECT_EQ(runtime::Error(Dynamic()).text(), "null");
}

// The old value goes only after the new one is held: here the new one lives inside
// the old, whose last handle is the one being assigned.
TEST(Dynamic, AssignsAValueFromInsideItself) {
  Dynamic list = Dynamic::array({Dynamic::array({Dynamic("inner"), Dynamic(2)}), Dynamic(1)});
  list = list[0];
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.toString(), "[inner,2]");
  list = list[0];
  EXPECT_EQ(list.asString(), "inner");

  Dynamic record = Dynamic::object();
  Dynamic inner = Dynamic::object();
  inner.set("y", "deep");
  record.set("x", inner);
  inner = Dynamic();
  record = *record.find("x");
  ASSERT_TRUE(record.isObject());
  EXPECT_EQ(record.get("y").asString(), "deep");
  record = *record.find("y");
  EXPECT_EQ(record.asString(), "deep");
}
