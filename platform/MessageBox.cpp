#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/WindowSystem.h"

namespace platform {
namespace {

// Sizes in pixels of a box drawn at scale 1.
constexpr int kMargin = 20;  // around the sign and the text
constexpr int kSignSide = 32;
constexpr int kSignGap = 14;  // between the sign and the text
constexpr int kColumns = 60;  // the widest line, in characters of the monospaced font
constexpr int kLineGap = 3;   // added to the font's own line height
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 12;  // around the button, and beside its label
constexpr int kStripHeight = kButtonHeight + 2 * kButtonPadding;
constexpr int kMinimumWidth = 280;
// The font is drawn twice as large from a screen of 1440 lines on, three times from 2160.
constexpr int kLinesPerScale = 720;
constexpr int kLargestScale = 4;

constexpr uint32_t kPaper = Argb(255, 0xFF, 0xFF, 0xFF);
constexpr uint32_t kStrip = Argb(255, 0xF0, 0xF0, 0xF0);
constexpr uint32_t kEdge = Argb(255, 0x9A, 0x9A, 0x9A);
constexpr uint32_t kInk = Argb(255, 0x1F, 0x1F, 0x1F);
constexpr uint32_t kErrorSign = Argb(255, 0xD3, 0x2F, 0x2F);
constexpr uint32_t kInformationSign = Argb(255, 0x1E, 0x6F, 0xD9);
constexpr uint32_t kButtonFace = Argb(255, 0xE5, 0xE5, 0xE5);
constexpr uint32_t kButtonRing = Argb(255, 0x00, 0x78, 0xD7);  // the default button's: Enter presses it
constexpr uint32_t kPressedFace = Argb(255, 0xCC, 0xE4, 0xF7);
constexpr uint32_t kPressedRing = Argb(255, 0x00, 0x54, 0x99);

constexpr char16_t kOk[] = u"OK";
constexpr char16_t kCut[] = u"...";

bool IsSpace(char16_t c) { return c == u' '; }

// The character at i; its length in code units (a surrogate pair is one character) goes to `length`.
char32_t CharAt(StringView text, size_t i, size_t& length) {
  const char16_t c = text[i];
  length = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000 ? 2 : 1;
  return length == 2 ? 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00) : c;
}

String RightTrimmed(StringView text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  return String(text.substr(0, end));
}

// One paragraph (no line break in it) broken into lines. The font has no kerning, so a line's
// width is the sum of its characters' advances.
void WrapParagraph(Font& font, StringView paragraph, int maxWidth, std::vector<String>& lines) {
  std::vector<int> advance(paragraph.size(), 0);  // at each character's first code unit
  std::vector<size_t> length(paragraph.size(), 1);
  for (size_t i = 0; i < paragraph.size(); i += length[i])
    advance[i] = font.GetGlyph(CharAt(paragraph, i, length[i]))->advance;
  size_t start = 0;
  for (;;) {
    int width = 0;
    size_t i = start, lastSpace = String::npos;  // the first space after the line's last word
    while (i < paragraph.size()) {
      const size_t n = length[i];
      if (i > start && width + advance[i] > maxWidth) break;  // a line holds one character at least
      if (IsSpace(paragraph[i]) && i > start && !IsSpace(paragraph[i - 1])) lastSpace = i;
      width += advance[i];
      i += n;
    }
    if (i >= paragraph.size()) {
      lines.push_back(RightTrimmed(paragraph.substr(start)));
      return;
    }
    // Broken at the last space before the edge; a word wider than a line where the edge cuts it.
    const size_t end = IsSpace(paragraph[i]) || lastSpace == String::npos ? i : lastSpace;
    lines.push_back(RightTrimmed(paragraph.substr(start, end - start)));
    start = end;
    while (start < paragraph.size() && IsSpace(paragraph[start])) ++start;
    if (start >= paragraph.size()) return;
  }
}

// The pixels of the rectangle, clipped to the picture.
void FillRect(Pixmap& p, const SDL_Rect& r, uint32_t colour) {
  const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  const int x1 = std::min(p.width, r.x + r.w), y1 = std::min(p.height, r.y + r.h);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) p.At(x, y) = colour;
}

// A frame `thickness` pixels wide just inside the rectangle.
void FrameRect(Pixmap& p, const SDL_Rect& r, int thickness, uint32_t colour) {
  FillRect(p, {r.x, r.y, r.w, thickness}, colour);
  FillRect(p, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  FillRect(p, {r.x, r.y, thickness, r.h}, colour);
  FillRect(p, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

uint32_t Blend(uint32_t under, uint32_t over, unsigned coverage) {
  const auto channel = [&](int shift) {
    const unsigned a = under >> shift & 0xFF, b = over >> shift & 0xFF;
    return (a * (255 - coverage) + b * coverage + 127) / 255;
  };
  return Argb(255, channel(16), channel(8), channel(0));
}

// The part of each pixel of the rectangle that `inside` covers (four by four samples a pixel),
// laid over the picture in the colour.
void FillShape(Pixmap& p, const SDL_Rect& r, uint32_t colour, const std::function<bool(double, double)>& inside) {
  for (int y = std::max(0, r.y); y < std::min(p.height, r.y + r.h); ++y)
    for (int x = std::max(0, r.x); x < std::min(p.width, r.x + r.w); ++x) {
      unsigned hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
      if (hits) p.At(x, y) = Blend(p.At(x, y), colour, hits * 255 / 16);
    }
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The error's white cross or the information's white "i" on a round sign.
void DrawSign(Pixmap& p, const SDL_Rect& r, bool isError) {
  const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0, radius = r.w / 2.0;
  FillShape(p, r, isError ? kErrorSign : kInformationSign,
            [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; });
  if (isError) {
    const double arm = radius * 0.36, half = radius * 0.11;
    FillShape(p, r, kPaper, [&](double x, double y) {
      return SegmentDistance(x, y, cx - arm, cy - arm, cx + arm, cy + arm) <= half ||
             SegmentDistance(x, y, cx - arm, cy + arm, cx + arm, cy - arm) <= half;
    });
  } else {
    const double half = radius * 0.11;
    FillShape(p, r, kPaper, [&](double x, double y) {
      return std::hypot(x - cx, y - (cy - radius * 0.42)) <= radius * 0.14 ||
             (std::abs(x - cx) <= half && y >= cy - radius * 0.16 && y <= cy + radius * 0.52);
    });
  }
}

// One line of text with its top at y; each pixel of the font drawn scale x scale.
void DrawLine(Pixmap& p, Font& font, StringView line, int x, int y, int scale, uint32_t colour) {
  int pen = x;
  for (size_t i = 0, n = 1; i < line.size(); i += n) {
    const Glyph* g = font.GetGlyph(CharAt(line, i, n));
    const int left = pen + g->bearingX * scale, top = y + (font.Ascent() - g->bearingY) * scale;
    for (int gy = 0; gy < g->height; ++gy)
      for (int gx = 0; gx < g->width; ++gx) {
        const unsigned coverage = g->coverage[static_cast<size_t>(gy) * g->width + gx];
        if (coverage == 0) continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            const int px = left + gx * scale + sx, py = top + gy * scale + sy;
            if (px >= 0 && py >= 0 && px < p.width && py < p.height)
              p.At(px, py) = Blend(p.At(px, py), colour, coverage);
          }
      }
    pen += g->advance * scale;
  }
}

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// ---- The box on screen

bool HasDisplayEnv() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The desktop's drivers, where a window can be seen and typed into.
bool DriverShowsBoxes(const char* driver) {
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool Paint(SDL_Window* window, const Pixmap& picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
  SDL_Surface* from =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height,
                                         32, picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!from) return false;
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(from, nullptr, surface, nullptr);
  SDL_FreeSurface(from);
  return SDL_UpdateWindowSurface(window) == 0;
}

// The keyboard focus to the window, where the window system lets it be given now. Without a
// window manager nobody else gives it.
void GiveFocus(SDL_Window* window) {
  SDL_RaiseWindow(window);
  if (SystemWindowViewable(window)) SDL_SetWindowInputFocus(window);
}

// The events of the program's other windows that came while the box showed; the pointer's
// moves over them are left out (the next one says where it is), and a flood is cut short.
constexpr size_t kKeptEvents = 1024;

bool ShowBox(StringView title, StringView text, bool isError) {
  Font& font = *Font::BuiltIn();
  // The program's window (or the one the player was typing into), which the box stands over.
  SDL_Window* parent = DisplayWindow() ? DisplayWindow() : SDL_GetKeyboardFocus();
  const bool parentFocused = parent && SDL_GetKeyboardFocus() == parent;
  int display = parent ? SDL_GetWindowDisplayIndex(parent) : 0;
  if (display < 0) display = 0;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0) usable = {};
  const MessageBoxLayout layout = LayOutMessageBox(font, text, usable.w, usable.h);

  int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display), y = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
  if (parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN)) {
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = px + (pw - layout.width) / 2;
    y = py + (ph - layout.height) / 2;
    if (usable.w > 0 && usable.h > 0) {
      x = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - layout.width));
      y = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - layout.height));
    }
  }
  const std::string title8 = ToUtf8(title);
  SDL_Window* box = SDL_CreateWindow(title8.c_str(), x, y, layout.width, layout.height, SDL_WINDOW_HIDDEN);
  if (!box) return false;
  const Uint32 id = SDL_GetWindowID(box);
  if (parent) SDL_SetWindowModalFor(box, parent);
  // The program may draw a pointer of its own and hide the system's; the box needs the system's.
  const int pointerWas = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_ShowWindow(box);

  MessageBoxInput input;
  Pixmap picture = DrawMessageBox(font, layout, isError, false);
  bool shown = Paint(box, picture);
  bool drawnPressed = false, focusAsked = false, answered = false;
  std::vector<SDL_Event> kept;
  while (shown && !answered) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100) == 1) {
      if (MessageBoxAnsweredBy(e, id, layout, input)) {
        answered = true;
      } else if (EventWindowId(e) == id) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          shown = Paint(box, picture);
          // Shown on screen now: a window manager may have given it the focus, and without one
          // it has it from SDL; it is asked for once more where neither has come to pass.
          if (!focusAsked && SDL_GetKeyboardFocus() != box) GiveFocus(box);
          focusAsked = true;
        }
      } else if (e.type != SDL_QUIT && e.type != SDL_MOUSEMOTION && kept.size() < kKeptEvents) {
        kept.push_back(e);
      }
    }
    // A hang-up answers the box as SDL's quit request does.
    if (TakeHangUp()) answered = input.quit = true;
    if (!answered && input.pressed != drawnPressed) {
      drawnPressed = input.pressed;
      picture = DrawMessageBox(font, layout, isError, drawnPressed);
      shown = Paint(box, picture);
    }
  }

  SDL_DestroyWindow(box);
  SDL_ShowCursor(pointerWas);
  // Without a window manager the focus would stay nowhere.
  if (parentFocused && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) &&
      !(SDL_GetWindowFlags(parent) & SDL_WINDOW_MINIMIZED))
    GiveFocus(parent);
  for (SDL_Event& e : kept) SDL_PushEvent(&e);
  if (input.quit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return shown;
}

}  // namespace

std::vector<String> WrapText(Font& font, StringView text, int maxWidth) {
  std::vector<String> lines;
  String paragraph;
  for (char16_t c : text) {
    if (c == u'\n') {
      WrapParagraph(font, paragraph, maxWidth, lines);
      paragraph.clear();
    } else if (c == u'\t') {
      paragraph += u' ';
    } else if (c != u'\r') {
      paragraph += c;
    }
  }
  WrapParagraph(font, paragraph, maxWidth, lines);
  return lines;
}

MessageBoxLayout LayOutMessageBox(Font& font, StringView text, int screenWidth, int screenHeight) {
  MessageBoxLayout l;
  l.scale = std::clamp(screenHeight / kLinesPerScale, 1, kLargestScale);
  const int s = l.scale;
  // The room the screen leaves, in pixels of the font: nine tenths of it.
  const int roomX = screenWidth > 0 ? screenWidth * 9 / 10 / s : 1 << 20;
  const int roomY = screenHeight > 0 ? screenHeight * 9 / 10 / s : 1 << 20;
  const int chromeX = 2 * kMargin + kSignSide + kSignGap;
  const int column = font.GetGlyph(U'M')->advance;
  const int lineWidth = std::max(10 * column, std::min(kColumns * column, roomX - chromeX));
  l.lines = WrapText(font, text, lineWidth);

  const int step = font.LineHeight() + kLineGap;
  const int maxLines = std::max(1, (roomY - 2 * kMargin - kStripHeight + kLineGap) / step);
  if (static_cast<int>(l.lines.size()) > maxLines) {
    l.lines.resize(static_cast<size_t>(maxLines));
    String& last = l.lines.back();
    while (!last.empty() && font.TextWidth(last + kCut) > lineWidth) last.pop_back();
    last += kCut;
  }
  int textWidth = 0;
  for (const String& line : l.lines) textWidth = std::max(textWidth, font.TextWidth(line));
  const int textHeight = static_cast<int>(l.lines.size()) * step - kLineGap;
  const int content = std::max(kSignSide, textHeight);
  const int buttonWidth = std::max(kButtonWidth, font.TextWidth(kOk) + 2 * kButtonPadding);
  const int width = std::max({kMinimumWidth, chromeX + textWidth, buttonWidth + 2 * kButtonPadding});
  const int height = 2 * kMargin + content + kStripHeight;

  l.width = width * s;
  l.height = height * s;
  l.lineStep = step * s;
  l.sign = {kMargin * s, (kMargin + (content - kSignSide) / 2) * s, kSignSide * s, kSignSide * s};
  if (textHeight > kSignSide) l.sign.y = kMargin * s;
  l.text = {(kMargin + kSignSide + kSignGap) * s, (kMargin + (content - textHeight) / 2) * s, textWidth * s,
            textHeight * s};
  l.button = {(width - kButtonPadding - buttonWidth) * s, (height - kStripHeight + kButtonPadding) * s, buttonWidth * s,
              kButtonHeight * s};
  return l;
}

Pixmap DrawMessageBox(Font& font, const MessageBoxLayout& l, bool isError, bool pressed) {
  Pixmap p(l.width, l.height, kPaper);
  const int s = l.scale;
  const int stripTop = l.height - kStripHeight * s;
  FillRect(p, {0, stripTop, l.width, kStripHeight * s}, kStrip);
  // Without a window manager's frame the box must not melt into the window behind it.
  FrameRect(p, {0, 0, l.width, l.height}, s, kEdge);
  DrawSign(p, l.sign, isError);
  for (size_t i = 0; i < l.lines.size(); ++i)
    DrawLine(p, font, l.lines[i], l.text.x, l.text.y + static_cast<int>(i) * l.lineStep, s, kInk);
  FillRect(p, l.button, pressed ? kPressedFace : kButtonFace);
  FrameRect(p, l.button, s, pressed ? kPressedRing : kButtonRing);
  // Centred in pixels of the font, so that a larger box is the smaller one drawn larger.
  const int labelX = (l.button.w / s - font.TextWidth(kOk)) / 2, labelY = (l.button.h / s - font.LineHeight()) / 2;
  DrawLine(p, font, kOk, l.button.x + labelX * s, l.button.y + labelY * s, s, kInk);
  return p;
}

Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTEDITING_EXT: return e.editExt.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return e.type >= SDL_USEREVENT ? e.user.windowID : 0;
  }
}

bool MessageBoxAnsweredBy(const SDL_Event& e, Uint32 window, const MessageBoxLayout& layout, MessageBoxInput& input) {
  if (e.type == SDL_QUIT) {
    input.quit = true;
    return true;
  }
  if (EventWindowId(e) != window) return false;
  switch (e.type) {
    case SDL_KEYDOWN:
      // A key held since before the box showed repeats; only a new press answers.
      if (e.key.repeat) return false;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_ESCAPE: return true;
        case SDL_SCANCODE_F4: return (e.key.keysym.mod & KMOD_ALT) != 0;
        default: return false;
      }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) input.pressed = Inside(layout.button, e.button.x, e.button.y);
      return false;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      const bool wasPressed = input.pressed;
      input.pressed = false;
      return wasPressed && Inside(layout.button, e.button.x, e.button.y);
    }
    case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_CLOSE;
    default: return false;
  }
}

bool RunMessageBox(StringView title, StringView text, bool isError) {
  // A fault while a box shows (the box's own, say) gets no second one over it.
  static bool showing = false;
  if (showing) return false;
  bool started = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (!HasDisplayEnv() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started = true;
  }
  bool shown = false;
  if (DriverShowsBoxes(SDL_GetCurrentVideoDriver())) {
    showing = true;
    shown = ShowBox(title, text, isError);
    showing = false;
  }
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

}  // namespace platform
