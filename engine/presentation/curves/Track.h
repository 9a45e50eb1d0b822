#pragma once
// Motion tracks: TDim keys placed at positions 0 to 1 and sampled at any position as a straight,
// quadratic or cubic segment, with their one-line text form ("|" between keys), the block files
// they are kept in, and the editor's library of tracks ("Tracks.txt" in the editor folder).
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"

// A motion path of TDim keys, normally in ascending order of position.
class TTrack : public Object {
  QT_CLASS(TTrack);
  // Taken as given, never copied; every edit builds a new array.
  std::vector<Ref<TDim>> dim;

  // The pair FindTwo found (keys of the track searched) and the fraction between them, shared by
  // every track between a search and the blend that follows it.
  static inline Ref<TDim> FoundA, FoundB;
  static inline float FoundPer = 0;

  // The editor's library: "Tracks.txt" of the editor folder when it exists, else unchanged.
  static std::vector<Ref<TTrack>>& EditorTracks();
  static void SetupEditor();
  static void SaveAllTracks();

  virtual void Free();
  // A new track over copies of every key.
  virtual Ref<TTrack> Copy() const;
  // Editor view: each key, its control points and the straight legs between keys, then the
  // sampled route in steps of 0.01. The two arguments are not used.
  virtual void DrawRoute(float x, float y);
  // Editor button of track number n.
  virtual void Draw(float x, float y, float w, float h, int n);
  // The index of the key that is d itself; 0 when d is no key.
  virtual int GetIndex(const Ref<TDim>& d) const;
  virtual Ref<TDim> GetDim(float t);
  // The track at t into out: a one-key track copies its key; a track without keys leaves out as
  // it is; otherwise out's position becomes t and the segment starting at the key below t is
  // blended (straight: x, y, w, h; Bezier: x and y only).
  virtual void PutDim(const Ref<TDim>& out, float t);
  // Adds d as a key and sorts.
  virtual void PutIn(const Ref<TDim>& d);
  // A new key at t on the old path, added and returned.
  virtual Ref<TDim> SplitIn(float t);
  // Removes the key at index i of the sorted order and sorts the rest; a bad index changes
  // nothing.
  virtual void RemoveDim(int i);
  // Removes key d itself; nothing when d is no key.
  virtual void RemoveDimObj(const Ref<TDim>& d);
  virtual void Sort();
  // Orders keys ascending by position; positions closer than 0.001 compare equal.
  static int TrackSortFunction(const Ref<TDim>& a, const Ref<TDim>& b);
  // The first neighbouring keys in array order with key[i].position <= t < key[i + 1].position;
  // when none match, the last key twice with fraction 1.
  virtual void FindTwo(float t);
  // A new key per piece cut at "|", in text order. A damaged text (a piece that is no TDim text
  // of 2, 4 or 11 numbers) gives a warning and no keys.
  virtual void FromString(StringView text);
  virtual String ToString() const;
};

Ref<TTrack> TrackFromString(StringView text);
// A track holding that very array; of exactly two keys, a second key at position 0 moves to 1.
Ref<TTrack> TrackFromDims(std::vector<Ref<TDim>> keys);
// Keys (x1, y1) at 0 and (x2, y2) at 1; a control value other than kNoControlPoint makes the
// segment quadratic (first point) or cubic (second point).
inline constexpr float kNoControlPoint = -1000000.0f;
Ref<TTrack> CreateTrack(float x1, float y1, float x2, float y2, float cx1 = kNoControlPoint, float cy1 = 0,
                        float cx2 = kNoControlPoint, float cy2 = 0);
Ref<TTrack> CreateEmptyTrack();
Ref<TTrack> CreateStillTrack(float x, float y);
// A block file whose root holds one entry "Track" per track, its text form.
bool SaveTracks(const std::vector<Ref<TTrack>>& tracks, StringView path);
// One track per entry of the root, of any name.
std::vector<Ref<TTrack>> LoadTracks(StringView path);
// The text form alone, one byte per character.
bool SaveTrackText(const Ref<TTrack>& track, StringView path);
// The whole file's text without leading and trailing characters below 33.
Ref<TTrack> LoadTrackText(StringView path);
