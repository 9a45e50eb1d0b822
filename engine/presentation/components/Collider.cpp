/*
 * Gives an object a polygon for pointer hits and a rectangle that clips its drawing, both tied to
 * the object through component kinds. The hit test places the polygon by the owner's world values
 * at the time of the call; the clip rectangle is worked out from them when drawing begins and
 * lifted when it ends. The viewport keeps a plain pointer to its owner for this, while the
 * collider is handed the values.
 */
#include "engine/presentation/components/Collider.h"

#include "engine/core/objects/AppObj.h"
#include "engine/core/objects/Components.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"

using platform::FloatToInt;

QT_REGISTER_CLASS(TAppCollider, Object) { c.Field("Shape", &TAppCollider::Shape); }
QT_REGISTER_CLASS(TAppViewPort, Object) { c.Field("View", &TAppViewPort::View, "TDim"); }

// ---- Collider

void TAppCollider::Free() { Shape = nullptr; }

Ref<TAppCollider> TAppCollider::Copy() {
  Ref<TAppCollider> copy = New<TAppCollider>();
  if (Shape) copy->Shape = Shape->Copy();
  return copy;
}

void TAppCollider::Save(const Ref<TBlockFile>& block) {
  if (Shape) Shape->Save(block);
}

void TAppCollider::Load(const Ref<TBlockFile>& block) {
  Shape = New<TAppShape>();
  if (const Ref<TBlockFile> shape = block->isBlock(u"Shape")) Shape->Load(shape);
}

int TAppCollider::isPointInShape(float px, float py, float x, float y, float rotation, float scaleX, float scaleY) {
  if (!Shape) return 0;
  // PointIn takes the placement first and the tested point second, the reverse of this method's
  // order.
  return Shape->PointIn(x, FloatToInt(y), px, py, rotation, scaleX, scaleY);
}

// Ignores where the owner is: with the default 64 x 64 shape the pointer hits at (10, 10) but not
// at (40, 10).
int TAppCollider::isSimplyOver() {
  return isPointInShape(static_cast<float>(Mouse::x), static_cast<float>(Mouse::y), 0, 0, 0, 1, 1);
}

Ref<TAppCollider> CreateCollider() {
  Ref<TAppCollider> collider = New<TAppCollider>();
  collider->Shape = CreateRectShape(64, 64, 0, 0);
  return collider;
}

// ---- Viewport

TAppViewPort::TAppViewPort() : View(New<TDim>()) {
  // The offset stays 0, so the default rectangle starts at the owner's position.
  View->w = 128;
  View->h = 128;
}

void TAppViewPort::Free() {
  Obj = nullptr;
  View = nullptr;
}

void TAppViewPort::OpenViewPort() {
  if (!Obj || !View) return;
  // The offset is not scaled, only the size. An owner at (100, 50) with scale 0.5, offset (10, 20)
  // and size 128 x 128 gives a 64 x 64 rectangle at (110, 70).
  SetViewportRect(FloatToInt(Obj->x + View->x), FloatToInt(Obj->y + View->y), FloatToInt(View->w * Obj->ScaleX),
                  FloatToInt(View->h * Obj->ScaleY));
}

void TAppViewPort::CloseViewPort() { ResetViewport(); }

void TAppViewPort::Save(const Ref<TBlockFile>& block) {
  if (View) BlockSetString(block, u"Dim", View->ToString());
}

void TAppViewPort::Load(const Ref<TBlockFile>& block) {
  if (!block->isBlock(u"Dim")) {
    ReportObjectFileProblem(u"ViewPort without \"Dim\": nothing of its object is drawn!");
    // Zero width and height stay zero at any scale, so the clip rectangle is empty.
    View = New<TDim>();
    return;
  }
  View = DimFromString(BlockGetString(block, u"Dim"));
}

// The object holds the viewport and the viewport only points back, so the two do not keep each
// other alive. With a null obj the result has no owner and OpenViewPort does nothing.
Ref<TAppViewPort> CreateViewPort(const Ref<TGameObject>& obj) {
  Ref<TAppViewPort> view = New<TAppViewPort>();
  view->Obj = obj.Get();
  if (obj) obj->ViewPort = view;
  return view;
}

void InstallColliderAndViewPortComponents() {
  ComponentKind collider;
  collider.Load = [](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    Ref<TBlockFile> block = objectBlock->isBlock(u"Collider");
    // A plain entry can be found under the name too, so isABlock makes sure it is a child block.
    if (!block || !block->isABlock()) return;
    Ref<TAppCollider> c = New<TAppCollider>();
    c->Load(block);
    obj.Collider = c;
  };
  collider.Save = [](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    if (Ref<TAppCollider> c = Cast<TAppCollider>(obj.Collider)) c->Save(CreateBlock(u"Collider", objectBlock));
  };
  collider.Calculate = [](TGameObject& obj) {
    // TAppCollider's own Update is empty; the call matters to a derived class that overrides it.
    if (Ref<TAppCollider> c = Cast<TAppCollider>(obj.Collider)) c->Update(obj);
  };
  collider.Copy = [](TGameObject& obj, TGameObject& target) {
    if (Ref<TAppCollider> c = Cast<TAppCollider>(obj.Collider)) target.Collider = c->Copy();
  };
  collider.Free = [](TGameObject& obj) {
    if (Ref<TAppCollider> c = Cast<TAppCollider>(obj.Collider)) c->Free();
  };
  collider.isPointIn = [](TGameObject& obj, float px, float py) {
    Ref<TAppCollider> c = Cast<TAppCollider>(obj.Collider);
    return c ? c->isPointInShape(px, py, obj.x, obj.y, obj.Rotation, obj.ScaleX, obj.ScaleY) : 0;
  };
  InstallComponentKind(u"Collider", std::move(collider));

  ComponentKind view;
  view.Load = [](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    Ref<TBlockFile> block = objectBlock->isBlock(u"ViewPort");
    if (!block || !block->isABlock()) return;
    Ref<TAppViewPort> v = New<TAppViewPort>();
    v->Load(block);
    // Load does not set the owner, and without one OpenViewPort returns before clipping.
    v->Obj = &obj;
    obj.ViewPort = v;
  };
  view.Save = [](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    if (Ref<TAppViewPort> v = Cast<TAppViewPort>(obj.ViewPort)) v->Save(CreateBlock(u"ViewPort", objectBlock));
  };
  view.Free = [](TGameObject& obj) {
    if (Ref<TAppViewPort> v = Cast<TAppViewPort>(obj.ViewPort)) v->Free();
  };
  view.DrawBegin = [](TGameObject& obj) {
    if (Ref<TAppViewPort> v = Cast<TAppViewPort>(obj.ViewPort)) v->OpenViewPort();
  };
  // Without this reset the owner's rectangle would go on clipping whatever is drawn next.
  view.DrawEnd = [](TGameObject& obj) {
    if (Ref<TAppViewPort> v = Cast<TAppViewPort>(obj.ViewPort)) v->CloseViewPort();
  };
  InstallComponentKind(u"ViewPort", std::move(view));
}
