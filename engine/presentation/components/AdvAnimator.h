#pragma once
// The controller animator component of a game object: each animation holds up to nine curves, one
// per channel of the owner (position x and y, rotation, scale x and y, red, green, blue, alpha),
// and replaces those world values channel by channel while it plays. An owner with a key-frame
// animator never runs this one.
#include <array>
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/Timers.h"
#include "engine/presentation/curves/Controller.h"
#include "platform/Rtti.h"

class TBlockFile;

enum AdvChannel { kAdvX, kAdvY, kAdvRotation, kAdvScaleX, kAdvScaleY, kAdvRed, kAdvGreen, kAdvBlue, kAdvAlpha };
inline constexpr int kAdvChannelCount = 9;

// One controller animation: a curve (or none) per channel.
class TAdvAnim : public Object {
  QT_CLASS(TAdvAnim);
  String Name;
  int Id = 0;
  std::array<Ref<TAppController>, kAdvChannelCount> Cv;
  int StandardPlayTime = 1000;  // ms; not stored in files

  virtual Ref<TAdvAnim> Copy() const;
  // "Base" = name, id; "Ctrl0" .. "Ctrl8" for the channels that hold a curve.
  virtual void Save(const Ref<TBlockFile>& block) const;
  // A missing or empty "Ctrl" entry leaves its channel as it was.
  virtual void Load(const Ref<TBlockFile>& block);
  // Whether the channel holds a curve with points.
  bool HasCurve(int channel) const;
  // 0 for a channel without a curve.
  virtual float GetValue(int channel, float per) const;
  // Leaves out unchanged for a channel without a curve.
  virtual void PutValue(int channel, float per, float& out) const;
};

Ref<TAdvAnim> CreateAdvAnim(int id, StringView name);

// Plays one controller animation at a time on its owner.
class TAppAdvAnimator : public Object {
  QT_CLASS(TAppAdvAnimator);
  TAppAdvAnimator();

  TGameObject* Obj = nullptr;  // the owner; a plain back pointer, cleared by Free
  std::vector<Ref<TAdvAnim>> Anims;
  Ref<TAdvAnim> CurrAnim;
  Ref<TAdvAnim> DefaultAnim;
  int isDefaultAnimLooped = 0;
  int isDefaultAnimRandom = 0;
  Ref<TAppPerTimer> AnimTimer;
  int isLooped = 0;
  // The owner's world values when the current animation was played; for owners to read.
  float StartX = 0, StartY = 0, StartRotation = 0, StartScaleX = 0, StartScaleY = 0, StartAlpha = 0;

  virtual void Free();
  virtual void Reset();
  virtual void Start();
  virtual void Stop();
  virtual void Pause();
  virtual void AddAnim(const Ref<TAdvAnim>& anim);
  virtual void RemoveAnim(const Ref<TAdvAnim>& anim);
  // Copies of the animations, the default pointing at its copy, the default flags; no owner,
  // nothing playing, a fresh timer.
  virtual Ref<TAppAdvAnimator> Copy() const;
  virtual void Save(const Ref<TBlockFile>& block) const;
  // The default is the last animation whose name matches "DefaultAnim" without regard to case;
  // with none matching it stays as it was.
  virtual void Load(const Ref<TBlockFile>& block);
  // Replaces the owner's world values of the channels the animation has curves for.
  virtual void CalculateAnimation(const Ref<TAdvAnim>& anim, float per);
  // The length of (x, y) times the cosine of its direction plus angle; CountRotatedY gives the
  // sine for the same point: call X first.
  virtual float CountRotatedX(float x, float y, float angle);
  virtual float CountRotatedY(float angle);
  virtual void Update();
  virtual int isAnimEnd() const;
  virtual int isAnimatingNow() const;
  virtual void PlayTheAnim(const Ref<TAdvAnim>& anim, int time, int looped);
  // One that is not found is reported as an error and changes nothing.
  virtual void PlayAnim(StringView name, int time, int looped);
  virtual void PlayAnimId(int id, int time, int looped);
  virtual void PlayAnimInd(int index, int time, int looped);
  virtual void SetAnimAndPer(const Ref<TAdvAnim>&, float) {}
  virtual Ref<TAdvAnim> GetAnimByName(StringView name) const;
  virtual Ref<TAdvAnim> GetAnimById(int id) const;
  virtual Ref<TAdvAnim> GetAnimByInd(int index) const;

private:
  double rotatedLength_ = 0, rotatedDirection_ = 0;
  int plays_ = 0;  // play calls so far, to see one made by the owner's OnAnimEnd
};

Ref<TAppAdvAnimator> CreateAdvAnimator(TGameObject* obj);
Ref<TAppAdvAnimator> AdvAnimatorOf(const TGameObject& obj);
// Makes the "AdvAnimator" child block of object blocks and the owner's start, copy, free and
// world-value pass reach the controller animator.
void InstallAdvAnimatorComponent();
