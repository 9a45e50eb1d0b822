// The polled keyboard, mouse and window state, driven by scripted SDL events.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Input.h"

using namespace platform;

namespace {

// SDL marks the presses it generates while a key is held with a nonzero repeat, and the code under
// test tells them from real presses by it.
SDL_Event Key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  return e;
}

// The copy stops one byte short of the array, so the zero from the initialisation ends the text.
// Longer text is cut without notice, so tests keep each piece short.
SDL_Event Text(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  utf8.copy(e.text.text, sizeof e.text.text - 1);
  return e;
}

// The time is in milliseconds, as SDL stamps its events. It matters to the tests that compare a
// click with a change of focus; the others leave it at 0.
SDL_Event Button(Uint8 sdlButton, bool down, int x = 0, int y = 0, Uint32 at = 0) {
  SDL_Event e{};
  e.button.timestamp = at;
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = sdlButton;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// With a flipped direction SDL reports the opposite sign, so a flipped 3 has to count as -3.
SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Window(SDL_WindowEventID id, Uint32 at = 0) {
  SDL_Event e{};
  e.window.timestamp = at;
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

// The events go straight to HandleEvent without passing through SDL's queue, so no window or SDL
// subsystem is needed.
void Feed(const std::vector<SDL_Event>& events) {
  for (const auto& e : events) HandleEvent(e);
}

// GetChar gives 0 once the queue is empty, which ends the loop. Draining also leaves the queue
// empty for the next check.
std::u16string DrainChars() {
  std::u16string out;
  while (int c = GetChar()) out += static_cast<char16_t>(c);
  return out;
}

// Input state belongs to the process and not to a test object, so whatever one test leaves held,
// queued or requested would reach the next without this reset.
class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    FlushKeys();
    FlushMouse();
    ClearCloseRequest();
    // Flushing does not touch focus, minimised state or pointer position, so events set them. Both
    // window events are needed, because the window counts as active only when it has the focus and
    // is not minimised.
    Feed({Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_RESTORED), Motion(0, 0)});
  }
};

}  // namespace

// Each key is pressed, queried and released before the next one. That lets Return and the keypad's
// Enter share code 13 and still count one hit each.
TEST_F(InputTest, ScancodesGiveWindowsVirtualKeys) {
  struct Case {
    SDL_Scancode sc;
    int vk;
    int generic;  // also hit and held, or 0
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A', 0},          {SDL_SCANCODE_Z, 'Z', 0},
      {SDL_SCANCODE_1, '1', 0},          {SDL_SCANCODE_9, '9', 0},
      {SDL_SCANCODE_0, '0', 0},          {SDL_SCANCODE_F1, 112, 0},
      {SDL_SCANCODE_F4, 115, 0},         {SDL_SCANCODE_F12, 123, 0},
      {SDL_SCANCODE_LSHIFT, 160, 16},    {SDL_SCANCODE_RSHIFT, 161, 16},
      {SDL_SCANCODE_LCTRL, 162, 17},     {SDL_SCANCODE_RCTRL, 163, 17},
      {SDL_SCANCODE_LALT, 164, 18},      {SDL_SCANCODE_RALT, 165, 18},
      {SDL_SCANCODE_LEFT, 37, 0},        {SDL_SCANCODE_UP, 38, 0},
      {SDL_SCANCODE_RIGHT, 39, 0},       {SDL_SCANCODE_DOWN, 40, 0},
      {SDL_SCANCODE_RETURN, 13, 0},      {SDL_SCANCODE_KP_ENTER, 13, 0},
      {SDL_SCANCODE_ESCAPE, 27, 0},      {SDL_SCANCODE_BACKSPACE, 8, 0},
      {SDL_SCANCODE_TAB, 9, 0},          {SDL_SCANCODE_SPACE, 32, 0},
      {SDL_SCANCODE_KP_0, 96, 0},        {SDL_SCANCODE_KP_9, 105, 0},
      {SDL_SCANCODE_KP_MULTIPLY, 106, 0}, {SDL_SCANCODE_KP_PLUS, 107, 0},
      {SDL_SCANCODE_KP_MINUS, 109, 0},   {SDL_SCANCODE_KP_PERIOD, 110, 0},
      {SDL_SCANCODE_KP_DIVIDE, 111, 0},  {SDL_SCANCODE_GRAVE, 192, 0},
      {SDL_SCANCODE_MINUS, 189, 0},      {SDL_SCANCODE_EQUALS, 187, 0},
      {SDL_SCANCODE_SEMICOLON, 186, 0},  {SDL_SCANCODE_APOSTROPHE, 222, 0},
      {SDL_SCANCODE_COMMA, 188, 0},      {SDL_SCANCODE_PERIOD, 190, 0},
      {SDL_SCANCODE_SLASH, 191, 0},      {SDL_SCANCODE_BACKSLASH, 220, 0},
      {SDL_SCANCODE_LEFTBRACKET, 219, 0}, {SDL_SCANCODE_RIGHTBRACKET, 221, 0},
      {SDL_SCANCODE_NONUSBACKSLASH, 226, 0}, {SDL_SCANCODE_INSERT, 45, 0},
      {SDL_SCANCODE_DELETE, 46, 0},      {SDL_SCANCODE_HOME, 36, 0},
      {SDL_SCANCODE_END, 35, 0},         {SDL_SCANCODE_PAGEUP, 33, 0},
      {SDL_SCANCODE_PAGEDOWN, 34, 0},    {SDL_SCANCODE_CAPSLOCK, 20, 0},
      {SDL_SCANCODE_NUMLOCKCLEAR, 144, 0}, {SDL_SCANCODE_PAUSE, 19, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    HandleEvent(Key(c.sc, true));
    EXPECT_TRUE(KeyDown(c.vk));
    EXPECT_EQ(KeyHit(c.vk), 1);
    EXPECT_EQ(KeyHit(c.vk), 0) << "a query clears the count";
    // The generic code keeps a count of its own: reading the hit of left Shift (160) does not use
    // up the one of Shift (16).
    if (c.generic) {
      EXPECT_TRUE(KeyDown(c.generic));
      EXPECT_EQ(KeyHit(c.generic), 1);
    }
    HandleEvent(Key(c.sc, false));
    EXPECT_FALSE(KeyDown(c.vk));
    if (c.generic) {
      EXPECT_FALSE(KeyDown(c.generic));
    }
  }
  EXPECT_FALSE(KeyDown(VK_LMENU)) << "right Alt is not the left one";
  // 0 stands for no key, as it does in the table's last column.
  EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0);
}

TEST_F(InputTest, HitsCountPressesNotRepeats) {
  // Six events, but only two real presses: the two repeats in between add nothing.
  Feed({Key(SDL_SCANCODE_S, true), Key(SDL_SCANCODE_S, true, true), Key(SDL_SCANCODE_S, true, true),
        Key(SDL_SCANCODE_S, false), Key(SDL_SCANCODE_S, true), Key(SDL_SCANCODE_S, false)});
  EXPECT_EQ(KeyHit('S'), 2);
  EXPECT_FALSE(KeyDown('S'));
  // Out-of-range codes are no key at all.
  EXPECT_EQ(KeyHit(-1), 0);
  // Codes run from 0 to 255, so 256 is the first one past the end.
  EXPECT_EQ(KeyHit(256), 0);
  EXPECT_FALSE(KeyDown(1000));
}

TEST_F(InputTest, GenericModifierHeldWhileEitherSideIs) {
  // Letting go of the left Shift must not release the generic one while the right is still down,
  // so a single up event cannot simply clear it.
  Feed({Key(SDL_SCANCODE_LSHIFT, true), Key(SDL_SCANCODE_RSHIFT, true), Key(SDL_SCANCODE_LSHIFT, false)});
  EXPECT_TRUE(KeyDown(VK_SHIFT));
  EXPECT_FALSE(KeyDown(VK_LSHIFT));
  // Both sides counted towards the generic key, even though the second was pressed while the first
  // was still held.
  EXPECT_EQ(KeyHit(VK_SHIFT), 2);
  HandleEvent(Key(SDL_SCANCODE_RSHIFT, false));
  EXPECT_FALSE(KeyDown(VK_SHIFT));
}

TEST_F(InputTest, CharacterQueueFollowsTextAndControlKeys) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::u16string typed;
  };
  // Printable characters come from text events, while Backspace, Return and Escape are queued from
  // their key presses. Repeats add characters here although they add no hits. The character beyond
  // 16 bits is dropped whole and not split into two surrogates.
  const std::vector<Case> cases = {
      {"plain text", {Text("ab"), Text("C")}, u"abC"},
      {"16-bit characters", {Text("\xC3\xA9\xE2\x82\xAC")}, u"\u00E9\u20AC"},
      {"beyond 16 bits dropped", {Text("x\xF0\x9F\x98\x80y")}, u"xy"},
      {"control keys", {Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_RETURN, true),
                        Key(SDL_SCANCODE_KP_ENTER, true), Key(SDL_SCANCODE_ESCAPE, true)}, u"\b\r\r\x1B"},
      {"held backspace repeats", {Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_BACKSPACE, true, true)}, u"\b\b"},
      {"in typing order", {Text("h"), Key(SDL_SCANCODE_BACKSPACE, true), Text("i"), Key(SDL_SCANCODE_RETURN, true)},
       u"h\bi\r"},
      {"other keys type nothing", {Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_TAB, true), Key(SDL_SCANCODE_F1, true)},
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys of the previous case were never released, and the flush clears them together with the
    // queue.
    FlushKeys();
    Feed(c.events);
    // Peeking must leave the character in place, since the drain below still expects the complete
    // text.
    EXPECT_EQ(PeekChar(), c.typed.empty() ? 0 : c.typed[0]);
    EXPECT_EQ(DrainChars(), c.typed);
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(PeekChar(), 0);
  }
}

TEST_F(InputTest, CharacterQueueHolds256) {
  // One character per event, 44 more than fit. The last one kept has index 255, and 255 % 26 is
  // 21, so it is 'v'.
  for (int i = 0; i < 300; ++i) HandleEvent(Text(std::string(1, static_cast<char>('a' + i % 26))));
  const std::u16string typed = DrainChars();
  ASSERT_EQ(typed.size(), 256u);
  EXPECT_EQ(typed[0], u'a');
  EXPECT_EQ(typed[255], static_cast<char16_t>(u'a' + 255 % 26)) << "the oldest are kept, later ones dropped";
  // The ring wraps without losing order.
  Feed({Text("xy")});
  EXPECT_EQ(DrainChars(), u"xy");
}

TEST_F(InputTest, FlushKeysForgetsHitsHeldKeysAndCharacters) {
  // No release events follow, so only the flush can account for the keys being up afterwards.
  Feed({Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_F4, true), Text("q")});
  FlushKeys();
  EXPECT_EQ(KeyHit(VK_F4), 0);
  EXPECT_FALSE(KeyDown(VK_LMENU));
  EXPECT_FALSE(KeyDown(VK_MENU));
  EXPECT_EQ(GetChar(), 0);
}

// A key held while the game flushes the keyboard (a pop-up closing, a change of screen) sends no
// second press: the next poll finds it still down on the keyboard and holds it again, with no
// press counted. A key let go meanwhile stays up, and nothing is held while the window has no focus.
TEST_F(InputTest, AKeyStillDownAfterAFlushIsHeldAgainFromTheNextPoll) {
  std::vector<int> down = {SDL_SCANCODE_D, SDL_SCANCODE_LALT};
  // The source answers for the physical keyboard, so the test decides what is really down. It
  // refers to the local vector and therefore has to be removed before the test ends.
  SetKeyboardSource([&down](int sc) { return std::find(down.begin(), down.end(), sc) != down.end(); });
  // S is pressed by event but missing from the source, like a key let go without its release being
  // seen.
  Feed({Key(SDL_SCANCODE_D, true), Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_S, true)});
  FlushKeys();
  EXPECT_FALSE(KeyDown('D')) << "the flush forgets what it held";
  // The flush only clears the record. The poll is what asks the source and takes up D and left Alt
  // again.
  PollSystem();
  EXPECT_TRUE(KeyDown('D'));
  EXPECT_TRUE(KeyDown(VK_LMENU));
  EXPECT_TRUE(KeyDown(VK_MENU)) << "the generic Alt follows";
  EXPECT_FALSE(KeyDown('S')) << "let go at the keyboard";
  EXPECT_EQ(KeyHit('D'), 0) << "holding on is no new press";
  EXPECT_EQ(KeyHit(VK_MENU), 0);

  // The source still reports D as down here, so the missing focus alone must keep the poll from
  // holding it.
  Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  FlushKeys();
  PollSystem();
  EXPECT_FALSE(KeyDown('D')) << "held while another window has the focus";
  Feed({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  // Removes the source while the vector it reads is still alive.
  SetKeyboardSource({});
}

TEST_F(InputTest, MouseButtonsPositionAndWheel) {
  // The wheel position is a running total that the fixture does not reset, so only the change is
  // compared.
  const int z0 = MouseZ();
  Feed({Motion(10, 20), Button(SDL_BUTTON_LEFT, true, 11, 21), Button(SDL_BUTTON_LEFT, false, 11, 21),
        Button(SDL_BUTTON_LEFT, true, 12, 22), Button(SDL_BUTTON_RIGHT, true), Button(SDL_BUTTON_RIGHT, false),
        Button(SDL_BUTTON_MIDDLE, true, 40, 50), Button(SDL_BUTTON_X1, true), Wheel(2), Wheel(-1),
        Wheel(3, true), Motion(300, 200)});
  EXPECT_EQ(MouseX(), 300);
  EXPECT_EQ(MouseY(), 200);
  EXPECT_EQ(MouseZ() - z0, 2 - 1 - 3);
  // Left went down twice. Its last event is a press, which is why it still counts as held below.
  EXPECT_EQ(MouseHit(1), 2);
  EXPECT_EQ(MouseHit(1), 0) << "a query clears the count";
  EXPECT_TRUE(MouseDown(1));
  // The numbering differs from SDL's, where the middle button is 2 and the right one 3: here right
  // is 2 and middle is 3.
  EXPECT_EQ(MouseHit(2), 1);
  EXPECT_FALSE(MouseDown(2));
  EXPECT_EQ(MouseHit(3), 1);
  EXPECT_TRUE(MouseDown(3));
  EXPECT_EQ(MouseHit(0), 0);
  // The extra button X1 was pressed above, yet it gets no number: 4 is out of range and reads as
  // nothing.
  EXPECT_EQ(MouseHit(4), 0);
  EXPECT_FALSE(MouseDown(4));

  Feed({Button(SDL_BUTTON_LEFT, true, 300, 200)});
  FlushMouse();
  EXPECT_EQ(MouseHit(1), 0) << "a press before the flush is forgotten";
  EXPECT_FALSE(MouseDown(1));
  EXPECT_FALSE(MouseDown(3));
  EXPECT_EQ(MouseX(), 300) << "the position survives a flush";
}

TEST_F(InputTest, WindowActiveAndCloseRequests) {
  struct Case {
    SDL_WindowEventID event;
    bool active;
  };
  // The rows build on each other. A focus gained while minimised does not make the window active
  // by itself, but it is remembered, so the restore after it does. Maximising ends the minimised
  // state as well.
  const Case cases[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, true},
      {SDL_WINDOWEVENT_MINIMIZED, false},  {SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT_RESTORED, true},    {SDL_WINDOWEVENT_MINIMIZED, false},
      {SDL_WINDOWEVENT_MAXIMIZED, true},
  };
  EXPECT_TRUE(WindowActive());
  for (const Case& c : cases) {
    HandleEvent(Window(c.event));
    EXPECT_EQ(WindowActive(), c.active) << "after window event " << int(c.event);
  }

  EXPECT_FALSE(CloseRequested());
  HandleEvent(Window(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(CloseRequested());
  EXPECT_TRUE(CloseRequested()) << "reading does not clear it";
  ClearCloseRequest();
  EXPECT_FALSE(CloseRequested());
  // SDL's quit event carries no window, and it must raise the same request as closing the window
  // does.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  HandleEvent(quit);
  EXPECT_TRUE(CloseRequested());
}

// Left Alt with F4, Enter or S is a window key: the chord is noted once, and the key counts no hit
// and types nothing, though SDL sends the key's character along. With right Alt the key is an
// ordinary one.
TEST_F(InputTest, LeftAltWithAWindowKeyIsAChordAndNoKeyPress) {
  struct Case {
    SDL_Scancode key;
    int vk;
    bool (*take)();
    const char* text;  // the character SDL sends with the key
    char16_t typed;    // what the key types without left Alt
  };
  const Case cases[] = {{SDL_SCANCODE_F4, VK_F4, TakeQuitChord, "", 0},
                        {SDL_SCANCODE_RETURN, VK_RETURN, TakeFullScreenChord, "", 13},
                        {SDL_SCANCODE_S, 'S', TakeStretchChord, "s", u's'}};
  // Lets each case query all three chords and so notice one that is noted under the wrong name.
  bool (*const takes[])() = {TakeQuitChord, TakeFullScreenChord, TakeStretchChord};
  // The key's press, and its character when it types one.
  const auto press = [](const Case& c, bool repeat = false) {
    std::vector<SDL_Event> events{Key(c.key, true, repeat)};
    if (*c.text) events.push_back(Text(c.text));
    return events;
  };
  // Neither the fixture nor a query of another chord is relied on to clear them, so each is taken
  // once and its result ignored.
  for (bool (*take)() : takes) take();  // chords other tests left
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    FlushKeys();
    Feed({Key(SDL_SCANCODE_LALT, true)});
    Feed(press(c));
    // The function pointers are compared, so exactly the case's own chord must answer true. Each
    // call also clears what it reports.
    for (bool (*take)() : takes) EXPECT_EQ(take(), take == c.take) << "only its own chord is noted";
    EXPECT_FALSE(c.take()) << "taking clears it";
    // Left Alt is still held here, so without the check for repeats this would be noted as a
    // second chord.
    Feed(press(c, true));
    Feed({Key(c.key, false), Key(SDL_SCANCODE_LALT, false)});
    EXPECT_FALSE(c.take()) << "the key's repeat is no new chord";
    EXPECT_EQ(KeyHit(c.vk), 0);
    EXPECT_EQ(GetChar(), 0);

    // The same key with right Alt must count one hit and type its usual character, which for F4 is
    // none.
    Feed({Key(SDL_SCANCODE_RALT, true)});
    Feed(press(c));
    Feed({Key(c.key, false), Key(SDL_SCANCODE_RALT, false)});
    EXPECT_FALSE(c.take());
    EXPECT_EQ(KeyHit(c.vk), 1);
    EXPECT_EQ(GetChar(), c.typed);
  }
  // Only the chord's own character is dropped: what is typed after it, with left Alt still held
  // or not, is typing, also where SDL sent no character with the chord.
  const SDL_Event alt = Key(SDL_SCANCODE_LALT, true), altUp = Key(SDL_SCANCODE_LALT, false);
  const SDL_Event s = Key(SDL_SCANCODE_S, true), sUp = Key(SDL_SCANCODE_S, false), x = Key(SDL_SCANCODE_X, true);
  // The dropped character must not be waited for too long. In the last two rows none came with the
  // chord, and the next one typed, "x" or "z", must still get through.
  const struct {
    const char* what;
    std::vector<SDL_Event> events;
    std::u16string typed;
  } after[] = {
      {"typed after the chord's character", {alt, s, Text("s"), sUp, x, Text("x"), altUp, Text("y")}, u"xy"},
      {"another key with left Alt held", {alt, s, sUp, x, Text("x")}, u"x"},
      {"typed once left Alt is let go", {alt, s, sUp, altUp, Text("z")}, u"z"},
  };
  for (const auto& c : after) {
    FlushKeys();
    Feed(c.events);
    EXPECT_EQ(DrainChars(), c.typed) << c.what;
    // Releases whatever the sequence left down. An up event for a key that is already up changes
    // nothing that is checked here.
    Feed({Key(SDL_SCANCODE_X, false), altUp});
    // S with left Alt noted a chord in each row, and it is taken so that none is left for later
    // tests.
    TakeStretchChord();
  }
}

TEST_F(InputTest, FocusLossReleasesHeldKeys) {
  // The release events go to the window that received the focus, so none are fed: losing the focus
  // has to release the keys by itself.
  Feed({Key(SDL_SCANCODE_LALT, true), Key(SDL_SCANCODE_TAB, true), Window(SDL_WINDOWEVENT_FOCUS_LOST),
        Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_FALSE(KeyDown(VK_LMENU)) << "Alt+Tab away must not leave Alt held";
  EXPECT_FALSE(KeyDown(VK_MENU));
  EXPECT_EQ(KeyHit(VK_TAB), 1) << "presses made before the loss still count";
}

TEST_F(InputTest, ClickThatBringsTheFocusBackIsNoPress) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int hits;  // left presses counted
  };
  // The fixed times, 1000 and 2000, are the reference for the clicks in the table. A press 250 ms
  // after the gain is still dropped and one 400 ms after it counts, so the limit lies between the
  // two.
  const SDL_Event lost = Window(SDL_WINDOWEVENT_FOCUS_LOST, 1000);
  const SDL_Event gained = Window(SDL_WINDOWEVENT_FOCUS_GAINED, 2000);
  // A click can be delivered before the focus event it caused, so the press at 1990 is dropped
  // too. One press is dropped for each return of the focus: the second click at 2160 counts
  // although it falls within the time limit. The last row gains a focus that was not lost before,
  // so nothing is dropped.
  const Case cases[] = {
      {"the focus comes with the click", {lost, gained, Button(SDL_BUTTON_LEFT, true, 5, 5, 2000)}, 0},
      {"the click just after the focus", {lost, gained, Button(SDL_BUTTON_LEFT, true, 5, 5, 2250)}, 0},
      {"the click before the focus", {lost, Button(SDL_BUTTON_LEFT, true, 5, 5, 1990), gained}, 0},
      {"a click well after the focus", {lost, gained, Button(SDL_BUTTON_LEFT, true, 5, 5, 2400)}, 1},
      {"only the first click is dropped",
       {lost, gained, Button(SDL_BUTTON_LEFT, true, 5, 5, 2000), Button(SDL_BUTTON_LEFT, false, 5, 5, 2080),
        Button(SDL_BUTTON_LEFT, true, 5, 5, 2160)},
       1},
      {"a focus the window never lost", {Window(SDL_WINDOWEVENT_FOCUS_GAINED, 2000), Button(SDL_BUTTON_LEFT, true, 5, 5, 2000)},
       1},
  };
  for (const Case& c : cases) {
    // Forgets the button that the previous case left held, which would otherwise disturb the check
    // for a held button.
    FlushMouse();
    Feed(c.events);
    EXPECT_EQ(MouseHit(1), c.hits) << c.what;
    // Each sequence ends with a press, so the button is held exactly when that press was counted.
    EXPECT_EQ(MouseDown(1), c.hits == 1) << c.what << ": a dropped press is not held either";
  }
  // The right button uses up the one dropped press, so the left press 10 ms later is counted
  // normally.
  Feed({Button(SDL_BUTTON_LEFT, false, 5, 5, 3000), lost, gained, Button(SDL_BUTTON_RIGHT, true, 5, 5, 2000),
        Button(SDL_BUTTON_LEFT, true, 5, 5, 2010)});
  EXPECT_EQ(MouseHit(2), 0) << "any button can bring the focus back";
  EXPECT_EQ(MouseHit(1), 1);
}

TEST_F(InputTest, PollSystemDrainsSdlQueue) {
  // Unlike the other tests this one goes through SDL's own queue, which needs the events subsystem
  // but no video or window.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Event key = Key(SDL_SCANCODE_GRAVE, true);
  SDL_Event text = Text("z");
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  // One poll must take both events and handle them as if they had been fed directly.
  PollSystem();
  EXPECT_EQ(KeyHit(VK_OEM_3), 1);
  EXPECT_EQ(GetChar(), 'z');
  SDL_Event left;
  EXPECT_EQ(SDL_PollEvent(&left), 0) << "every event was taken";
  // Balances the start above, since SDL counts how often a subsystem was started.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(InputTest, PointerVisibilityIsKept) {
  HidePointer();
  EXPECT_FALSE(PointerShown());
  // Shows the pointer again, which also leaves it visible for the tests that follow.
  ShowPointer();
  EXPECT_TRUE(PointerShown());
}

// A hang-up, taken, is a close request at the next poll, and the program lives on; once no longer
// taken it ends the program again, as one ignored before (nohup) is still ignored. Each in a
// process of its own: the hang-ups are real signals.
TEST(HangUpDeathTest, ATakenHangUpIsACloseRequestAndAnIgnoredOneStaysIgnored) {
  // This style runs the test program afresh for each child instead of continuing from a bare fork,
  // so threads of the parent cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The signal itself only leaves a mark. The request must be absent right after it and present
  // after the poll, or the child exits with 3.
  EXPECT_EXIT(
      {
        ClearCloseRequest();
        StartTakingHangUps();
        std::raise(SIGHUP);
        const bool before = CloseRequested();
        PollSystem();
        std::exit(!before && CloseRequested() ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
  // Stopping restores the default action, so the signal kills the child before it reaches the exit
  // with 0.
  EXPECT_EXIT(
      {
        StartTakingHangUps();
        StopTakingHangUps();
        std::raise(SIGHUP);
        std::exit(0);
      },
      testing::KilledBySignal(SIGHUP), "");
  // An ignored signal leaves no mark, because starting finds the earlier setting and does not
  // replace it. The child therefore survives, and the poll raises no request.
  EXPECT_EXIT(
      {
        ClearCloseRequest();
        std::signal(SIGHUP, SIG_IGN);
        StartTakingHangUps();
        std::raise(SIGHUP);
        PollSystem();
        std::exit(CloseRequested() ? 3 : 0);
      },
      testing::ExitedWithCode(0), "");
}
