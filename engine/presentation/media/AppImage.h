#pragma once
// Images the engine draws: each a rectangle of a texture (one picture file, loaded once, shared
// and cached by path without regard to case) with its own handle, draw scale and flags. A texture
// may come with an atlas description listing named sub-images, addressed as "path|name"; grids of
// equal cells and timed frame animations are built on the same classes. The module functions are
// Null-safe, so a missing image draws nothing.
#include <vector>

#include "engine/core/appcore/AppAsset.h"
#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppFont.h"
#include "platform/Image.h"
#include "platform/Rtti.h"

class TAppImage;

// One picture file with the sub-images its atlas description lists.
class TAppTexture : public Object {
  QT_CLASS(TAppTexture);
  TAppTexture();
  ~TAppTexture() override;

  String Url;
  int Flags = platform::kImageDefaultFlags;
  std::vector<Ref<TAppImage>> images;  // the atlas's sub-images, in file order
  Ref<platform::Image> Img;            // Null until loaded, and for a picture that could not be
  int isLoaded = 0;

  // Drops the pixels of a loaded texture.
  virtual void Free();
  virtual void LoadDataXML(StringView file);
  virtual void LoadDataTXT(StringView file);
  // Reads the ".xml" beside the picture, else the ".txt", else lists nothing.
  virtual void LoadData();
  // Loads the pixels once (those decoded ahead when they were asked for); a picture that cannot
  // be loaded leaves Img Null.
  virtual void Load();
  // Has the picture decoded on a worker thread while it is not loaded, for a Load soon after.
  void DecodeAhead();
  // The picture is not wanted soon after all: its pixels decoded ahead are let go.
  void ForgetDecodedAhead();
  // The first listed sub-image of exactly the trimmed name (names are kept in upper case), or Null.
  virtual Ref<TAppImage> GetImage(StringView name);
  virtual std::vector<Ref<TAppImage>> GetImageArray();
  // A new image of the whole picture.
  virtual Ref<TAppImage> CreateSingle();
  String ToString() const;

  // How many loaded images draw from the pixels: the texture keeps them while any does.
  int LoadedImages() const { return holders_; }

private:
  friend class TAppImage;
  int holders_ = 0;
};

// A texture cut into a grid of equal cells.
class TAppImagePack : public TAppTexture {
  QT_CLASS(TAppImagePack);
  std::vector<Ref<TAppImage>> Array;
  int Cols = 0;
  int Rows = 0;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;

  // One cell image per cell, row by row, numbered from 1.
  virtual void LoadFirst();
  // The pixels, then each cell's place and size in them.
  void Load() override;
};

// A pack whose cells are handed out as an array.
class TAppImageArray : public TAppImagePack {
  QT_CLASS(TAppImageArray);
  virtual void MakeArray();
};

class TAppImageFramesInside : public TAppImagePack {
  QT_CLASS(TAppImageFramesInside);
};

// A pack whose cells are the frames of one platform image, each drawn whole.
class TAppImageFrames : public TAppImagePack {
  QT_CLASS(TAppImageFrames);
  int Width = 0;   // the picture's size in pixels, given by the creator
  int Height = 0;
  int CellWidth = 0;
  int CellHeight = 0;
  int CellCount = 0;

  void LoadFirst() override;
  // The picture cut into CellCount frames of CellWidth x CellHeight.
  void Load() override;
  virtual void MakeArray();
};

// A named rectangle of a texture with its handle, draw scale and flags.
class TAppImage : public TAppAsset {
  QT_CLASS(TAppImage);
  TAppImage();
  ~TAppImage() override;

  Ref<TAppTexture> Texture;
  int Flags = platform::kImageDefaultFlags;
  int isSingle = 0;      // 1: the whole platform image (or one of its frames)
  int isMidHandled = 0;  // 1: the handle stays at the centre
  int x = 0, y = 0, w = 0, h = 0;
  int Handle_X = 0, Handle_Y = 0;
  float DrawScaleX = 1.0f, DrawScaleY = 1.0f;
  int Frame = 0;

  // Releases the texture's pixels unless another loaded image of it still draws from them.
  void OnFree() override;
  // Loads the texture and places the handle; a whole picture that cannot be loaded is fatal.
  void OnLoad() override;

  // rows x cols new rectangle images of equal size, row by row; none (and a warning) for a count
  // below 1.
  virtual std::vector<Ref<TAppImage>> CutInto(int cols, int rows);
  virtual String GetTheUrl();
  virtual void SetHandle(int hx, int hy);
  virtual void MidHandle();
  virtual void DrawNoTex(float px, float py);
  virtual void DrawNotLoaded(float px, float py);
  virtual void DrawNoWH(float px, float py);
  // The source rectangle (sx, sy, sw, sh) into the target (px, py, pw, ph).
  virtual void DrawSub(float px, float py, float pw, float ph, float sx, float sy, float sw, float sh, int hx,
                       int hy);
  // The image's Frame at (px, py), scaled by the draw scale on top of the drawing scale; frame is
  // not used, and a non-zero flag draws no rectangle image.
  virtual void Draw(float px, float py, int frame = 0, int flag = 0);
  // Whether Draw draws the texture's whole picture at Frame from the handle (so a caller drawing many
  // at once may draw it the same way); not where Draw does anything else (an animation, a cut-out,
  // a picture not loaded, no such frame).
  bool DrawsWhole() const;
  // w and h, times the draw scale unless raw.
  virtual int GetWidth(int raw = 0);
  virtual int GetHeight(int raw = 0);
  virtual int GetHandleX();
  virtual int GetHandleY();
  virtual void SetDrawScale(float sx, float sy);
  // The whole picture of the Url's texture, loaded at once.
  virtual void Reload();

  // The texture's pixels are kept for this image until it is freed (idempotent).
  void HoldTexture();
  void ReleaseTexture();
  bool HoldsTexture() const { return !held_.IsNull(); }

private:
  Ref<TAppTexture> held_;  // the texture this image keeps the pixels of
};

// A timed frame animation over images cut from a grid.
class TAppImageAnim : public TAppImage {
  QT_CLASS(TAppImageAnim);
  std::vector<int> Frames;  // indices into FramesImage, in play order
  std::vector<Ref<TAppImage>> FramesImage;
  std::vector<int> FramesTime;  // ms each entry of Frames stays
  int CurrFrame = 0;
  int CurrTime = 0;  // the application time at which the next entry is due

  void Draw(float px, float py, int frame = 0, int flag = 0) override;
};

// The cache of textures by path, without regard to case; textures live as long as the process.
class ImagesManager : public Object {
  QT_CLASS(ImagesManager);
  // The cached texture of the path, else a new one with its atlas read and, unless loadLater, its
  // pixels loaded. A cached texture keeps the flags it was made with.
  static Ref<TAppTexture> GetAppTexture(StringView path, int flags, int loadLater);
  static const std::vector<Ref<TAppTexture>>& Textures();
};

// ---- Making images

// A picture path, or "path|name" of a sub-image its atlas lists, with path macros; Null for an
// empty url, a whole picture that cannot be loaded at once, or a name the atlas does not list.
Ref<TAppImage> LoadAppImage(StringView url, int flags = platform::kImageDefaultFlags, int loadLater = 0,
                            float scaleX = 1.0f, float scaleY = 1.0f);
// Every sub-image the atlas of the picture lists, with the pixels loaded.
std::vector<Ref<TAppImage>> LoadAtlasImages(StringView url, int flags = platform::kImageDefaultFlags, int loadFlag = 0,
                                            float scaleX = 1.0f, float scaleY = 1.0f);
// The cells of a grid of cols x rows over the picture, row by row (not cached).
std::vector<Ref<TAppImage>> CreateImageArray(StringView url, int cols, int rows, int flags = platform::kImageDefaultFlags,
                                             int loadLater = 0, float scaleX = 1.0f, float scaleY = 1.0f);
// The same as frames of one platform image of width x height pixels.
std::vector<Ref<TAppImage>> CreateImageFrames(StringView url, int width, int height, int cols, int rows,
                                              int flags = platform::kImageDefaultFlags, int loadLater = 0,
                                              float scaleX = 1.0f, float scaleY = 1.0f);
Ref<TAppImagePack> CreateImagePack(StringView url, int cols, int rows, int flags = platform::kImageDefaultFlags,
                                   int loadLater = 0, float scaleX = 1.0f, float scaleY = 1.0f);
// Frames text: entries separated by " ", each an index or "index,ms"; an entry without a time
// takes the last time given before it (0 at first).
Ref<TAppImageAnim> CreateImageAnim(StringView url, int cols, int rows, StringView framesText,
                                   int flags = platform::kImageDefaultFlags, int loadLater = 0, float scaleX = 1.0f,
                                   float scaleY = 1.0f);
std::vector<Ref<TAppImage>> CutAppImage(StringView url, int cols, int rows);
// The loaded whole pictures among images copied side by side onto one new texture, so that draws of
// them can share a batch: the same images as sub-images, in order, with their handles, draw scales
// and flags. Each copy is framed by its own edge pixels, so smooth scaling reads at its edges what
// the picture's own texture gives there. An entry that is Null, not a plain one-frame picture or
// not loaded, or whose flags differ from the first picture's, is kept as it is, and so is a list
// with fewer than two pictures to move. The pictures moved are freed (their pixels stay while
// another image draws from them); the new images are never freed: no file holds their page.
std::vector<Ref<TAppImage>> PackAppImages(const std::vector<Ref<TAppImage>>& images);

// ---- Null-safe drawing and measuring

void DrawAppImage(const Ref<TAppImage>& image, float x, float y, int frame = 0, int flag = 0);
void DrawAppImageRect(const Ref<TAppImage>& image, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, int hx = 0, int hy = 0);
void MidHandleAppImage(const Ref<TAppImage>& image);
void SetAppImageHandle(const Ref<TAppImage>& image, int x, int y);
int AppImageWidth(const Ref<TAppImage>& image, int raw = 0);
int AppImageHeight(const Ref<TAppImage>& image, int raw = 0);

// ---- Drawing state from key values

void SetColorRGB(const Ref<TRGB>& color);
void SetColorRGBA(const Ref<TRGB>& color);
void SetScaleRotationTFR(const Ref<TTFR>& t);
void AddTransformTFR(const Ref<TTFR>& t);
void MultiplyTransformTFR(const Ref<TTFR>& t);
void AddRotation(float degrees);
void AddScale(float sx, float sy);
void MultiplyRotation(float factor);
void MultiplyScale(float sx, float sy);
// Makes the font current; nothing for Null.
void SetAppFont(const Ref<TAppFont>& font);
