#pragma once
// Image widgets: one image asset shown at the widget's place with its own draw scale and handle,
// optionally only a rectangle of it. The picture is named relative to the screen's folder and is
// loaded at once, queued with the screen's assets, or loaded when the widget is first prepared.
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/ui/UIObject.h"

// A widget showing one image asset.
class TUIImage : public TUIObject {
  QT_CLASS(TUIImage);

  Ref<TAppImage> Image;
  String Url;        // the resolved picture path
  String LoadedUrl;  // "Url" as the screen file gives it
  float DrawScaleX = 1.0f, DrawScaleY = 1.0f;
  int HandleX = 0, HandleY = 0;
  int isMipMapped = 0;
  int isFiltered = 0;
  int isRectDraw = 0;
  int isLoadedOnDemand = 1;
  int isLoadNowOn = 0;
  int isMidHandled = 0;
  int DoLoadOnDemand = 0;  // worked out while loading: the widget or its screen loads on demand
  float DrawRectW = 0, DrawRectH = 0;
  float DrawRectStartW = 0, DrawRectStartH = 0;
  int DrawRectSourceX = 0, DrawRectSourceY = 0;
  float DrawRectSourceW = 0, DrawRectSourceH = 0;

  virtual void CopyImageData(TUIImage& target);
  // The image of Url (nothing for an empty one), loaded now only with isLoadNowOn.
  virtual void Reload();
  // As Reload, always loading at once.
  virtual void Reload2();
  virtual void ClearRect();
  virtual void SetHandle(int hx, int hy);
  virtual void MidHandle();
  // With adopt set the widget takes the image's handle and draw scale.
  virtual void SetImage(const Ref<TAppImage>& image, int adopt);
  virtual void SetRect(float w, float h, float sx, float sy, float sw, float sh);
  // Target offset and size as parts of the scaled image, source offset and size as parts of the
  // image itself.
  virtual void SetRectPercent(float a, float b, float c, float d, float e, float f, float g, float h);
  virtual Ref<TAppImage> GetImage();
  virtual int GetImgWidth();
  virtual int GetImgHeight();
  // 6 mip-mapped and filtered, 4 mip-mapped, 2 filtered, else the loader's default (-1).
  virtual int GetImageFlags();
  virtual String GetRelativeUrl();
  virtual void DrawRectOnly();
  virtual String GetClassString();

  void DrawType() override;
  void UpdateUIType() override {}
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  void OnFree() override;
  void FreeAsset() override;
  // A copy gets the image data (the copy's other steps are those of every game object).
  void CopyOwn(TGameObject& target) override;
  void OnPrepareFirst() override;
  void PrepareAsset() override;
  void ScaleAppObject_Own(float sx, float sy) override;
  // isEnabled, isMipMapped, isFiltered, isLoadNowOn, isMidHandled, isLoadedOnDemand.
  void SetFlagsFromString(StringView text) override;
  String GetFlagsString() override;
  int GetType() override { return 2; }

protected:
  // The folder of the widget's screen; empty when its root is no screen.
  String ScreenFolder();
  // The url without the screen's folder in front, as the screen file keeps it.
  String RelativeToScreen(const String& url);
  // Url, draw scale, handle and filtering copied to the target (not the image itself).
  void CopyImageLook(TUIImage& target) const;
  // Handle and draw scale of the widget given to the image.
  void ApplyImageSettings(const Ref<TAppImage>& image);
  // The rectangle draw of one image.
  void DrawRectOf(const Ref<TAppImage>& image);
  void SetRectPercentOf(const Ref<TAppImage>& image, float a, float b, float c, float d, float e, float f, float g,
                        float h);
  // "DrawScale" (a 0 reads as 1; y = 0 takes a non-zero x) and "Handle", each when present.
  void LoadScaleAndHandle(const Ref<TBlockFile>& block);
  // The widget's or its screen's loading on demand.
  void WorkOutLoadOnDemand();
  // Queues a real image with the screen when the root is one, else with the loader.
  void QueueImage(const Ref<TAppImage>& image);
};

int UIImageWidth(const Ref<TUIImage>& widget);
int UIImageHeight(const Ref<TUIImage>& widget);

// Fills the screens' seams for widgets: the global click and hover hooks, forgetting the hovered
// widget, one widget's UIClear, and loading every image widget of a tree at once. Start-up.
void InstallWidgetScreenHooks();
