#include "engine/core/appcore/ScreenCrosser.h"

#include <utility>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/DeltaTime.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TAppScreenCrosser, TAppScreen) {
  c.Field("Percent", &TAppScreenCrosser::Percent, "TAppPerFrameTimer");
  c.Field("Screen", &TAppScreenCrosser::Screen);
  c.Field("State", &TAppScreenCrosser::State);
  c.Field("Func", &TAppScreenCrosser::Func, "Function");
  c.Field("Bylo", &TAppScreenCrosser::Bylo);
}

TAppScreenCrosser::TAppScreenCrosser() : Percent(CreatePerFrameTimer(kFadeMs)), Screen(2) {
  Name = u"Crosser";
}

void TAppScreenCrosser::DrawFade(float alpha) {
  platform::SetColor(0, 0, 0);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::SetAlpha(alpha);
  platform::DrawRect(-500, -500, 3000, 2000);
}

void TAppScreenCrosser::SwitchCrosser() {
  const Ref<TAppScreenCrosser> keep = RefTo(this);
  if (State != 0) {
    SetScreen(Screen[1]);
    return;
  }
  if (const Ref<TAppScreen> from = Screen[0]) {
    from->Leave();
    from->HideAllPopUps();
  }
  ExecuteFunction();
  if (const Ref<TAppScreen> to = Screen[1]) {
    to->Start();
    to->Prepare();
    to->Draw();
  }
  Percent->Reset(kFadeMs);
  // Objects are counted, so there is no garbage to collect here.
  ResetDeltaTime();
  if (Screen[1]) isMouseDrawed = Screen[1]->isMouseDrawed;
  State = 1;
}

void TAppScreenCrosser::ExecuteFunction() {
  // A copy: the function may start another change, which replaces Func.
  const std::function<void()> func = Func;
  if (func) func();
}

void TAppScreenCrosser::SetData(const Ref<TAppScreen>& from, const Ref<TAppScreen>& to,
                                std::function<void()> func) {
  Reset();
  Func = std::move(func);
  Screen[0] = from;
  Screen[1] = to;
  isMouseDrawed = from ? from->isMouseDrawed : 0;
}

void TAppScreenCrosser::Reset() {
  Percent->Reset(kFadeMs);
  State = 0;
  Func = nullptr;
  Bylo = 0;
}

void TAppScreenCrosser::Retarget(const Ref<TAppScreen>& to, std::function<void()> func) {
  Func = std::move(func);
  if (State == 0) {
    // The old screen has not been left yet: the fade-out goes on toward the new target.
    Screen[1] = to;
    return;
  }
  // The screen being entered is already up: it fades out again from its present brightness and
  // is left at the switch like any old screen.
  const float darkness = 1.0f - Percent->Per;
  Screen[0] = Screen[1];
  Screen[1] = to;
  Percent->Reset(kFadeMs);
  Percent->Per = darkness;
  State = 0;
  Bylo = 0;
  isMouseDrawed = Screen[0] ? Screen[0]->isMouseDrawed : 0;
}

void TAppScreenCrosser::OnDraw() {
  if (State == 0) {
    if (const Ref<TAppScreen> from = Screen[0]) {
      from->DrawScreen();
      from->DrawPopUps();
    }
    DrawFade(Percent->Per);
  } else {
    if (const Ref<TAppScreen> to = Screen[1]) to->DrawScreen();
    DrawFade(1.0f - Percent->Per);
  }
}

void TAppScreenCrosser::UpdateOwn() {
  Percent->Count(false);
  if (Percent->Per < 1) return;
  if (Bylo) SwitchCrosser();
  Bylo = 1;
}

const Ref<TAppScreenCrosser>& GetScreenCrosser() {
  static Ref<TAppScreenCrosser> crosser;
  if (!crosser) crosser = New<TAppScreenCrosser>();
  return crosser;
}
