#pragma once
// The hint flight: each hint flies from the hint counter along an S-shaped curve to a covered
// tile, leaving sparks, bursts there and uncovers the tile as a correct move. While any flies the
// play screen waits in its HINT state.
#include <cstdint>

#include "engine/core/objects/GameObject.h"
#include "platform/List.h"

class TDurezezTile;

class TFlyingHint : public Object {
  QT_CLASS(TFlyingHint);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float x = 0, y = 0;
  float per = 0;
  Ref<TDurezezTile> Tile;
  int LastX = 0, LastY = 0;
  int64_t PartTime = 0;

  // The curve from the hint counter to the tile's centre, its two handles angle degrees off
  // either side of the line.
  virtual void MakeTrack(float angle);
  // Sparks between the current point and the last burst point.
  virtual void Generate();
  virtual void Update();
  virtual void Draw();
  // The burst at the end; the hint leaves the list and its tile is uncovered.
  virtual void Destroy();
};

class THintDisplayer : public TGameObject {
  QT_CLASS(THintDisplayer);
  TList<TFlyingHint> FlyingHints;

  void OnDraw() override;
  virtual void Onprepare();
  void OnPrepare() override { Onprepare(); }
};

// A hint for the tile appended to the play screen's hint displayer; the screen enters HINT.
Ref<TFlyingHint> CreateFlyingHint(const Ref<TDurezezTile>& tile, float angle);
