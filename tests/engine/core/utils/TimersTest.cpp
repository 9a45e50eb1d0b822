/*
 * Checks the progress that timers, pulsars and a partition report for hand-set inputs. Timers that
 * count milliseconds see time only through a replaced clock, so a test moves the clock first and
 * then counts; frame timers and pulsars instead gain one frame's share for each update call,
 * however far the clock has moved. Those frame counts hold only while the frame factor is 1, which
 * the shared fixture demands before a test body runs. The partition and base-timer tests need
 * neither clock nor frame factor and do without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Timers.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

// Timers on a clock the test moves by hand; the frame factor is that of a 60 fps frame.
class TimersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes the test body be skipped, so a wrong frame factor shows up once
    // and not as many odd frame counts.
    ASSERT_EQ(FrameFactor(), 1.0f) << "frame counts below assume 60 fps frames";
    platform::SetMillisecsSource([this] { return now_; });
    // The first step on the replaced clock measures nothing.
    ClockSkipPause();
    AppTime();
  }
  // The source captures this fixture, which is destroyed after the test; left installed, it would
  // read a dead object.
  void TearDown() override { platform::SetMillisecsSource({}); }
  void Advance(int64_t ms) { now_ += ms; }

private:
  int64_t now_ = 100000;
};

// Frames until an update reports its period done; -1 when it never does within the limit.
template <typename Step>
int FramesUntil(Step step, int limit = 1000) {
  // Counting from 1 makes the result the number of calls made, including the one that finished.
  for (int frame = 1; frame <= limit; ++frame)
    if (step()) return frame;
  return -1;
}

}  // namespace

TEST_F(TimersTest, PerTimerCountsApplicationTime) {
  Ref<TAppPerTimer> once = CreatePerTimer(1000);
  Ref<TAppPerTimer> looped = CreatePerTimer(1000);
  // Advances add up. The looped timer goes 0.5, then 1.5 wraps to 0.5, then 0.5 + 1.5 = 2 wraps to
  // 0, then 0.25; the one-shot stays at 1 once its 1000 ms have passed.
  struct Step {
    int64_t advance;
    float once, looped;
  } steps[] = {{500, 0.5f, 0.5f}, {1000, 1, 0.5f}, {1500, 1, 0}, {250, 1, 0.25f}};
  for (const auto& s : steps) {
    Advance(s.advance);
    EXPECT_FLOAT_EQ(once->Count(false), s.once) << "after " << s.advance;
    EXPECT_FLOAT_EQ(looped->Count(true), s.looped) << "after " << s.advance;
  }
  EXPECT_EQ(once->PerFinished, 1);

  Ref<TAppPerTimer> wrapped = CreatePerTimer(1000);
  Advance(2500);
  EXPECT_FLOAT_EQ(wrapped->Count(true), 0.5f);
  EXPECT_EQ(wrapped->PerFinished, 1);
  EXPECT_FLOAT_EQ(wrapped->Count(true), 0.5f);  // a second period still owed is paid next
  EXPECT_FLOAT_EQ(wrapped->Count(true), 0.5f);
  // The 2500 ms held two full periods, so by the third count none is owed and the flag drops,
  // while the fraction of 0.5 has stayed the same throughout.
  EXPECT_EQ(wrapped->PerFinished, 0);

  Ref<TAppPerTimer> exact = CreatePerTimer(400);
  Advance(400);
  // Reaching the period exactly already counts as finished.
  EXPECT_EQ(exact->Count(false), 1);
  EXPECT_EQ(exact->PerFinished, 1);
  Advance(10000);
  EXPECT_EQ(exact->Count(false), 1);

  Ref<TAppPerTimer> late = CreatePerTimer(1);
  // Near 50 million a float's neighbours lie 4 apart, so subtracting 1 gives the same number back
  // and a loop doing so would never end.
  Advance(50000000);  // far more periods than a float can count down one by one
  const float per = late->Count(true);
  EXPECT_GE(per, 0);
  EXPECT_LT(per, 1);
}

TEST_F(TimersTest, PauseKeepsProgressAndResetRestarts) {
  Ref<TAppPerTimer> t = CreatePerTimer(1000);
  Advance(400);
  EXPECT_FLOAT_EQ(t->Count(false), 0.4f);
  t->Pause();
  EXPECT_EQ(t->isPaused, 1);
  Advance(3000);
  EXPECT_FLOAT_EQ(t->Count(false), 0.4f);
  // Pause is a toggle: this second call resumes, and the 3000 ms that passed in between are not
  // counted. The next 100 ms therefore lead to 500 of 1000.
  t->Pause();
  EXPECT_EQ(t->isPaused, 0);
  EXPECT_FLOAT_EQ(t->Count(false), 0.4f);
  Advance(100);
  EXPECT_FLOAT_EQ(t->Count(false), 0.5f);

  // Reset takes the new length and drops the old progress, so 50 ms of 200 give 0.25.
  t->Reset(200);
  EXPECT_EQ(t->Time, 200);
  EXPECT_EQ(t->Per, 0);
  Advance(50);
  EXPECT_FLOAT_EQ(t->Count(false), 0.25f);
}

TEST_F(TimersTest, TimersOfNoTimeFinishAtOnce) {
  // A length of zero or less has no meaningful fraction, so the first count must finish. A
  // one-shot then rests at 1, while a looped count returns 0 and reports a finished period.
  for (int ms : {0, -5}) {
    Ref<TAppPerTimer> per = CreatePerTimer(ms);
    EXPECT_EQ(per->Count(false), 1) << ms;
    EXPECT_EQ(per->PerFinished, 1) << ms;
    EXPECT_EQ(per->Count(true), 0) << ms;
    EXPECT_EQ(per->PerFinished, 1) << ms;

    Ref<TAppFrameTimer> frame = CreateFrameTimer(ms);
    EXPECT_EQ(frame->Update(), 1) << ms;
    EXPECT_EQ(frame->Per, 0) << ms;

    Ref<TAppPerFrameTimer> perFrame = CreatePerFrameTimer(ms);
    EXPECT_EQ(perFrame->Count(false), 1) << ms;
    EXPECT_EQ(perFrame->PerFinished, 1) << ms;

    // With dp at 1 the pulsar rises; having no time to do it in, it lands on 1 in one update and
    // turns to falling, dp 0.
    TTimePulsar pulsar;
    pulsar.Time = ms;
    pulsar.dp = 1;
    pulsar.Update();
    EXPECT_EQ(pulsar.p, 1) << ms;
    EXPECT_EQ(pulsar.dp, 0) << ms;
  }
}

TEST_F(TimersTest, FrameTimersAdvanceByTheFrameFactor) {
  // 500 ms at 60 fps is 30 frames of 1/30 each.
  Ref<TAppFrameTimer> frame = CreateFrameTimer(500);
  const int frames = FramesUntil([&] { return frame->Update() == 1; });
  // 1/30 is not exact in a float, so thirty steps may add up to just under 1 and need one frame
  // more.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  EXPECT_EQ(frame->Per, 0);  // started again

  Ref<TAppPerFrameTimer> once = CreatePerFrameTimer(500);
  // The per-frame timer has to take exactly as many frames as the frame timer above, rounding
  // included.
  EXPECT_EQ(FramesUntil([&] { return once->Count(false) == 1; }), frames);
  EXPECT_EQ(once->PerFinished, 1);
  EXPECT_EQ(once->Count(false), 1);

  Ref<TAppPerFrameTimer> looped = CreatePerFrameTimer(500);
  EXPECT_EQ(FramesUntil([&] {
              looped->Count(true);
              return looped->PerFinished == 1;
            }),
            frames);
  EXPECT_EQ(looped->Per, 0);
  looped->Count(true);
  // PerFinished marks only the update that ended the period; the next one clears it and moves Per
  // on from 0.
  EXPECT_EQ(looped->PerFinished, 0);
  EXPECT_GT(looped->Per, 0);

  // Progress past 1 keeps its excess: 1.25 becomes 0.25, and this frame's 1/30 is still added,
  // giving about 0.2833.
  looped->Per = 1.25f;
  looped->dPer = 2;
  looped->Count(true);
  EXPECT_NEAR(looped->Per, 0.25f + 1.0f / 30, 1e-6);
  EXPECT_EQ(looped->PerFinished, 1);

  looped->Reset(100);
  EXPECT_EQ(looped->Time, 100);
  EXPECT_EQ(looped->Per, 0);
  EXPECT_EQ(looped->dPer, 1);
}

TEST_F(TimersTest, PulsarsSwingBetweenZeroAndOne) {
  TPulsar pulsar;
  pulsar.speed = 0.25f;
  pulsar.dp = 1;
  // Each end is reached once and left on the next update. Steps of 0.25 are exact in binary, which
  // is why plain equality works here.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f};
  for (float e : expected) EXPECT_EQ(pulsar.Update(), e);

  TTimePulsar timed;
  timed.Time = 500;
  timed.dp = 1;
  // Unlike TPulsar above, the returned value is not the new position: it is 0 although p has
  // already moved by 1/30. The test reads p for that reason.
  EXPECT_EQ(timed.Update(), 0);
  EXPECT_FLOAT_EQ(timed.p, 1.0f / 30);
  // The leading 1 is the update already made above.
  const int up = 1 + FramesUntil([&] {
                   timed.Update();
                   return timed.dp == 0;
                 });
  EXPECT_GE(up, 30);
  EXPECT_LE(up, 31);
  EXPECT_EQ(timed.p, 1);
}

TEST_F(TimersTest, AdvTimePulsarMakesAPulse) {
  // 100 ms up, 200 ms at 1, 100 ms down, 200 ms at 0: about 6, 12, 6 and 12 frames.
  Ref<TAdvTimePulsar> pulse = CreateAdvTimePulsar(100, 200, 100, 200);
  EXPECT_EQ(pulse->State, 0);
  EXPECT_EQ(pulse->dp, 1);
  std::vector<float> values;
  std::vector<int> states;
  for (int frame = 0; frame < 80; ++frame) {
    values.push_back(pulse->Update());
    // The state read after an update is the phase the next update will run, so it must not be
    // paired with the value just returned.
    states.push_back(pulse->State);
  }
  // Runs of the same phase, in order, starting with the rise.
  std::vector<std::pair<int, int>> runs;  // state, frames
  int phase = 0;
  for (int frame = 0; frame < 80; ++frame) {
    if (runs.empty() || runs.back().first != phase) runs.push_back({phase, 0});
    ++runs.back().second;
    const float v = values[frame];
    switch (phase) {
      // The rise may end on 1 but never shows 0; the fall may end on 0 but never shows 1. That
      // keeps each boundary frame in a single phase.
      case 0: EXPECT_TRUE(v > 0 && v <= 1) << frame; break;
      case 1: EXPECT_EQ(v, 1) << frame; break;
      case 2: EXPECT_TRUE(v >= 0 && v < 1) << frame; break;
      case 3: EXPECT_EQ(v, 0) << frame; break;
    }
    // Carries the stored state over to the following frame's value.
    phase = states[frame];
  }
  // One cycle takes 36 to 40 frames, so 80 frames must reach the second rise. Stopping here also
  // protects the indexing of runs below.
  ASSERT_GE(runs.size(), 5u);
  const int lengths[] = {6, 12, 6, 12};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].first, static_cast<int>(i));
    EXPECT_GE(runs[i].second, lengths[i]) << "phase " << i;
    EXPECT_LE(runs[i].second, lengths[i] + 1) << "phase " << i;
  }
  EXPECT_EQ(runs[4].first, 0);  // and round again

  // A state outside the four phases yields 0.
  pulse->State = 9;
  EXPECT_EQ(pulse->Update(), 0);
}

TEST_F(TimersTest, RandomStartsStayInRange) {
  platform::SeedRnd(2024);
  int starts[2] = {0, 0};
  for (int i = 0; i < 200; ++i) {
    // A start of -1 asks for a random end, either 0 or 1.
    Ref<TPulsar> pulsar = CreatePulsar(0.1f, -1);
    ASSERT_TRUE(pulsar->p == 0 || pulsar->p == 1);
    // The direction leads away from the chosen end: up from 0, down from 1.
    EXPECT_EQ(pulsar->dp, 1 - pulsar->p);
    EXPECT_EQ(pulsar->speed, 0.1f);
    ++starts[static_cast<int>(pulsar->p)];

    Ref<TTimePulsar> timed = CreateTimePulsar(300);
    ASSERT_TRUE(timed->p == 0 || timed->p == 1);
    EXPECT_EQ(timed->dp, 1 - timed->p);

    pulsar->Randomize();
    EXPECT_TRUE(pulsar->p >= 0 && pulsar->p <= 1);
    EXPECT_TRUE(pulsar->dp == 0 || pulsar->dp == 1);

    Ref<TAppPerFrameTimer> frame = CreatePerFrameTimer(500);
    frame->Randomize();
    EXPECT_TRUE(frame->Per >= 0 && frame->Per < 1);

    Ref<TAppPerTimer> per = CreatePerTimer(1000);
    per->Randomize();
    const float phase = per->Count(false);
    EXPECT_TRUE(phase >= 0 && phase <= 1) << phase;
  }
  // About 100 of the 200 starts should fall on each end; more than 50 shows that both are really
  // drawn, and the fixed seed keeps the counts repeatable.
  EXPECT_GT(starts[0], 50);
  EXPECT_GT(starts[1], 50);

  Ref<TPulsar> fromMiddle = CreatePulsar(0.5f, 0.4f);
  EXPECT_EQ(fromMiddle->p, 0.4f);
  // A start of 0.4 begins by falling, a start of 0 by rising.
  EXPECT_EQ(fromMiddle->dp, 0);
  EXPECT_EQ(CreatePulsar(0.5f, 0)->dp, 1);
}

TEST(Partition, FindsThePartAndTheProgressWithinIt) {
  Ref<TAppPerPartition> partition = CreatePerPartition();
  partition->AddPart(0, 0.5f);
  partition->AddPart(0.5f, 1);
  ASSERT_EQ(partition->Parts.size(), 2u);
  EXPECT_EQ(partition->Parts[1]->Index, 1);
  EXPECT_EQ(partition->Parts[1]->D, 0.5f);
  // 0.75 lies halfway through the second part, (0.75 - 0.5) / 0.5 = 0.5. The shared edge 0.5 goes
  // to the first part, at its full progress.
  struct Case {
    float x;
    int index;
    float per;
  } cases[] = {{0, 0, 0}, {0.25f, 0, 0.5f}, {0.5f, 0, 1}, {0.75f, 1, 0.5f}, {1, 1, 1},
               {1.5f, 1, 1},   // held by no part: both keep their values
               {-0.1f, 1, 1}};
  // The rows run in order on one partition, so the last two depend on the values left by the row
  // for 1.
  for (const auto& c : cases) {
    partition->Calculate(c.x);
    EXPECT_EQ(partition->Index, c.index) << c.x;
    EXPECT_FLOAT_EQ(partition->Per, c.per) << c.x;
  }

  // A part of no width at 0 is passed through without a division by zero.
  Ref<TAppPerPartition> withEmpty = CreatePerPartition();
  withEmpty->AddPart(0, 0);
  withEmpty->AddPart(0, 1);
  // Both parts hold 0 and the first one added answers, with its progress given as 1.
  withEmpty->Calculate(0);
  EXPECT_EQ(withEmpty->Index, 0);
  EXPECT_EQ(withEmpty->Per, 1);
  withEmpty->Calculate(0.25f);
  EXPECT_EQ(withEmpty->Index, 1);
  EXPECT_FLOAT_EQ(withEmpty->Per, 0.25f);

  Ref<TAppPerPart> part = CreatePerPart(0.2f, 0.6f, 7);
  EXPECT_EQ(part->Index, 7);
  EXPECT_FLOAT_EQ(part->D, 0.4f);
  withEmpty->Free();
  EXPECT_TRUE(withEmpty->Parts.empty());
}

TEST(TimerBase, DoesNothingOfItsOwn) {
  TAppTimer t;
  t.Per = 0.5f;
  t.dPer = 0;
  EXPECT_EQ(t.Update(), 0);
  EXPECT_EQ(t.Count(true), 0);
  t.Randomize();
  t.Pause();
  EXPECT_EQ(t.Per, 0.5f);
  // Start is what resets the fields: Per to 0 and dPer to 1. The calls before it left Per alone.
  t.Start();
  EXPECT_EQ(t.Per, 0);
  EXPECT_EQ(t.dPer, 1);
}
