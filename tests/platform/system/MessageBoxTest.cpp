// The message box's parts that need no display: its text broken into lines, its layout on small
// and large screens, its picture, and the events that answer it.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

Font& BuiltInFont() { return *Font::BuiltIn(); }

// The width of one character of the monospaced built-in font.
int Column() { return BuiltInFont().GetGlyph(U'M')->advance; }

std::vector<std::string> Wrapped(const std::string& text, int columns) {
  std::vector<std::string> out;
  for (const String& line : WrapText(BuiltInFont(), FromUtf8(text), columns * Column())) out.push_back(ToUtf8(line));
  return out;
}

bool IsInk(uint32_t argb) { return (argb >> 16 & 0xFF) < 0x80 && (argb >> 8 & 0xFF) < 0x80 && (argb & 0xFF) < 0x80; }

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Event KeyDown(SDL_Scancode sc, Uint32 window, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Button(bool down, Uint32 window, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id, Uint32 window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = id;
  return e;
}

constexpr Uint32 kBox = 7, kGame = 3;

}  // namespace

TEST(MessageBoxText, BreaksAtSpacesAndCutsWordsWiderThanALine) {
  struct Case {
    const char* text;
    int columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Screen file lacks an object", 40, {"Screen file lacks an object"}},
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},  // a line exactly as wide as the room fits
      {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
      {"aaa    bbb", 5, {"aaa", "bbb"}},           // the spaces at a break go
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},   // a word wider than a line is cut at the edge
      {"ab cdefghij", 4, {"ab", "cdef", "ghij"}},  // and starts a line of its own
      {"one\n\ntwo\r\nthree", 10, {"one", "", "two", "three"}},
      {"a\tb", 10, {"a b"}},
      {"  kept indent", 20, {"  kept indent"}},
      {"trailing   ", 20, {"trailing"}},
      {"", 10, {""}},
      {"xyz", 0, {"x", "y", "z"}},  // a line holds a character however narrow
  };
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.columns), c.lines) << '"' << c.text << "\" in " << c.columns;
}

// Each line is as full as it can be: the next line's first word would not have fitted on it.
TEST(MessageBoxText, ALongMessageFillsEachLineAndKeepsEveryCharacter) {
  std::string text;
  for (int k = 0; k < 40; ++k)
    text += "word" + std::to_string(k) + (k % 7 == 0 ? " DataFolder/LoadingScreen/Very" : " ");
  const std::vector<String> lines = WrapText(BuiltInFont(), FromUtf8(text), 23 * Column());
  std::string seen, written;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = ToUtf8(lines[i]);
    EXPECT_LE(BuiltInFont().TextWidth(lines[i]), 23 * Column()) << line;
    if (i + 1 < lines.size()) {
      const std::string next = ToUtf8(lines[i + 1]);
      EXPECT_GT(line.size() + 1 + next.substr(0, next.find(' ')).size(), 23u) << line << " | " << next;
    }
    for (char c : line)
      if (c != ' ') seen += c;
  }
  for (char c : text)
    if (c != ' ') written += c;
  EXPECT_EQ(seen, written);
}

TEST(MessageBoxLayout, PartsLieInsideTheBoxApartFromEachOther) {
  const String text = FromUtf8(
      "Screen file 'DataFolder/LoadingScreen/LoadingScreen.AppScreen' needs an object 'Bar' of class 'TUIImage', "
      "but has none! App terminated.");
  for (const String& t : {String(u"OK?"), text}) {
    const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), t, 1280, 720);
    const SDL_Rect box{0, 0, l.width, l.height};
    EXPECT_TRUE(Contains(box, l.sign) && Contains(box, l.text) && Contains(box, l.button)) << ToUtf8(t);
    EXPECT_LE(l.sign.x + l.sign.w, l.text.x) << "the text starts right of the sign";
    EXPECT_LE(l.text.y + l.text.h, l.button.y) << "the button lies below the text";
    EXPECT_GE(l.width, 280);
    for (const String& line : l.lines) EXPECT_LE(BuiltInFont().TextWidth(line), l.text.w);
  }
  // The long message is broken into lines of at most 60 characters.
  const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), text, 1280, 720);
  EXPECT_GT(l.lines.size(), 1u);
  EXPECT_LE(l.text.w, 60 * Column());
}

TEST(MessageBoxLayout, ALargeScreenDrawsItLargerAndAnyScreenHoldsIt) {
  struct Case {
    int width, height, scale;
  };
  const String text(u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated.");
  const MessageBoxLayout one = LayOutMessageBox(BuiltInFont(), text, 0, 0);
  for (const Case& c :
       {Case{1280, 720, 1}, Case{1920, 1080, 1}, Case{2560, 1439, 1}, Case{2560, 1440, 2}, Case{3840, 2160, 3},
        Case{5120, 2880, 4}, Case{7680, 4320, 4}}) {
    const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), text, c.width, c.height);
    EXPECT_EQ(l.scale, c.scale) << c.height;
    EXPECT_EQ(l.width, one.width * c.scale) << c.height;
    EXPECT_EQ(l.button.h, one.button.h * c.scale) << c.height;
  }
  // Three thousand words on a small screen: the box fits it, its last line cut short.
  std::string many;
  for (int k = 0; k < 3000; ++k) many += "word ";
  const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), FromUtf8(many), 400, 300);
  EXPECT_LE(l.width, 400);
  EXPECT_LE(l.height, 300);
  ASSERT_FALSE(l.lines.empty());
  EXPECT_EQ(ToUtf8(l.lines.back()).substr(ToUtf8(l.lines.back()).size() - 3), "...");
  EXPECT_LE(BuiltInFont().TextWidth(l.lines.back()), l.text.w);
}

// The sign stands at the top beside a text higher than itself, and a text lower than the sign
// stands across its middle; a screen too narrow for the lines still gives them ten characters.
TEST(MessageBoxLayout, TheSignBesideTheTextAndLinesOfTenCharactersAtLeast) {
  std::string tall;
  for (int k = 0; k < 12; ++k) tall += "line" + std::to_string(k) + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool taller;  // the text is higher than the sign
  };
  for (const Case& c : {Case{"one line", "Something went wrong.", false}, Case{"twelve lines", tall, true}}) {
    SCOPED_TRACE(c.name);
    const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), FromUtf8(c.text), 1280, 720);
    EXPECT_EQ(l.text.h > l.sign.h, c.taller);
    if (c.taller) {
      EXPECT_EQ(l.sign.y, l.text.y) << "the sign stands at the text's top";
    } else {
      EXPECT_NEAR(l.text.y + l.text.h / 2.0, l.sign.y + l.sign.h / 2.0, 1.0) << "the text stands across the sign";
    }
  }
  const MessageBoxLayout narrow = LayOutMessageBox(BuiltInFont(), u"aaaaaaaaaabbbbbbbbbb cc", 120, 720);
  EXPECT_EQ(narrow.lines, (std::vector<String>{u"aaaaaaaaaa", u"bbbbbbbbbb", u"cc"}));
}

// On a screen that draws it twice as large, the box is the small one with each pixel doubled, but
// for its round sign, which is drawn finer.
TEST(MessageBoxPicture, TwiceAsLargeIsEachPixelDoubled) {
  const String text(u"Screen file 'DataFolder/Map/Map.AppScreen' needs an object 'Play' of class 'TUILightButton'.");
  const MessageBoxLayout small = LayOutMessageBox(BuiltInFont(), text, 1280, 720);
  const MessageBoxLayout large = LayOutMessageBox(BuiltInFont(), text, 2560, 1440);
  ASSERT_EQ(large.scale, 2);
  for (bool pressed : {false, true}) {
    const Pixmap one = DrawMessageBox(BuiltInFont(), small, true, pressed);
    const Pixmap two = DrawMessageBox(BuiltInFont(), large, true, pressed);
    ASSERT_EQ(two.width, 2 * one.width);
    ASSERT_EQ(two.height, 2 * one.height);
    int differ = 0;
    for (int y = 0; y < two.height; ++y)
      for (int x = 0; x < two.width; ++x)
        if (!Inside(large.sign, x, y) && two.At(x, y) != one.At(x / 2, y / 2)) ++differ;
    EXPECT_EQ(differ, 0) << (pressed ? "pressed" : "not pressed");
  }
}

// The ink of the picture (its dark pixels) lies only on the text's lines and in the button, each
// line of the text has some, and a pressed button is drawn otherwise.
TEST(MessageBoxPicture, TheTextAndTheLabelAreDrawnWhereTheLayoutPutsThem) {
  const String text(u"Can't open fullscreen. Try different desktop resolution, or play in a window as before.");
  for (int height : {720, 1440}) {
    const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), text, 1280 * height / 720, height);
    const Pixmap p = DrawMessageBox(BuiltInFont(), l, false, false);
    ASSERT_EQ(p.width, l.width);
    ASSERT_EQ(p.height, l.height);
    std::vector<int> inkPerLine(l.lines.size(), 0);
    int stray = 0, inButton = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (!IsInk(p.At(x, y))) continue;
        if (Inside(l.button, x, y)) {
          ++inButton;
        } else if (Inside(l.text, x, y) && (y - l.text.y) % l.lineStep < BuiltInFont().LineHeight() * l.scale) {
          ++inkPerLine[static_cast<size_t>((y - l.text.y) / l.lineStep)];
        } else {
          ++stray;
        }
      }
    EXPECT_EQ(stray, 0) << "ink outside the text's lines and the button at " << height << " lines";
    EXPECT_GT(inButton, 0) << "no label on the button";
    for (size_t i = 0; i < inkPerLine.size(); ++i) EXPECT_GT(inkPerLine[i], 0) << "line " << i << " is blank";
    const Pixmap pressed = DrawMessageBox(BuiltInFont(), l, false, true);
    const int x = l.button.x + l.button.w / 4, y = l.button.y + l.button.h / 2;
    EXPECT_NE(pressed.At(x, y), p.At(x, y)) << "a pressed button looks the same";
  }
}

TEST(MessageBoxInput, EnterEscapeAltF4TheCloseButtonAndAQuitAnswerIt) {
  const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), u"Something went wrong.", 1280, 720);
  struct Case {
    const char* name;
    SDL_Event event;
    bool answers;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const Case cases[] = {
      {"Enter", KeyDown(SDL_SCANCODE_RETURN, kBox), true},
      {"the second Enter some keyboards have", KeyDown(SDL_SCANCODE_RETURN2, kBox), true},
      {"the keypad's Enter", KeyDown(SDL_SCANCODE_KP_ENTER, kBox), true},
      {"Escape", KeyDown(SDL_SCANCODE_ESCAPE, kBox), true},
      {"left Alt with F4", KeyDown(SDL_SCANCODE_F4, kBox, KMOD_LALT), true},
      {"right Alt with F4", KeyDown(SDL_SCANCODE_F4, kBox, KMOD_RALT), true},
      {"F4 alone", KeyDown(SDL_SCANCODE_F4, kBox), false},
      {"Ctrl with F4", KeyDown(SDL_SCANCODE_F4, kBox, KMOD_LCTRL), false},
      {"a letter", KeyDown(SDL_SCANCODE_A, kBox), false},
      {"Space", KeyDown(SDL_SCANCODE_SPACE, kBox), false},
      {"Enter held from before the box", KeyDown(SDL_SCANCODE_RETURN, kBox, KMOD_NONE, true), false},
      {"Enter in the game's window", KeyDown(SDL_SCANCODE_RETURN, kGame), false},
      {"the close button", WindowEvent(SDL_WINDOWEVENT_CLOSE, kBox), true},
      {"the game's close button", WindowEvent(SDL_WINDOWEVENT_CLOSE, kGame), false},
      {"a picture to draw again", WindowEvent(SDL_WINDOWEVENT_EXPOSED, kBox), false},
      {"a quit request", quit, true},
  };
  for (const Case& c : cases) {
    MessageBoxInput input;
    EXPECT_EQ(MessageBoxAnsweredBy(c.event, kBox, l, input), c.answers) << c.name;
    EXPECT_EQ(input.quit, c.event.type == SDL_QUIT) << c.name;
  }
}

TEST(MessageBoxInput, AClickAnswersItWhenPressedAndLetGoOnOk) {
  const MessageBoxLayout l = LayOutMessageBox(BuiltInFont(), u"Something went wrong.", 1280, 720);
  const int inX = l.button.x + l.button.w / 2, inY = l.button.y + l.button.h / 2;
  const int edgeX = l.button.x + l.button.w - 1, edgeY = l.button.y + l.button.h - 1;
  const int outX = l.button.x - 1, outY = l.button.y - 1;
  struct Case {
    const char* name;
    SDL_Event down, up;
    bool pressed;  // OK drawn held down between the two
    bool answers;
  };
  const Case cases[] = {
      {"on OK", Button(true, kBox, inX, inY), Button(false, kBox, inX, inY), true, true},
      {"at OK's far corner", Button(true, kBox, edgeX, edgeY), Button(false, kBox, edgeX, edgeY), true, true},
      {"pressed beside OK", Button(true, kBox, outX, outY), Button(false, kBox, inX, inY), false, false},
      {"let go beside OK", Button(true, kBox, inX, inY), Button(false, kBox, outX, inY), true, false},
      {"with the right button", Button(true, kBox, inX, inY, SDL_BUTTON_RIGHT),
       Button(false, kBox, inX, inY, SDL_BUTTON_RIGHT), false, false},
      {"in the game's window", Button(true, kGame, inX, inY), Button(false, kGame, inX, inY), false, false},
  };
  for (const Case& c : cases) {
    MessageBoxInput input;
    EXPECT_FALSE(MessageBoxAnsweredBy(c.down, kBox, l, input)) << c.name;
    EXPECT_EQ(input.pressed, c.pressed) << c.name << ": OK drawn pressed";
    EXPECT_EQ(MessageBoxAnsweredBy(c.up, kBox, l, input), c.answers) << c.name;
    EXPECT_FALSE(input.pressed) << c.name;
  }
}

TEST(MessageBoxInput, EventsNameTheirWindow) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = kBox;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = kGame;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(EventWindowId(KeyDown(SDL_SCANCODE_A, kBox)), kBox);
  EXPECT_EQ(EventWindowId(Button(false, kGame, 0, 0)), kGame);
  EXPECT_EQ(EventWindowId(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, kGame)), kGame);
  EXPECT_EQ(EventWindowId(text), kBox);
  EXPECT_EQ(EventWindowId(motion), kGame);
  EXPECT_EQ(EventWindowId(quit), 0u);
}

// Every kind of event that belongs to a window names it, so the box never takes another window's
// event as its own, nor keeps one of its own for the program.
TEST(MessageBoxInput, EveryKindOfEventOfAWindowNamesIt) {
  struct Case {
    const char* name;
    Uint32 type;
    std::function<void(SDL_Event&, Uint32)> setWindow;
  };
  const Case cases[] = {
      {"a window event", SDL_WINDOWEVENT, [](SDL_Event& e, Uint32 w) { e.window.windowID = w; }},
      {"a key down", SDL_KEYDOWN, [](SDL_Event& e, Uint32 w) { e.key.windowID = w; }},
      {"a key up", SDL_KEYUP, [](SDL_Event& e, Uint32 w) { e.key.windowID = w; }},
      {"text being composed", SDL_TEXTEDITING, [](SDL_Event& e, Uint32 w) { e.edit.windowID = w; }},
      {"long text being composed", SDL_TEXTEDITING_EXT,
       [](SDL_Event& e, Uint32 w) { e.editExt.windowID = w; }},
      {"text typed", SDL_TEXTINPUT, [](SDL_Event& e, Uint32 w) { e.text.windowID = w; }},
      {"a pointer move", SDL_MOUSEMOTION, [](SDL_Event& e, Uint32 w) { e.motion.windowID = w; }},
      {"a button down", SDL_MOUSEBUTTONDOWN, [](SDL_Event& e, Uint32 w) { e.button.windowID = w; }},
      {"a button up", SDL_MOUSEBUTTONUP, [](SDL_Event& e, Uint32 w) { e.button.windowID = w; }},
      {"the wheel", SDL_MOUSEWHEEL, [](SDL_Event& e, Uint32 w) { e.wheel.windowID = w; }},
      {"a dropped file", SDL_DROPFILE, [](SDL_Event& e, Uint32 w) { e.drop.windowID = w; }},
      {"dropped text", SDL_DROPTEXT, [](SDL_Event& e, Uint32 w) { e.drop.windowID = w; }},
      {"a drop begun", SDL_DROPBEGIN, [](SDL_Event& e, Uint32 w) { e.drop.windowID = w; }},
      {"a drop ended", SDL_DROPCOMPLETE, [](SDL_Event& e, Uint32 w) { e.drop.windowID = w; }},
      {"the program's own event", SDL_USEREVENT + 3, [](SDL_Event& e, Uint32 w) { e.user.windowID = w; }},
  };
  for (const Case& c : cases) {
    for (const Uint32 window : {kBox, kGame}) {
      SDL_Event e{};
      e.type = c.type;
      c.setWindow(e, window);
      EXPECT_EQ(EventWindowId(e), window) << c.name;
    }
  }
  // Events of no window: the quit request, a joystick's.
  for (const Uint32 type : {Uint32(SDL_QUIT), Uint32(SDL_JOYAXISMOTION), Uint32(SDL_KEYMAPCHANGED)}) {
    SDL_Event e{};
    e.type = type;
    e.window.windowID = kBox;  // the bytes where a window's id would be
    EXPECT_EQ(EventWindowId(e), 0u) << type;
  }
}

// SDL's video on a driver that shows no window (as the headless one does): the box says so at once
// rather than wait for keys that can never come; the alarm ends a box that waits.
TEST(MessageBoxDeathTest, OnAVideoDriverThatShowsNoWindowNothingShows) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(5);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(3);
        std::exit(RunMessageBox(u"Error", u"Nobody sees this.", true) ? 4 : 0);
      },
      testing::ExitedWithCode(0), "");
}
