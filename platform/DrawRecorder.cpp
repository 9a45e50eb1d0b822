#include "platform/DrawRecorder.h"

namespace platform {
namespace {

DrawRecorder* g_active = nullptr;

}  // namespace

const char* DrawOpName(DrawOp op) {
  switch (op) {
    case DrawOp::Cls: return "Cls";
    case DrawOp::Rect: return "Rect";
    case DrawOp::Line: return "Line";
    case DrawOp::Oval: return "Oval";
    case DrawOp::Text: return "Text";
    case DrawOp::Image: return "Image";
    case DrawOp::SubImage: return "SubImage";
    case DrawOp::Flip: return "Flip";
    case DrawOp::Grab: return "Grab";
  }
  return "?";
}

DrawRecorder::DrawRecorder() : previous_(g_active) { g_active = this; }

DrawRecorder::~DrawRecorder() {
  // Recorders end in the reverse order of their start; one ending out of turn just unlinks itself.
  if (g_active == this) {
    g_active = previous_;
    return;
  }
  for (DrawRecorder* r = g_active; r; r = r->previous_)
    if (r->previous_ == this) {
      r->previous_ = previous_;
      break;
    }
}

DrawRecorder* DrawRecorder::Active() { return g_active; }

}  // namespace platform
