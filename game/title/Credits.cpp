/*
 * Turns a text file into a list of styled lines and scrolls them up the screen in a loop.
 * TCreditsObject reads the file in OnSetup, giving each line a style and a height, and sums the
 * heights to know when the whole block has passed. OnUpdate then moves the block, and OnDraw
 * stacks the lines below each other by the height each Draw returns. The three text styles are
 * shared by all lines through CreditsTextClasses.
 */
#include "game/title/Credits.h"

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TCreditText, Object) {
  c.Field("ClassIndex", &TCreditText::ClassIndex);
  c.Field("Text", &TCreditText::Text);
  c.Field("y", &TCreditText::y);
  c.Field("Height", &TCreditText::Height);
}
QT_REGISTER_CLASS(TCreditsObject, TGameObject) {
  c.Field("Height", &TCreditsObject::Height);
  c.Field("CurrY", &TCreditsObject::CurrY);
}
QT_REGISTER_CLASS(TCredits, TPopUp) {
  c.Field("CreditsObject", &TCredits::CreditsObject);
  c.Field("GoFinishGame", &TCredits::GoFinishGame);
}

// The entries start out null and are filled by TCreditsObject::OnSetup, which therefore has to run
// before a line is drawn.
std::array<Ref<TTextClass>, 3>& CreditsTextClasses() {
  static std::array<Ref<TTextClass>, 3> classes;
  return classes;
}

int TCreditText::Draw(float x, float top) {
  // ClassIndex must be 0 to 2. The style is set before measuring, since neither the width nor the
  // drawing call names one.
  ClassManager::SetTextClass(CreditsTextClasses()[static_cast<size_t>(ClassIndex)]);
  DrawClassText(Text, x - static_cast<float>(ClassTextWidth(Text)) / 2, top);
  return platform::FloatToInt(Height);
}

void TCreditsObject::OnSetup() {
  const String url = LocalFolder + u"txt/CreditsTexts.txt";
  // A missing file is no error: the list stays empty and Height 0.
  const Ref<TTxtFile> file =
      platform::FileType(url) == platform::FILETYPE_FILE ? LoadTxtFile(url) : Ref<TTxtFile>();
  Texts.clear();
  Height = 0;
  if (file) {
    for (const String& line : file->txt) {
      Ref<TCreditText> text = New<TCreditText>();
      // "$" heads a section, "#" names a part, any other line is a name; an empty line is a gap.
      if (line.empty()) {
        text->Height = 28;
      } else if (line[0] == u'$') {
        text->Text = line.substr(1);
        text->Height = 64;
      } else if (line[0] == u'#') {
        text->ClassIndex = 1;
        text->Text = line.substr(1);
        text->Height = 52;
      } else {
        text->ClassIndex = 2;
        text->Text = line;
        text->Height = 40;
      }
      // The sum decides when the scroll restarts: a section, a gap and a name give 64 + 28 + 40 =
      // 132, so the text starts over once its top is above -132.
      Height += platform::FloatToInt(text->Height);
      Texts.push_back(text);
    }
  }
  static const char16_t* const kStyles[3] = {u"Credits-1", u"Credits-2", u"Credits-3"};
  for (size_t i = 0; i < 3; ++i) CreditsTextClasses()[i] = ClassManager::GetTextClass(kStyles[i]);
}

void TCreditsObject::OnPrepare() { Dim->y = kStartY; }

void TCreditsObject::OnUpdate() {
  // The step scales with FrameFactor: at a factor of 1 the text climbs one unit per update.
  Dim->y -= 1.0f * FrameFactor();
  // Once the last line has left the top the text starts again from the bottom.
  if (Dim->y < static_cast<float>(-Height)) Dim->y = kStartY;
}

void TCreditsObject::OnDraw() {
  // Drawing begins anew from the object's own y each time, so CurrY carries nothing over between
  // frames.
  CurrY = y;
  for (const Ref<TCreditText>& text : Texts) CurrY += static_cast<float>(text->Draw(960, CurrY));
}

void TCredits::OnSetup() { CreditsObject = BindScreenObject<TCreditsObject>(*this, u"Credits"); }

void TCredits::OnInterface() {
  if (GetClickedUI()) HidePopUp(RefTo(this));
}

Ref<TCredits>& CreditsPopUp() {
  static Ref<TCredits> credits;
  return credits;
}

Ref<TCredits> CreateCredits() {
  CreditsPopUp() = New<TCredits>();
  CreditsPopUp()->Init(9889, u"Credits");
  return CreditsPopUp();
}
