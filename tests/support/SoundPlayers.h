#pragma once
// A data tree of music and effects registered as the library "default", played on
// the loopback device, with the debug lines captured.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Assets.h"
#include "support/DebugLines.h"
#include "support/LoopbackAudio.h"
#include "support/MediaFixtures.h"
#include "support/RegistryFixtures.h"

namespace testsupport {

class SoundPlayersTest : public registrytest::RegistryTest {
 protected:
  static constexpr int kRate = LoopbackOutput::kRate;
  static constexpr std::size_t kMixLead = LoopbackOutput::kMixLead;
  // Each file is a tone of its own loudness, so the output's peak says what plays.
  static constexpr double kLevelA = 4000, kLevelB = 12000;
  static constexpr std::size_t kFrames = 4410;  // 100 ms

  void SetUp() override {
    RegistryTest::SetUp();
    dir.write("data/audio/a.ogg", makeOggVorbis(sineWave(kFrames, 1, kRate, 441, kLevelA), 1, kRate));
    dir.write("data/audio/b.ogg", makeOggVorbis(sineWave(kFrames, 1, kRate, 441, kLevelB), 1, kRate));
    dir.write("data/audio/broken.ogg", "not a sound at all");
    dir.write("data/audio/vesk[1].ogg", makeOggVorbis(sineWave(kFrames, 1, kRate, 441, kLevelA), 1, kRate));
    dir.write("data/audio/vesk[2].ogg", makeOggVorbis(sineWave(kFrames, 1, kRate, 441, kLevelB), 1, kRate));
    const std::string manifest = dir.write("manifest/default.json", R"({"rootPath": "../", "assets": [
      {"id": "data/audio/a.ogg", "path": "data/audio/a.ogg", "type": "MUSIC"},
      {"id": "data/audio/b.ogg", "path": "data/audio/b.ogg", "type": "MUSIC"},
      {"id": "data/audio/broken.ogg", "path": "data/audio/broken.ogg", "type": "MUSIC"},
      {"id": "data/audio/vesk[1].ogg", "path": "data/audio/vesk[1].ogg", "type": "SOUND"},
      {"id": "data/audio/vesk[2].ogg", "path": "data/audio/vesk[2].ogg", "type": "SOUND"},
      {"id": "data/audio/vesk[3].ogg", "path": "data/audio/broken.ogg", "type": "SOUND"}
    ]})");
    auto parsed = lime::utils::AssetManifest::fromFile(manifest).manifest;
    ASSERT_TRUE(parsed);
    lime::utils::Assets::registerLibrary("default", lime::utils::AssetLibrary::fromManifest(parsed));
    debugLines.emplace([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    debugLines.reset();
    RegistryTest::TearDown();
  }

  // The loudest sample of the next `ms` milliseconds, in 16-bit units.
  double levelFor(double ms) { return peak(output.renderMs(ms), 0) * 32768.0; }
  // Sound levels are a lossy encoding's: near, not exact.
  static bool near(double level, double expected) { return std::abs(level - expected) < expected * 0.15 + 50; }

  LoopbackOutput output{loop};
  std::vector<std::string> lines;
  std::optional<vesk::test::DebugLines> debugLines;
};

}  // namespace testsupport
