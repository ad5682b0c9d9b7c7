/*
 * Exercises SePlayer through one fresh player per test, with the fixture's output, levelFor and
 * near used to compare mixed loudness against kLevelA and kLevelB. SE opens a new channel on every
 * call, so effects overlap, while stop and stop_p act only on the channel started last, which
 * getSoundChannel returns. stop_p saves a position in pos that play_p resumes from, and setVolume
 * picks a stepped volume for the last and later channels. A missing asset writes a line to lines,
 * while an undecodable file or a full mixer fails silently. The last test reaches every member by
 * name through Reflect.
 */
#include "SePlayer.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Reflect.h"
#include "support/SoundPlayers.h"

using openfl::media::Sound;
using openfl::media::SoundChannel;
using runtime::Reflect;
using testsupport::makeOggVorbis;
using testsupport::sineWave;

namespace {

// The two effects the tests play: kOne alone mixes at kLevelA and kTwo alone at kLevelB, so their
// sum shows both sounding together.
const std::string kOne = "data/audio/vesk[1].ogg", kTwo = "data/audio/vesk[2].ogg";

// gtest builds a new fixture for every test, so each test starts with an untouched player: no
// channel, pos at zero and stopflag false.
class SePlayerTest : public testsupport::SoundPlayersTest {
 protected:
  SePlayer player;
};

}  // namespace

TEST_F(SePlayerTest, EffectsOverlapAndStopEndsOnlyTheLast) {
  player.SE(kOne);
  // Each channel is read right after its SE call, since getSoundChannel keeps only the most recent
  // one.
  auto one = player.getSoundChannel();
  player.SE(kTwo);
  auto two = player.getSoundChannel();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(near(levelFor(50), kLevelA + kLevelB));  // both at once
  // stop reaches only the channel SE started last, so kTwo ends while kOne keeps playing.
  player.stop();
  EXPECT_TRUE(one->playing());
  EXPECT_FALSE(two->playing());
}

TEST_F(SePlayerTest, TheSameEffectTwiceOverlapsItself) {
  player.SE(kOne);
  auto first = player.getSoundChannel();
  player.SE(kOne);
  // A second SE of the same ID opens a new channel instead of restarting the first, and the two
  // copies add up to twice kLevelA.
  EXPECT_NE(player.getSoundChannel(), first);
  EXPECT_TRUE(near(levelFor(50), 2 * kLevelA));
}

TEST_F(SePlayerTest, AMissingEffectLogsEachTimeAndEarlierEffectsPlayOn) {
  player.SE(kOne);
  auto one = player.getSoundChannel();
  player.SE("data/audio/vesk[9].ogg");
  player.SE("data/audio/vesk[9].ogg");
  // The missing ID is played twice and logs twice, so a miss is not remembered or silenced after
  // the first time.
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    // rfind with start 0 can only match at the front, so this checks that the line begins with the
    // source file prefix.
    EXPECT_EQ(line.rfind("Source/SePlayer.cpp:", 0), 0u) << line;
    EXPECT_NE(line.find("There is no SOUND asset with an ID of"), std::string::npos) << line;
  }
  // The miss clears the last channel to null rather than leaving kOne's in place.
  EXPECT_EQ(player.getSoundChannel(), nullptr);
  EXPECT_TRUE(one->playing());
  // With the last channel null, stop_p has no channel to act on and kOne is left alone.
  player.stop_p();  // nothing to stop
  EXPECT_TRUE(one->playing());
}

TEST_F(SePlayerTest, AnUndecodableEffectKeepsTheLastChannelAndLogsNothing) {
  player.SE(kOne);
  auto one = player.getSoundChannel();
  player.SE("data/audio/vesk[3].ogg");
  // Unlike a missing ID, an undecodable file leaves _sound null but keeps kOne's channel as the
  // last one and logs nothing.
  EXPECT_EQ(std::any_cast<std::shared_ptr<Sound>>(Reflect::field(player, "_sound")), nullptr);
  EXPECT_EQ(player.getSoundChannel(), one);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SePlayerTest, PausedEffectResumesWhereItStoppedAtFullVolume) {
  // Index 1 gives a new effect 0.3 in the volume test, so the 1.0 expected after play_p shows that
  // resuming does not take the chosen step.
  player.setVolume(1);
  player.SE(kTwo);
  output.renderMs(50);
  player.stop_p();
  // pos is read by name as a double; after 50 ms of output the bounds of 30 to 80 allow for how
  // far the mixer ran ahead.
  const double pos = std::any_cast<double>(Reflect::field(player, "pos"));
  EXPECT_GT(pos, 30.0);
  EXPECT_LT(pos, 80.0);
  output.render(kMixLead);  // what was mixed ahead before the pause
  // Rendering past that lead leaves silence, which shows the pause really stopped the channel.
  EXPECT_EQ(levelFor(50), 0.0);
  player.play_p();
  auto resumed = player.getSoundChannel();
  // play_p opens a new channel that starts near the saved pos, within 25 ms.
  EXPECT_NEAR(resumed->position(), pos, 25.0);
  EXPECT_EQ(resumed->soundTransform()->volume, 1.0);
  EXPECT_TRUE(near(levelFor(30), kLevelB));
}

TEST_F(SePlayerTest, PauseAfterTheEndSavesZeroAndResumePlaysFromTheStart) {
  player.SE(kOne);
  // By 300 ms of output kOne has run out, so stop_p stores 0 instead of the finished position and
  // play_p restarts from the beginning.
  output.renderMs(300);
  player.stop_p();
  EXPECT_EQ(player.pos, 0.0);
  player.play_p();
  EXPECT_LT(player.getSoundChannel()->position(), 20.0);
  EXPECT_TRUE(near(levelFor(50), kLevelA));
}

TEST_F(SePlayerTest, ResumeWithoutAPause) {
  player.play_p();  // fresh: nothing
  EXPECT_EQ(player.getSoundChannel(), nullptr);
  player.SE(kOne);
  auto first = player.getSoundChannel();
  player.play_p();  // a second play from 0 over the first
  // play_p starts a new channel rather than reusing the first, so both copies sound at once.
  EXPECT_NE(player.getSoundChannel(), first);
  EXPECT_TRUE(first->playing());
  EXPECT_TRUE(near(levelFor(50), 2 * kLevelA));
}

TEST_F(SePlayerTest, VolumeStepsApplyToTheLastAndLaterEffects) {
  struct Case {
    int index;
    double volume;
  };
  // Index 1 gives 0.3 and 4 gives 1.0, while indexes outside the steps, such as 7 and -1, give
  // silence.
  for (const Case& c : {Case{1, 0.3}, Case{7, 0.0}, Case{-1, 0.0}, Case{4, 1.0}}) {
    output.restart();
    player.setVolume(c.index);
    player.SE(kOne);
    EXPECT_EQ(player.getSoundChannel()->soundTransform()->volume, c.volume) << c.index;
    EXPECT_TRUE(near(levelFor(50), kLevelA * c.volume)) << c.index;
  }
  auto last = player.getSoundChannel();
  // setVolume also changes the channel already playing: index 2 turns the last one to 0.5.
  player.setVolume(2);
  EXPECT_EQ(last->soundTransform()->volume, 0.5);
}

TEST_F(SePlayerTest, NoChannelWhileTheMixerPlays32) {
  auto busy = Sound::fromAudioBuffer(
      lime::media::AudioBuffer::fromBytes(makeOggVorbis(sineWave(44100, 1, kRate, 441), 1, kRate)));
  std::vector<std::shared_ptr<SoundChannel>> channels;
  // Thirty-two channels of one sound are kept open to fill the mixer before SE asks for one more.
  for (int i = 0; i < 32; ++i) channels.push_back(busy->play());
  player.SE(kOne);
  // The refused channel leaves getSoundChannel null and, unlike a missing asset, writes no log
  // line.
  EXPECT_EQ(player.getSoundChannel(), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SePlayerTest, EveryMemberIsReachableByName) {
  EXPECT_EQ(Reflect::fields(player), (std::vector<std::string>{"soundIndex",
                                                               "_sound",
                                                               "_soundChannel",
                                                               "_defID",
                                                               "_soundTransform",
                                                               "_volume",
                                                               "Vols",
                                                               "stopflag",
                                                               "pos",
                                                               "callBackFunction",
                                                               "stop_p",
                                                               "play_p",
                                                               "SE",
                                                               "loadSound",
                                                               "setVolume",
                                                               "play",
                                                               "stop",
                                                               "getSoundChannel",
                                                               "sysTitle",
                                                               "sys"}));
  EXPECT_FALSE(std::any_cast<bool>(Reflect::field(player, "stopflag")));
  // callBackFunction starts as an empty std::any.
  EXPECT_FALSE(Reflect::field(player, "callBackFunction").has_value());
  // setField stores whatever value it is given, so the int reads back as an int.
  Reflect::setField(player, "callBackFunction", 42);
  EXPECT_EQ(std::any_cast<int>(player.callBackFunction), 42);
  // callMethod by name reaches the same SE and getSoundChannel as direct calls do.
  Reflect::callMethod(player, "SE", {kOne});
  auto channel = std::any_cast<std::shared_ptr<SoundChannel>>(Reflect::callMethod(player, "getSoundChannel"));
  EXPECT_EQ(channel, player.getSoundChannel());
  Reflect::setField(player, "pos", 20);  // an integer where a double is kept
  // setField converts the int 20 to the double 20.0 that pos keeps.
  EXPECT_EQ(player.pos, 20.0);
}
