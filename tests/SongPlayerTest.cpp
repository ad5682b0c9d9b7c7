/*
 * Drives SongPlayer's background-music calls through the sound-player fixture. Each test checks
 * the effect of a call in two ways: it reads the player's private members by name through Reflect,
 * and it measures the output level after rendering. The channel() helper fetches the current
 * _soundChannel this way, so a test can compare channel identity before and after a call and tell
 * a replay from a no-op. A typical step is a call (BGM, BGM_prev, stop, setVolume or reStart),
 * then output.renderMs to let audio run, then checks on position, playing state, remembered names
 * and logged lines.
 */
#include "SongPlayer.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "runtime/Reflect.h"
#include "support/SoundPlayers.h"

using openfl::media::Sound;
using openfl::media::SoundChannel;
using openfl::media::SoundTransform;
using runtime::Reflect;

namespace {

// Two distinct files, so a switch can be told from a replay. The level checks expect kLevelA while
// kA plays and kLevelB while kB plays.
const std::string kA = "data/audio/a.ogg", kB = "data/audio/b.ogg";

class SongPlayerTest : public testsupport::SoundPlayersTest {
 protected:
  // Reads _soundChannel by name because the player keeps it private. std::any_cast throws
  // std::bad_any_cast if the stored type is not shared_ptr<SoundChannel>, so a change of that type
  // fails here. It is null before anything has played.
  std::shared_ptr<SoundChannel> channel() {
    return std::any_cast<std::shared_ptr<SoundChannel>>(Reflect::field(player, "_soundChannel"));
  }
  // gtest builds a fresh fixture for each test, so every case starts with no channel and no
  // remembered file.
  SongPlayer player;
};

}  // namespace

TEST_F(SongPlayerTest, TheSameFileWhilePlayingChangesNothing) {
  player.BGM(kA);
  auto first = channel();
  ASSERT_NE(first, nullptr);
  output.renderMs(50);
  // Position after 50 ms of rendering. The repeated BGM below must not send it back to the start.
  const double at = first->position();
  player.BGM(kA);
  EXPECT_EQ(channel(), first);
  EXPECT_GE(first->position(), at);
  EXPECT_TRUE(near(levelFor(300), kLevelA));
}

TEST_F(SongPlayerTest, TheSameFileAfterAStopStartsAgainFromItsBeginning) {
  player.BGM(kA);
  output.renderMs(150);
  // stop silences the channel but keeps soundfile. The next BGM of the same name is therefore a
  // replay, not a switch, and it must start below 20 ms.
  player.stop();
  output.renderMs(50);
  EXPECT_EQ(levelFor(100), 0.0);
  EXPECT_EQ(*player.soundfile, kA);  // still remembered

  player.BGM(kA);
  auto again = channel();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->playing());
  EXPECT_LT(again->position(), 20.0);
  EXPECT_TRUE(near(levelFor(300), kLevelA));
  EXPECT_EQ(*player.spoolFile, "");  // a replay is no switch
}

TEST_F(SongPlayerTest, AnotherFileStopsTheFirstAndRemembersItForBgmPrev) {
  player.BGM(kA);
  auto a = channel();
  output.renderMs(150);
  // Switching files stops the old channel and stores the old name in spoolFile. BGM_prev later
  // plays that file from its start.
  player.BGM(kB);
  EXPECT_FALSE(a->playing());
  EXPECT_EQ(*player.spoolFile, kA);
  output.renderMs(50);
  EXPECT_TRUE(near(levelFor(300), kLevelB));

  player.BGM_prev();
  EXPECT_EQ(*player.soundfile, kA);
  EXPECT_LT(channel()->position(), 20.0);
  output.renderMs(50);
  EXPECT_TRUE(near(levelFor(300), kLevelA));
  // Channel identity shows that the second BGM_prev took the same-file path and opened no new
  // channel.
  auto before = channel();
  player.BGM_prev();  // the previous file is now the current one
  EXPECT_EQ(channel(), before);
}

TEST_F(SongPlayerTest, CallsThatDoNothingOnAFreshPlayer) {
  player.BGM_prev();
  player.stop();
  player.BGM("");  // the initial file
  // Neither a channel nor any level: none of the three calls started playback.
  EXPECT_EQ(channel(), nullptr);
  EXPECT_EQ(levelFor(100), 0.0);
  player.BGM(kA);
  player.BGM_prev();  // the previous file is the empty text
  EXPECT_EQ(*player.soundfile, kA);
  // lines collects what the player logs, and none of these calls may log anything.
  EXPECT_TRUE(lines.empty());
}

TEST_F(SongPlayerTest, AMissingFileLogsTheKitsErrorOnceAndAnotherFileStillPlays) {
  player.BGM("data/audio/none.ogg");
  ASSERT_EQ(lines.size(), 1u);
  // The single line must start with the source-location prefix and carry both the kit's
  // missing-asset text and the requested path.
  EXPECT_EQ(lines[0].rfind("Source/SongPlayer.cpp:", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("There is no SOUND asset with an ID of"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("data/audio/none.ogg"), std::string::npos) << lines[0];
  EXPECT_EQ(channel(), nullptr);
  player.BGM("data/audio/none.ogg");  // not retried, not logged again
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(levelFor(100), 0.0);
  // A failed file leaves the player able to switch, and the next valid file is heard at once.
  player.BGM(kA);
  EXPECT_TRUE(near(levelFor(100), kLevelA));
}

TEST_F(SongPlayerTest, AnUndecodableFileIsSilentUnloggedAndNotRetried) {
  player.BGM(kA);
  auto a = channel();
  player.BGM("data/audio/broken.ogg");
  // An existing file that cannot be decoded leaves _sound null. The earlier channel object stays
  // in _soundChannel, stopped, so channel identity alone cannot tell this failure from a success.
  EXPECT_EQ(std::any_cast<std::shared_ptr<Sound>>(Reflect::field(player, "_sound")), nullptr);
  EXPECT_EQ(channel(), a);  // the stopped channel stays
  EXPECT_FALSE(a->playing());
  // A second request for the broken file must not retry. The checks below expect silence and an
  // empty log.
  player.BGM("data/audio/broken.ogg");
  EXPECT_EQ(levelFor(200), 0.0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SongPlayerTest, TheMusicRunsTwiceThenFallsSilentUntilAskedAgain) {
  player.BGM(kA);
  auto first = channel();
  // 999 plays of 100 ms, a little at a time.
  for (int i = 0; i < 1000 && first->playing(); ++i) output.renderMs(100);
  // The loop above renders until the first channel ends, capped at 1000 steps so the test cannot
  // hang. The player then runs a second channel without a soundComplete listener, which makes the
  // second run the last.
  auto second = channel();
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->playing());
  EXPECT_FALSE(second->hasEventListener("soundComplete"));
  for (int i = 0; i < 1000 && second->playing(); ++i) output.renderMs(100);
  output.renderMs(50);
  EXPECT_EQ(channel(), second);  // no third run
  EXPECT_EQ(levelFor(200), 0.0);

  player.BGM(kA);  // ended: the same file plays again
  EXPECT_TRUE(channel()->playing());
  EXPECT_TRUE(near(levelFor(200), kLevelA));
}

TEST_F(SongPlayerTest, VolumeStepsActAtOnceAndCarryToTheNextPlay) {
  struct Case {
    int index;
    double volume;
  };
  player.BGM(kA);
  // Indexes map through Vols {0, 0.3, 0.5, 0.7, 1.0}: 4 gives 1.0 and 2 gives 0.5. The cases also
  // expect 5 and -1, which lie outside the table, to give 0.
  for (const Case& c : {Case{0, 0.0}, Case{4, 1.0}, Case{5, 0.0}, Case{-1, 0.0}, Case{2, 0.5}}) {
    player.setVolume(c.index);
    // The stored _volume and the live channel's transform must both change at once, without a new
    // play.
    EXPECT_EQ(std::any_cast<double>(Reflect::field(player, "_volume")), c.volume) << c.index;
    EXPECT_EQ(channel()->soundTransform()->volume, c.volume) << c.index;
    output.renderMs(50);
    EXPECT_TRUE(near(levelFor(150), kLevelA * c.volume)) << c.index;
  }
  player.stop();
  // setVolume while stopped: index 3 is 0.7, and the next BGM must start its channel at that
  // volume.
  player.setVolume(3);
  player.BGM(kB);
  EXPECT_EQ(channel()->soundTransform()->volume, 0.7);
}

TEST_F(SongPlayerTest, ReStartAddsASecondChannelAndStopEndsOnlyTheNewer) {
  player.BGM(kA);
  auto first = channel();
  output.renderMs(50);
  // reStart opens a second channel while the first keeps its soundComplete listener and goes on
  // playing. stop only reaches the channel held in _soundChannel, which is the newer one.
  player.reStart();
  auto second = channel();
  ASSERT_NE(second, first);
  EXPECT_TRUE(first->hasEventListener("soundComplete"));
  player.stop();
  EXPECT_TRUE(first->playing());
  EXPECT_FALSE(second->playing());
}

TEST_F(SongPlayerTest, StopflagSetByNameKeepsEveryPlaySilent) {
  player.BGM(kA);
  // stopflag is set directly by name. Afterwards BGM still records the new file, yet nothing is
  // heard.
  Reflect::setField(player, "stopflag", true);
  player.BGM(kB);
  EXPECT_EQ(*player.soundfile, kB);
  output.renderMs(50);
  EXPECT_EQ(levelFor(200), 0.0);
}

TEST_F(SongPlayerTest, EveryMemberIsReachableByName) {
  // The exact order in which Reflect reports fields and methods together. Adding, removing or
  // reordering a member changes this list.
  EXPECT_EQ(Reflect::fields(player), (std::vector<std::string>{"soundfile",
                                                               "soundIndex",
                                                               "_sound",
                                                               "_soundChannel",
                                                               "_defID",
                                                               "_soundTransform",
                                                               "_volume",
                                                               "Vols",
                                                               "stopflag",
                                                               "BGM",
                                                               "BGM_prev",
                                                               "stop",
                                                               "reStart",
                                                               "loadSound",
                                                               "_soundCompleteHandler",
                                                               "playLoop",
                                                               "play",
                                                               "stopLoop",
                                                               "soundStop",
                                                               "spoolFile",
                                                               "spool_set",
                                                               "spool_clear",
                                                               "loadSound_spool",
                                                               "setVolume",
                                                               "sysTitle",
                                                               "sys"}));
  // Initial values read by name: the volume table, index 0, an empty _defID and a centred pan.
  EXPECT_EQ(std::any_cast<std::vector<double>>(Reflect::field(player, "Vols")),
            (std::vector<double>{0.0, 0.3, 0.5, 0.7, 1.0}));
  EXPECT_EQ(std::any_cast<std::int32_t>(Reflect::field(player, "soundIndex")), 0);
  EXPECT_FALSE(std::any_cast<SongPlayer::Text>(Reflect::field(player, "_defID")).has_value());
  EXPECT_EQ(std::any_cast<std::shared_ptr<SoundTransform>>(Reflect::field(player, "_soundTransform"))->pan, 0.0);

  // Methods are callable by name or as a BoundMethod fetched with field. Both paths run BGM, and
  // the second switches files, which fills spoolFile.
  Reflect::callMethod(player, "BGM", {kA});
  EXPECT_EQ(*player.soundfile, kA);
  auto bgm = std::any_cast<runtime::BoundMethod>(Reflect::field(player, "BGM"));
  bgm({std::string(kB)});
  EXPECT_EQ(*player.spoolFile, kA);
  Reflect::callMethod(player, "spool_clear");
  EXPECT_EQ(*player.spoolFile, "");

  // The completion handler called by name plays the sound again, as the kit's event does.
  openfl::events::Event event("soundComplete");
  // The event is passed to the handler as a pointer inside the argument list.
  Reflect::callMethod(player, "_soundCompleteHandler", {&event});
  EXPECT_TRUE(channel()->playing());

  Reflect::setField(player, "soundfile", std::any());  // null: differs from every text, even ""
  player.BGM("");
  EXPECT_EQ(*player.soundfile, "");
  // setField checks the value's type, so a string for the bool stopflag throws runtime::Error.
  EXPECT_THROW(Reflect::setField(player, "stopflag", std::string("yes")), runtime::Error);
  // An unknown name reads as an empty std::any instead of throwing.
  EXPECT_FALSE(Reflect::field(player, "nothing").has_value());
}
