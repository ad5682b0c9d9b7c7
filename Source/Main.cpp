/*
 * Runs the scene from loading to replay. build() reads the clip data, lays out the scene sprite
 * with the loading screen and start button, and starts loading the movie library. When loading
 * completes, the real movie clip is swapped in and frame scripts for music and effects are wired
 * from the clip data. From then on stageF carries the showing through its states: clicks move it
 * forward, onEnterFrame pauses on "stop" labels and ends on the second-to-last frame, and
 * SecenInit resets it for a replay. The scene sprite is scaled and centred on each stage resize,
 * and the destructor takes that listener back off the stage.
 */
#include "Main.h"

#include <cmath>
#include <string>

#include "MovieClipCast.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Log.h"
#include "runtime/Std.h"

const std::string Main::id = "vesk";
const std::string Main::data_dir = "data/";
const std::string Main::sound_dir = Main::data_dir + "audio/";
const std::string Main::sound_exp = ".ogg";

namespace {

// A frame index as the integer parser reads it from a table key; 0 when it reads none.
int frameIndex(std::string_view key) { return runtime::Std::parseInt(key).value_or(0); }

}  // namespace

Main::Main(Key) {}

Main::~Main() {
  // The stage is held weakly, so a stage that has already gone needs nothing removed.
  if (auto source = resizeSource_.lock()) {
    source->removeEventListener(openfl::events::Event::RESIZE, {this, &Main::resize});
  }
}

void Main::build(Key) {
  // The design size read here places the finish picture and sizes the button's hit area below, so
  // this call must come first.
  readClipData();

  myStage = std::make_shared<openfl::display::Sprite>();
  addChild(myStage);

  // This is an empty placeholder until the library has loaded; AnimeCompelete replaces it with the
  // movie's root timeline.
  clip = std::make_shared<openfl::display::MovieClip>();

  myFin = std::make_shared<MyFin>();
  // The picture goes in the bottom-right corner of the design area: a 400×300 design with a 100×50
  // picture puts it at (300, 250).
  myFin->setX(basic_width - myFin->width());
  myFin->setY(basic_height - myFin->height());

  myStage->addChild(clip);

  myLoading = std::make_shared<MyLoading>();
  myStage->addChild(myLoading);

  // The outcome arrives later, from the event loop; a scene that has gone by then
  // takes no part in it.
  std::weak_ptr<Main> self = std::static_pointer_cast<Main>(shared_from_this());
  openfl::utils::Assets::loadLibrary(id)
      .onComplete([self](const std::shared_ptr<openfl::utils::AssetLibrary>& library) {
        if (auto main = self.lock()) main->AnimeCompelete(library);
      })
      .onError([self](const runtime::Dynamic& error) {
        if (auto main = self.lock()) main->AnimeError(error);
      })
      .onProgress([self](int loaded, int total) {
        if (auto main = self.lock()) main->AnimeProgress(loaded, total);
      });

  // The button, the players and the loading screen must all exist before the two scene calls
  // below, which use each of them.
  buildStageButton();

  mySound = std::make_unique<SongPlayer>();
  mySe = std::make_unique<SePlayer>();

  SecenInit();
  SecneLoading();

  openfl::Lib::application->window->resize(basic_width, basic_height);

  stage()->addEventListener(openfl::events::Event::RESIZE, {this, &Main::resize});
  // The stage is kept weakly so the destructor can remove the listener without keeping the stage
  // alive.
  resizeSource_ = stage()->shared_from_this();
}

void Main::readClipData() {
  // The path is data/vesk.dat.
  const std::string path = data_dir + id + ".dat";
  std::optional<std::string> text = openfl::utils::Assets::getText(path);
  // The kit prints a miss and may be set to go on with null; there is no design
  // size to go on with.
  if (!text) throw runtime::Error("There is no text asset with an ID of \"" + path + "\"");
  ClipData data = ClipData::read(*text);
  clipInfo = std::move(data.clipInfo);
  basic_width = data.basic_width;
  basic_height = data.basic_height;
}

void Main::buildStageButton() {
  // This is its own instance of the loading timeline, separate from the one MyLoading shows.
  auto root = rootTimeline("loading:");
  auto loadingClip = castMovieClip(root->getChildAt(0));
  if (!loadingClip) throw runtime::Error("The loading screen's timeline has no clip at index 0");
  auto up = std::make_shared<openfl::display::Sprite>();
  // On frame 5, child 1 is the start-button picture; it is moved out into the button's up state
  // and placed at (300, 200).
  loadingClip->gotoAndStop(5);
  auto picture = loadingClip->getChildAt(1);
  if (!picture) throw runtime::Error("The loading clip has no start-button picture at index 1 on frame 5");
  picture->setX(300);
  picture->setY(200);
  picture->visible = true;
  up->addChild(picture);

  // An opaque bitmap of the design size, used as the hit state, makes the whole design area
  // clickable while only the picture is drawn.
  auto hitData = std::make_shared<openfl::display::BitmapData>(basic_width, basic_height, true, 0xFF000000);
  auto hit = std::make_shared<openfl::display::Bitmap>(hitData, openfl::display::PixelSnapping::AUTO, false);

  // The button has an up state and a hit state only, with no over or down pictures.
  StageButton = std::make_shared<openfl::display::SimpleButton>(up, nullptr, nullptr, hit);
  myStage->addChild(StageButton);
  StageButton->addEventListener(openfl::events::MouseEvent::CLICK, {this, &Main::stageClick});
}

void Main::resize(openfl::events::Event&) {
  VESK_TRACE("[Resize]");
  const auto* window = stage()->window();
  const double w = window->width();
  const double h = window->height();
  // The scale is chosen by the window's shorter side. A 600×900 window with a 400×300 design takes
  // 600/400 = 1.5 and is offset down by (900 − 450) / 2 = 225. An 800×600 window takes 600/300 = 2
  // with no offset.
  const double scale = w < h ? w / basic_width : h / basic_height;
  myStage->setScaleX(scale);
  myStage->setScaleY(scale);
  myStage->setX((w - basic_width * scale) * 0.5);
  myStage->setY((h - basic_height * scale) * 0.5);
}

void Main::setCursor(bool button) {
  auto* window = stage() ? stage()->window() : nullptr;
  // A stage whose window has gone has no cursor to show.
  if (window) window->setCursor(button ? lime::ui::MouseCursor::POINTER : lime::ui::MouseCursor::ARROW);
}

void Main::SecenInit() {
  VESK_TRACE("[SecenInit]");
  // A value of -1 means no loop frame, so the end stops the clip instead of jumping back.
  loopF = -1;
  mySound->stop();
  myFin->stop();
}

void Main::SecneLoading() {
  VESK_TRACE("[SecneLoading]");
  stageF = STAGE_F::LOADING;
  myLoading->visible = true;
  StageButton->visible = false;
  setCursor(false);
  myLoading->loadingStart();
}

void Main::SecneLoading_ok() {
  VESK_TRACE("[SecneLoading_ok]");
  StageButton->visible = true;
  setCursor(true);
  stageF = STAGE_F::LOADING_OK;
  // This plays the loading screen's closing part; the button is shown so that the next click
  // starts the movie.
  myLoading->loadingNext();
}

void Main::SecneMovieStart() {
  VESK_TRACE("[SecneMovieStart]");
  StageButton->visible = false;
  setCursor(false);
  myLoading->visible = false;
  stageF = STAGE_F::MOVIE;
  // Frame 1 is the first frame, so every start, a replay included, begins from the top.
  clip->gotoAndPlay(1);
}

void Main::StageButtonShow() {
  StageButton->visible = true;
  setCursor(true);
}

void Main::StageButtonHide() {
  StageButton->visible = false;
  setCursor(false);
}

void Main::AnimeProgress(std::int32_t loaded, std::int32_t total) {
  // Written through the runtime's number form: a total of 0 gives no whole number
  // to convert to.
  const double per = std::floor(static_cast<double>(loaded) / static_cast<double>(total) * 100);
  // For example, 3 of 8 shows 37, while a total of 0 gives infinity or NaN, which is shown in that
  // form.
  const runtime::Dynamic shown =
      std::isfinite(per) ? runtime::Dynamic(static_cast<std::int32_t>(per)) : runtime::Dynamic(per);
  VESK_TRACE("!!! AnimeProgress : " + shown.toString());
}

void Main::AnimeError(const runtime::Dynamic& error) {
  // An error that is not an object logs null.
  const runtime::Dynamic text = error.isObject() ? error.get("text") : runtime::Dynamic();
  VESK_TRACE("!!! AnimeError : " + text.toString());
}

void Main::AnimeCompelete(const std::shared_ptr<openfl::utils::AssetLibrary>&) {
  VESK_TRACE("!!! AnimeCompelete !!!");
  clip = rootTimeline(id + ":");
  for (const runtime::Member& member : clipInfo.frame_sound.members()) {
    const std::string key(member.name.asString());
    VESK_TRACE("f:" + key + " add fSoundPlay()");
    // The key's integer is the 0-based frame index that addFrameScript takes; the script finds its
    // key again from currentFrame() − 1.
    clip->addFrameScript(frameIndex(key), [this] { fSoundPlay(); });
  }
  for (const auto& [key, number] : clipInfo.frame_se.entries()) {
    VESK_TRACE("f:" + key + " add fSePlay()");
    clip->addFrameScript(frameIndex(key), [this] { fSePlay(); });
  }
  // The movie is held still until the start click.
  clip->stop();
  clip->addEventListener(openfl::events::Event::ENTER_FRAME, {this, &Main::onEnterFrame});
  // Placed inside the clip, the finish picture scales with the movie.
  clip->addChild(myFin);
  // Index 1 puts the movie above the placeholder but below the loading screen and start button
  // that build() added after it.
  myStage->addChildAt(clip, 1);
  SecneLoading_ok();
}

void Main::stageClick(openfl::events::MouseEvent&) {
  VESK_TRACE("[stageClick]" + std::string(toString(stageF)));
  // Only LOADING_OK, END and STOP respond; clicks while loading or playing do nothing.
  switch (stageF) {
    case STAGE_F::LOADING_OK:
      SecneMovieStart();
      break;
    case STAGE_F::END:
      // A replay clears the loop frame, the music and the finish picture before starting again.
      SecenInit();
      SecneMovieStart();
      break;
    case STAGE_F::STOP: {
      const int n = clip->currentFrame();
      // Each click steps one frame, and the movie resumes only when the step lands on a frame
      // labelled "play".
      clip->gotoAndStop(n + 1);
      if (clip->currentFrameLabel() == "play") {
        StageButtonHide();
        clip->play();
        stageF = STAGE_F::MOVIE;
      }
      break;
    }
    case STAGE_F::LOADING:
    case STAGE_F::MOVIE:
      break;
  }
}

void Main::onEnterFrame(openfl::events::Event&) {
  const std::optional<std::string> label = clip->currentFrameLabel();
  if (stageF != STAGE_F::MOVIE) return;
  // The second-to-last frame ends the showing. If a "loop" label was seen, the clip jumps back to
  // that frame and keeps playing, but the state still becomes END.
  if (clip->currentFrame() == clip->totalFrames() - 1) {
    VESK_TRACE("loopF:" + std::to_string(loopF));
    if (loopF == -1) {
      clip->stop();
    } else {
      clip->gotoAndPlay(loopF);
    }
    // The fade starts only once, so a looping movie that reaches the end again does not restart
    // it.
    if (!myFin->visible) {
      VESK_TRACE("myFin start");
      myFin->start();
    }
    stageF = STAGE_F::END;
    StageButtonShow();
    return;
  }
  if (label == "stop") {
    clip->stop();
    stageF = STAGE_F::STOP;
    StageButtonShow();
    return;
  }
  // This remembers the frame of the latest "loop" label for the end to return to.
  if (label == "loop") loopF = clip->currentFrame();
}

void Main::fSoundPlay() {
  VESK_TRACE("[fSoundPlay]");
  // The script registered for key "10" runs when currentFrame() reads 11, so subtracting 1
  // recovers the key.
  const std::string key = std::to_string(clip->currentFrame() - 1);
  const runtime::Dynamic value = clipInfo.frame_sound.isObject() ? clipInfo.frame_sound.get(key) : runtime::Dynamic();
  std::optional<std::string> text;
  // A string is used as it is and any other non-null value is converted to text; a missing entry
  // stays empty and asks for data/audio/null.ogg.
  if (value.isString()) {
    text = std::string(value.asString());
  } else if (!value.isNull()) {
    text = value.toString();
  }
  // The name "none" silences the music instead of loading a file.
  if (text == "none") {
    mySound->stop();
  } else {
    mySound->BGM(sound_dir + text.value_or("null") + sound_exp);
  }
}

void Main::fSePlay() {
  const std::string key = std::to_string(clip->currentFrame() - 1);
  const std::int32_t* found = clipInfo.frame_se.find(key);
  // An unknown frame plays effect 0; a number of 2 plays data/audio/vesk[2].ogg.
  const std::int32_t n = found ? *found : 0;
  const std::string name = "vesk[" + std::to_string(n) + "]";
  VESK_TRACE("[fSePlay]" + name + "(" + std::to_string(clip->currentFrame()) + ")");
  mySe->SE(sound_dir + name + sound_exp);
}
