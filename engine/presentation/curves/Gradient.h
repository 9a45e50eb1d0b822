#pragma once
// Gradients: TRGB keys giving a colour and alpha at any position 0 to 1, blended straight; their
// text form ("#" between keys), the text files they are kept in, the editor's library
// ("Gradients.txt" in the editor folder, else five presets), preview images and the checker
// backgrounds the editor draws them over.
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Pixmap.h"
#include "platform/Rtti.h"

// Colour and alpha over a position, from TRGB keys normally in ascending order of position.
class TGradient : public Object {
  QT_CLASS(TGradient);
  // Every gradient enters the library when it is made and leaves it when freed or destroyed.
  TGradient();
  TGradient(const TGradient&) = delete;
  TGradient& operator=(const TGradient&) = delete;
  ~TGradient() override;

  // Taken as given, never copied; every edit builds a new array.
  std::vector<Ref<TRGB>> rgb;
  float Position = 0;  // kept for the owner
  Ref<TAppImage> MiniImg;  // 100 x 1 preview

  // Shared by every gradient: PutToVar's scratch key, and the pair FindTwo found with the
  // fraction between them.
  static inline Ref<TRGB> Scratch;
  static inline Ref<TRGB> FoundA, FoundB;
  static inline float FoundPer = 0;

  // The library: every live gradient in the order they were made. It does not keep them alive,
  // so gradients made and dropped by the thousand (particles) never pile up in it; the editor's
  // own gradients are kept by SetupEditor.
  static std::vector<Ref<TGradient>> EditorGradients();
  static size_t EditorGradientCount();
  // The library becomes the gradients of "Gradients.txt" in the editor folder, or without it the
  // presets white to black, red to blue, fading rainbow, white fade-in and white fade-out.
  static void SetupEditor();
  static void SaveAllGradients();

  virtual void CreateMyImage();
  // No keys, and out of the library.
  virtual void Free();
  virtual Ref<TGradient> Copy() const;
  // rgb becomes copies of g's keys.
  virtual void CopyFrom(const Ref<TGradient>& g);
  // The index of key c itself; 0 when absent.
  virtual int GetIndex(const Ref<TRGB>& c) const;
  virtual Ref<TRGB> GetRGB(float t);
  virtual void PutToVar(int& r, int& g, int& b, float& a, float t);
  // The key below t, unblended.
  virtual void PutSolidToVar(int& r, int& g, int& b, float& a, float t);
  // The colour at t into out's r, g, b and a; a one-key gradient copies all of its key; one
  // without keys leaves out as it is.
  virtual void PutRGB(const Ref<TRGB>& out, float t);
  // Removes key c (and sorts), unless the gradient has only two keys.
  virtual void DeleteRGB(const Ref<TRGB>& c);
  virtual void PutIn(const Ref<TRGB>& c);
  virtual Ref<TRGB> SplitIn(float t);
  virtual void Sort();
  static int GradientSortFunction(const Ref<TRGB>& a, const Ref<TRGB>& b);
  // As TTrack::FindTwo, on position.
  virtual void FindTwo(float t);
  // One new key per piece cut at "#", in text order; a damaged text (a piece that is no TRGB text
  // of 6 numbers) gives a warning and no keys.
  virtual void FromString(StringView text);
  virtual String ToString() const;

private:
  bool listed_ = false;
};

// A gradient holding that very array.
Ref<TGradient> CreateGradient(std::vector<Ref<TRGB>> keys);
Ref<TGradient> GradientFromString(StringView text);
String GradientToString(const Ref<TGradient>& g);
// A text file of one gradient per line.
bool SaveGradients(const std::vector<Ref<TGradient>>& gradients, StringView path);
std::vector<Ref<TGradient>> LoadGradients(StringView path);
// The key positions of g1 and then of g2, sorted ascending.
std::vector<float> GradientKeyPositions(const Ref<TGradient>& g1, const Ref<TGradient>& g2);
// A key at each of those positions blending g1's colour there toward g2's by a random fraction.
Ref<TGradient> MixGradientsRandomly(const Ref<TGradient>& g1, const Ref<TGradient>& g2);
// 100 x 1: pixel x holds the colour at (x + 1) / 100.
platform::Pixmap GradientPixmap(const Ref<TGradient>& g);
Ref<TAppImage> GradientImage(const Ref<TGradient>& g);
// 1 x 256: row i white with alpha 1 - i / 255.
platform::Pixmap CreateAlphaRampPixmap();
// Strips of 1-unit rectangles in the gradient's colours: 101 samples 1 apart, or 400.
void DrawGradientStrip(const Ref<TGradient>& g, float x, float y, float h);
void DrawGradientStrip400(const Ref<TGradient>& g, float x, float y, float h);
// Grey and white checkers to show alpha against.
void DrawCheckerSmall(float x, float y);
void DrawCheckerLarge(float x, float y);
void DrawCheckerStrip(float x, float y, float h);

// The gradient's colour at position into out, or as a new colour.
void GradientColorInto(const Ref<TRGB>& out, const Ref<TGradient>& gradient, float position);
Ref<TRGB> GradientColor(const Ref<TGradient>& gradient, float position);

Ref<TGradient> GradientWhiteFadeIn();
Ref<TGradient> GradientWhiteFadeOut();
Ref<TGradient> GradientWhiteToClearBlack();
Ref<TGradient> GradientWhiteToBlack();
Ref<TGradient> GradientRedToBlue();
Ref<TGradient> GradientFadingRainbow();
Ref<TGradient> GradientFourColours();
Ref<TGradient> GradientEightColours();
Ref<TGradient> GradientRainbow();
