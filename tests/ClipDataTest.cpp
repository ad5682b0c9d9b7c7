#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ClipData.h"
#include "runtime/Error.h"
#include "support/DebugLines.h"
#include "support/Errors.h"

using runtime::Dynamic;

namespace {

constexpr const char* kSize = R"({"width":800,"height":600})";
constexpr const char* kMusic = R"({"0":"bgm1","300":"none"})";

// Captures the debug lines of one reading: the messages, and the file each names.
class ClipDataReading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink appends every debug line to lines_. Tests that read more than once clear lines_ in
    // between so each reading is judged alone.
    debugLines_.emplace([this](const std::string& line) { lines_.push_back(line); });
  }
  // The sink is removed here, so it no longer writes into lines_ once the test ends.
  void TearDown() override { debugLines_.reset(); }

  ClipData read(const std::string& text) { return ClipData::read(text); }

  std::string errorOf(const std::string& text) {
    return vesk::test::errorOf([&] { ClipData::read(text); });
  }

  // Messages without the "file:line: " in front.
  std::vector<std::string> messages() const {
    std::vector<std::string> result;
    for (const auto& line : lines_) {
      // "Source/ClipData.cpp:12: len:2" has its first ':' after the file name. The next ": " ends
      // the line number, so the text taken is "len:2". A message's own colons, as in "len:2", have
      // no space after them and are not mistaken for that separator.
      const std::size_t afterFile = line.find(':');
      const std::size_t afterLine = line.find(": ", afterFile + 1);
      result.push_back(line.substr(afterLine + 2));
    }
    return result;
  }

  std::vector<std::string> lines_;
  std::optional<vesk::test::DebugLines> debugLines_;
};

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

}  // namespace

TEST_F(ClipDataReading, TwoLinesGiveSizeMusicAndNoEffects) {
  const ClipData data = read(std::string(kSize) + "\n" + kMusic);
  EXPECT_EQ(messages(), std::vector<std::string>{"len:2"});
  ASSERT_FALSE(lines_.empty());
  // rfind with position 0 only matches at the start, so this checks that the line begins with the
  // source file's path.
  EXPECT_EQ(lines_[0].rfind("Source/ClipData.cpp:", 0), 0u) << lines_[0];
  EXPECT_EQ(data.basic_width, 800);
  EXPECT_EQ(data.basic_height, 600);
  EXPECT_TRUE(data.clipInfo.width.isInt());
  EXPECT_EQ(data.clipInfo.height.asInt(), 600);
  EXPECT_TRUE(data.clipInfo.frame_se.empty());
  EXPECT_EQ(data.clipInfo.frame_sound.toString(), "{ 0 => bgm1, 300 => none }");
}

TEST_F(ClipDataReading, ThirdLineMapsEachItemToItsPosition) {
  const ClipData data = read(std::string(kSize) + "\n" + kMusic + "\n12,40,90\n\nignored line");
  EXPECT_EQ(messages(), (std::vector<std::string>{"len:5", "se:12,40,90", "se len:3", "12. 0", "40. 1", "90. 2"}));
  EXPECT_EQ(data.clipInfo.frame_se.entries(), (Entries{{"12", 0}, {"40", 1}, {"90", 2}}));
  ASSERT_NE(data.clipInfo.frame_se.find("40"), nullptr);
  EXPECT_EQ(*data.clipInfo.frame_se.find("40"), 1);
  EXPECT_EQ(data.clipInfo.frame_se.find("41"), nullptr);
}

TEST_F(ClipDataReading, ItemsAreTakenAsTheyCome) {
  struct Case {
    const char* line3;
    Entries entries;
    std::vector<std::string> itemLines;
  } cases[] = {
      {"12, 40, 90", {{"12", 0}, {" 40", 1}, {" 90", 2}}, {"12. 0", " 40. 1", " 90. 2"}},
      {"12,40,12", {{"12", 2}, {"40", 1}}, {"12. 0", "40. 1", "12. 2"}},  // the last position wins
      {"12,,40", {{"12", 0}, {"", 1}, {"40", 2}}, {"12. 0", ". 1", "40. 2"}},
      {"12,40,", {{"12", 0}, {"40", 1}, {"", 2}}, {"12. 0", "40. 1", ". 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line3);
    lines_.clear();
    const ClipData data = read(std::string(kSize) + "\n" + kMusic + "\n" + c.line3);
    EXPECT_EQ(data.clipInfo.frame_se.entries(), c.entries);
    std::vector<std::string> expected = {"len:3", std::string("se:") + c.line3,
                                         "se len:" + std::to_string(c.itemLines.size())};
    expected.insert(expected.end(), c.itemLines.begin(), c.itemLines.end());
    EXPECT_EQ(messages(), expected);
  }
}

TEST_F(ClipDataReading, CarriageReturnLineFeedFiles) {
  // Three lines: the trim takes the last line end, the JSON reader skips the others.
  ClipData data = read(std::string(kSize) + "\r\n" + kMusic + "\r\n12,40\r\n");
  EXPECT_EQ(data.basic_width, 800);
  EXPECT_EQ(data.clipInfo.frame_se.entries(), (Entries{{"12", 0}, {"40", 1}}));

  // Four lines: line 3 keeps its carriage return, so does its last item.
  lines_.clear();
  data = read(std::string(kSize) + "\r\n" + kMusic + "\r\n12,40\r\nmore\r\n");
  EXPECT_EQ(data.clipInfo.frame_se.entries(), (Entries{{"12", 0}, {"40\r", 1}}));
  EXPECT_EQ(messages()[0], "len:4");
  EXPECT_EQ(messages()[1], "se:12,40\r");
}

TEST_F(ClipDataReading, BlankLineBeforeEffectsIsTheThirdLine) {
  const ClipData data = read(std::string(kSize) + "\n" + kMusic + "\n\n12,40");
  EXPECT_EQ(messages(), (std::vector<std::string>{"len:4", "se:", "se len:1", ". 0"}));
  EXPECT_EQ(data.clipInfo.frame_se.entries(), (Entries{{"", 0}}));
}

TEST_F(ClipDataReading, DesignSizeBecomesWholeNumbers) {
  struct Case {
    const char* line1;
    std::int32_t width;
    std::int32_t height;
  } cases[] = {
      {R"({"width":800.6,"height":600.2})", 800, 600},
      {R"({"width":"640px","height":" 480"})", 640, 480},
      {R"({"width":8e2,"height":true})", 800, 1},
      {R"({"height":600,"other":[1,2]})", 0, 600},
      {R"({"width":null,"height":{}})", 0, 0},
      {"[800,600]", 0, 0},  // not an object: no members
      {"800", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line1);
    // The second line "{}" is valid but empty, which isolates the size parsing.
    const ClipData data = read(std::string(c.line1) + "\n{}");
    EXPECT_EQ(data.basic_width, c.width);
    EXPECT_EQ(data.basic_height, c.height);
  }
  const ClipData data = read(std::string(R"({"width":800.6})") + "\n{}");
  EXPECT_TRUE(data.clipInfo.width.isFloat());  // kept as read
  EXPECT_EQ(data.clipInfo.width.asFloat(), 800.6);
  EXPECT_TRUE(data.clipInfo.height.isNull());
}

TEST_F(ClipDataReading, ErrorsStopTheReadingBeforeAnyDebugLine) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {R"({"width":800,"height":600,})"
       "\n{}",
       "Invalid char 125 at position 26"},
      {kSize, "Invalid char 0 at position 0"},  // no line 2
      {"", "Invalid char 0 at position 0"},
      {" \r\n\t\n ", "Invalid char 0 at position 0"},
      {std::string(kSize) + "\n{\"0\":bgm}", "Invalid char 98 at position 5"},
      {"{\n{,}", "Invalid char 0 at position 1"},                           // line 1 is read first
      {std::string(kSize) + "\r\n\r\n12", "Invalid char 0 at position 1"},  // line 2 is a lone CR
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    lines_.clear();
    EXPECT_EQ(errorOf(c.text), c.message);
    // Parse failures raise before the "len" debug line, so nothing is captured.
    EXPECT_TRUE(lines_.empty());
  }
}

TEST_F(ClipDataReading, NullFirstLineIsReportedAfterTheDebugLines) {
  EXPECT_EQ(errorOf("null\n{}"), "Clip data line 1 is null");
  // Unlike parse failures, a first line that parses to null is raised only after the "len:2" line
  // has been emitted.
  EXPECT_EQ(messages(), std::vector<std::string>{"len:2"});
}
