#pragma once
// The key-frame animator component of a game object: named, numbered animations, each a track, a
// transform and a gradient over a progress 0 to 1, played one at a time over a millisecond timer,
// once or looped, on the owner's world values in every world-value pass, so that its children
// inherit the pose. Pop-ups show with animation 0 and hide with animation 1 through it.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/Timers.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "platform/Rtti.h"

class TBlockFile;

// One animation: the curves its progress runs along, and its standard duration.
class TAppAnim : public Object {
  QT_CLASS(TAppAnim);
  int Id = 0;
  String Name;
  int StandardPlayTime = 1000;  // ms, used when a play call passes 0
  Ref<TGradient> Gradient;      // colour and alpha
  Ref<TTransform> Transform;    // scale and rotation
  Ref<TTrack> Track;            // position offset

  // Id one higher, the same name and time, copies of the curves.
  virtual Ref<TAppAnim> Copy() const;
  // "Id", "Name", "StandardPlayTime", then "Gradient", "Transform" and "Track" for the curves
  // present, each the curve's text form.
  virtual void Save(const Ref<TBlockFile>& block) const;
  // A missing "StandardPlayTime" means 1000 ms; a curve whose entry is missing keeps its value.
  virtual void Load(const Ref<TBlockFile>& block);
  // Each adds the curve's value at per to the references (scales multiplied, colour and alpha
  // replaced); a curve that is missing or has no keys changes nothing.
  virtual void PutXY(float& x, float& y, float per);
  virtual void PutScaleAndRotation(float& scaleX, float& scaleY, float& rotation, float per);
  virtual void PutRGB(int& r, int& g, int& b, float& a, float per);
};

Ref<TAppAnim> CreateAnim(int id, StringView name);

// Plays one of its animations at a time on its owner.
class TAppAnimator : public Object {
  QT_CLASS(TAppAnimator);
  TAppAnimator();

  // The owner; a plain back pointer, as a child's Parent is. Cleared by Free.
  TGameObject* Obj = nullptr;
  std::vector<Ref<TAppAnim>> Anims;  // in file order
  Ref<TAppAnim> DefaultAnim;         // played by Start
  int isDefaultAnimLooped = 0;
  int isDefaultAnimRandom = 0;       // Start gives the default a random phase
  Ref<TAppAnim> CurrAnim;            // Null: idle
  Ref<TAppPerTimer> AnimTimer;       // progress of CurrAnim
  int isLooped = 0;
  int isAnimDisabled = 0;            // while set, Update does nothing (a switch for the owner)

  virtual void Free();
  // Copies of the animations (ids one higher), the same DefaultAnim object and the default
  // flags; no owner, nothing playing, a fresh timer.
  virtual Ref<TAppAnimator> Copy() const;
  virtual void Reset();
  // Plays DefaultAnim, when there is one, for its standard time, looped as the flag says and at a
  // random phase when asked.
  virtual void Start();
  // Nothing plays; the owner keeps the world values its tree gives.
  virtual void Stop();
  // Freezes the progress, or resumes it; only while an animation is current and there is an owner.
  virtual void Pause();
  virtual void Save(const Ref<TBlockFile>& block) const;
  virtual void Load(const Ref<TBlockFile>& block);
  virtual void AddAnim(const Ref<TAppAnim>& anim);
  // An animation not in the list leaves it unchanged.
  virtual void RemoveAnim(const Ref<TAppAnim>& anim);
  // The animation at per on the owner's world values: position offset, scales multiplied,
  // rotation added; colour replaced and alpha the gradient's times the parent's.
  virtual void CalculateAnimation(const Ref<TAppAnim>& anim, float per);
  // Called in the owner's world-value pass, right after its world values: the owner's
  // OnAnimEnd when the timer finished in an earlier count, then the pose.
  virtual void Update();
  virtual int isAnimEnd() const;
  virtual int isAnimatingNow() const;
  // Plays anim for time ms (0: its standard time; 0 or less after that ends at once), once or
  // looped, and shows the first pose at once.
  virtual void PlayTheAnim(const Ref<TAppAnim>& anim, int time, int looped);
  // By name without regard to case, by id, or by 0-based index; one that is not found leaves
  // everything as it was and warns.
  virtual void PlayAnim(StringView name, int time, int looped);
  virtual void PlayAnimId(int id, int time, int looped);
  virtual void PlayAnimInd(int index, int time, int looped);
  virtual void SetAnimAndPer(const Ref<TAppAnim>&, float) {}
  virtual Ref<TAppAnim> GetAnimByName(StringView name) const;
  virtual Ref<TAppAnim> GetAnimById(int id) const;
  // Null for an index below 0 or past the last.
  virtual Ref<TAppAnim> GetAnimByInd(int index) const;
  virtual void ScaleObject(float, float) {}

private:
  int plays_ = 0;  // play calls so far, to see one made by the owner's OnAnimEnd
};

// A new animator owned by obj; the caller installs it.
Ref<TAppAnimator> CreateAnimator(TGameObject* obj);
// The animator in obj's slot, or Null.
Ref<TAppAnimator> AnimatorOf(const TGameObject& obj);
// Makes the "Animator" child block of object blocks and the owner's start, copy, free and
// world-value pass reach the animator.
void InstallAnimatorComponent();
