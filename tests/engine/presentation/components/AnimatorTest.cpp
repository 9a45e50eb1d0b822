// The key-frame animator on a replaced clock: a one-shot's poses and its end hook, a looped lap,
// pause and resume, play calls by name, id and index with their warnings, the default animation,
// copies, and a screen file whose object carries two animations, loaded, played and saved back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Components.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/components/Animator.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "tests/engine/presentation/components/ScopedScreenFolders.h"

using platform::FromUtf8;

namespace {

// Counts its end hooks.
class Counted : public TGameObject {
  QT_CLASS(Counted);
  int ends = 0;
  void OnAnimEnd() override { ++ends; }
};

}  // namespace

QT_REGISTER_CLASS(Counted, TGameObject) {}

namespace {

class AnimatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallAnimatorComponent();
    now_ = 5000;
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
    ClearRecentReports();
    parent_ = New<TGameObject>();
    parent_->Dim->SetData(100, 50, 0, 0);
    parent_->RGB->a = 0.5f;
    obj_ = New<Counted>();
    child_ = New<TGameObject>();
    child_->Dim->SetData(10, 0, 0, 0);
    parent_->AddChild(obj_);
    obj_->AddChild(child_);
    animator_ = CreateAnimator(obj_.Get());
    obj_->Animator = animator_;
  }
  void TearDown() override {
    parent_->Free();
    platform::SetMillisecsSource({});
    ClockSkipPause();
  }

  // One world-value pass at time ms after the start.
  void At(int64_t ms) {
    now_ = 5000 + ms;
    parent_->CalculateChildren();
  }

  static Ref<TAppAnim> MoveRight(int id, const char* name) {
    Ref<TAppAnim> a = CreateAnim(id, FromUtf8(name));
    a->Track = CreateTrack(0, 0, 100, 0);
    return a;
  }

  int64_t now_ = 0;
  Ref<TGameObject> parent_;
  Ref<Counted> obj_;
  Ref<TGameObject> child_;
  Ref<TAppAnimator> animator_;
};

TEST_F(AnimatorTest, OneShotTimelineOnAReplacedClock) {
  Ref<TAppAnim> a = MoveRight(3, "Move");
  a->Transform = CreateTransform(0, 90, 1, 3, 1, 1);
  a->Gradient = CreateGradient({CreateRGB(255, 0, 0, 0, 0), CreateRGB(0, 0, 255, 1, 1)});
  animator_->AddAnim(a);
  animator_->PlayAnim(u"move", 500, 0);
  // The first pose shows at once.
  EXPECT_FLOAT_EQ(obj_->x, 100);
  EXPECT_EQ(obj_->ColorRed, 255);
  EXPECT_EQ(animator_->isAnimatingNow(), 1);
  struct Step {
    int64_t ms;
    float x, scale, rotation, alpha;
    int blue, ends;
  };
  for (const Step& s : {Step{0, 100, 1, 0, 0, 0, 0}, Step{250, 150, 2, 45, 0.25f, 127, 0},
                        Step{500, 200, 3, 90, 0.5f, 255, 0}, Step{600, 200, 3, 90, 0.5f, 255, 1},
                        Step{700, 200, 3, 90, 0.5f, 255, 2}}) {
    At(s.ms);
    EXPECT_FLOAT_EQ(obj_->x, s.x) << s.ms;
    EXPECT_FLOAT_EQ(obj_->ScaleX, s.scale) << s.ms;
    EXPECT_FLOAT_EQ(obj_->Rotation, s.rotation) << s.ms;
    EXPECT_FLOAT_EQ(obj_->Alpha, s.alpha) << s.ms;  // the gradient's alpha times the parent's
    EXPECT_EQ(obj_->ColorBlue, s.blue) << s.ms;
    EXPECT_EQ(obj_->ends, s.ends) << s.ms;
    // The child inherits the pose: 10 units along the turned, scaled parent.
    EXPECT_NEAR(child_->x, s.x + 10 * s.scale * std::cos(s.rotation * 3.14159265f / 180), 1e-3) << s.ms;
  }
  EXPECT_EQ(animator_->isAnimatingNow(), 0);
  EXPECT_EQ(obj_->isAnimatingNow(), 0);
  animator_->Stop();
  At(800);
  EXPECT_EQ(obj_->ends, 2);
  EXPECT_FLOAT_EQ(obj_->x, 100);  // the tree's own values
}

TEST_F(AnimatorTest, LoopedLapsPauseAndResume) {
  animator_->AddAnim(MoveRight(1, "Loop"));
  animator_->PlayAnimInd(0, 1000, 1);
  At(500);
  EXPECT_FLOAT_EQ(obj_->x, 150);
  At(1200);  // a lap completed in this count
  EXPECT_FLOAT_EQ(obj_->x, 120);
  EXPECT_EQ(obj_->ends, 0);
  At(1300);  // the hook comes on the next update, once
  EXPECT_EQ(obj_->ends, 1);
  At(1400);
  EXPECT_EQ(obj_->ends, 1);
  animator_->Pause();
  At(3000);
  EXPECT_FLOAT_EQ(obj_->x, 140);
  animator_->Pause();  // resumes where it stood
  At(3100);
  EXPECT_FLOAT_EQ(obj_->x, 150);
  EXPECT_EQ(obj_->isAnimatingNow(), 1);

  // Without a length a looped animation ends at once instead of lapping in every count.
  Ref<TAppAnim> none = MoveRight(2, "None");
  none->StandardPlayTime = 0;
  animator_->PlayTheAnim(none, 0, 1);
  EXPECT_FLOAT_EQ(obj_->x, 200);
  const int ends = obj_->ends;
  At(3200);
  At(3300);
  EXPECT_EQ(obj_->ends, ends + 2);
  EXPECT_FLOAT_EQ(obj_->x, 200);
}

TEST_F(AnimatorTest, PlayCallsThatFindNothingWarnAndChangeNothing) {
  animator_->AddAnim(MoveRight(7, "SHOW"));
  animator_->AddAnim(CreateAnim(8, u"Hide"));
  struct Case {
    int how;  // 0 name, 1 id, 2 index
    const char* name;
    int number;
    const char* warning;
  };
  for (const Case& c : {Case{0, "Gone", 0, "Animation 'Gone' not founed!"},
                        Case{1, "", 9, "Animation with id '9' not found!"},
                        Case{2, "", 2, "Animation at index '2' not found!"},
                        Case{2, "", -1, "Animation at index '-1' not found!"}}) {
    ClearRecentReports();
    if (c.how == 0) animator_->PlayAnim(FromUtf8(c.name), 0, 0);
    if (c.how == 1) animator_->PlayAnimId(c.number, 0, 0);
    if (c.how == 2) animator_->PlayAnimInd(c.number, 0, 0);
    ASSERT_EQ(RecentReports().size(), 1u) << c.warning;
    EXPECT_EQ(RecentReports().back().text, FromUtf8(c.warning));
    EXPECT_TRUE(animator_->CurrAnim.IsNull());
  }
  animator_->PlayAnim(u"show", 0, 0);
  EXPECT_EQ(animator_->CurrAnim->Id, 7);
  EXPECT_EQ(animator_->AnimTimer->Time, 1000);  // 0: the standard time
  animator_->PlayAnimId(8, 0, 0);
  EXPECT_EQ(animator_->CurrAnim->Name, u"Hide");
  // An animation without curves plays and ends but changes nothing.
  At(1000);
  At(1001);
  EXPECT_EQ(obj_->ends, 1);
  EXPECT_FLOAT_EQ(obj_->x, 100);
}

TEST_F(AnimatorTest, AMissingTimeMeansASecondAndAShortTrackKeyStillMoves) {
  Ref<TBlockFile> block = CreateBlock(u"Anim");
  BlockSetInt(block, u"Id", 4);
  BlockSetString(block, u"Name", u"Short");
  BlockSetString(block, u"Track", u"1,2,3");
  Ref<TAppAnim> a = New<TAppAnim>();
  a->Transform = CreateIdentityTransform();
  ClearRecentReports();
  a->Load(block);
  EXPECT_EQ(a->StandardPlayTime, 1000);
  EXPECT_FALSE(a->Transform.IsNull());  // no entry: kept
  ASSERT_FALSE(a->Track.IsNull());
  // Three numbers are a key's x, y and w; the rest keep their defaults.
  ASSERT_EQ(a->Track->dim.size(), 1u);
  EXPECT_EQ(a->Track->ToString(), u"1,2,3,0");
  EXPECT_TRUE(RecentReports().empty());
  animator_->AddAnim(a);
  animator_->PlayAnimId(4, 0, 1);
  At(500);
  EXPECT_FLOAT_EQ(obj_->x, 101);
  EXPECT_FLOAT_EQ(obj_->ScaleX, 1);
}

TEST_F(AnimatorTest, StartCopiesAndTheOwnersSteps) {
  animator_->AddAnim(MoveRight(1, "Idle"));
  animator_->AddAnim(MoveRight(2, "Other"));
  animator_->DefaultAnim = animator_->Anims[0];
  animator_->isDefaultAnimLooped = 1;
  animator_->isDefaultAnimRandom = 1;
  platform::SeedRnd(7);
  animator_->Start();
  EXPECT_EQ(animator_->CurrAnim.Get(), animator_->Anims[0].Get());
  EXPECT_EQ(animator_->isLooped, 1);
  EXPECT_GE(animator_->AnimTimer->StartTime, AppTime() - 1000);
  EXPECT_LE(animator_->AnimTimer->StartTime, AppTime());

  Ref<TGameObject> copy = obj_->Copy();  // the owner's copy starts it, playing the default
  Ref<TAppAnimator> c = AnimatorOf(*copy);
  ASSERT_FALSE(c.IsNull());
  EXPECT_EQ(c->Obj, copy.Get());
  EXPECT_EQ(c->Anims.size(), 2u);
  EXPECT_NE(c->Anims[0].Get(), animator_->Anims[0].Get());
  EXPECT_EQ(c->DefaultAnim.Get(), animator_->Anims[0].Get());
  EXPECT_FALSE(c->GetAnimById(2).IsNull());  // ids one higher
  EXPECT_EQ(c->GetAnimById(3)->Name, u"Other");
  EXPECT_EQ(c->GetAnimByName(u"OTHER")->Id, 3);
  EXPECT_EQ(copy->isAnimatingNow(), 1);
  copy->Free();
  EXPECT_EQ(c->Obj, nullptr);
  EXPECT_TRUE(c->Anims.empty());
  c->Update();  // freed: inert
  c->Pause();
}

// The screen fixture of the object-block round trip: a temporary data folder.
class AnimatorScreen : public AnimatorTest {
protected:
  ScopedScreenFolders folders_;
};

TEST_F(AnimatorScreen, AScreenFileWithTwoAnimationsLoadsPlaysAndSavesBackUnchanged) {
  const std::string file =
      "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\nObject{\n\tType = 0, \"TGameObject\"\n"
      "\tBase = \"Panel\", 4\n\tState = \"100,50\"\n\tAnimator{\n\t\tDefaultAnim = \"Show\"\n"
      "\t\tisDefaultAnimLooped = 0\n\t\tisDefaultAnimRandom = 0\n\t\tAnim{\n\t\t\tId = 0\n"
      "\t\t\tName = \"Show\"\n\t\t\tStandardPlayTime = 400\n"
      "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,1,0\"\n"
      "\t\t\tTransform = \"0.500000000,0.500000000,0,0,0,0,0,0,0,0,0,0,#1,1,0,1,0,0,0,0,0,0,0,0,\"\n"
      "\t\t}\n\t\tAnim{\n\t\t\tId = 1\n\t\t\tName = \"Hide\"\n\t\t\tStandardPlayTime = 300\n"
      "\t\t\tTrack = \"0,0|0,-200,0,0,0,0,0,0,1,0,0,\"\n\t\t}\n\t}\n\tObject{\n"
      "\t\tType = 0, \"TGameObject\"\n\t\tBase = \"Label\", 5\n\t\tState = \"20,0\"\n\t}\n}\n\n";
  Ref<TAppScreen> s = New<TAppScreen>();
  s->Name = u"Anims";
  platform::CreateDir(s->GetUrl(), true);
  const String path = s->GetUrl() + u"Anims.AppScreen";
  ASSERT_TRUE(platform::WriteFileAtomic(path, file));
  platform::ForgetFolderCache();
  s->Setup();
  s->Start();
  Ref<TGameObject> panel = s->FindGameObject(u"Panel");
  ASSERT_FALSE(panel.IsNull());
  Ref<TAppAnimator> a = AnimatorOf(*panel);
  ASSERT_FALSE(a.IsNull());
  ASSERT_EQ(a->Anims.size(), 2u);
  EXPECT_EQ(a->Obj, panel.Get());
  // Started with its default, "Show": half size and clear at first.
  EXPECT_EQ(a->CurrAnim->Name, u"Show");
  EXPECT_EQ(a->AnimTimer->Time, 400);
  now_ += 200;
  s->CalculateChildren();
  EXPECT_FLOAT_EQ(panel->ScaleX, 0.75f);
  EXPECT_FLOAT_EQ(panel->Alpha, 0.5f);
  Ref<TGameObject> label = s->FindGameObject(u"Label");
  EXPECT_FLOAT_EQ(label->x, 100 + 20 * 0.75f);
  a->PlayAnimInd(1, 0, 0);
  now_ += 300;
  s->CalculateChildren();
  EXPECT_FLOAT_EQ(panel->y, -150);
  EXPECT_FLOAT_EQ(label->y, -150);

  ASSERT_TRUE(platform::DeleteFile(path));
  s->FileUrl = path;
  s->SaveScreen(0);
  std::string saved;
  ASSERT_TRUE(platform::ReadFileBytes(path, saved));
  EXPECT_EQ(saved, file);
  s->Free();
}

TEST(ComponentKinds, UnknownKindsAreRefusedAndEmptyOnesRemoved) {
  EXPECT_THROW(InstallComponentKind(u"Wheel", ComponentKind{}), platform::Fault);
  // Named values are the core's own, not a component kind.
  EXPECT_THROW(InstallComponentKind(u"Vars", ComponentKind{}), platform::Fault);
  InstallComponentKind(u"collider", ComponentKind{});
  EXPECT_EQ(FindComponentKind(u"Collider"), nullptr);
  InstallAnimatorComponent();
  EXPECT_NE(FindComponentKind(u"ANIMATOR"), nullptr);
}

}  // namespace
