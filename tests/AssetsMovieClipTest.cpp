// Movie clips by id through the display kit's asset lookups.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lime/utils/Assets.h"
#include "openfl/display/MovieClip.h"
#include "openfl/utils/AssetLibrary.h"
#include "openfl/utils/Assets.h"
#include "support/Errors.h"
#include "support/RegistryFixtures.h"

namespace {

// A library whose root timeline is an empty clip, made anew on each lookup.
class ClipLibrary final : public openfl::utils::AssetLibrary {
 public:
  // Only the empty name, the root timeline, gives a clip, built fresh on each call; any other name
  // gives null, which the lookup reports as a miss.
  std::shared_ptr<openfl::display::MovieClip> getMovieClip(const std::string& name) override {
    if (name != "") return nullptr;
    return std::make_shared<openfl::display::MovieClip>();
  }
};

using AssetsMovieClipTest = registrytest::RegistryTest;

TEST_F(AssetsMovieClipTest, TheRootTimelineIsANewClipEachTime) {
  lime::utils::Assets::registerLibrary("movie", std::make_shared<ClipLibrary>());
  // "movie:" splits into the library "movie" and the empty name, so both calls reach the override
  // above.
  auto first = openfl::utils::Assets::getMovieClip("movie:");
  auto second = openfl::utils::Assets::getMovieClip("movie:");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // The two pointers differ, so the lookup keeps no copy between calls.
  EXPECT_NE(first, second);
}

TEST_F(AssetsMovieClipTest, MissesAreReportedThroughTheLog) {
  lime::utils::Assets::registerLibrary("movie", std::make_shared<ClipLibrary>());
  // "plain" is a base lime library, so "plain:" is reported as having no MovieClip asset.
  lime::utils::Assets::registerLibrary("plain", std::make_shared<lime::utils::AssetLibrary>());
  struct Case {
    const char* id;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"movie:nothing", "[openfl.utils.Assets] ERROR: There is no MovieClip asset with an ID of \"movie:nothing\""},
      {"plain:", "[openfl.utils.Assets] ERROR: There is no MovieClip asset with an ID of \"plain:\""},
      {"nowhere:", "[openfl.utils.Assets] ERROR: There is no asset library named \"nowhere\""},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { openfl::utils::Assets::getMovieClip(c.id); }), c.error);

  // With errors printed instead of raised, a miss gives null.
  lime::utils::Log::throwErrors = false;
  // With throwErrors cleared, the same miss prints instead of raising, and the lookup gives null.
  EXPECT_EQ(openfl::utils::Assets::getMovieClip("movie:nothing"), nullptr);
}

}  // namespace
