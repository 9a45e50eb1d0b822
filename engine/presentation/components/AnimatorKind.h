#pragma once
// The component kind of an animator class: both animators sit in a slot of the owner, read and
// write one child block of its name, advance in the world-value pass, start with the owner, are
// copied onto the owner's copy and freed with it.
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Components.h"
#include "engine/core/objects/GameObject.h"

template <class Animator>
void InstallAnimatorKind(const char16_t* name, Ref<Object> TGameObject::*slot) {
  auto of = [slot](const TGameObject& obj) { return Cast<Animator>(obj.*slot); };
  ComponentKind kind;
  kind.Load = [name, slot](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    Ref<TBlockFile> block = objectBlock->isBlock(name);
    if (!block || !block->isABlock()) return;
    Ref<Animator> animator = New<Animator>();
    animator->Load(block);
    animator->Obj = &obj;
    obj.*slot = animator;
  };
  kind.Save = [name, of](TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
    if (Ref<Animator> animator = of(obj)) animator->Save(CreateBlock(name, objectBlock));
  };
  kind.Calculate = [of](TGameObject& obj) {
    if (Ref<Animator> animator = of(obj)) animator->Update();
  };
  kind.Start = [of](TGameObject& obj) {
    if (Ref<Animator> animator = of(obj)) animator->Start();
  };
  kind.Copy = [of, slot](TGameObject& obj, TGameObject& target) {
    Ref<Animator> animator = of(obj);
    if (!animator) return;
    Ref<Animator> copy = animator->Copy();
    copy->Obj = &target;
    target.*slot = copy;
  };
  kind.Free = [of](TGameObject& obj) {
    if (Ref<Animator> animator = of(obj)) animator->Free();
  };
  kind.isAnimatingNow = [of](TGameObject& obj) {
    Ref<Animator> animator = of(obj);
    return animator ? animator->isAnimatingNow() : 0;
  };
  InstallComponentKind(name, std::move(kind));
}
