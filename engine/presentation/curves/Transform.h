#pragma once
// Transforms: TTFR keys giving scale x, scale y and rotation at any position 0 to 1, straight
// segments eased by one of seven curves or quadratic and cubic ones; their text form ("#" between
// keys), the text files they are kept in, the editor's library ("Transforms.txt" in the editor
// folder) and its graphs.
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"

// Scale and rotation over a position, from TTFR keys normally in ascending order of Position.
class TTransform : public Object {
  QT_CLASS(TTransform);
  // Taken as given, never copied; every edit builds a new array.
  std::vector<Ref<TTFR>> tfr;
  float position = 0;  // kept for the owner

  // Shared by every transform: PutToVar's scratch key, and the pair FindTwo found with the
  // fraction between them.
  static inline Ref<TTFR> Scratch;
  static inline Ref<TTFR> FoundA, FoundB;
  static inline float FoundPer = 0;

  static std::vector<Ref<TTransform>>& EditorTransforms();
  // The library becomes "Transforms.txt" of the editor folder when it exists.
  static void SetupEditor();
  static void SaveAllTransforms();

  virtual void Free();
  virtual Ref<TTransform> Copy() const;
  // The index of key k itself; 0 when absent.
  virtual int GetIndex(const Ref<TTFR>& k) const;
  virtual Ref<TTFR> GetTfr(float t);
  // The blended sx, sy and Rotation at t.
  virtual void PutToVar(float& sx, float& sy, float& rotation, float t);
  // The values of the key below t, unblended.
  virtual void PutSolidToVar(float& sx, float& sy, float& rotation, float t);
  // The transform at t into out's sx, sy and Rotation; a one-key transform copies its key
  // (SetDataFromOtherTFR); one without keys leaves out as it is.
  virtual void PutTfr(const Ref<TTFR>& out, float t);
  virtual void PutIn(const Ref<TTFR>& k);
  virtual Ref<TTFR> SplitIn(float t);
  virtual void AddTFR(const Ref<TTFR>& k);
  // A bad index changes nothing.
  virtual void RemoveTFR(int i);
  // As TTrack::FindTwo, on Position.
  virtual void FindTwo(float t);
  // One new key per piece cut at "#", in text order; a damaged text (a piece that is no TTFR
  // text of 12 numbers) gives a warning and no keys.
  virtual void FromString(StringView text);
  virtual void Sort();
  static int TFRSortFunction(const Ref<TTFR>& a, const Ref<TTFR>& b);
  // Editor graphs: sx in red and sy in green over a grey middle line; DrawSolid as steps.
  virtual void DrawSolid(float x, float y, float w, float h);
  virtual void Draw(float x, float y, float w, float h);
  virtual float CountTrackX(float x, float p, float w);
  virtual float CountTrackY(float y, float v, float h);
  // v x h / 4 kept within -h/2 and h/2.
  virtual float CountValue(float v, float h);
  virtual String ToString() const;
};

// A transform holding that very array; of exactly two keys, a second key at Position 0 moves to 1.
Ref<TTransform> TransformFromTFRs(std::vector<Ref<TTFR>> keys);
Ref<TTransform> CreateIdentityTransform();
Ref<TTransform> CreateTransform(int rot1, int rot2, float sx1, float sx2, float sy1, float sy2);
Ref<TTransform> TransformFromString(StringView text);
String TransformToString(const Ref<TTransform>& t);
// A text file of one transform per line.
bool SaveTransforms(const std::vector<Ref<TTransform>>& transforms, StringView path);
// Every line that is not blank after trimming characters below 33.
std::vector<Ref<TTransform>> LoadTransforms(StringView path);

// The lines of a text file that are not blank once characters below 33 are trimmed, trimmed.
std::vector<String> ReadCurveLines(StringView path);
// The texts, each followed by "\n", saved as a text file.
bool SaveCurveLines(const std::vector<String>& lines, StringView path);
