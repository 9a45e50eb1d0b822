#pragma once
// Recording of drawing calls, for tests of code that draws. While a DrawRecorder lives, every call
// of the drawing layer is logged with its arguments and the whole drawing state at the call; with
// no display open nothing else happens, so engine code can be tested without a window.
#include <string>
#include <vector>

#include "platform/Draw.h"

namespace platform {

enum class DrawOp { Cls, Rect, Line, Oval, Text, Image, SubImage, Flip, Grab };
const char* DrawOpName(DrawOp op);

// One recorded call.
struct DrawCall {
  DrawOp op = DrawOp::Cls;
  std::vector<float> args;  // the call's numbers in order (frame and flags excluded)
  String text;              // Text
  Ref<Image> image;         // Image, SubImage
  int frame = 0;            // Image, SubImage
  DrawState state;          // as it was at the call
};

// Records while it lives; the newest recorder takes the calls, and an older one resumes when the
// newer one ends.
class DrawRecorder {
public:
  DrawRecorder();
  ~DrawRecorder();
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  const std::vector<DrawCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

  // The recorder taking calls now, or null.
  static DrawRecorder* Active();
  void Record(DrawCall call) { calls_.push_back(std::move(call)); }

private:
  std::vector<DrawCall> calls_;
  DrawRecorder* previous_ = nullptr;
};

}  // namespace platform
