/*
 * Plays effects, music and ambient loops and keeps the asset lists they are looked up in. An
 * effect takes an object from a fixed pool, is filled by SetData and joins the playing list; a
 * music or ambient object is made anew and held in one of four slots. SoundManager::Update moves
 * the volume ramps frame by frame and lets an object destroy itself once it is over, which returns
 * an effect to the pool and empties a music's slot. All of it shares the one SoundState behind
 * S(). InitSound must have filled the pool before PlaySound can hand out an object.
 */
#include "engine/presentation/sound/SoundManager.h"

#include <algorithm>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/Files.h"
#include "platform/String.h"

QT_REGISTER_CLASS(TAppSound, TAppAsset) {
  c.Field("id", &TAppSound::id);
  c.Field("Name", &TAppSound::Name);
  c.Field("Snd", &TAppSound::Snd, "TSound");
  c.Field("Volume", &TAppSound::Volume);
  c.Field("SoundTime", &TAppSound::SoundTime);
  c.Field("isLooped", &TAppSound::isLooped);
  c.Field("isLoadedAtSetup", &TAppSound::isLoadedAtSetup);
}

QT_REGISTER_CLASS(TAppMusic, TAppSound) {}

QT_REGISTER_CLASS(TAppSoundObj, Object) {
  c.Field("MyOwnStandardVolume", &TAppSoundObj::MyOwnStandardVolume);
  c.Field("Sound", &TAppSoundObj::Sound);
  c.Field("Volume", &TAppSoundObj::Volume);
  c.Field("dVolume", &TAppSoundObj::dVolume);
  c.Field("VolSpeed", &TAppSoundObj::VolSpeed);
  c.Field("EndVolumeSpeed", &TAppSoundObj::EndVolumeSpeed);
  c.Field("PlayingStartedTime", &TAppSoundObj::PlayingStartedTime);
  c.Field("DelayTime", &TAppSoundObj::DelayTime);
  c.Field("LifeTime", &TAppSoundObj::LifeTime);
  c.Field("Channel", &TAppSoundObj::Channel, "TChannel");
  c.Field("isHidingVolumeAtEnd", &TAppSoundObj::isHidingVolumeAtEnd);
}

QT_REGISTER_CLASS(TAppMusicObj, TAppSoundObj) {}

QT_REGISTER_CLASS(TAppAmbientObj, TAppMusicObj) {}

QT_REGISTER_CLASS(SoundManager, Object) {}

namespace {

constexpr float kMusicSpeed = 0.05f;

// The whole mutable state, so that Reset can restore it by assigning a fresh value. Effect objects
// move between pool and playing; music and ambient objects are held by the four slots instead.
struct SoundState {
  std::vector<Ref<TAppSound>> sounds, musics, ambients;
  std::vector<Ref<TAppSoundObj>> playing;
  std::vector<Ref<TAppSoundObj>> pool;
  Ref<TAppMusicObj> fading, current, ambient, intermission;
  // Update gives the regular music the factor 1 - interLevel. Level and target both start at 1, so
  // that music begins silent; with no intermission in its slot the first Update turns the target
  // to 0 and the music rises from there.
  float interLevel = 1.0f, interTarget = 1.0f, interSpeed = 0.05f;
  // A further factor on regular and intermission music, read by TAppMusicObj::CountVolume. Ambient
  // objects compute their volume without it.
  float specialVolume = 1.0f, specialTarget = 1.0f, specialSpeed = 0.05f;
};

// Built on first use, so the state exists even for a caller that runs during static
// initialisation.
SoundState& S() {
  static SoundState s;
  return s;
}

int Now() { return static_cast<int>(AppTime()); }

// Compares by identity and removes the first match. An object that is not in the list is ignored,
// which Destroy relies on for an effect that was taken from the pool but not yet played.
template <class T>
void Erase(std::vector<Ref<T>>& list, const Object* obj) {
  auto it = std::find_if(list.begin(), list.end(), [obj](const Ref<T>& r) { return r.Get() == obj; });
  if (it != list.end()) list.erase(it);
}

// Case does not matter, and with duplicate names the entry added first wins. Returns null when
// nothing matches.
Ref<TAppSound> FindByName(const std::vector<Ref<TAppSound>>& list, StringView name) {
  for (const Ref<TAppSound>& s : list)
    if (platform::EqualsNoCase(s->Name, name)) return s;
  return nullptr;
}

Ref<TAppSound> FindById(const std::vector<Ref<TAppSound>>& list, int id) {
  for (const Ref<TAppSound>& s : list)
    if (s->id == id) return s;
  return nullptr;
}

// T is the class of the assets created, and that class later decides between streaming and full
// loading. Entries are appended, so a second call for the same list adds them again.
template <class T>
void LoadList(StringView file, StringView blockName, std::vector<Ref<TAppSound>>& list) {
  const String path = AppDataFolder + String(file);
  // A missing file only gives a warning and leaves the list as it was.
  if (platform::FileType(path) != platform::FILETYPE_FILE) {
    WarningFileNotFound(path, u"");
    return;
  }
  const Ref<TBlockFile> root = LoadBlockFile(path);
  for (const Ref<TBlockFile>& block : GetChildBlocks(root, blockName)) {
    Ref<TAppSound> sound = New<T>();
    sound->LoadData(block);
    // An entry without the flag stays unloaded until SetData or SetMData first needs it.
    if (sound->isLoadedAtSetup) AddAsset(sound);
    list.push_back(sound);
  }
}

void SaveList(StringView file, StringView blockName, const std::vector<Ref<TAppSound>>& list) {
  Ref<TBlockFile> root = CreateBlock(AppDataFolder + String(file));
  for (const Ref<TAppSound>& sound : list) sound->SaveData(CreateBlock(blockName, root));
  SaveBlockFile(root);
}

}  // namespace

// ---- Assets

void TAppSound::OnFree() { Snd = nullptr; }

void TAppSound::OnLoad() {
  if (Url.empty()) return;
  // Music is long: it stays compressed and is decoded as it plays.
  const bool looped = isLooped != 0;
  // The class decides, not a field. Ambients take the streamed path as well, because
  // LoadGlobalAmbients creates them as TAppMusic.
  const bool music = platform::CastPtr<TAppMusic>(this) != nullptr;
  Snd = music ? platform::LoadStreamedSound(Url, looped) : platform::LoadSound(Url, looped);
  // A failed load leaves the length at 0 and Snd null; SetData and SetMData test for that null
  // before they cue a channel.
  SoundTime = Snd ? static_cast<int>(Snd->LengthMs()) : 0;
}

// The result is a plain TAppSound even when the source is a music.
Ref<TAppSound> TAppSound::Copy() {
  Ref<TAppSound> copy = New<TAppSound>();
  copy->Snd = Snd;
  copy->Volume = Volume;
  copy->id = id;
  copy->Name = Name;
  copy->SoundTime = SoundTime;
  copy->isLooped = isLooped;
  copy->isLoadedAtSetup = isLoadedAtSetup;
  return copy;
}

// Snd and SoundTime are not written, since OnLoad derives them again from the url.
void TAppSound::SaveData(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"Id", id);
  BlockSetString(block, u"Name", Name);
  BlockSetString(block, u"Url", MakePortablePath(Url));
  BlockSetInt(block, u"isLooped", isLooped);
  BlockSetInt(block, u"isLoadedAtSetup", isLoadedAtSetup);
  BlockSetFloat(block, u"Volume", Volume);
}

void TAppSound::LoadData(const Ref<TBlockFile>& block) {
  id = BlockGetInt(block, u"Id");
  Name = BlockGetString(block, u"Name");
  const String raw = BlockGetString(block, u"Url");
  const String packed = ResolvePackedPath(raw);
  // The packed path wins when there is one; otherwise the path from the block is used as written.
  Url = ExpandPath(packed.empty() ? raw : packed);
  isLooped = BlockGetInt(block, u"isLooped");
  isLoadedAtSetup = BlockGetInt(block, u"isLoadedAtSetup");
  Volume = BlockGetFloat(block, u"Volume");
}

// ---- Playing objects

void TAppSoundObj::Free() {
  if (Channel && Channel->Playing()) Channel->Stop();
  Channel = nullptr;
  // Cleared so that a later UnPause does not resume the channel of the object's next use.
  pausedBySuspend_ = false;
  Sound = nullptr;
  DelayTime = 0;
  Volume = 1.0f;
  dVolume = 1.0f;
  VolSpeed = 1.0f;
}

void TAppSoundObj::UpdateVolume() {
  Volume = Approach(Volume, dVolume, VolSpeed);
  if (Channel) Channel->SetVolume(CountVolume());
}

void TAppSoundObj::Update() {
  // Destroy can drop the last list or slot reference, so this one keeps the object alive until the
  // method returns.
  const Ref<TAppSoundObj> keep = platform::RefTo(this);
  // A sound that never got its data or a channel has nothing to play: it leaves now instead of
  // holding a place in the list (and, for effects, a pool object) for good.
  if (!Sound || !Channel) {
    AppWarning(u"Sound dropped: nothing to play");
    Destroy();
    return;
  }
  // While a delay runs, neither the volume ramp nor the end test is reached, so a waiting sound is
  // not taken for a finished one.
  if (DelayTime != 0) {
    if (DelayTime < Now()) StartPlaying();
    return;
  }
  UpdateVolume();
  // LifeTime is an absolute time by now. Zeroing it makes this step run once; the sound then fades
  // at EndVolumeSpeed, or with isHidingVolumeAtEnd at 0 plays on towards its target volume.
  if (LifeTime != 0 && LifeTime < Now()) {
    LifeTime = 0;
    VolSpeed = EndVolumeSpeed;
    if (isHidingVolumeAtEnd) dVolume = 0.0f;
  }
  // A looped sound plays forever unless faded out: once both volumes are 0 it is over too.
  const bool silent = Volume == 0.0f && dVolume == 0.0f;
  if (FinishedPlaying() && (!Sound->isLooped || silent)) Destroy();
}

void TAppSoundObj::SetData(const Ref<TAppSound>& sound, float v, float dv, float speed, int delay, int life,
                           float endSpeed) {
  // Stops whatever the object played before and resets its volumes, so it must come before the new
  // values are stored.
  Free();
  Volume = v;
  dVolume = dv;
  VolSpeed = speed;
  if (sound && !sound->isLoaded) sound->Load();
  // On this early return Sound and Channel stay null after Free, which is how the next Update
  // recognises the object and drops it.
  if (!sound || !sound->Snd) {
    DebugLog(u"NO SOUND: " + (sound ? sound->Url : String()));
    return;
  }
  Channel = platform::CueSound(sound->Snd);
  // Must be set before StartPlaying, which turns the duration into an end time. With life 3000 and
  // a start at 2500, LifeTime becomes 5500.
  LifeTime = life;
  Sound = sound;
  // A delay of 500 given at time 2000 stores 2500, and the first Update after 2500 starts the
  // sound. Until then the cued channel stays paused.
  if (delay != 0) DelayTime = delay + Now();
  else StartPlaying();
  EndVolumeSpeed = endSpeed;
}

void TAppSoundObj::StartChannel(float volume, bool resume) {
  // The life time counts from the real start, not from the request, so a delay does not shorten
  // it. 0 is skipped because it means unlimited.
  if (LifeTime != 0) CountAutoFinish();
  // Lets Update go past its delay branch from the next frame on.
  DelayTime = 0;
  if (!Channel) return;
  Channel->SetVolume(volume);
  if (resume) Channel->Resume();
}

void TAppSoundObj::StartPlaying() { StartChannel(Volume * SoundVolume, true); }

void TAppSoundObj::CountAutoFinish() { LifeTime += Now(); }

// Being a product, any factor of 0 silences the sound while its channel runs on, so switching
// SoundOn back makes it audible again. For example Volume 0.5, SoundVolume 0.8 and asset volume
// 0.5 give 0.2 when the other two are 1.
float TAppSoundObj::CountVolume() {
  const float asset = Sound ? Sound->Volume : 1.0f;
  return Volume * SoundVolume * asset * MyOwnStandardVolume * static_cast<float>(SoundOn);
}

bool TAppSoundObj::FinishedPlaying() {
  // Both volumes are tested because a sound that fades in also starts at 0, but with a target
  // above it.
  return (Volume == 0.0f && dVolume == 0.0f) || !Channel || !Channel->Playing();
}

// Free comes first, so the object enters the pool without a channel or sound. The local reference
// bridges the moment between leaving the playing list and joining the pool.
void TAppSoundObj::Destroy() {
  const Ref<TAppSoundObj> keep = platform::RefTo(this);
  Free();
  Erase(S().playing, this);
  SoundManager::ReturnToPool(keep);
}

void TAppSoundObj::Pause() {
  // A channel that is not playing leaves the flag alone, so a second Pause does not lose what the
  // first one recorded.
  if (Channel && Channel->Playing()) {
    Channel->Pause();
    pausedBySuspend_ = true;
  }
}

// Only what Pause stopped plays again: a delayed sound still waiting, or a music held back while
// "MusicOn" is 0, stays paused.
void TAppSoundObj::UnPause() {
  if (Channel && pausedBySuspend_) Channel->Resume();
  pausedBySuspend_ = false;
}

// A music fades in by default: from 0 towards 1 at kMusicSpeed.
TAppMusicObj::TAppMusicObj() {
  Volume = 0.0f;
  dVolume = 1.0f;
  VolSpeed = kMusicSpeed;
  EndVolumeSpeed = kMusicSpeed;
}

void TAppMusicObj::SetMData(const Ref<TAppSound>& music, float startVolume, int flag) {
  Free();
  if (music && !music->isLoaded) music->Load();
  // A music without data plays nothing; Update drops it from its slot.
  if (!music || !music->Snd) {
    DebugLog(u"NO SOUND: " + (music ? music->Url : String()));
    return;
  }
  Channel = platform::CueSound(music->Snd);
  // Free has just set Volume to 0 and the target to 1, so a startVolume of 0 fades in and 1 starts
  // at full level. It has to be set before StartPlaying, which computes the first channel volume
  // from it.
  Volume = startVolume;
  isHidingVolumeAtEnd = flag;
  Sound = music;
  StartPlaying();
}

// Ends the music at once, without a fade, and empties its slot through Destroy.
void TAppMusicObj::Finish() {
  const Ref<TAppSoundObj> keep = platform::RefTo(this);
  if (Channel && Channel->Playing()) Channel->Stop();
  Destroy();
}

// Sets only the target. The object's own Update lowers the volume and destroys it once it is
// silent, even if it is looped.
void TAppMusicObj::Hide() { dVolume = 0.0f; }

// Restores the fade-in defaults of the constructor over the full volume that the base version
// leaves behind.
void TAppMusicObj::Free() {
  TAppSoundObj::Free();
  Volume = 0.0f;
  dVolume = 1.0f;
  VolSpeed = kMusicSpeed;
  EndVolumeSpeed = kMusicSpeed;
}

// With MusicOn at 0 the channel is cued and given its volume but not resumed.
void TAppMusicObj::StartPlaying() { StartChannel(CountVolume(), MusicOn != 0); }

float TAppMusicObj::CountVolume() {
  const float asset = Sound ? Sound->Volume : 1.0f;
  return Volume * MusicVolume * S().specialVolume * asset * MyOwnStandardVolume * static_cast<float>(MusicOn);
}

// Music objects are not pooled: once the slot lets go, the object lives only as long as someone
// else refers to it.
void TAppMusicObj::Destroy() {
  const Ref<TAppSoundObj> keep = platform::RefTo(this);
  Free();
  SoundManager::ClearSlotsHolding(this);
}

void TAppAmbientObj::StartPlaying() { StartChannel(Volume * AmbientVolume, true); }

// MusicOn, the music volume and the special volume play no part, so an ambient goes on when music
// is switched off.
float TAppAmbientObj::CountVolume() {
  const float asset = Sound ? Sound->Volume : 1.0f;
  return Volume * AmbientVolume * asset * MyOwnStandardVolume;
}

void TAppAmbientObj::Destroy() { TAppMusicObj::Destroy(); }

// ---- The manager

std::vector<Ref<TAppSound>>& SoundManager::GlobalSounds() { return S().sounds; }
std::vector<Ref<TAppSound>>& SoundManager::GlobalMusics() { return S().musics; }
std::vector<Ref<TAppSound>>& SoundManager::GlobalAmbients() { return S().ambients; }
std::vector<Ref<TAppSoundObj>>& SoundManager::PlayingSounds() { return S().playing; }
std::vector<Ref<TAppSoundObj>>& SoundManager::ChannelPool() { return S().pool; }
Ref<TAppMusicObj> SoundManager::FadingMusic() { return S().fading; }
Ref<TAppMusicObj> SoundManager::CurrentMusic() { return S().current; }
Ref<TAppMusicObj> SoundManager::Ambient() { return S().ambient; }
Ref<TAppMusicObj> SoundManager::IntermissionMusic() { return S().intermission; }
float SoundManager::IntermissionLevel() { return S().interLevel; }
float SoundManager::SpecialMusicVolume() { return S().specialVolume; }

void SoundManager::Init() {
  if (isNoSounds) return;
  LoadGlobalSounds();
  LoadGlobalMusics();
  LoadGlobalAmbients();
}

void SoundManager::LoadGlobalSounds() { LoadList<TAppSound>(u"GlobalSounds.BlockFile", u"Sound", S().sounds); }
void SoundManager::LoadGlobalMusics() { LoadList<TAppMusic>(u"GlobalMusics.BlockFile", u"Music", S().musics); }
void SoundManager::LoadGlobalAmbients() {
  LoadList<TAppMusic>(u"GlobalAmbients.BlockFile", u"Ambient", S().ambients);
}
void SoundManager::SaveGlobalSounds() { SaveList(u"GlobalSounds.BlockFile", u"Sound", S().sounds); }
void SoundManager::SaveGlobalMusics() { SaveList(u"GlobalMusics.BlockFile", u"Music", S().musics); }

// The shared special volume moves first because the music objects read it when they set their
// channel volumes below.
void SoundManager::Update() {
  SoundState& s = S();
  s.specialVolume = Approach(s.specialVolume, s.specialTarget, s.specialSpeed);
  // An object leaves the list when it ends; the copy keeps the walk whole.
  const std::vector<Ref<TAppSoundObj>> playing = s.playing;
  for (const Ref<TAppSoundObj>& obj : playing)
    if (std::find(s.playing.begin(), s.playing.end(), obj) != s.playing.end()) obj->Update();

  if (const Ref<TAppMusicObj> ambient = s.ambient) ambient->Update();

  s.interLevel = Approach(s.interLevel, s.interTarget, s.interSpeed);
  // Set before fading and current are updated, so the duck reaches their channels in the same
  // frame. At an interLevel of 0.25 both play at 0.75 of their volume.
  for (const Ref<TAppMusicObj>& m : {s.fading, s.current})
    if (m) m->MyOwnStandardVolume = 1.0f - s.interLevel;
  // Once the intermission has ended and left its slot, the target drops to 0 and the regular music
  // comes back without any further call.
  if (!s.intermission) s.interTarget = 0.0f;
  else s.intermission->Update();

  if (const Ref<TAppMusicObj> fading = s.fading) {
    // Repeated each frame, so a music in this slot heads for silence even if its target was
    // changed elsewhere.
    fading->Hide();
    fading->Update();
  }
  if (const Ref<TAppMusicObj> current = s.current) current->Update();
}

bool SoundManager::isMusicGlobal(const Ref<TAppSound>& music) {
  // Compares the object itself, not its name: a separate asset with the same name does not count
  // as global.
  return std::find(S().musics.begin(), S().musics.end(), music) != S().musics.end();
}

bool SoundManager::isSoundGlobal(const Ref<TAppSound>& sound) {
  return std::find(S().sounds.begin(), S().sounds.end(), sound) != S().sounds.end();
}

// The current music moves to the fading slot and dies away. A second call while it still fades
// cuts it off.
void SoundManager::StopMusic() { PlayMusic(nullptr); }

// The old intermission stops at once. The level is where the duck begins: from 0 the regular music
// goes down gradually, from 1 it is silent straight away.
void SoundManager::PlayMusicIntermission(const Ref<TAppMusicObj>& music, float level) {
  SoundState& s = S();
  if (const Ref<TAppMusicObj> old = s.intermission) old->Finish();
  s.interLevel = level;
  s.interTarget = 1.0f;
  s.intermission = music;
}

void SoundManager::PlayMusic(const Ref<TAppMusicObj>& music) {
  SoundState& s = S();
  // Only one music can fade at a time, so one that is still fading is cut off to make room for the
  // current one.
  if (const Ref<TAppMusicObj> fading = s.fading) fading->Finish();
  s.fading = s.current;
  s.current = music;
}

void SoundManager::PlayAmbient(const Ref<TAppMusicObj>& ambient) {
  SoundState& s = S();
  if (const Ref<TAppMusicObj> old = s.ambient) old->Finish();
  s.ambient = ambient;
}

// Only objects in this list are updated as effects; one left out would not ramp, end or return to
// the pool.
void SoundManager::AddPlaySound(const Ref<TAppSoundObj>& obj) { S().playing.push_back(obj); }
void SoundManager::AddGlobalSound(const Ref<TAppSound>& sound) { S().sounds.push_back(sound); }
void SoundManager::AddGlobalMusic(const Ref<TAppSound>& music) { S().musics.push_back(music); }
void SoundManager::AddGlobalAmbient(const Ref<TAppSound>& ambient) { S().ambients.push_back(ambient); }
void SoundManager::RemoveGlobalSound(const Ref<TAppSound>& sound) { Erase(S().sounds, sound.Get()); }

void SoundManager::SetSpecialMusicVolume(float target, float speed) {
  S().specialTarget = target;
  S().specialSpeed = speed;
}

// Both ramps run together: the intermission fades out while the regular music rises again.
void SoundManager::FinishMusicIntermission() {
  SoundState& s = S();
  s.interTarget = 0.0f;
  if (s.intermission) s.intermission->dVolume = 0.0f;
}

void SoundManager::HideAmbient() {
  if (S().ambient) S().ambient->Hide();
}

namespace {

// Every object that pause and resume reach: the music slots (the intermission too, so that it
// does not play on while the window is away), the ambient and the playing effects.
std::vector<Ref<TAppSoundObj>> Pausable() {
  SoundState& s = S();
  std::vector<Ref<TAppSoundObj>> all;
  for (const Ref<TAppMusicObj>& m : {s.fading, s.current, s.ambient, s.intermission})
    if (m) all.push_back(m);
  all.insert(all.end(), s.playing.begin(), s.playing.end());
  return all;
}

}  // namespace

// Followers are told after the manager's own objects have been paused.
void SoundManager::PauseAll() {
  for (const Ref<TAppSoundObj>& obj : Pausable()) obj->Pause();
  for (const auto& follower : PauseFollowers()) follower(true);
}

void SoundManager::UnPauseAll() {
  for (const Ref<TAppSoundObj>& obj : Pausable()) obj->UnPause();
  for (const auto& follower : PauseFollowers()) follower(false);
}

std::vector<std::function<void(bool pause)>>& SoundManager::PauseFollowers() {
  static std::vector<std::function<void(bool pause)>> followers;
  return followers;
}

void SoundManager::Reset() {
  SoundState& s = S();
  // Free, unlike Destroy, leaves lists and slots untouched; it stops the channels before the
  // references go. The pool is empty afterwards, so CreateSoundChannels has to run before effects
  // can play again. The pause followers are kept.
  for (const Ref<TAppSoundObj>& obj : Pausable()) obj->Free();
  s = SoundState();
}

void SoundManager::ClearSlotsHolding(const TAppSoundObj* obj) {
  SoundState& s = S();
  // Walks over addresses, because a list of the references themselves would clear copies and not
  // the slots.
  for (Ref<TAppMusicObj>* slot : {&s.fading, &s.current, &s.ambient, &s.intermission})
    if (slot->Get() == obj) *slot = nullptr;
}

void SoundManager::ReturnToPool(const Ref<TAppSoundObj>& obj) {
  std::vector<Ref<TAppSoundObj>>& pool = S().pool;
  // The test keeps an object from being pooled twice, which would hand it to two sounds at once.
  if (std::find(pool.begin(), pool.end(), obj) == pool.end()) pool.push_back(obj);
}

// ---- Module functions

void InitSound() {
  SoundManager::Init();
  CreateSoundChannels();
}

// Returns null when sound is off, the pool is empty or the same sound began too recently. A
// returned object may still be silent: if its data could not be loaded, the next Update drops it.
Ref<TAppSoundObj> PlaySound(const Ref<TAppSound>& sound, float v, float dv, float speed, int delay, int life,
                            float endSpeed, int minInterval) {
  if (isNoSounds || SoundOn == 0 || !sound) return nullptr;
  const Ref<TAppSoundObj> obj = TakeSoundChannel();
  if (!obj) {
    AppWarning(u"Too many sounds played right now!");
    return nullptr;
  }
  if (minInterval != 0) {
    // With a minInterval of 100, a sound begun 60 ms ago blocks the new one. The object already
    // taken goes back through Destroy.
    const int since = MsSinceSoundStarted(sound);
    if (since != -1 && since < minInterval) {
      obj->Destroy();
      return nullptr;
    }
  }
  obj->SetData(sound, v, dv, speed, delay, life, endSpeed);
  obj->PlayingStartedTime = Now();
  SoundManager::AddPlaySound(obj);
  return obj;
}

Ref<TAppSoundObj> PlaySoundSimple(const Ref<TAppSound>& sound, int minInterval) {
  return PlaySound(sound, 1.0f, 1.0f, 1.0f, 0, 0, 1.0f, minInterval);
}

namespace {

// The caller creates the object and so chooses between music and ambient. Null means nothing was
// started, and the callers then leave their slot as it is.
Ref<TAppMusicObj> NewMusic(Ref<TAppMusicObj> obj, const Ref<TAppSound>& music, float startVolume, int flag) {
  if (isNoSounds || !music) return nullptr;
  obj->SetMData(music, startVolume, flag);
  return obj;
}

}  // namespace

// Passing null does not stop the current music; StopMusic does that. Starting the asset that
// already plays begins it again in a new object and fades the old one.
Ref<TAppMusicObj> StartMusic(const Ref<TAppSound>& music, float startVolume, int flag) {
  Ref<TAppMusicObj> obj = NewMusic(New<TAppMusicObj>(), music, startVolume, flag);
  if (obj) SoundManager::PlayMusic(obj);
  return obj;
}

Ref<TAppMusicObj> StartIntermissionMusic(const Ref<TAppSound>& music, float startVolume, int flag) {
  Ref<TAppMusicObj> obj = NewMusic(New<TAppMusicObj>(), music, startVolume, flag);
  if (obj) SoundManager::PlayMusicIntermission(obj, 0.0f);
  return obj;
}

Ref<TAppMusicObj> StartAmbient(const Ref<TAppSound>& music, float startVolume, int flag) {
  Ref<TAppMusicObj> obj = NewMusic(New<TAppAmbientObj>(), music, startVolume, flag);
  if (obj) SoundManager::PlayAmbient(obj);
  return obj;
}

namespace {

// Url and isLooped are set before loading because OnLoad reads both.
Ref<TAppSound> Create(Ref<TAppSound> sound, StringView url, int looped, int loadNow, int id, StringView name) {
  sound->Url = String(url);
  sound->isLooped = looped;
  sound->id = id;
  sound->Name = String(name);
  if (loadNow) sound->Load();
  return sound;
}

}  // namespace

Ref<TAppSound> CreateSound(StringView url, int looped, int loadNow, int id, StringView name, int addToList) {
  Ref<TAppSound> sound = Create(New<TAppSound>(), url, looped, loadNow, id, name);
  if (addToList) SoundManager::AddGlobalSound(sound);
  return sound;
}

Ref<TAppSound> CreateMusic(StringView url, int looped, int loadNow, int id, StringView name, int addToList) {
  Ref<TAppSound> music = Create(New<TAppMusic>(), url, looped, loadNow, id, name);
  if (addToList) SoundManager::AddGlobalMusic(music);
  return music;
}

Ref<TAppSound> FindGlobalSoundByName(StringView name) { return FindByName(S().sounds, name); }
Ref<TAppSound> FindGlobalMusicByName(StringView name) { return FindByName(S().musics, name); }
Ref<TAppSound> FindGlobalAmbientByName(StringView name) { return FindByName(S().ambients, name); }
Ref<TAppSound> FindGlobalSoundById(int id) { return FindById(S().sounds, id); }
Ref<TAppSound> FindGlobalMusicById(int id) { return FindById(S().musics, id); }
Ref<TAppSound> FindGlobalAmbientById(int id) { return FindById(S().ambients, id); }

// Takes from the front while ReturnToPool adds at the back, so the object idle longest is used
// next. Null means that all of them are in use.
Ref<TAppSoundObj> TakeSoundChannel() {
  std::vector<Ref<TAppSoundObj>>& pool = S().pool;
  if (pool.empty()) return nullptr;
  Ref<TAppSoundObj> obj = pool.front();
  pool.erase(pool.begin());
  return obj;
}

// Gives the age of the most recent start among the effects still in the playing list, or -1 if
// there is none. Sounds that have ended no longer count, and a delayed one counts from its
// request.
int MsSinceSoundStarted(const Ref<TAppSound>& sound) {
  const int now = Now();
  int best = -1;
  for (const Ref<TAppSoundObj>& obj : S().playing) {
    if (obj->Sound.Get() != sound.Get()) continue;
    const int since = now - obj->PlayingStartedTime;
    if (since < 10000000 && (best == -1 || since < best)) best = since;
  }
  return best;
}

void CreateSoundChannels() {
  for (int i = 0; i < MaxSoundsCount; ++i) S().pool.push_back(New<TAppSoundObj>());
}

// ---- The engine's sound steps

void InstallSoundManager() {
  EngineStartupHooks().InitSound = [] {
    // Voices for every pool object plus the four music slots and a spare.
    platform::OpenAudio(std::max(1, MaxSoundsCount) + 5, isNoSounds != 0);
    // Runs after the audio device has been opened. With MaxSoundsCount at 32 that asks for 37
    // voices, and at 0 still for 6.
    InitSound();
  };
  SetSystemSoundUpdate(SoundManager::Update);
  TMainLoopHooks& loop = MainLoop::Hooks();
  loop.PauseAllSounds = SoundManager::PauseAll;
  loop.UnPauseAllSounds = SoundManager::UnPauseAll;

  TScreenMusicHooks& music = TAppScreen::MusicHooks();
  music.Load = [](const Ref<TBlockFile>& data) -> Ref<TAppAsset> {
    // The entry has two forms: a plain value names a music of the global list, while a block
    // describes a music of the screen's own.
    const Ref<TBlockFile> entry = data->isBlock(u"Music");
    if (!entry) return nullptr;
    if (!entry->isABlock()) {
      const String name = entry->GetString(0);
      if (!name.empty()) return FindGlobalMusicByName(name);
      return nullptr;
    }
    Ref<TAppSound> own = New<TAppMusic>();
    own->LoadData(entry);
    return own;
  };
  music.Save = [](const Ref<TBlockFile>& data, const Ref<TAppAsset>& asset) {
    const Ref<TAppSound> sound = Cast<TAppSound>(asset);
    if (!sound) return;
    // Mirrors Load: a global music is stored by name alone, so its data stays in the global file,
    // and any other is written out in full.
    if (SoundManager::isMusicGlobal(sound)) BlockSetString(data, u"Music", sound->Name);
    else sound->SaveData(CreateBlock(u"Music", data));
  };
  music.Start = [](const Ref<TAppAsset>& asset) {
    // Starts at 0 to fade in. An asset that is not a sound is ignored.
    if (const Ref<TAppSound> sound = Cast<TAppSound>(asset)) StartMusic(sound, 0.0f, 1);
  };
}
