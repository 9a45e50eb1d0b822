/*
 * Plays each effect by a fixed id through PlayId, so all share one set of playback settings and
 * one repeat interval. Level music is drawn at random, with the last id kept in g_lastLevelMusic
 * to avoid a repeat. Widgets get their sounds through the hooks InstallGameSounds sets.
 */
#include "gamebase/sound/GameSounds.h"

#include "engine/presentation/sound/SoundManager.h"
#include "engine/presentation/ui/UIObject.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(GameSounds, Object) {}

namespace {

int g_lastLevelMusic = 0;

void PlayId(int id) { PlaySound(FindGlobalSoundById(id), 1.0f, 1.0f, 1.0f, 0, 0, 1.0f, GameSounds::kRepeatIntervalMs); }

}  // namespace

void GameSounds::UI_Click() { PlayId(kClick); }
void GameSounds::UI_Hover() { PlayId(kHover); }
void GameSounds::Tile_Ok() { PlayId(platform::Rand(kTileOkA, kTileOkB)); }
void GameSounds::PopUpShow() { PlayId(kPopUpShow); }
void GameSounds::Tile_Wrong() { PlayId(kTileWrong); }
void GameSounds::PictureShow() { PlayId(kPicture); }
void GameSounds::SceneShow() { PlayId(kScene); }
void GameSounds::Unlock() { PlayId(kUnlock); }

void GameSounds::PlayLevelMusic() {
  // The 0 before any choice lies outside the range, so the first draw stands; after 2, only 1 or 3
  // ends the loop.
  int id = platform::Rand(kFirstLevelMusic, kLastLevelMusic);
  while (id == g_lastLevelMusic) id = platform::Rand(kFirstLevelMusic, kLastLevelMusic);
  StartMusic(FindGlobalMusicById(id), 0.0f, 0);
  g_lastLevelMusic = id;
}

int GameSounds::LastLevelMusic() { return g_lastLevelMusic; }

void GameSounds::Reset() { g_lastLevelMusic = 0; }

void InstallGameSounds() {
  TUIObject::ClickHook = GameSounds::UI_Click;
  TUIObject::HoverHook = GameSounds::UI_Hover;
}
