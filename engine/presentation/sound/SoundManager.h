#pragma once
// Everything audible: the shared sound, music and ambient assets of the three global lists, a
// fixed pool of channel objects for effects, two music slots that cross-fade, an intermission
// music that ducks the regular music, one ambient loop, and pause and resume of all of it.
// Playing objects are polled once per frame on the main thread; ramps, delays and life times
// run on AppTime and the frame factor.
#include <functional>
#include <vector>

#include "engine/core/appcore/AppAsset.h"
#include "engine/core/datafiles/BlockFile.h"
#include "platform/Audio.h"
#include "platform/Rtti.h"

// A sound file with its id, name, own volume and loop flag.
class TAppSound : public TAppAsset {
  QT_CLASS(TAppSound);
  int id = 0;
  String Name;
  Ref<platform::Sound> Snd;
  float Volume = 1.0f;
  int SoundTime = 0;  // length in ms, set on loading
  int isLooped = 0;
  int isLoadedAtSetup = 1;

  void OnFree() override;
  void OnLoad() override;
  // Shares Snd; the url is not copied.
  virtual Ref<TAppSound> Copy();
  virtual void SaveData(const Ref<TBlockFile>& block);
  virtual void LoadData(const Ref<TBlockFile>& block);
};

// Music and ambient assets; they are decoded as they play.
class TAppMusic : public TAppSound {
  QT_CLASS(TAppMusic);
};

// One playing sound on one platform channel.
class TAppSoundObj : public Object {
  QT_CLASS(TAppSoundObj);
  float MyOwnStandardVolume = 1.0f;  // the intermission duck
  Ref<TAppSound> Sound;
  float Volume = 0.0f;
  float dVolume = 0.0f;
  float VolSpeed = 1.0f;
  float EndVolumeSpeed = 1.0f;
  int PlayingStartedTime = 0;
  int DelayTime = 0;  // AppTime of a delayed start; 0 = not delayed
  int LifeTime = 0;   // ms as given, then the AppTime at which it ends; 0 = unlimited
  Ref<platform::Channel> Channel;
  int isHidingVolumeAtEnd = 1;

  virtual void Free();
  virtual void UpdateVolume();
  virtual void Update();
  virtual void SetData(const Ref<TAppSound>& sound, float v, float dv, float speed, int delay, int life,
                       float endSpeed);
  virtual void StartPlaying();
  virtual void CountAutoFinish();
  virtual float CountVolume();
  virtual bool FinishedPlaying();
  virtual void Destroy();
  virtual void Pause();
  virtual void UnPause();

protected:
  bool pausedBySuspend_ = false;  // set by Pause when it stopped a playing channel

  // Cues a paused channel for the sound's data and resumes it unless held back; the start volume
  // is given.
  void StartChannel(float volume, bool resume);
};

class TAppMusicObj : public TAppSoundObj {
  QT_CLASS(TAppMusicObj);
  TAppMusicObj();

  virtual void SetMData(const Ref<TAppSound>& music, float startVolume, int flag);
  virtual void Finish();
  virtual void Hide();
  void Free() override;
  void StartPlaying() override;
  float CountVolume() override;
  void Destroy() override;
};

class TAppAmbientObj : public TAppMusicObj {
  QT_CLASS(TAppAmbientObj);
  void StartPlaying() override;
  float CountVolume() override;
  void Destroy() override;
};

// The sound manager's state and type functions.
class SoundManager : public Object {
  QT_CLASS(SoundManager);

  static std::vector<Ref<TAppSound>>& GlobalSounds();
  static std::vector<Ref<TAppSound>>& GlobalMusics();
  static std::vector<Ref<TAppSound>>& GlobalAmbients();
  static std::vector<Ref<TAppSoundObj>>& PlayingSounds();
  static std::vector<Ref<TAppSoundObj>>& ChannelPool();

  static Ref<TAppMusicObj> FadingMusic();
  static Ref<TAppMusicObj> CurrentMusic();
  static Ref<TAppMusicObj> Ambient();
  static Ref<TAppMusicObj> IntermissionMusic();
  static float IntermissionLevel();
  static float SpecialMusicVolume();

  // Reads the three lists unless the no-sounds switch is set.
  static void Init();
  static void LoadGlobalSounds();
  static void LoadGlobalMusics();
  static void LoadGlobalAmbients();
  static void SaveGlobalSounds();
  static void SaveGlobalMusics();
  // Once per frame, from the system step.
  static void Update();
  static bool isMusicGlobal(const Ref<TAppSound>& music);
  static bool isSoundGlobal(const Ref<TAppSound>& sound);
  static void StopMusic();
  static void PlayMusicIntermission(const Ref<TAppMusicObj>& music, float level);
  static void PlayMusic(const Ref<TAppMusicObj>& music);
  static void PlayAmbient(const Ref<TAppMusicObj>& ambient);
  static void AddPlaySound(const Ref<TAppSoundObj>& obj);
  static void AddGlobalSound(const Ref<TAppSound>& sound);
  static void AddGlobalMusic(const Ref<TAppSound>& music);
  static void AddGlobalAmbient(const Ref<TAppSound>& ambient);
  static void RemoveGlobalSound(const Ref<TAppSound>& sound);
  static void SetSpecialMusicVolume(float target, float speed);
  static void FinishMusicIntermission();
  static void HideAmbient();
  static void PauseAll();
  static void UnPauseAll();
  // Other players that pause and resume with every sound (the screens' sound sources): called
  // with true by PauseAll and false by UnPauseAll.
  static std::vector<std::function<void(bool pause)>>& PauseFollowers();

  // Frees every playing object, empties the lists, the pool and the slots and restores the start
  // levels (tests start from nothing).
  static void Reset();

  // The slots, for the objects that empty them when they end.
  static void ClearSlotsHolding(const TAppSoundObj* obj);
  static void ReturnToPool(const Ref<TAppSoundObj>& obj);
};

// SoundManager::Init, then the channel pool (filled even with the no-sounds switch set).
void InitSound();
Ref<TAppSoundObj> PlaySound(const Ref<TAppSound>& sound, float v, float dv, float speed, int delay, int life,
                            float endSpeed, int minInterval);
Ref<TAppSoundObj> PlaySoundSimple(const Ref<TAppSound>& sound, int minInterval);
Ref<TAppMusicObj> StartMusic(const Ref<TAppSound>& music, float startVolume = 0.0f, int flag = 0);
Ref<TAppMusicObj> StartIntermissionMusic(const Ref<TAppSound>& music, float startVolume = 0.0f, int flag = 0);
Ref<TAppMusicObj> StartAmbient(const Ref<TAppSound>& music, float startVolume = 0.0f, int flag = 0);
Ref<TAppSound> CreateSound(StringView url, int looped, int loadNow, int id, StringView name, int addToList);
Ref<TAppSound> CreateMusic(StringView url, int looped, int loadNow, int id, StringView name, int addToList);
Ref<TAppSound> FindGlobalSoundByName(StringView name);
Ref<TAppSound> FindGlobalMusicByName(StringView name);
Ref<TAppSound> FindGlobalAmbientByName(StringView name);
Ref<TAppSound> FindGlobalSoundById(int id);
Ref<TAppSound> FindGlobalMusicById(int id);
Ref<TAppSound> FindGlobalAmbientById(int id);
Ref<TAppSoundObj> TakeSoundChannel();
int MsSinceSoundStarted(const Ref<TAppSound>& sound);
void CreateSoundChannels();

// The sound steps of the engine: InitSound at start-up, the per-frame update, pause and resume
// on suspend, and the screens' music.
void InstallSoundManager();
