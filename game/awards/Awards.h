#pragma once
// Awards: achievements read from data, each a statistic of the player and a threshold. The play
// screen and the summary check them every frame, queue the newly earned ones on the player and
// show them one at a time in the award pop-in.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/ui/UIText.h"
#include "platform/String.h"

// One award: its texts and the statistic that earns it.
class TAward : public Object {
  QT_CLASS(TAward);

  int id = 0;
  String Name;
  String Descr;
  int Variable = -1;  // index into the player's Stats; -1 when the condition names none
  int Value = 0;      // the threshold
  int isCheckedAtSummary = 0;

  // 1 when the current player's statistic has reached the threshold.
  virtual int Check();
};

// The award pop-in, the child "GiveAwardInfo" of the play screen and of the summary: a banner
// that pops in, holds and fades away, then disables itself so the next award can follow.
class TGiveAwardObject : public TGameObject {
  QT_CLASS(TGiveAwardObject);

  // How long the pop-in shows, the entry included, and how long it takes to leave.
  static constexpr int kEnterTime = 1000, kShowTime = 3000, kLeaveTime = 2000;

  Ref<TUILabel> Title;
  Ref<TUITextBox> SubTitle;
  int64_t WaitTime = 0;  // application time at which it starts to leave; 0 once leaving
  int State = 0;         // 1 while leaving

  int GetType() override { return 1048; }
  void OnDraw() override;
  void OnStart() override;
  // The pop-in waits disabled until an award is given.
  void OnPrepare() override;
};

// Every award in file order; filled by LoadAwards.
std::vector<Ref<TAward>>& AwardList();
// Reads "Awards/Awards.BlockFile" and the texts "txt/Awards.txt" and rebuilds the list.
void LoadAwards();
// The first award with that id, else Null.
Ref<TAward> FindAward(int id);
// Whether the text is the id of a listed award; while no award is listed every id is one, so a
// player's awards are kept when the table could not be read.
bool IsAwardId(StringView id);

// Queue the newly earned awards of play, and those of the summary, on the current player.
void CheckGameAwards();
void CheckSummaryAwards();
int IsAwardAwaiting(const Ref<TAward>& award);
// The first queued award, when the pop-in is idle.
void GiveNextAwaitingAward();
// Shows the award in the pop-in and records it as given: 1, or 0 when there is no idle pop-in.
int GiveAward(const Ref<TAward>& award);
// The pop-in of the screen on top: the summary's while it is the current pop-up over the play
// screen, else the play screen's; Null on any other screen.
Ref<TGiveAwardObject> GetGiveAwardObject();
int IsGiveAwardBusy();
// The summary's every frame: CheckSummaryAwards, then GiveNextAwaitingAward once the play
// screen's pop-in below it has left.
void UpdateSummaryAwards();

// Start-up: the classes, the pop-in's prototype, the awards pop-up and the hooks of the play
// screen, the summary, the players and the title.
void RegisterAwardClasses();
// The hooks alone.
void InstallAwardSeams();
// The prototype, the awards pop-up, then the hooks.
void CreateAwards();
