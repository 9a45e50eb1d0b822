/*
 * Plays a sound on a channel that is first cued and then resumed, so its volume is set before it
 * is heard. The start methods drop the previous channel, cue a new one and either resume it at
 * once or leave a time in WaitTime; OnUpdate later resumes the waiting channel, moves the fades
 * and applies the volume. State says which fade runs and StartTime when it began. A pause freezes
 * this by noting the clock, and the resume shifts the stored times by the length of the pause.
 * Live sources register themselves in one list, through which they can be paused and resumed
 * together.
 */
#include "engine/presentation/objects/SoundSource.h"

#include <algorithm>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "platform/Draw.h"

using platform::IntToString;
using platform::ToInt;

QT_REGISTER_CLASS(TAppSoundSource, TGameObject) {
  c.Field("Sound", &TAppSoundSource::Sound);
  c.Field("Channel", &TAppSoundSource::Channel, "Channel");
  c.Field("SoundisGlobal", &TAppSoundSource::SoundisGlobal);
  c.Field("isAutoPlay", &TAppSoundSource::isAutoPlay);
  c.Field("isLoadedOnDemand", &TAppSoundSource::isLoadedOnDemand);
  c.Field("AutoStartVolume", &TAppSoundSource::AutoStartVolume);
  c.Field("AutoEndVolume", &TAppSoundSource::AutoEndVolume);
  c.Field("StartingTime", &TAppSoundSource::StartingTime);
  c.Field("EndingTime", &TAppSoundSource::EndingTime);
  c.Field("PlayDelay", &TAppSoundSource::PlayDelay);
  c.Field("StartTime", &TAppSoundSource::StartTime);
  c.Field("EndTime", &TAppSoundSource::EndTime);
  c.Field("CurrVolume", &TAppSoundSource::CurrVolume);
  c.Field("Volume", &TAppSoundSource::Volume);
  c.Field("State", &TAppSoundSource::State);
  c.Field("WaitTime", &TAppSoundSource::WaitTime);
  c.Field("PauseTime", &TAppSoundSource::PauseTime);
  c.Field("isChannelPaused", &TAppSoundSource::isChannelPaused);
  c.Method("PlayNow", &TAppSoundSource::PlayNow);
  c.Method("StopPlay", &TAppSoundSource::StopPlay);
  c.Method("PausePlay", &TAppSoundSource::PausePlay);
  c.Method("ResumePlay", &TAppSoundSource::ResumePlay);
  c.Method("StartHiding", &TAppSoundSource::StartHiding);
  c.Method("StartPlay", &TAppSoundSource::StartPlay);
  c.Method("StartPlayRaising", &TAppSoundSource::StartPlayRaising);
}

namespace {

// Every live source, so that the pause of every sound reaches them; not owning.
std::vector<TAppSoundSource*>& Sources() {
  // Created on first use, so a source built during static initialisation already finds the list
  // ready.
  static std::vector<TAppSoundSource*> list;
  return list;
}

int Now() { return static_cast<int>(AppTime()); }

// A sound can be flagged as loaded and still have no Snd; CueChannel needs both, so both are
// tested.
bool IsLoaded(const Ref<TAppSound>& s) { return s && s->isLoaded && s->Snd; }

}  // namespace

TAppSoundSource::TAppSoundSource() { Sources().push_back(this); }

TAppSoundSource::~TAppSoundSource() {
  auto& list = Sources();
  // The list holds plain pointers, so the source must leave it before its memory goes.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (Channel) Channel->Stop();
}

float TAppSoundSource::CountVolume() {
  const float own = Sound ? Sound->Volume : 1.0f;
  // Four independent factors: the shared sound level, the sound's own, the one given to SetVolume
  // and the fade. For example 1 * 0.5 * 1 * 0.5 gives 0.25.
  return SoundVolume * own * CurrVolume * Volume;
}

// Tells whether the sound can be cued now, loading it first if it is loaded on demand. The
// delayed, fading and hiding calls use it as their gate.
int TAppSoundSource::isLegitimate() {
  if (!Sound) return 0;
  if (IsLoaded(Sound)) return 1;
  if (!isLoadedOnDemand) return 0;
  Sound->Load();
  return IsLoaded(Sound) ? 1 : 0;
}

int TAppSoundSource::isPlaying() {
  // A cued channel that still waits for its delay counts as playing, although nothing is heard
  // yet.
  return IsLoaded(Sound) && Channel && (Channel->Playing() || WaitTime != 0) ? 1 : 0;
}

// Sound must be loaded before this call, as Sound->Snd is read without a check. The new channel
// stays silent until it is resumed.
void TAppSoundSource::CueChannel() {
  Channel = platform::CueSound(Sound->Snd);
  if (Channel) Channel->SetVolume(CountVolume());
}

void TAppSoundSource::PlayNow() {
  if (!Sound) return;
  if (!IsLoaded(Sound) && isLoadedOnDemand) Sound->Load();
  if (!IsLoaded(Sound)) return;
  WaitTime = 0;
  StartTime = 0;
  // Lets go of the earlier channel, so a second call restarts the sound instead of layering it
  // over itself.
  StopPlay();
  State = 0;
  CueChannel();
  if (Channel) Channel->Resume();
}

void TAppSoundSource::StartPlay(int delay) {
  if (delay == 0) {
    PlayNow();
    return;
  }
  if (!isLegitimate()) return;
  // The channel is cued now but resumed by OnUpdate once the clock has passed this time: at clock
  // 1000 a delay of 500 gives 1500.
  WaitTime = Now() + delay;
  State = 0;
  StartTime = 0;
  StopPlay();
  CueChannel();
}

void TAppSoundSource::StartPlayRaising(int delay) {
  if (StartingTime == 0) {
    StartPlay(delay);
    return;
  }
  if (!isLegitimate()) return;
  WaitTime = delay == 0 ? 0 : Now() + delay;
  // StopPlay sets State back to 0, so it has to come before the fade-in is marked as running.
  StopPlay();
  State = 1;
  StartTime = Now();
  // Set before CueChannel, which applies the volume, so the sound does not begin with a burst at
  // full level.
  Volume = AutoStartVolume;
  CueChannel();
  if (delay == 0 && Channel) {
    Channel->Resume();
    DebugLog(u"GO");
  }
}

void TAppSoundSource::StartHiding() {
  if (EndingTime == 0) {
    StopPlay();
    return;
  }
  // From here OnUpdate does the work: it lowers the volume over EndingTime and then stops the
  // channel.
  if (!isLegitimate()) return;
  StartTime = Now();
  State = 2;
}

void TAppSoundSource::StopPlay() {
  if (Channel && Channel->Playing()) Channel->Stop();
  if (Channel) Channel->Stop();
  Channel = nullptr;
  State = 0;
}

void TAppSoundSource::PausePlay() {
  // A second call while paused works as a resume, so callers that want a plain pause must test
  // PauseTime first.
  if (PauseTime != 0) {
    ResumePlay();
    return;
  }
  PauseTime = Now();
  // A source paused at time 0 of the clock still counts as paused.
  if (PauseTime == 0) PauseTime = -1;
  isChannelPaused = 0;
  // isPlaying also accepts a channel that is waiting for its delay; the extra Playing test keeps
  // that one from being marked as paused.
  if (isPlaying() && Channel && Channel->Playing()) {
    Channel->Pause();
    isChannelPaused = 1;
  }
}

void TAppSoundSource::ResumePlay() {
  if (PauseTime == 0) return;
  // The -1 that marks a pause at clock 0 is read as 0 again, so a resume at 300 counts 300 ms and
  // not 301.
  const int paused = Now() - std::max(PauseTime, 0);
  // Moves the start by the time lost: due at 1500, paused at 1000 and resumed at 1400, it becomes
  // 1900 and still has 500 ms to go.
  if (WaitTime != 0) WaitTime += paused;
  // A running fade moves even when it began at time 0 of the clock.
  if (StartTime != 0 || State != 0) StartTime += paused;
  PauseTime = 0;
  // A channel that was merely waiting is not resumed here, or it would start before its delay is
  // over.
  if (Channel && isChannelPaused) Channel->Resume();
  isChannelPaused = 0;
}

void TAppSoundSource::Reload() {
  if (Sound && !IsLoaded(Sound)) Sound->Load();
}

void TAppSoundSource::OnUpdate() {
  if (!Channel || PauseTime != 0) return;
  const int now = Now();
  if (WaitTime != 0) {
    if (WaitTime >= now) return;
    Channel->Resume();
    WaitTime = 0;
    // A fade counts from the moment the sound is heard, not from the call that asked for it;
    // otherwise the delay would eat into the fade.
    if (State != 0) StartTime = now;
  }
  if (!Channel->Playing()) return;
  if (State == 1) {
    if (StartTime + StartingTime < now) {
      State = 0;
      Volume = 1;
    } else {
      // A straight rise to 1. With AutoStartVolume 0.2 and StartingTime 500, after 250 ms it is
      // 0.2 + 0.5 * 0.8 = 0.6.
      Volume = AutoStartVolume +
               static_cast<float>(now - StartTime) / static_cast<float>(StartingTime) * (1 - AutoStartVolume);
    }
  } else if (State == 2) {
    if (now >= StartTime + EndingTime) {
      State = 0;
      // StopPlay clears Channel, so the method has to return before the SetVolume below.
      StopPlay();
      return;
    }
    // A straight fall from 1. With AutoEndVolume 0 and EndingTime 500, after 250 ms it is 1 + 0.5
    // * -1 = 0.5.
    Volume = 1 + static_cast<float>(now - StartTime) / static_cast<float>(EndingTime) * (AutoEndVolume - 1);
  }
  Channel->SetVolume(CountVolume());
  if (!Channel->Playing()) StopPlay();
}

void TAppSoundSource::CopySoundData(TAppSoundSource& target) {
  if (Sound) target.Sound = target.SoundisGlobal ? Sound : Sound->Copy();
  target.SoundisGlobal = SoundisGlobal;
  target.isAutoPlay = isAutoPlay;
  target.isLoadedOnDemand = isLoadedOnDemand;
  target.AutoStartVolume = AutoStartVolume;
  target.AutoEndVolume = AutoEndVolume;
  target.StartingTime = StartingTime;
  target.EndingTime = EndingTime;
}

Ref<TGameObject> TAppSoundSource::Copy() {
  Ref<TAppSoundSource> copy = New<TAppSoundSource>();
  CopyStandardData(*copy);
  CopyFlags(*copy);
  CopyChildren(*copy);
  CopyComponents(*copy);
  CopySoundData(*copy);
  return copy;
}

void TAppSoundSource::SetFlagsFromString(StringView text) {
  const std::vector<String> pieces = SplitFlags(text);
  // A shorter text leaves the remaining flags as they were. The order must match GetFlagsString.
  if (pieces.size() > 0) isEnabled = ToInt(pieces[0]);
  if (pieces.size() > 1) isAutoPlay = ToInt(pieces[1]);
  if (pieces.size() > 2) isLoadedOnDemand = ToInt(pieces[2]);
}

String TAppSoundSource::GetFlagsString() {
  return IntToString(isEnabled) + u" " + IntToString(isAutoPlay) + u" " + IntToString(isLoadedOnDemand);
}

void TAppSoundSource::SaveOwn(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"AutoVolume", static_cast<int>(AutoStartVolume), 0);
  BlockSetInt(block, u"AutoVolume", static_cast<int>(AutoEndVolume), 1);
  BlockSetInt(block, u"AutoTime", StartingTime, 0);
  BlockSetInt(block, u"AutoTime", EndingTime, 1);
  BlockSetInt(block, u"PlayDelay", PlayDelay);
  // Without a sound neither SoundIsGlobal nor Url is written, and LoadOwn takes their absence as
  // "no sound".
  if (!Sound) return;
  BlockSetInt(block, u"SoundIsGlobal", SoundisGlobal);
  // A global sound is stored by name and looked up again on load; an own sound stores what is
  // needed to rebuild it.
  if (SoundisGlobal) {
    BlockSetString(block, u"Name", Sound->Name);
  } else {
    BlockSetString(block, u"Url", MakePortablePath(Sound->Url));
    BlockSetFloat(block, u"Volume", Sound->Volume);
    BlockSetInt(block, u"Looped", Sound->isLooped);
  }
  if (isLoadedOnDemand) Reload();
}

void TAppSoundSource::LoadOwn(const Ref<TBlockFile>& block) {
  AutoStartVolume = static_cast<float>(BlockGetInt(block, u"AutoVolume", 0));
  AutoEndVolume = static_cast<float>(BlockGetInt(block, u"AutoVolume", 1));
  // Missing entries read 0, as everywhere in object blocks.
  StartingTime = BlockGetInt(block, u"AutoTime", 0);
  EndingTime = BlockGetInt(block, u"AutoTime", 1);
  PlayDelay = BlockGetInt(block, u"PlayDelay");
  if (!BlockExists(block, u"SoundIsGlobal") && !BlockExists(block, u"Url")) return;
  if (BlockGetInt(block, u"SoundIsGlobal") != 0) {
    SoundisGlobal = 1;
    Sound = FindGlobalSoundByName(BlockGetString(block, u"Name"));
    return;
  }
  Sound = New<TAppSound>();
  Sound->Volume = BlockGetFloat(block, u"Volume");
  Sound->isLooped = BlockGetInt(block, u"Looped");
  Sound->Url = ExpandPath(BlockGetString(block, u"Url"));
  // isLoadedOnDemand must already be set at this point. A sound loaded on demand is not queued as
  // an asset; its first start loads it.
  if (!isLoadedOnDemand) ::AddAsset(Sound);
}

void TAppSoundSource::EDITOR_Draw() {
  platform::SetRotation(0);
  platform::SetAlpha(1);
  platform::SetScale(1, 1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(150, 150, 150);
  platform::DrawRect(x, y, 64, 64);
  platform::SetColor(0, 0, 0);
  platform::DrawRect(x + 1, y + 1, 62, 62);
  platform::SetColor(150, 150, 150);
  platform::DrawRect(x + 2, y + 2, 60, 60);
  platform::SetColor(0, 0, 0);
  platform::DrawText(u"SND", x + 6, y + 20);
}

void PauseAllSoundSources() {
  // Walks a copy of the list, so a source created meanwhile cannot invalidate the loop. Sources
  // already paused have to be skipped, since PausePlay would resume them.
  for (TAppSoundSource* s : std::vector<TAppSoundSource*>(Sources())) {
    if (s->PauseTime != 0) continue;  // paused by itself: stays so
    s->PausePlay();
    s->isPausedWithAll = 1;
  }
}

void ResumeAllSoundSources() {
  for (TAppSoundSource* s : std::vector<TAppSoundSource*>(Sources())) {
    // The mark limits the resume to sources stopped by PauseAllSoundSources; those paused on their
    // own stay silent.
    if (!s->isPausedWithAll) continue;
    s->isPausedWithAll = 0;
    s->ResumePlay();
  }
}
