#pragma once
// Hit polygons kept in polar form: a centre as distance and angle from the owner's origin, each
// corner as distance and angle from that centre. Placing a shape with a position, a rotation and
// two scales gives its corners in screen units, against which points are tested.
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Object.h"
#include "platform/Rtti.h"

// One hit polygon of a game object.
class TAppShape : public platform::Object {
  QT_CLASS(TAppShape);
  float DrawCX = 0, DrawCY = 0;  // the placed centre of the last CountPoly
  float CDist = 0, CAngle = 0;   // the centre from the owner's origin (degrees)
  std::vector<float> DrawPolyX, DrawPolyY;
  std::vector<float> PolyDist, PolyRot;  // every corner from the centre (degrees)

  // A copy keeps the centre offset, so a copied collider tests where its source does.
  virtual Ref<TAppShape> Copy() const;
  // The placed outline in magenta and a 2 x 2 mark on its centre.
  virtual void DrawDebug(float x, float y, float rot, float sx, float sy);
  // Against the polygon of the last CountPoly; the point is truncated to whole units.
  virtual int PointOver(float px, float py);
  virtual int PointIn(float x, int y, float px, float py, float rot, float sx, float sy);
  virtual void CountPoly(float x, float y, float rot, float sx, float sy);
  // Adds a child block "Shape" to parent.
  virtual void Save(const Ref<TBlockFile>& parent) const;
  // Reads the "Shape" block itself.
  virtual void Load(const Ref<TBlockFile>& block);
  // Sets a corner from a point in placed units; snap cuts the point and the centre to multiples of
  // 8 first. Rotation and scale are not undone: the editor works on an unturned shape.
  virtual void MovePoint(int index, float x, float y, int snap);
};

Ref<TAppShape> CreateShape(const std::vector<float>& xs, const std::vector<float>& ys, float cx, float cy);
Ref<TAppShape> CreateRectShape(float w, float h, float cx, float cy);
Ref<TAppShape> ShapeFromBlock(const Ref<TBlockFile>& block);
