#pragma once
// A board on its own (see the board's fixture) with a picture for every kind the board draws, so
// that the recording drawing layer tells them apart, and frames of exactly one 60-per-second
// frame factor: the clock steps 16 ms and the frame rate is set to 62.5.
#include <map>

#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "game/durezez/BoardFixture.h"
#include "game/maingame/BoardDisplayers.h"
#include "game/maingame/Captions.h"
#include "game/maingame/TileFantoms.h"
#include "platform/DrawRecorder.h"

namespace playtest {

// A 2 x 2 whole-picture image drawn by the recorder.
inline Ref<TAppImage> Picture() {
  Ref<TAppImage> image = New<TAppImage>();
  image->Texture = New<TAppTexture>();
  image->Texture->Img = platform::Image::Create(platform::Pixmap(2, 2, 0xFFFFFFFF));
  image->Texture->isLoaded = 1;
  image->isSingle = 1;
  return image;
}

class PlayFixture : public boardtest::BoardFixture {
protected:
  static constexpr int kFrameMs = 16;

  void SetUp() override {
    BoardFixture::SetUp();
    RegisterBoardDisplayClasses();
    ClockSkipPause();
    AppTime();
    EngineDeltaTime()->SetFPS(62.5f);
    UpdateDeltaTime();
    now += kFrameMs;
    UpdateDeltaTime();
    TileOverlayAlpha = 1.0f;
    for (int k = 0; k < 7; ++k) {
      logic->TileImg[0][static_cast<size_t>(k)] = tilePic;
      logic->EmptyImg[0][static_cast<size_t>(k)] = emptyPic;
      logic->DotImg[0][static_cast<size_t>(k)] = dotPic;
      logic->XImg[0][static_cast<size_t>(k)] = xPic;
    }
    for (auto& dark : logic->NumberImg)
      for (auto& size : dark[0]) size.assign(size.size(), numberPic);
  }
  void TearDown() override {
    ClearTileFantoms();
    TileOverlayAlpha = 1.0f;
    EngineDeltaTime()->SetFPS(60.0f);
    BoardFixture::TearDown();
  }

  // The clock one frame on, with the frame factor it gives.
  void Tick() {
    now += kFrameMs;
    UpdateDeltaTime();
  }

  // The recorded image draws of one picture.
  static std::vector<platform::DrawCall> DrawsOf(const platform::DrawRecorder& rec, const Ref<TAppImage>& pic) {
    std::vector<platform::DrawCall> out;
    for (const platform::DrawCall& call : rec.Calls())
      if (call.op == platform::DrawOp::Image && call.image == pic->Texture->Img) out.push_back(call);
    return out;
  }

  Ref<TAppImage> tilePic = Picture(), emptyPic = Picture(), dotPic = Picture(), xPic = Picture();
  Ref<TAppImage> numberPic = Picture();
};

}  // namespace playtest
