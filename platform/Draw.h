#pragma once
// The 2D drawing layer. It keeps the drawing state (colour, alpha, blend mode, rotation, scale,
// origin, clip viewport, virtual resolution, font, clear colour, line width), every part of which
// reads back, and draws rectangles, lines, ovals, text and images as triangles through
// SDL_RenderGeometry, batched per texture and blend mode. Coordinates are virtual: the virtual
// resolution is stretched over the whole display, and the origin is added to every position.
// Rotation and scale turn a shape about its draw point (an image about its handle). With no
// display open the state still works and nothing is drawn (see DrawRecorder). Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Pixmap.h"
#include "platform/String.h"

namespace platform {


// Blend modes by the numbers the data files store. Any other number draws as alpha blending.
inline constexpr int kMaskBlend = 1;   // no blending; drawn where alpha is at least 0.5
inline constexpr int kSolidBlend = 2;  // no blending
inline constexpr int kAlphaBlend = 3;  // source alpha over one minus source alpha (the default)
inline constexpr int kLightBlend = 4;  // source colour times source alpha added
inline constexpr int kShadeBlend = 5;  // destination colour multiplied by the source colour

// A clip rectangle in virtual units.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// Everything the drawing layer keeps between calls, exactly as last set.
struct DrawState {
  int red = 255, green = 255, blue = 255;  // drawn clamped to 0..255
  float alpha = 1.0f;                      // drawn clamped to 0..1
  int blend = kAlphaBlend;
  float rotation = 0.0f;  // degrees, clockwise on screen
  float scaleX = 1.0f, scaleY = 1.0f;
  float originX = 0.0f, originY = 0.0f;
  Viewport viewport;
  float virtualWidth = 0.0f, virtualHeight = 0.0f;
  int clsRed = 0, clsGreen = 0, clsBlue = 0;
  float lineWidth = 1.0f;  // in display pixels
  Ref<Font> font;          // Null: the built-in font
};

const DrawState& GetDrawState();
// Defaults (white, alpha 1, alpha blending, no rotation, scale 1, origin 0, black clear colour,
// line width 1, no font) with the virtual resolution and viewport over the whole display.
void ResetDrawState();

void SetColor(int red, int green, int blue);
void GetColor(int& red, int& green, int& blue);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(int mode);
int GetBlend();
void SetRotation(float degrees);
float GetRotation();
void SetScale(float x, float y);
void GetScale(float& x, float& y);
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
// Drawing and Cls are clipped to it.
void SetViewport(int x, int y, int width, int height);
void GetViewport(int& x, int& y, int& width, int& height);
// The virtual area that covers the whole display; sizes of 0 or less are ignored.
void SetVirtualResolution(float width, float height);
float VirtualResolutionWidth();
float VirtualResolutionHeight();
void SetClsColor(int red, int green, int blue);
void GetClsColor(int& red, int& green, int& blue);
void SetLineWidth(float width);
float GetLineWidth();
void SetFont(const Ref<Font>& font);
// Null when none is set (text is then drawn and measured in the built-in font).
Ref<Font> GetFont();

// Display pixels to virtual units and back (the origin is not involved): the mouse side turns
// pointer positions into virtual ones with these.
void PixelToVirtual(float px, float py, float& vx, float& vy);
void VirtualToPixel(float vx, float vy, float& px, float& py);

// Fills the viewport with the clear colour.
void Cls();
// Filled rectangle from (x, y), w x h before rotation and scale.
void DrawRect(float x, float y, float w, float h);
// Line from (x1, y1) to (x2, y2), both end pixels included, line width pixels thick.
void DrawLine(float x1, float y1, float x2, float y2);
// Filled oval in the box from (x, y), w x h.
void DrawOval(float x, float y, float w, float h);
// Text in the current font with the top-left of its first line at (x, y); "\n" starts a line.
void DrawText(StringView text, float x, float y);
// Widest line and total height of the text in the current font, as DrawText draws it.
int TextWidth(StringView text);
int TextHeight(StringView text);
// A whole frame with its top-left at (x, y) minus the image's handle.
void DrawImage(const Ref<Image>& image, float x, float y, int frame = 0);
// One draw of an image among many: where, scaled, turned, tinted and faded.
struct Sprite {
  float x = 0, y = 0;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;
  float alpha = 1;
  int red = 255, green = 255, blue = 255;
};
// For each sprite in turn: SetAlpha, SetRotation, SetScale and SetColor from it, then DrawImage at
// its place, all under `blend`; the same pictures and the same drawing state after, in one call
// for what draws thousands of them a frame.
void DrawImages(const Ref<Image>& image, int frame, int blend, const Sprite* sprites, size_t count);
// The source rectangle (sx, sy, sw, sh) of a frame stretched over the target w x h placed at
// (x, y); the handle (hx, hy) is the point of the target, in target units, drawn at (x, y).
void DrawSubImageRect(const Ref<Image>& image, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, float hx = 0, float hy = 0, int frame = 0);

// Sends queued drawing to the renderer and presents the frame (sync as PresentDisplay).
void Flip(int sync = -1);
// A rectangle of the back buffer in display pixels (clipped to it), alpha 255.
Pixmap GrabPixmap(int x, int y, int width, int height);
// The same as a new image; Null when nothing could be read.
Ref<Image> GrabImage(int x, int y, int width, int height, int flags = kImageDefaultFlags);

// Sends queued drawing to the renderer; for code that then uses the renderer directly.
void FlushDrawing();
// Drops queued drawing and every glyph cache (the renderer is being replaced).
void DiscardDrawing();
// Number of SDL_RenderGeometry calls made so far (benchmarks and batching tests).
int64_t DrawBatchesFlushed();

struct KeptQuad;

// A run of draws kept as the quads it queued, so that a caller whose drawing has not changed
// queues the same quads again instead of working them out anew. Between Keep and EndKeep every
// quad queued is copied; Replay queues the copies in their order through the same steps, so the
// batches and the frame are those the same draws would give, and leaves the drawing state as the
// run left it. A run with a recorder on, with a line, an oval or a clear in it, or across a
// flush or a texture's change keeps nothing. One run is kept at a time.
class KeptDraws {
public:
  KeptDraws();
  ~KeptDraws();
  KeptDraws(const KeptDraws&) = delete;
  KeptDraws& operator=(const KeptDraws&) = delete;

  // Starts keeping (what was kept is dropped); false when another run is being kept or nothing
  // can be drawn.
  bool Keep();
  // Ends the run Keep started.
  void EndKeep();
  // Queues the kept quads again: true when it did, false (nothing queued, the state untouched)
  // when nothing is kept, a recorder is on, or the drawing state at the start, the display or a
  // texture changed since the run was kept.
  bool Replay();
  void Drop();

private:
  std::vector<KeptQuad> quads_;
  DrawState start_, end_;
  const void* renderer_ = nullptr;
  int displayWidth_ = 0, displayHeight_ = 0;
  int64_t textureChanges_ = -1;
  bool kept_ = false;
  bool broken_ = false;
  friend struct KeptDrawsAccess;
};

}  // namespace platform
