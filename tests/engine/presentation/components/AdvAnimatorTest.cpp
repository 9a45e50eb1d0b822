// The controller animator on a replaced clock: channels replacing world values, end hooks and
// laps, play calls that miss, the default animation on load, copies, and a screen file with named
// values and a controller animator saved back unchanged.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/components/AdvAnimator.h"
#include "engine/presentation/components/Animator.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/engine/presentation/components/ScopedScreenFolders.h"

using platform::FromUtf8;

namespace {

// Counts calls of the end hook, so tests can tell how often the animator fires it.
class EndCounter : public TGameObject {
  QT_CLASS(EndCounter);
  int ends = 0;
  void OnAnimEnd() override { ++ends; }
};

}  // namespace

QT_REGISTER_CLASS(EndCounter, TGameObject) {}

namespace {

// Builds an animation with a curve for each listed channel; the others stay empty. In a text such
// as "0|0|0 1|90|0" each group begins with progress and value, so this one runs from 0 to 90.
Ref<TAdvAnim> Curves(int id, const char* name, std::initializer_list<std::pair<int, const char16_t*>> curves) {
  Ref<TAdvAnim> a = CreateAdvAnim(id, FromUtf8(name));
  for (const auto& [channel, text] : curves) a->Cv[channel] = ControllerFromString(text);
  return a;
}

class AdvAnimatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallAnimatorComponent();
    InstallAdvAnimatorComponent();
    now_ = 5000;
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
    ClearRecentReports();
    // The parent's place and alpha differ from the defaults so that inherited values show: the
    // child at 10, 20 lands at 310, 220 in the world.
    parent_ = New<TGameObject>();
    parent_->Dim->SetData(300, 200, 0, 0);
    parent_->RGB->a = 0.5f;
    obj_ = New<EndCounter>();
    obj_->Dim->SetData(10, 20, 0, 0);
    obj_->TFR->Rotation = 30;
    obj_->RGB->SetData(10, 20, 30, 1, 1, 0);
    parent_->AddChild(obj_);
    animator_ = CreateAdvAnimator(obj_.Get());
    // The object must hold the animator as well as the animator knowing its object, since the
    // tests drive it only by updating the parent.
    obj_->AdvAnimator = animator_;
  }
  void TearDown() override {
    parent_->Free();
    // The source captures this fixture and must not outlive it.
    platform::SetMillisecsSource({});
    ClockSkipPause();
  }
  // Takes time since SetUp, not since the last call: At(500) followed by At(600) moves the clock
  // by 100 ms.
  void At(int64_t ms) {
    now_ = 5000 + ms;
    parent_->CalculateChildren();
  }

  int64_t now_ = 0;
  Ref<TGameObject> parent_;
  Ref<EndCounter> obj_;
  Ref<TAppAdvAnimator> animator_;
};

TEST_F(AdvAnimatorTest, ChannelsReplaceOnlyTheirWorldValues) {
  animator_->AddAnim(Curves(1, "Turn", {{kAdvRotation, u"0|0|0 1|90|0"}}));
  // Names match without regard to case: "turn" finds "Turn".
  animator_->PlayAnim(u"turn", 1000, 0);
  At(500);
  // Half of the 1000 ms gives 45 degrees.
  EXPECT_FLOAT_EQ(obj_->Rotation, 30 + 45);  // on top of its own turn
  EXPECT_FLOAT_EQ(obj_->x, 310);
  EXPECT_FLOAT_EQ(obj_->y, 220);
  EXPECT_FLOAT_EQ(obj_->ScaleX, 1);
  EXPECT_EQ(obj_->ColorRed, 10);

  // Position ignores where the parent stands; scale and alpha take the parent's.
  parent_->TFR->sx = 2;
  animator_->AddAnim(Curves(2, "All", {{kAdvX, u"0|100|0"},
                                       {kAdvScaleX, u"0|3|0"},
                                       {kAdvRed, u"0|200.9|0"},
                                       {kAdvAlpha, u"0|0.5|0"}}));
  // These curves have a single point and so hold one value; the time of the next update does not
  // affect the results.
  animator_->PlayAnimId(2, 1000, 0);
  At(600);
  // The parent's scale still applies to the position, 100 * 2 = 200, but its own place at 300 is
  // not added.
  EXPECT_FLOAT_EQ(obj_->x, 200);
  EXPECT_FLOAT_EQ(obj_->y, 220);
  EXPECT_FLOAT_EQ(obj_->ScaleX, 6);
  // The fraction of 200.9 is cut off, not rounded.
  EXPECT_EQ(obj_->ColorRed, 200);
  EXPECT_EQ(obj_->ColorGreen, 20);
  // The curve's 0.5 times the parent's 0.5.
  EXPECT_FLOAT_EQ(obj_->Alpha, 0.25f);
  EXPECT_FLOAT_EQ(animator_->StartX, 310);  // noted when played
}

TEST_F(AdvAnimatorTest, OneShotsEndWithTheHookEveryUpdateAndLoopsLap) {
  animator_->AddAnim(Curves(1, "Slide", {{kAdvY, u"0|0|0 1|100|0"}}));
  animator_->PlayAnimInd(0, 400, 0);
  At(200);
  EXPECT_FLOAT_EQ(obj_->y, 50);
  EXPECT_EQ(animator_->isAnimatingNow(), 1);
  At(400);
  EXPECT_FLOAT_EQ(obj_->y, 100);
  // At exactly 400 ms the last value is shown but the hook has not fired; it fires on later
  // updates.
  EXPECT_EQ(obj_->ends, 0);
  At(500);
  At(600);
  // A finished one-shot stays in place and calls the hook on each further update, here at 500 and
  // 600, until Stop. Code in the hook must expect repeats.
  EXPECT_EQ(obj_->ends, 2);
  EXPECT_FLOAT_EQ(obj_->y, 100);
  EXPECT_EQ(animator_->isAnimatingNow(), 0);
  animator_->Stop();
  At(700);
  EXPECT_EQ(obj_->ends, 2);
  // Once stopped, the object returns to its own position, 200 + 20.
  EXPECT_FLOAT_EQ(obj_->y, 220);

  animator_->PlayAnimInd(0, 400, 1);
  At(900);
  EXPECT_FLOAT_EQ(obj_->y, 50);  // halfway through the first lap
  At(1100);  // the first lap completes and the count wraps
  At(1150);
  // The second lap began at 1100, so 50 of 400 ms give an eighth of the way to 100.
  EXPECT_FLOAT_EQ(obj_->y, 12.5f);
  EXPECT_GE(obj_->ends, 3);

  // A key-frame animator on the owner keeps this one from running.
  obj_->Animator = CreateAnimator(obj_.Get());
  At(1200);
  EXPECT_FLOAT_EQ(obj_->y, 220);
}

TEST_F(AdvAnimatorTest, MissedPlayCallsAreErrorsAndChangeNothing) {
  animator_->AddAnim(Curves(1, "Slide", {{kAdvY, u"0|0|0 1|100|0"}}));
  // A valid animation plays first, so there is a current one that the failed calls could disturb.
  animator_->PlayAnim(u"Slide", 1000, 0);
  ClearRecentReports();
  animator_->PlayAnim(u"Nope", 0, 0);
  animator_->PlayAnimId(7, 0, 0);
  // With one animation in the list, -1 and 1 are the nearest indices outside it on either side.
  animator_->PlayAnimInd(-1, 0, 0);
  animator_->PlayAnimInd(1, 0, 0);
  // Fatal on a mismatch, because the checks below index into the list.
  ASSERT_EQ(RecentReports().size(), 4u);
  for (const ReportLine& r : RecentReports()) EXPECT_EQ(r.kind, ReportKind::Error);
  EXPECT_EQ(RecentReports()[0].text, u"Animation 'Nope' not founed!");
  EXPECT_EQ(RecentReports()[1].text, u"Animation with id '7' not found!");
  EXPECT_EQ(RecentReports()[2].text, u"Animation at index '-1' not found!");
  EXPECT_EQ(animator_->CurrAnim->Name, u"Slide");
}

TEST_F(AdvAnimatorTest, SavedAnimationsComeBackAndTheLastMatchIsTheDefault) {
  Ref<TAdvAnim> fade = Curves(3, "Fade", {{kAdvAlpha, u"0|1|0 1|0|0"}, {kAdvBlue, u"0|5|2|0|9 1|9|0"}});
  // Play time is set away from 1000 to show that saving does not keep it: the loaded animation has
  // 1000 again.
  fade->StandardPlayTime = 250;
  animator_->AddAnim(fade);
  // This name differs from the first only in case, which makes the stored default ambiguous.
  animator_->AddAnim(Curves(4, "FADE", {{kAdvX, u"0|1|0"}}));
  animator_->DefaultAnim = fade;
  animator_->isDefaultAnimLooped = 1;
  Ref<TBlockFile> root = CreateBlock(u"Obj");
  animator_->Save(CreateBlock(u"AdvAnimator", root));
  const String text = BlockFileText(*root);

  Ref<TAppAdvAnimator> loaded = New<TAppAdvAnimator>();
  loaded->Load(GetBlockByPathNoNew(ParseBlockText(text, u"Obj"), u"AdvAnimator"));
  ASSERT_EQ(loaded->Anims.size(), 2u);
  EXPECT_EQ(loaded->Anims[0]->Id, 3);
  EXPECT_EQ(loaded->Anims[0]->StandardPlayTime, 1000);
  EXPECT_EQ(loaded->Anims[0]->Cv[kAdvBlue]->Save(), fade->Cv[kAdvBlue]->Save());
  EXPECT_FALSE(loaded->Anims[0]->Cv[kAdvX]);
  EXPECT_EQ(loaded->DefaultAnim, loaded->Anims[1]);  // "Fade" matches FADE last
  // A lookup by name takes the first match, while loading the default takes the last, so the two
  // can give different animations for one name.
  EXPECT_EQ(loaded->GetAnimByName(u"fade"), loaded->Anims[0]);
  EXPECT_EQ(loaded->isDefaultAnimLooped, 1);

  Ref<TAppAdvAnimator> copy = loaded->Copy();
  // The default must point into the copy's own list; pointing at the source's animation would tie
  // the two animators together.
  EXPECT_EQ(copy->DefaultAnim, copy->Anims[1]);  // the copy's own animation
  EXPECT_NE(copy->Anims[1], loaded->Anims[1]);
  // A copy belongs to no object until it is given one.
  EXPECT_EQ(copy->Obj, nullptr);
  EXPECT_TRUE(New<TAppAdvAnimator>()->Copy()->Anims.empty());
}

TEST_F(AdvAnimatorTest, ScreenFileWithVarsAndControllerAnimatorSavesBackUnchanged) {
  const ScopedScreenFolders folders;

  // This text must match what the saver writes to the byte, including tabs, digits of floats and
  // the blank line at the end, because the result is compared as a whole.
  const std::string file =
      "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\nObject{\n\tType = 0, \"TGameObject\"\n"
      "\tBase = \"Spinner\", 4\n\tState = \"100,50\"\n\tAdvAnimator{\n\t\tDefaultAnim = \"Spin\"\n"
      "\t\tisDefaultAnimLooped = 1\n\t\tisDefaultAnimRandom = 0\n\t\tAnim{\n\t\t\tBase = \"Spin\", 1\n"
      "\t\t\tCtrl2 = \"0|0|0 1|360|0\"\n\t\t\tCtrl8 = \"0|1|2|1|0 1|0.500000000|0\"\n\t\t}\n\t}\n"
      "\tVars{\n\t\tVar = \"1|Glow|0.0500000007|0.0500000007|1|0|1|1.00000000|1\"\n\t}\n}\n\n";
  Ref<TAppScreen> s = New<TAppScreen>();
  s->Name = u"Spin";
  platform::CreateDir(s->GetUrl(), true);
  const String path = s->GetUrl() + u"Spin.AppScreen";
  ASSERT_TRUE(platform::WriteFileAtomic(path, file));
  // The file has just been created, and a cached folder listing could miss it.
  platform::ForgetFolderCache();
  s->Setup();
  s->Start();
  Ref<TGameObject> spinner = s->FindGameObject(u"Spinner");
  ASSERT_TRUE(spinner);
  Ref<TAppAdvAnimator> a = AdvAnimatorOf(*spinner);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Obj, spinner.Get());
  EXPECT_EQ(a->CurrAnim, a->DefaultAnim);  // started with its default
  EXPECT_EQ(spinner->GetAppVar(u"Glow")->BoundOwner(), spinner.Get());
  now_ += 250;
  s->CalculateChildren();
  // A quarter of the 1000 ms turns the object by a quarter of 360 degrees.
  EXPECT_FLOAT_EQ(spinner->Rotation, 90);

  // With the source file gone, the bytes read below can only come from SaveScreen.
  ASSERT_TRUE(platform::DeleteFile(path));
  s->FileUrl = path;
  s->SaveScreen(0);
  std::string written;
  ASSERT_TRUE(platform::ReadFileBytes(path, written));
  // The save happens in mid-animation, so equality also shows that the running turn of 90 degrees
  // does not leak into the file.
  EXPECT_EQ(written, file);
  s->Free();
}

}  // namespace
