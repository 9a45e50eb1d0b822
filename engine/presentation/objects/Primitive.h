#pragma once
// Simple drawn objects of screen files: filled rectangles, ovals and lines of the object's size
// and colour, and curves drawn along a track as straight and Bezier segments.
#include "engine/core/objects/GameObject.h"
#include "engine/presentation/curves/Track.h"

// 0 filled rectangle, 1 filled oval, 2 line from the position to position + size, last pixel
// included; any other type draws nothing.
class TAppPrimitive : public TGameObject {
  QT_CLASS(TAppPrimitive);
  int PrimType = 0;

  void DrawType() override;
  void CopyOwn(TGameObject& target) override;
  void SaveTypeData(const Ref<TBlockFile>& block) override;
  void LoadTypeData(const Ref<TBlockFile>& block) override;
  Ref<TGameObject> Instantiate() override { return New<TAppPrimitive>(); }
  virtual String GetClassString() { return u"Primitive"; }
  int GetType() override { return 16; }
};

class TAppCurve : public TGameObject {
  QT_CLASS(TAppCurve);
  TAppCurve();
  Ref<TTrack> Track;
  int LineThick = 1;
  float CurveDetails = 0.01f;  // step of the curve parameter

  virtual void DrawMyLine(const Ref<TDim>& a, const Ref<TDim>& b);
  virtual void DrawMyCurve(const Ref<TDim>& a, const Ref<TDim>& b);
  virtual void DrawMyTrack();
  virtual String GetClassString() { return u"Curve"; }
  void DrawType() override { DrawMyTrack(); }
  // The track only: the line width and the step stay the copy's own.
  void CopyOwn(TGameObject& target) override;
  void SaveTypeData(const Ref<TBlockFile>& block) override;
  void LoadTypeData(const Ref<TBlockFile>& block) override;
  Ref<TGameObject> Instantiate() override { return New<TAppCurve>(); }
  int GetType() override { return 18; }
};
