#pragma once
// The animated image widget: raster animations played over frame images cut from a grid picture,
// a multi-frame picture or an atlas. It replaces the widget update, so it has no over, hold or
// click states.
#include <vector>

#include "engine/presentation/ui/RasterAnim.h"
#include "engine/presentation/ui/UIImage.h"

// An image widget that plays one raster animation at a time over its frame images.
class TUIAnimImage : public TUIImage {
  QT_CLASS(TUIAnimImage);

  std::vector<Ref<TAppImage>> Frames;
  int Rows = 0, Cols = 0;
  int FrameW = 0, FrameH = 0;  // sizes given to the multi-frame loader
  int FramesCount = 0;
  std::vector<String> urls;  // element 0 is the picture used
  int LoadingTechnic = 0;    // 0 grid, 1 multi-frame picture, 2 atlas, 3 nothing is loaded
  std::vector<Ref<TRasterAnim>> Anims;
  Ref<TRasterAnim> DefaultAnim;
  Ref<TRasterAnim> CurrAnim;
  int CurrFrame = 0;
  int NextFrameTime = 0;  // application time at which the next frame is due
  int CurrDrawDir = 0;
  int CurrAnimLooped = 0;
  int CurrAnimPaused = 0;
  int isCurrAnimFinished = 0;  // a non-looping animation tried to pass its last frame this update
  int isAnimDisabled = 0;

  virtual void CopyAnimImageData(TUIAnimImage& target);
  virtual void Reload_ColsRowsTexture();
  virtual void Reload_ColsRowsAnimImage();
  virtual void Reload_Texture();
  virtual void PauseAnim();
  virtual void PlayAnimInd(int index, int looped, int keep);
  // With keep set a current animation goes on (a paused one resumes).
  virtual void PlayAnimObj(const Ref<TRasterAnim>& anim, int looped, int keep);
  virtual void BuildAnimArrayFromList(const TList<TRasterAnim>& list);
  virtual void AddAnim(const Ref<TRasterAnim>& anim);
  virtual void RemoveAnim(const Ref<TRasterAnim>& anim);
  virtual void ResizeUrls(int size);
  virtual void SetTheUrl(StringView url, int index);
  virtual void SetDrawScale(float sx, float sy);
  virtual int GetFrameWidth();
  virtual int GetFrameHeight();
  // The frame image the animation's frame shows: image 0 for an index outside the frame images.
  virtual Ref<TAppImage> GetImageFrame_ByAnim(const Ref<TRasterAnim>& anim, int frame);
  // The image shown now.
  virtual Ref<TAppImage> GetImageFrame();
  virtual String GetRelativeUrls(int index);
  virtual void Load_FramesData_0(const Ref<TBlockFile>& block);
  virtual void Load_FramesData_1(const Ref<TBlockFile>& block);
  virtual void Load_FramesData_2(const Ref<TBlockFile>& block);
  virtual void Load_FramesData_3(const Ref<TBlockFile>& block);
  virtual void Load_Animations(const Ref<TBlockFile>& block);
  virtual void Load_FramesData(const Ref<TBlockFile>& block);
  virtual void Load_ImageData(const Ref<TBlockFile>& block);
  virtual void Load_AssetData(const Ref<TBlockFile>& block);
  virtual void Save_FramesData_0(const Ref<TBlockFile>& block);
  virtual void Save_FramesData_1(const Ref<TBlockFile>& block);
  virtual void Save_FramesData_2(const Ref<TBlockFile>& block);
  virtual void Save_FramesData_3(const Ref<TBlockFile>& block);
  virtual void Save_Animations(const Ref<TBlockFile>& block);
  virtual void Save_FramesData(const Ref<TBlockFile>& block);

  void Reload() override;
  void Reload2() override;
  void SetImage(const Ref<TAppImage>&, int) override {}
  void SetRectPercent(float a, float b, float c, float d, float e, float f, float g, float h) override;
  void DrawRectOnly() override;
  String GetClassString() override;
  void DrawType() override;
  void UpdateType() override;
  void UpdateUIType() override {}
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  void CopyOwn(TGameObject& target) override;
  // The frame images are shared with copies: a widget does not free them.
  void FreeAsset() override {}
  void OnStart() override;
  void OnPrepareFirst() override;
  void PrepareAsset() override;
  void ScaleAppObject_Own(float sx, float sy) override;
  int GetType() override { return 15; }

private:
  // The frame of CurrAnim shown now; Null without an animation or frames.
  Ref<TRasterAnimFrame> ShownFrame();
};
