// Random bytes as a level file: reading, validating and building a level never crashes or hangs;
// a level that loads plays a few frames, and its level-in-progress tree loads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/Mouse.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Files.h"

namespace {

// Built on the first call and then shared by every input the process runs, so whatever an input
// leaves in it would carry over to the next.
Ref<TDurezezLogic>& Logic() {
  static Ref<TDurezezLogic> logic = [] {
    Ref<TDurezezLogic> l = New<TDurezezLogic>();
    for (int k = 0; k < 4; ++k) {
      Ref<TRGB> c = New<TRGB>();
      c->SetData(40 * k, 200 - 40 * k, 90, 1, 1, k);
      l->RGBS.push_back(c);
    }
    l->TileSize = {10, 15, 20, 30, 40, 50, 60};
    l->isLoaded = 1;
    return l;
  }();
  return logic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Ref<TDurezezLogic>& logic = Logic();
  SetCurrentDurezezLogic(logic);
  const String text = platform::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  Ref<TDurezezLevel> level = LoadDurezezLevelFromBlock(ParseBlockText(text, u"fuzz.ml"), u"fuzz.ml");
  // Text that gives no level is an ordinary outcome, and nothing has been attached to the shared
  // logic yet.
  if (!level) return 0;
  logic->SetLevel(level);
  for (int frame = 0; frame < 4; ++frame) {
    Mouse::x = level->GetFirstTileX() + 7 * frame;
    Mouse::y = level->GetFirstTileY() + 5 * frame;
    // The button is held for frames 0 to 2 while the pointer moves, then released in frame 3 at
    // offset (21, 15), so one stroke is played from press to release.
    Mouse::down[1] = frame < 3 ? 1 : 0;
    logic->Update();
  }
  Ref<TBlockFile> saved = CreateBlock(u"fuzz.Level");
  level->Save(saved);
  Ref<TDurezezLevel> back = LoadDurezezLevelFromBlock(saved, u"fuzz.Level");
  // A level that loaded must load again from its own save; aborting makes the fuzzer record the
  // input as a failure.
  if (!back) std::abort();
  for (int i = 0; i < level->LayerCount(); ++i)
    for (int r = 0; r < level->Rows; ++r)
      for (int c = 0; c < level->Cols; ++c)
        if (back->TileAt(i, r, c)->Save() != level->TileAt(i, r, c)->Save()) std::abort();
  back->Free();
  // The logic outlives this call, so it lets go of the level before that is freed.
  logic->SetLevel(nullptr);
  level->Free();
  Mouse::Clear();
  return 0;
}
