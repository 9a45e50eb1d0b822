#pragma once
// Raster animations: named, numbered lists of frames, each naming one image of a frame strip by
// index with the time it stays on screen, kept in object blocks as one line of text each; and the
// per-frame weights of a cross-dissolve over such a strip.
#include <vector>

#include "engine/presentation/media/AppImage.h"
#include "platform/Rtti.h"

// One frame of a raster animation: which frame image, for how long, and whether it is mirrored.
class TRasterAnimFrame : public Object {
  QT_CLASS(TRasterAnimFrame);
  int ImageIndex = 0;  // index into the widget's frame images
  int FrameTime = 0;   // ms the frame stays
  int DrawDir = 0;     // 1 draws the frame mirrored horizontally

  virtual Ref<TRasterAnimFrame> Copy();
  // "ImageIndex" D "FrameTime" D "DrawDir": 3D120D0.
  virtual String Save();
  // Only an upper-case "D" separates; what follows the last one is the direction.
  virtual void Load(StringView text);
};

// A named, numbered animation: its frames in playing order.
class TRasterAnim : public Object {
  QT_CLASS(TRasterAnim);
  int Id = 0;
  String Name;
  std::vector<Ref<TRasterAnimFrame>> Frames;

  // Same id and name, a copy of every frame.
  virtual Ref<TRasterAnim> Copy();
  // The frame's index in Frames; 0 when it is not there.
  virtual int GetFrameIndex(const Ref<TRasterAnimFrame>& frame);
  virtual void SwapFramesIndex(int i, int j);
  virtual void SwapFrames(const Ref<TRasterAnimFrame>& a, const Ref<TRasterAnimFrame>& b);
  virtual void AddFrame(const Ref<TRasterAnimFrame>& frame);
  // A frame not in the list leaves it unchanged.
  virtual void RemoveFrame(const Ref<TRasterAnimFrame>& frame);
  virtual void RemoveFrameIndex(int i);
  // Id "|" Name "|" and the frames' texts separated by single blanks: 2|Walk|0D100D0 1D100D0.
  virtual String Save();
  // Replaces Frames with one new frame per piece of the text cut at single blanks.
  virtual void LoadFrames(StringView text);
  // Pieces missing from the text leave their fields as they are.
  virtual void Load(StringView text);
};

// Turns a progress 0..1 into weights of the n = weights.size() frames, keeping the weights between
// calls so that the previous frame stays under the one fading in. A progress outside 0..1 indexes
// past the weights and faults.
void ComputeFrameWeights(float per, std::vector<float>& weights, int fadeOut);
// Draws each image whose weight is not 0 at (x, y) with that weight as the drawing alpha, later
// frames over earlier ones.
void DrawFrameWeights(const std::vector<Ref<TAppImage>>& images, float per, std::vector<float>& weights, float x,
                      float y);
