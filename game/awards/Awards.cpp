#include "game/awards/Awards.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/TxtFile.h"
#include "engine/presentation/components/Animator.h"
#include "game/awards/AwardsScreen.h"
#include "game/hud/Summary.h"
#include "game/maingame/MainGame.h"
#include "game/maingame/MainGameSeams.h"
#include "game/shell/GameStartup.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TAward, Object) {
  c.Field("id", &TAward::id);
  c.Field("Name", &TAward::Name);
  c.Field("Descr", &TAward::Descr);
  c.Field("Variable", &TAward::Variable);
  c.Field("Value", &TAward::Value);
  c.Field("isCheckedAtSummary", &TAward::isCheckedAtSummary);
}
QT_REGISTER_CLASS(TGiveAwardObject, TGameObject) {
  c.Field("Title", &TGiveAwardObject::Title);
  c.Field("SubTitle", &TGiveAwardObject::SubTitle);
  c.Field("State", &TGiveAwardObject::State);
}

using platform::IntToString;
using platform::ToInt;
using platform::ToUpper;
using platform::Trim;

namespace {

String IdText(const TAward& award) { return IntToString(award.id); }

bool Contains(const std::vector<String>& ids, StringView id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// "Name=threshold" over the statistic names, without regard to case. A condition without "=", or
// naming no statistic, leaves the award unearnable: without this check "TilesUncovered" alone
// would read as a threshold of 0 and be given at once.
void ReadCondition(TAward& award, StringView condition, StringView file) {
  const size_t eq = condition.find(u'=');
  const String name = ToUpper(Trim(condition.substr(0, eq)));
  const std::vector<String>& stats = StatNames();
  const auto match = std::find_if(stats.begin(), stats.end(), [&](const String& s) { return ToUpper(s) == name; });
  if (eq == StringView::npos || match == stats.end()) {
    AppWarning(u"Award " + IdText(award) + u" of '" + String(file) + u"': the condition \"" + String(condition) +
               u"\" names no statistic and a threshold; the award cannot be earned.");
    return;
  }
  award.Variable = static_cast<int>(match - stats.begin());
  award.Value = ToInt(Trim(condition.substr(eq + 1)));
}

// The play screen's pop-in while it is the current screen, whatever is on top of it.
Ref<TGiveAwardObject> PlayScreenPopIn() {
  const Ref<TAppScreen> screen = GetCurrentScreen();
  if (!screen || screen != FindScreenByName(u"MainGame")) return nullptr;
  if (const Ref<TMainGame> play = Cast<TMainGame>(screen)) return Cast<TGiveAwardObject>(play->GiveAwardInfo);
  return Cast<TGiveAwardObject>(screen->FindGameObject(u"GiveAwardInfo"));
}

void QueueAwards(int atSummary) {
  const Ref<TProfile> profile = CurrentProfile;
  if (!profile) return;
  for (const Ref<TAward>& award : AwardList()) {
    if (award->isCheckedAtSummary != atSummary) continue;
    const String id = IdText(*award);
    if (Contains(profile->Awards, id) || Contains(profile->AwaitingAwards, id)) continue;
    if (award->Check()) profile->AwaitingAwards.push_back(id);
  }
}

}  // namespace

// ---- The award list

int TAward::Check() {
  if (Variable < 0 || !CurrentProfile) return 0;
  if (Variable >= static_cast<int>(CurrentProfile->Stats.size())) return 0;
  return CurrentProfile->Stats[static_cast<size_t>(Variable)] >= Value ? 1 : 0;
}

std::vector<Ref<TAward>>& AwardList() {
  static std::vector<Ref<TAward>> list;
  return list;
}

void LoadAwards() {
  AwardList().clear();
  const String url = BaseDir + u"Awards/Awards.BlockFile";
  const Ref<TBlockFile> root = LoadBlockFile(url);
  const String textsUrl = LocalFolder + u"txt/Awards.txt";
  const Ref<TTxtFile> texts =
      platform::FileType(textsUrl) == platform::FILETYPE_FILE ? LoadTxtFile(textsUrl) : Ref<TTxtFile>();
  if (!texts) AppWarning(u"The award texts '" + textsUrl + u"' are missing; the awards show without names.");
  for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Award")) {
    Ref<TAward> award = New<TAward>();
    award->id = BlockGetInt(block, u"Id");
    if (texts) {
      award->Name = GetTxtLine(texts, BlockGetInt(block, u"Name"));
      award->Descr = GetTxtLine(texts, BlockGetInt(block, u"Descr"));
    }
    award->isCheckedAtSummary = BlockGetInt(block, u"isAtSummary");
    ReadCondition(*award, BlockGetString(block, u"Condition"), url);
    AwardList().push_back(award);
  }
}

Ref<TAward> FindAward(int id) {
  for (const Ref<TAward>& award : AwardList())
    if (award->id == id) return award;
  return nullptr;
}

bool IsAwardId(StringView id) {
  if (AwardList().empty()) return !id.empty();
  return std::any_of(AwardList().begin(), AwardList().end(),
                     [&](const Ref<TAward>& award) { return IdText(*award) == id; });
}

// ---- Queueing and giving

void CheckGameAwards() { QueueAwards(0); }

void CheckSummaryAwards() { QueueAwards(1); }

int IsAwardAwaiting(const Ref<TAward>& award) {
  return award && CurrentProfile && Contains(CurrentProfile->AwaitingAwards, IdText(*award)) ? 1 : 0;
}

Ref<TGiveAwardObject> GetGiveAwardObject() {
  const Ref<TAppScreen> screen = GetCurrentScreen();
  if (!screen || screen != FindScreenByName(u"MainGame")) return nullptr;
  const Ref<TSummary> summary = SummaryPopUp();
  if (summary && GetCurrentPopUp() == summary) return Cast<TGiveAwardObject>(summary->GiveAwardInfo);
  return PlayScreenPopIn();
}

void UpdateSummaryAwards() {
  CheckSummaryAwards();
  // An award of the level's last tiles may still show when the summary opens. The screen below a
  // pop-up is not updated, so its pop-in would stand still over the summary: it is moved on here,
  // and the summary's own waits for it rather than showing on top of it.
  const Ref<TGiveAwardObject> below = PlayScreenPopIn();
  if (below && below != GetGiveAwardObject() && below->isEnabled) {
    below->UpdateComponents();
    return;
  }
  GiveNextAwaitingAward();
}

int IsGiveAwardBusy() {
  const Ref<TGiveAwardObject> popIn = GetGiveAwardObject();
  return popIn && popIn->isEnabled ? 1 : 0;
}

void GiveNextAwaitingAward() {
  const Ref<TProfile> profile = CurrentProfile;
  if (!profile || profile->AwaitingAwards.empty() || IsGiveAwardBusy()) return;
  // A tutorial level's tips stand where the play screen's pop-in comes in, one after the other
  // until the last cell: its awards wait for the summary, so no tip is hidden while it is read.
  const Ref<TGiveAwardObject> popIn = GetGiveAwardObject();
  if (profile->TutorialLevel != 0 && popIn && popIn == PlayScreenPopIn()) return;
  const String id = profile->AwaitingAwards.front();
  const Ref<TAward> award = IsAwardId(id) ? FindAward(ToInt(id)) : Ref<TAward>();
  if (!award) {
    // Nothing could ever show it, and it would hold up every award behind it.
    profile->AwaitingAwards.erase(profile->AwaitingAwards.begin());
    return;
  }
  // GiveAward takes it off the queue, and only once the pop-in really shows it.
  GiveAward(award);
}

int GiveAward(const Ref<TAward>& award) {
  const Ref<TGiveAwardObject> popIn = GetGiveAwardObject();
  const Ref<TProfile> profile = CurrentProfile;
  if (!award || !popIn || popIn->isEnabled || !profile) return 0;
  popIn->Enable();
  if (const Ref<TAppAnimator> animator = AnimatorOf(*popIn))
    animator->PlayAnimInd(0, TGiveAwardObject::kEnterTime, 0);
  popIn->WaitTime = AppTime() + TGiveAwardObject::kShowTime;
  popIn->State = 0;
  if (popIn->Title) popIn->Title->SetText(award->Name);
  if (popIn->SubTitle) popIn->SubTitle->SetText(award->Descr);
  const String id = IdText(*award);
  std::vector<String>& waiting = profile->AwaitingAwards;
  waiting.erase(std::remove(waiting.begin(), waiting.end(), id), waiting.end());
  if (!Contains(profile->Awards, id)) profile->Awards.push_back(id);
  // Written as it shows: a game killed during the pop-in keeps the award it showed.
  profile->Save();
  return 1;
}

// ---- The pop-in

void TGiveAwardObject::OnStart() {
  Title = Cast<TUILabel>(FindGameObject(u"Title"));
  SubTitle = Cast<TUITextBox>(FindGameObject(u"Subtitle"));
}

void TGiveAwardObject::OnPrepare() {
  WaitTime = 0;
  State = 0;
  Disable();
}

void TGiveAwardObject::OnDraw() {
  const Ref<TAppAnimator> animator = AnimatorOf(*this);
  if (WaitTime != 0 && AppTime() > WaitTime) {
    WaitTime = 0;
    State = 1;
    if (animator) animator->PlayAnimInd(1, kLeaveTime, 0);
  }
  // Without an animator the leave counts as ended, so the pop-in never holds up the next award.
  if (State == 1 && (!animator || animator->isAnimEnd())) {
    State = 0;
    Disable();
  }
}

// ---- Start-up

void RegisterAwardClasses() {
  TAward::StaticClass();
  TGiveAwardObject::StaticClass();
  TAwardsScreen::StaticClass();
}

void CreateAwards() {
  RegisterPrototype(New<TGiveAwardObject>());
  CreateAwardsScreen();
  InstallAwardSeams();
}

void InstallAwardSeams() {
  MainGameSeams& play = GetMainGameSeams();
  play.CheckGameAwards = CheckGameAwards;
  play.GiveNextAwaitingAward = GiveNextAwaitingAward;
  GetSummarySeams().UpdateAwards = UpdateSummaryAwards;
  GetSummarySeams().QueueAwards = CheckSummaryAwards;
  GetProfileSeams().IsAwardId = IsAwardId;
  GetFrontSeams().ShowAwards = [] {
    if (AwardsScreenPopUp()) ShowPopUp(AwardsScreenPopUp());
  };
}
