#pragma once
// Named animated values of a game object: each moves toward its target at its own rise and fall
// speeds times the frame factor and may drive one value of its owner's local placement.
#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TAppObj;
class TGameObject;

// Which of the owner's local placement values a var drives.
enum AppVarChannel { kVarNone = 0, kVarAlpha = 1, kVarScaleX = 2, kVarScaleY = 3, kVarRotation = 4 };

// One named value that eases toward a target, optionally swinging on its own.
class TAppVar : public platform::Object {
  QT_CLASS(TAppVar);
  int Id = 0;
  String Name = u"Var";
  float p = 0;   // current value
  float dp = 0;  // target
  float speedInc = 0.05f, speedDec = 0.05f;
  float ValueOnPrepare = 0;
  float MinVal = 0, MaxVal = 1.0f;
  int isValueSaved = 0;
  int isSwitcher = 0;
  int isSwitcherMinus = 0;
  int isValuedOnPrepare = 0;
  int isValueSinusoided = 0;
  int isValueCosinusoided = 0;
  int PointerType = 0;

  // The copy rests at this var's current value and drives nothing.
  virtual Ref<TAppVar> Copy() const;
  // "Id|Name|speedInc|speedDec|sin|cos|PointerType|ValueOnPrepare|isValuedOnPrepare".
  virtual String Save(const TGameObject* owner) const;
  virtual void Load(StringView text, TGameObject* owner);
  // Binds to the owner's value of PointerType; a type outside 1 to 4 keeps the binding.
  virtual void UpdatePointerType(TAppObj* owner);
  virtual int ValueIsEven(float v) const;
  virtual float Value() const { return p; }
  virtual float DValue() const { return dp; }
  virtual float ValueSin(float k) const;
  virtual float ValueCos(float k) const;
  virtual void SetBoth(float v);
  virtual void SetValue(float v) { p = v; }
  virtual void SetDValue(float v) { dp = v; }
  virtual void SwitchD();
  virtual void SwitchMinusD();
  virtual void UpdatePointer();
  virtual void Update();
  // Drives the owner's value of the channel; a null owner or kVarNone drives nothing. The var holds
  // the owner and the channel, never an address inside a placement that may be replaced.
  virtual void SetMyPointer(TAppObj* owner, int channel);
  virtual void SetIncSpeed(float s) { speedInc = s; }
  virtual void SetDecSpeed(float s) { speedDec = s; }
  virtual void SetBothSpeed(float inc, float dec);
  virtual float GetIncSpeed() const { return speedInc; }
  virtual float GetDecSpeed() const { return speedDec; }
  String ToString() const;

  bool isBound() const { return boundOwner_ != nullptr && boundChannel_ != kVarNone; }
  TAppObj* BoundOwner() const { return boundOwner_; }
  int BoundChannel() const { return boundChannel_; }

private:
  TAppObj* boundOwner_ = nullptr;  // not owning: the owner unbinds its vars when it goes
  int boundChannel_ = kVarNone;
};

Ref<TAppVar> CreateAppVar(StringView name, float speedInc, float speedDec);
Ref<TAppVar> CreateAppVarWithId(int id, StringView name, float speedInc, float speedDec);
