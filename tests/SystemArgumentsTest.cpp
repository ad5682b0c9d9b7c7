/*
 * Checks System::__parseArguments, which reads name=value arguments into a window attributes
 * record. Names of the form --window-<option> set fields on the record itself or on its "context"
 * sub-record. Their values are converted as numbers (decimal or hex), as flags that are true only
 * for "true", or as text. Any other name is stored as text under "parameters", unless a parameter
 * of that name is already there. Each case builds its expected record by applying Change entries
 * to fresh defaults and compares whole records, so a stray write to any other field also fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "lime/system/System.h"
#include "runtime/Dynamic.h"

using lime::system::System;
using runtime::Dynamic;

namespace {

// The attributes after the arguments, for comparing with an expected record.
Dynamic parsed(const std::vector<std::string>& arguments) {
  // Each call starts from fresh defaults, so cases share no state.
  Dynamic attributes = ApplicationMain::windowAttributes();
  System::__parseArguments(attributes, arguments);
  return attributes;
}

// A record of "window" means the top-level attributes object itself, not a sub-record.
struct Change {
  std::string record;  // "window", "context" or "parameters"
  std::string field;
  Dynamic value;
};

Dynamic expected(const std::vector<Change>& changes) {
  Dynamic attributes = ApplicationMain::windowAttributes();
  for (const auto& change : changes) {
    // The write reaches attributes only because the fetched sub-record is shared with it, which
    // the sameAs test below also expects.
    Dynamic record = change.record == "window" ? attributes : attributes.get(change.record);
    record.set(change.field, change.value);
  }
  return attributes;
}

}  // namespace

// Quote marks around values are dropped, and 0x300 reads as 768. A value that is not a number sets
// the field to null instead of keeping the default. When an option repeats, the last one wins.
TEST(SystemArguments, WindowOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<Change> changes;
  } cases[] = {
      {{}, {}},
      {{"--window-width=1024"}, {{"window", "width", 1024}}},
      {{"--window-width=\"1024\""}, {{"window", "width", 1024}}},
      {{"--window-width='1024'"}, {{"window", "width", 1024}}},
      {{"--window-height=0x300"}, {{"window", "height", 768}}},
      {{"--window-width=wide"}, {{"window", "width", Dynamic()}}},
      {{"--window-width=640", "--window-width=720"}, {{"window", "width", 720}}},
      {{"--window-x=10", "--window-y=-20"}, {{"window", "x", 10}, {"window", "y", -20}}},
      {{"--window-x=abc"}, {{"window", "x", Dynamic()}}},
      // Flags are true only for exactly "true".
      {{"--window-fullscreen=true"}, {{"window", "fullscreen", true}}},
      {{"--window-fullscreen=TRUE"}, {{"window", "fullscreen", false}}},
      {{"--window-fullscreen=1"}, {{"window", "fullscreen", false}}},
      {{"--window-resizable=false"}, {{"window", "resizable", false}}},
      {{"--window-allow-high-dpi=true", "--window-always-on-top=true", "--window-borderless=true",
        "--window-hidden=true", "--window-maximized=true", "--window-minimized=true"},
       {{"window", "allowHighDPI", true},
        {"window", "alwaysOnTop", true},
        {"window", "borderless", true},
        {"window", "hidden", true},
        {"window", "maximized", true},
        {"window", "minimized", true}}},
      // Context options.
      {{"--window-background=null"}, {{"context", "background", Dynamic()}}},
      {{"--window-background="}, {{"context", "background", Dynamic()}}},
      {{"--window-background=0x000000"}, {{"context", "background", 0}}},
      {{"--window-background=0xFF0000"}, {{"context", "background", 0xFF0000}}},
      {{"--window-background=red"}, {{"context", "background", Dynamic()}}},
      {{"--window-antialiasing=4"}, {{"context", "antialiasing", 4}}},
      {{"--window-colorDepth=16"}, {{"context", "colorDepth", 16}}},
      {{"--window-depth=false"}, {{"context", "depth", false}}},
      {{"--window-depth-buffer=false"}, {{"context", "depth", false}}},
      {{"--window-stencil-buffer=false", "--window-hardware=false", "--window-vsync=true"},
       {{"context", "stencil", false}, {"context", "hardware", false}, {"context", "vsync", true}}},
      {{"--window-renderer=opengl"}, {{"context", "type", "opengl"}}},
      {{"--window-render-type=canvas"}, {{"context", "type", "canvas"}}},
      {{"--window-renderer-version=3.3"}, {{"context", "version", "3.3"}}},
      {{"--window-render-version=\"2\""}, {{"context", "version", "2"}}},
      // Both spellings: the map's order applies "--window-depth-buffer" last.
      {{"--window-depth-buffer=false", "--window-depth=true"}, {{"context", "depth", false}}},
      // Unknown, misspelt or differently cased options change nothing.
      {{"--window-title=Demo"}, {}},
      {{"--window-frameRate=60"}, {}},
      {{"--window-color-depth=16"}, {}},
      {{"--window-Width=5"}, {}},
      {{"--window-=5"}, {}},
      // Arguments that are not name=value are ignored.
      {{"width"}, {}},
      {{"=5"}, {}},
      {{"==5"}, {}},
      {{"-v", "-verbose"}, {}},
  };
  // The joined arguments label the failure, and the message prints both records in full.
  for (const auto& c : cases) {
    std::string label;
    for (const auto& argument : c.arguments) label += argument + " ";
    Dynamic result = parsed(c.arguments);
    Dynamic wanted = expected(c.changes);
    EXPECT_TRUE(result == wanted) << label << "\n  got    " << result.toString() << "\n  wanted " << wanted.toString();
  }
}

// The whole name, including any leading dashes, becomes the key, because only the exact lowercase
// "--window-" prefix is treated as an option. The text is split at the first '=', so "a=b=c"
// stores "b=c".
TEST(SystemArguments, OtherNamesBecomeParameters) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<Change> changes;
  } cases[] = {
      {{"mode=demo"}, {{"parameters", "mode", "demo"}}},
      {{"--mode=demo"}, {{"parameters", "--mode", "demo"}}},
      {{"--WINDOW-width=5"}, {{"parameters", "--WINDOW-width", "5"}}},
      {{"mode=demo", "mode=full"}, {{"parameters", "mode", "full"}}},
      {{"a=b=c"}, {{"parameters", "a", "b=c"}}},
      {{"a="}, {{"parameters", "a", ""}}},
      {{"a=\"quoted\""}, {{"parameters", "a", "quoted"}}},
      {{"a=''"}, {{"parameters", "a", ""}}},
      // Only a matching pair of quote marks is dropped.
      {{"a=\""}, {{"parameters", "a", "\""}}},
      {{"a=\"x'"}, {{"parameters", "a", "\"x'"}}},
      {{"a=x\""}, {{"parameters", "a", "x\""}}},
      // Parameters stay texts, numbers included.
      {{"level=3", "--window-width=1024"}, {{"parameters", "level", "3"}, {"window", "width", 1024}}},
  };
  for (const auto& c : cases) {
    Dynamic result = parsed(c.arguments);
    Dynamic wanted = expected(c.changes);
    EXPECT_TRUE(result == wanted) << c.arguments.front() << "\n  got    " << result.toString() << "\n  wanted "
                                  << wanted.toString();
    // This checks the stored type directly, so a number such as "3" must stay text and not be
    // converted.
    for (const auto& change : c.changes) {
      if (change.record == "parameters") {
        EXPECT_TRUE(result.get("parameters").get(change.field).isString());
      }
    }
  }
}

// A parameter already set keeps its value, while new names are still added beside it.
TEST(SystemArguments, ExistingParameterIsKept) {
  Dynamic attributes = ApplicationMain::windowAttributes();
  attributes.get("parameters").set("mode", "configured");
  System::__parseArguments(attributes, {"mode=demo", "other=1"});
  EXPECT_EQ(attributes.get("parameters").toString(), "{ mode => configured, other => 1 }");
}

// "width" has no '=' and "=x" has an empty name, so nothing is created. One window option creates
// an empty "parameters" and the "context" record. Records that hold null are replaced with
// objects.
TEST(SystemArguments, MissingRecordsAreCreatedOnlyWhenAnArgumentCounts) {
  Dynamic bare = Dynamic::object();
  System::__parseArguments(bare, {"width", "=x"});
  EXPECT_EQ(bare.toString(), "{}");

  System::__parseArguments(bare, {"--window-vsync=true"});
  EXPECT_EQ(bare.get("parameters").toString(), "{}");
  EXPECT_EQ(bare.get("context").toString(), "{ vsync => true }");

  Dynamic nulls = Dynamic::object();
  nulls.set("parameters", Dynamic());
  nulls.set("context", Dynamic());
  System::__parseArguments(nulls, {"mode=demo"});
  EXPECT_EQ(nulls.get("parameters").toString(), "{ mode => demo }");
  EXPECT_TRUE(nulls.get("context").isObject());
}

// The option is written into the context object held at call time, and no new one is made.
TEST(SystemArguments, WritesIntoTheContextRecordHeldAtThatMoment) {
  Dynamic attributes = ApplicationMain::windowAttributes();
  Dynamic replaced = Dynamic::object();
  attributes.set("context", replaced);
  System::__parseArguments(attributes, {"--window-vsync=true"});
  EXPECT_TRUE(attributes.get("context").sameAs(replaced));
  EXPECT_EQ(replaced.toString(), "{ vsync => true }");
}

// Without an explicit list, the process arguments from setArguments are read. They are reset
// before the assertion, so a failure cannot leak arguments into later tests.
TEST(SystemArguments, ReadsTheProcessArguments) {
  System::setArguments({"--window-width=1280"});
  Dynamic attributes = ApplicationMain::windowAttributes();
  System::__parseArguments(attributes);
  System::setArguments({});
  EXPECT_EQ(attributes.get("width").asInt(), 1280);
}

// An attributes value that is not an object stays null, and nothing is written into it.
TEST(SystemArguments, NonRecordAttributesAreLeftAlone) {
  Dynamic none;
  System::__parseArguments(none, {"--window-width=1024", "mode=demo"});
  EXPECT_TRUE(none.isNull());
}
