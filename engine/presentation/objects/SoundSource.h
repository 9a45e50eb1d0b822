#pragma once
// Sound sources: game objects of screen files that play one sound on their own channel, with an
// optional start delay, fade-in and fade-out. They follow the sound switch and pause and resume
// with every other sound.
#include "engine/core/objects/GameObject.h"
#include "engine/presentation/sound/SoundManager.h"

class TAppSoundSource : public TGameObject {
  QT_CLASS(TAppSoundSource);
  TAppSoundSource();
  ~TAppSoundSource() override;

  Ref<TAppSound> Sound;
  Ref<platform::Channel> Channel;  // the current playing; Null when none
  int SoundisGlobal = 0;
  int isAutoPlay = 1;  // kept and copied; nothing plays it by itself
  int isLoadedOnDemand = 0;
  float AutoStartVolume = 0;
  float AutoEndVolume = 0;
  int StartingTime = 500;  // fade-in, ms
  int EndingTime = 500;    // fade-out, ms
  int PlayDelay = 0;
  int StartTime = 0;  // start of the running fade; 0 = none
  int EndTime = 0;
  float CurrVolume = 1.0f;
  float Volume = 1.0f;  // fade factor
  int State = 0;        // 0 plain, 1 fading in, 2 fading out
  int WaitTime = 0;     // when a delayed start resumes the channel; 0 = none
  int PauseTime = 0;    // when paused; 0 = not paused
  int isChannelPaused = 0;
  int isPausedWithAll = 0;  // paused by the pause of every sound, which alone resumes it

  virtual void CopySoundData(TAppSoundSource& target);
  virtual float CountVolume();
  virtual void EDITOR_Draw();
  virtual void PlayNow();
  virtual void PausePlay();
  virtual void ResumePlay();
  virtual void StopPlay();
  virtual void StartPlay(int delay);
  virtual void StartPlayRaising(int delay);
  virtual void StartHiding();
  virtual int isSoundGlobal() { return SoundisGlobal; }
  virtual int isLegitimate();
  virtual int isPlaying();
  virtual void SetVolume(float v) { CurrVolume = v; }
  virtual void SetStartVolume(float v) { AutoStartVolume = v; }
  virtual void SetEndVolume(float v) { AutoEndVolume = v; }
  virtual void Reload();
  virtual String GetClassString() { return u"SoundSource"; }

  void OnPrepare() override {}
  Ref<TGameObject> Instantiate() override { return New<TAppSoundSource>(); }
  Ref<TGameObject> Copy() override;
  void OnUpdate() override;
  void SetFlagsFromString(StringView text) override;
  String GetFlagsString() override;
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  int GetType() override { return 17; }

private:
  void CueChannel();
};

// The pause and resume of every sound, for every live sound source.
void PauseAllSoundSources();
void ResumeAllSoundSources();
