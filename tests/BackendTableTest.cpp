// Backends by name: the order they are tried in, the on-demand ones, and the
// environment variable that picks one.
#include "lime/_internal/backend/BackendTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lime/_internal/backend/Platform.h"
#include "openfl/_internal/renderer/Renderer.h"
#include "runtime/Error.h"
#include "support/Errors.h"
#include "support/ScopedVariable.h"

namespace vesk::test {
namespace {

struct Made {
  std::string name;
};
using Table = lime::_internal::backend::BackendTable<Made, bool>;

// "real" serves only when asked to (its argument), "broken" always raises, "spare"
// always serves, "quiet" serves only when named. Registered out of order on purpose.
void fill(Table& table) {
  table.add({"spare", 20, false, [](bool) { return std::make_unique<Made>(Made{"spare"}); }});
  table.add({"quiet", 30, true, [](bool) { return std::make_unique<Made>(Made{"quiet"}); }});
  table.add({"real", 0, false, [](bool serves) { return serves ? std::make_unique<Made>(Made{"real"}) : nullptr; }});
  table.add({"broken", 10, false, [](bool) -> std::unique_ptr<Made> { throw runtime::Error("no device"); }});
}

TEST(BackendTable, NamesComeInTheOrderTheyAreTried) {
  Table table("thing", "VESK_TEST_THING");
  fill(table);
  EXPECT_EQ(table.names(), (std::vector<std::string>{"real", "broken", "spare", "quiet"}));
}

TEST(BackendTable, ChoosesByOrderOrByTheVariable) {
  struct Case {
    std::optional<std::string> variable;
    bool realServes;
    std::string made;   // empty: an error
    std::string error;  // the error's text
  };
  const Case cases[] = {
      {std::nullopt, true, "real", ""},
      // Null and a raised error both pass on to the next; on-demand ones are skipped.
      {std::nullopt, false, "spare", ""},
      {std::string(""), false, "spare", ""},
      {std::string("quiet"), true, "quiet", ""},
      {std::string("spare"), true, "spare", ""},
      // A named backend is that one or an error, never another.
      {std::string("broken"), true, "", "no device"},
      {std::string("real"), false, "", "The thing backend \"real\" cannot serve here"},
      {std::string("other"), true, "",
       "Unknown thing backend \"other\" in VESK_TEST_THING (known: real, broken, spare, quiet)"},
  };
  Table table("thing", "VESK_TEST_THING");
  fill(table);
  for (const Case& each : cases) {
    ScopedVariable variable("VESK_TEST_THING", each.variable);
    SCOPED_TRACE(each.variable.value_or("(unset)") + (each.realServes ? ", real serves" : ", real does not serve"));
    if (each.made.empty()) {
      EXPECT_EQ(errorOf([&] { table.create(each.realServes); }), each.error);
    } else {
      EXPECT_EQ(table.create(each.realServes)->name, each.made);
    }
  }
}

TEST(BackendTable, WhenNoneServesTheErrorSaysWhyForEach) {
  Table table("thing", "VESK_TEST_THING");
  table.add({"real", 0, false, [](bool) { return nullptr; }});
  table.add({"broken", 10, false, [](bool) -> std::unique_ptr<Made> { throw runtime::Error("no device"); }});
  ScopedVariable variable("VESK_TEST_THING", std::nullopt);
  EXPECT_EQ(errorOf([&] { table.create(true); }),
            "No thing backend available; real: cannot serve here; broken: no device");
}

TEST(BackendTable, TheKitRegistersItsPlatformsAndRenderers) {
  EXPECT_EQ(lime::_internal::backend::Platform::backends().names(), (std::vector<std::string>{"sdl", "headless"}));
  EXPECT_EQ(openfl::_internal::renderer::Renderer::backends().names(),
            (std::vector<std::string>{"gl", "software", "null"}));
}

}  // namespace
}  // namespace vesk::test
