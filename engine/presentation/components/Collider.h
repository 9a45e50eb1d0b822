#pragma once
// The collider and viewport components of a game object: a polygon that replaces the object's
// rectangle in pointer hit tests, and a rectangle that clips what the object and its children
// draw, moving and scaling with the object. Neither draws or keeps state between frames.
#include "engine/core/objects/GameObject.h"
#include "engine/presentation/curves/Shape.h"

// A game object's hit polygon, in object units around its position.
class TAppCollider : public Object {
  QT_CLASS(TAppCollider);

  Ref<TAppShape> Shape;

  virtual void Free();
  virtual Ref<TAppCollider> Copy();
  virtual void Update(TGameObject&) {}
  // The shape as the child block "Shape" of block.
  virtual void Save(const Ref<TBlockFile>& block);
  // A new shape from the child block "Shape" of block (empty when it is missing).
  virtual void Load(const Ref<TBlockFile>& block);
  // The shape placed at (x, y) with rotation and scales; 1 when the point is inside. A collider
  // without a shape is never hit.
  virtual int isPointInShape(float px, float py, float x, float y, float rotation, float scaleX, float scaleY);
  // The pointer against the unplaced shape.
  virtual int isSimplyOver();
  virtual void ScaleObject(float, float) {}
};

// A rectangle that clips its owner's drawing: offset from the owner's world position, sized
// before the owner's world scale.
class TAppViewPort : public Object {
  QT_CLASS(TAppViewPort);

  TAppViewPort();

  TGameObject* Obj = nullptr;  // the owner; not owning
  Ref<TDim> View;

  virtual void Free();
  virtual void OpenViewPort();
  // The whole graphics area again; viewports do not nest.
  virtual void CloseViewPort();
  virtual void Save(const Ref<TBlockFile>& block);
  // View from the entry "Dim"; a block without it is reported with the file being read and leaves
  // an all-zero View.
  virtual void Load(const Ref<TBlockFile>& block);
};

// A collider with a 64 x 64 rectangle centred on the object's position.
Ref<TAppCollider> CreateCollider();
// A viewport with the default View installed as obj's viewport.
Ref<TAppViewPort> CreateViewPort(const Ref<TGameObject>& obj);

// The "Collider" and "ViewPort" component kinds: their child blocks of object blocks, copies,
// the collider's hit test and the viewport around its owner's drawing. Start-up.
void InstallColliderAndViewPortComponents();
