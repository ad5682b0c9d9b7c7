// Values read from JSON live in one arena per reading; these cases mix them with
// values built by code and with each other. The sanitizer build turns a wrong count
// into a use after free or a leak, so most cases only need to run and read back.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Json.h"

using runtime::Dynamic;
using runtime::Json;

TEST(DynamicArena, PartOfAReadingOutlivesTheRest) {
  Dynamic frames =
      Json::parse(
          R"({"id":7,"frames":[{"label":"stop","objects":[1,2]},{"label":"a long label past the pool limit, held by itself"}]})")
          .get("frames");
  Dynamic label = frames[1].get("label");
  frames = Dynamic();
  EXPECT_EQ(label.asString(), "a long label past the pool limit, held by itself");

  // The pattern readers use: a text read out of a temporary handle.
  const Dynamic record = Json::parse(R"({"name":"instance_12"})");
  std::string_view name = record.get("name").asString();
  EXPECT_EQ(name, "instance_12");
}

TEST(DynamicArena, ParsedContainersChange) {
  Dynamic root = Json::parse(R"({"a":[1,2],"b":{"c":"x","d":true},"e":"text"})");
  Dynamic list = root.get("a");
  Dynamic record = root.get("b");

  list.push(3);
  list.push(root.get("e"));           // from the same reading
  list.push(Dynamic::array({4, 5}));  // built by code
  record.set("c", Dynamic("y"));      // replaces in place
  record.set("f", root.get("a"));     // new member, from the same reading
  EXPECT_TRUE(record.remove("d"));
  EXPECT_FALSE(record.remove("d"));
  root.set("g", Dynamic::object());

  EXPECT_EQ(root.toString(),
            "{ a => [1,2,3,text,[4,5]], b => { c => y, f => [1,2,3,text,[4,5]] }, e => text, g => {} }");
  list.resize(1);
  EXPECT_EQ(record.get("f").toString(), "[1]");
  list.resize(3);
  EXPECT_EQ(root.get("a").toString(), "[1,null,null]");
  EXPECT_TRUE(list.sameAs(record.get("f")));
}

TEST(DynamicArena, ValuesCrossBetweenReadingsAndCode) {
  Dynamic shared = Dynamic::array({Dynamic("built")});
  Dynamic holder = Dynamic::object();
  {
    Dynamic first = Json::parse(R"({"list":[1],"names":{"k":"v"}})");
    Dynamic second = Json::parse(R"(["from the second reading", {"x":1}])");
    first.get("list").push(shared);           // code-built into a reading
    first.get("list").push(second[1]);        // one reading into another
    holder.set("names", first.get("names"));  // a reading into code-built
    holder.set("second", second);
  }
  // Both readings now live only through `holder` and each other.
  shared.push(2);
  EXPECT_EQ(holder.get("names").get("k").asString(), "v");
  EXPECT_EQ(holder.get("second")[1].get("x").asInt(), 1);
  holder = Dynamic();
  // The readings are gone; the value they held is still ours.
  EXPECT_EQ(shared.toString(), "[built,2]");
}

TEST(DynamicArena, ReplacedAndRemovedValuesAreLetGo) {
  Dynamic built = Dynamic::array({1});
  Dynamic root = Json::parse(R"({"a":"x","b":[true]})");
  // Each change swaps a value held by the arena with one held by count, or back.
  root.set("a", built);
  root.set("a", root.get("b"));
  root.set("b", built);
  EXPECT_TRUE(root.remove("b"));
  Dynamic list = root.get("a");
  list.push(built);
  list.resize(1);
  EXPECT_EQ(root.toString(), "{ a => [true] }");
  root = Dynamic();
  list = Dynamic();
  built.push(2);
  EXPECT_EQ(built.toString(), "[1,2]");
}

TEST(DynamicArena, ReadingThatHoldsItselfIsFreed) {
  Dynamic root = Json::parse(R"({"child":{"n":1}})");
  Dynamic child = root.get("child");
  child.set("parent", root);  // a loop inside one reading costs no count
  root.set("self", root);
  EXPECT_TRUE(child.get("parent").get("self").sameAs(root));
  root = Dynamic();
  EXPECT_EQ(child.get("parent").get("child").get("n").asInt(), 1);
  child = Dynamic();  // the leak checker sees the arena go
}

TEST(DynamicArena, LargeParsedObjectsKeepTheirIndexThroughChanges) {
  std::string text = "{";
  for (int i = 0; i < 20; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k3":"again"})";
  Dynamic object = Json::parse(text);
  ASSERT_EQ(object.members().size(), 20u);
  EXPECT_EQ(object.get("k3").asString(), "again");
  object.set("k20", 20);
  EXPECT_TRUE(object.remove("k0"));
  object.set("k5", Dynamic::array());
  EXPECT_EQ(object.members().size(), 20u);
  EXPECT_EQ(object.members()[0].name.asString(), "k1");
  EXPECT_EQ(object.get("k20").asInt(), 20);
  EXPECT_TRUE(object.get("k5").isArray());
  EXPECT_FALSE(object.has("k0"));
}

TEST(DynamicArena, ChainOfReadingsIsFreedWithoutRecursion) {
  Dynamic chain;
  for (int i = 0; i < 200000; ++i) {
    Dynamic link = Json::parse("[0]");
    link.push(std::move(chain));
    chain = std::move(link);
  }
  EXPECT_EQ(chain[1][1][0].asInt(), 0);
  chain = Dynamic();
}

TEST(DynamicArena, PartsOfOneReadingDieOnManyThreads) {
  std::string text = "[";
  for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + ("{\"id\":" + std::to_string(i) + ",\"name\":\"n\"}");
  text += "]";
  Dynamic list;
  std::thread([&] { list = Json::parse(text); }).join();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([list, t]() mutable {
      std::vector<Dynamic> kept;
      for (std::size_t i = static_cast<std::size_t>(t); i < list.size(); i += 4) kept.push_back(list[i]);
      list = Dynamic();
      for (auto& record : kept) record.set("seen", Dynamic::array({t}));  // each thread changes its own records
      int sum = 0;
      for (const auto& record : kept) sum += record.get("id").asInt();
      EXPECT_GT(sum, 0);
    });
  }
  list = Dynamic();  // the threads' handles are now the last ones
  for (auto& thread : threads) thread.join();
}
