#pragma once
// Emission shapes: where an emitter's particles appear, a rectangle or an ellipse centred on the
// emitter, with the one-line text form "kind|width|height" (0 rectangle, 1 ellipse).
#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"

// A rectangle of Width x Height centred on the emitter.
class TEmittShape : public Object {
  QT_CLASS(TEmittShape);
  float Width = 0, Height = 0;
  float k = 0, d = 0;  // CalculateX's angle and distance, read by CalculateY

  virtual Ref<TEmittShape> Copy() const;
  virtual void SetDim(float w, float h);
  // A random point scaled and turned with obj's world values.
  virtual void GetRandomDim(const Ref<TDim>& out, const TGameObject& obj);
  // A random point, unscaled and unturned.
  virtual void GetRandomDim2(const Ref<TDim>& out);
  virtual float CalculateX(float x, float y, float angle);
  virtual float CalculateY();
  virtual void FromString(StringView text);
  virtual String ToString() const;

protected:
  void Turn(const Ref<TDim>& out, float rx, float ry, const TGameObject& obj);
};

// An ellipse of half-axes Width and Height; points are denser toward the centre.
class TEmittShapeCircle : public TEmittShape {
  QT_CLASS(TEmittShapeCircle);
  Ref<TEmittShape> Copy() const override;
  void GetRandomDim(const Ref<TDim>& out, const TGameObject& obj) override;
  void GetRandomDim2(const Ref<TDim>& out) override;
  String ToString() const override;
};

// An ellipse for a text starting with "1", else a rectangle; an unreadable text gives 0 x 0.
Ref<TEmittShape> EmittShapeFromString(StringView text);
