#pragma once
// The scene controller: holds everything shown, loads the movie library behind the
// loading screen, starts the movie on a click, pauses it on "stop" labels, ends the
// showing on its second-to-last frame with the finish picture, and scales the scene
// to the window.
//
// A display object can join the display list only once it is owned, so the
// construction runs in build(), which the document class calls once this object
// is a child of a container on the stage.

#include <cstdint>
#include <memory>
#include <string>

#include "ClipData.h"
#include "MyFin.h"
#include "MyLoading.h"
#include "STAGE_F.h"
#include "SePlayer.h"
#include "SongPlayer.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Sprite.h"
#include "openfl/events/Event.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/utils/AssetLibrary.h"
#include "runtime/Dynamic.h"

class DocumentClass;

class Main : public openfl::display::Sprite {
 public:
  ~Main() override;

  std::shared_ptr<MyFin> myFin;
  std::shared_ptr<MyLoading> myLoading;
  std::shared_ptr<openfl::display::Sprite> myStage;
  std::shared_ptr<openfl::display::MovieClip> clip;
  STAGE_F stageF = STAGE_F::LOADING;
  std::int32_t loopF = -1;
  std::unique_ptr<SePlayer> mySe;
  std::unique_ptr<SongPlayer> mySound;
  std::shared_ptr<openfl::display::SimpleButton> StageButton;
  ClipInfo clipInfo;
  std::int32_t basic_width = 300;
  std::int32_t basic_height = 300;

  static const std::string id;
  static const std::string data_dir;
  static const std::string sound_dir;
  static const std::string sound_exp;

  void resize(openfl::events::Event& e);

  void SecenInit();
  void SecneLoading();
  void SecneLoading_ok();
  void SecneMovieStart();
  void StageButtonShow();
  void StageButtonHide();

  void AnimeCompelete(const std::shared_ptr<openfl::utils::AssetLibrary>& library);
  void AnimeProgress(std::int32_t loaded, std::int32_t total);
  void AnimeError(const runtime::Dynamic& error);

  void stageClick(openfl::events::MouseEvent& e);
  void onEnterFrame(openfl::events::Event& e);
  void fSoundPlay();
  void fSePlay();

 protected:
  // Only the document class makes the scene controller.
  struct Key {
   private:
    friend class DocumentClass;
    Key() = default;
  };

 public:
  explicit Main(Key);
  // The constructor's work; the object must be a child of a container on the stage.
  void build(Key);

 private:
  void setCursor(bool button);
  void readClipData();
  void buildStageButton();

  // The stage the "resize" listener is on, to take it off when this object goes.
  std::weak_ptr<openfl::events::EventDispatcher> resizeSource_;
};
