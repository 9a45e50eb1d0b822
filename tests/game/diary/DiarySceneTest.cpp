// A scene's painting as the player finds it: its background in colour only with all five levels
// played, and the scene sound only for the scene on show.
#include "game/diary/DiaryFixture.h"

namespace diarytest {
namespace {

using DiarySceneTest = DiaryFixture;

TEST_F(DiarySceneTest, TheBackgroundTurnsColourOnlyWithAllFiveLevelsPlayed) {
  for (const int played : {4, 5}) {
    SCOPED_TRACE(played);
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Tester";
    PlayUpTo(1, 5);
    if (played == 5) CurrentProfile->GetLevelData(5, 1, 1)->Played = 1;
    CurrentProfile->Stage = 1;
    CurrentProfile->Level = 5;
    Enter();
    const Ref<TDiaryScene>& scene = diary->Scenes[0];
    ASSERT_TRUE(scene->BackObj);
    const float at = played == 5 ? 1.0f : 0.0f;
    EXPECT_EQ(scene->BackObj->Per, at);
    Frames(80);
    EXPECT_EQ(scene->BackObj->Per, at);
    EXPECT_EQ(scene->BackObj->dPer, at);
    EXPECT_EQ(scene->isAnimatingSceneNow, played == 5 ? 1 : 0);
    EXPECT_EQ(scene->isShowedStart, 0);
    diary->Leave();
  }
}

TEST_F(DiarySceneTest, TheSceneSoundIsOnlyForTheSceneOnShow) {
  // Stage 2 complete and its picture fade due, but stage 1 is the scene on show.
  PlayUpTo(3, 1);
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 1;
  Enter();
  const Ref<TDiaryScene>& other = diary->Scenes[1];
  ASSERT_EQ(diary->CurrScene.Get(), diary->Scenes[0].Get());
  ASSERT_TRUE(other->BackObj);
  other->BackObj->Per = 0;
  other->BackObj->dPer = 1;
  other->OnUpdate();
  EXPECT_EQ(other->isShowedStart, 0);
  // Shown, the same scene sounds once.
  diary->SetScene(1);
  other->BackObj->Per = 0;
  other->BackObj->dPer = 1;
  other->OnUpdate();
  EXPECT_EQ(other->isShowedStart, 1);
}

}  // namespace
}  // namespace diarytest
