/*
 * Plays frame lists over a strip of images, timed by application milliseconds. Loading reads the
 * picture layout and the animations from an object block, then Reload cuts urls[0] into Frames in
 * the way LoadingTechnic selects; widgets that load on demand leave this step to PrepareAsset or
 * OnPrepareFirst. UpdateType moves CurrFrame on once NextFrameTime has passed, and DrawType turns
 * CurrFrame into an image through the ImageIndex of the current animation's frame. Saving writes
 * the same block entries that loading reads, so each pair of methods has to agree on the order of
 * values.
 */
#include "engine/presentation/ui/UIAnimImage.h"

#include <algorithm>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "platform/Draw.h"

using platform::IntToString;
using platform::S;

QT_REGISTER_CLASS(TUIAnimImage, TUIImage) {
  c.Field("Frames", &TUIAnimImage::Frames);
  c.Field("Rows", &TUIAnimImage::Rows);
  c.Field("Cols", &TUIAnimImage::Cols);
  c.Field("FrameW", &TUIAnimImage::FrameW);
  c.Field("FrameH", &TUIAnimImage::FrameH);
  c.Field("FramesCount", &TUIAnimImage::FramesCount);
  c.Field("urls", &TUIAnimImage::urls);
  c.Field("LoadingTechnic", &TUIAnimImage::LoadingTechnic);
  c.Field("Anims", &TUIAnimImage::Anims);
  c.Field("DefaultAnim", &TUIAnimImage::DefaultAnim);
  c.Field("CurrAnim", &TUIAnimImage::CurrAnim);
  c.Field("CurrFrame", &TUIAnimImage::CurrFrame);
  c.Field("NextFrameTime", &TUIAnimImage::NextFrameTime);
  c.Field("CurrDrawDir", &TUIAnimImage::CurrDrawDir);
  c.Field("CurrAnimLooped", &TUIAnimImage::CurrAnimLooped);
  c.Field("CurrAnimPaused", &TUIAnimImage::CurrAnimPaused);
  c.Field("isCurrAnimFinished", &TUIAnimImage::isCurrAnimFinished);
  c.Field("isAnimDisabled", &TUIAnimImage::isAnimDisabled);
}

namespace {

// A null entry in a frame list throws here instead of counting as a frame of 0 ms.
int FrameTimeOf(const Ref<TRasterAnimFrame>& frame) {
  if (!frame) platform::ThrowNullObject();
  return frame->FrameTime;
}

// Restores the drawing scale when the mirrored draw is done.
class ScaleKeeper {
public:
  // Reads the scale at construction, so the object must exist before the scale is changed. The
  // destructor then puts it back on every way out of the scope, exceptions included.
  ScaleKeeper() { platform::GetScale(x_, y_); }
  ~ScaleKeeper() { platform::SetScale(x_, y_); }
  ScaleKeeper(const ScaleKeeper&) = delete;
  ScaleKeeper& operator=(const ScaleKeeper&) = delete;
  float X() const { return x_; }
  float Y() const { return y_; }

private:
  float x_ = 1, y_ = 1;
};

}  // namespace

// ---- Animations

void TUIAnimImage::PauseAnim() { CurrAnimPaused = 1; }

// The index is looked up before keep is considered, so it has to be valid even when the current
// animation just goes on.
void TUIAnimImage::PlayAnimInd(int index, int looped, int keep) {
  PlayAnimObj(platform::At(Anims, index), looped, keep);
}

// keep asks whether there is a current animation, not whether it is the same one: asking for B
// with keep while A is current leaves A, its frame and its looping as they were. The pause is
// cleared before that test, which is what lets such a call resume.
void TUIAnimImage::PlayAnimObj(const Ref<TRasterAnim>& anim, int looped, int keep) {
  CurrAnimPaused = 0;
  if (keep && CurrAnim) return;
  CurrAnim = anim;
  CurrFrame = 0;
  CurrAnimLooped = looped;
  isCurrAnimFinished = 0;
  // An animation without frames shows frame image 0 and never advances.
  const int first = anim && !anim->Frames.empty() ? FrameTimeOf(anim->Frames[0]) : 0;
  // With AppTime() at 5000 and a first frame of 120 ms the frame is due at 5120; UpdateType
  // compares strictly, so it moves on from 5121.
  NextFrameTime = static_cast<int>(AppTime() + first);
}

void TUIAnimImage::BuildAnimArrayFromList(const TList<TRasterAnim>& list) { Anims = list.ToArray(); }

// The new animation goes to the end, so the indexes used by PlayAnimInd and saved for DefaultAnim
// stay valid for the earlier ones.
void TUIAnimImage::AddAnim(const Ref<TRasterAnim>& anim) {
  TList<TRasterAnim> list;
  for (const Ref<TRasterAnim>& a : Anims) list.AddLast(a);
  list.AddLast(anim);
  BuildAnimArrayFromList(list);
}

// Animations behind the removed one move down an index. CurrAnim and DefaultAnim hold their own
// references and are not touched, so an animation removed while it plays goes on playing.
void TUIAnimImage::RemoveAnim(const Ref<TRasterAnim>& anim) {
  TList<TRasterAnim> list;
  for (const Ref<TRasterAnim>& a : Anims) list.AddLast(a);
  list.Remove(anim);
  BuildAnimArrayFromList(list);
}

// Asking for the frame can change CurrFrame: when a list of 5 frames shrinks to 3 while CurrFrame
// is 4, it becomes 2 here. A negative CurrFrame is left as it is, and UpdateType does not step
// from it.
Ref<TRasterAnimFrame> TUIAnimImage::ShownFrame() {
  if (!CurrAnim || CurrAnim->Frames.empty()) return nullptr;
  const int last = static_cast<int>(CurrAnim->Frames.size()) - 1;
  if (CurrFrame > last) CurrFrame = last;
  // A negative frame index stands on the first frame.
  return CurrAnim->Frames[static_cast<size_t>(std::max(CurrFrame, 0))];
}

// Leaves the playing state alone. The frame number is not clamped as in ShownFrame, so the caller
// has to pass one inside the animation's list; without an animation or frames it is ignored and
// image 0 is returned.
Ref<TAppImage> TUIAnimImage::GetImageFrame_ByAnim(const Ref<TRasterAnim>& anim, int frame) {
  if (Frames.empty()) return nullptr;
  if (!anim || anim->Frames.empty()) return Frames[0];
  const Ref<TRasterAnimFrame>& f = platform::At(anim->Frames, frame);
  if (!f) platform::ThrowNullObject();
  const int index = f->ImageIndex;
  return index >= 0 && index < static_cast<int>(Frames.size()) ? Frames[static_cast<size_t>(index)] : Frames[0];
}

// ShownFrame runs first, so CurrFrame is brought into range even while no images are loaded.
// Without a frame to show the widget falls back to image 0, and to null when there are no images.
Ref<TAppImage> TUIAnimImage::GetImageFrame() {
  const Ref<TRasterAnimFrame> frame = ShownFrame();
  if (!frame) return Frames.empty() ? nullptr : Frames[0];
  const int index = frame->ImageIndex;
  if (Frames.empty()) return nullptr;
  return index >= 0 && index < static_cast<int>(Frames.size()) ? Frames[static_cast<size_t>(index)] : Frames[0];
}

// ---- Pictures

void TUIAnimImage::ResizeUrls(int size) {
  if (size < 0) platform::ThrowArrayIndex();
  urls.resize(static_cast<size_t>(size));
}

// Grows the list to reach the index: setting index 3 in a list of one makes four elements, with 1
// and 2 empty. The reload follows for every index, although the picture is read from element 0.
void TUIAnimImage::SetTheUrl(StringView url, int index) {
  if (index < 0) platform::ThrowArrayIndex();
  if (index >= static_cast<int>(urls.size())) ResizeUrls(index + 1);
  urls[static_cast<size_t>(index)] = String(url);
  Reload();
}

// Needs at least one url, which Reload checks before calling. A grid with a zero side returns
// early and keeps the images already in Frames.
void TUIAnimImage::Reload_ColsRowsTexture() {
  if (Cols == 0 || Rows == 0) return;
  Frames = CreateImageArray(urls[0], Cols, Rows, GetImageFlags(), isLoadNowOn ? 0 : 1, DrawScaleX, DrawScaleY);
}

void TUIAnimImage::Reload_ColsRowsAnimImage() {
  if (Cols == 0 || Rows == 0 || FrameW == 0 || FrameH == 0) return;
  Frames = CreateImageFrames(urls[0], FrameW, FrameH, Cols, Rows, GetImageFlags(), isLoadNowOn ? 0 : 1, DrawScaleX,
                             DrawScaleY);
}

// An atlas needs no grid or frame size from the widget, hence no check for zeros here.
void TUIAnimImage::Reload_Texture() {
  Frames = LoadAtlasImages(urls[0], GetImageFlags(), isLoadNowOn ? 0 : 1, DrawScaleX, DrawScaleY);
}

// Replaces Frames but not the playing state, so a running animation continues on the new images at
// the same frame.
void TUIAnimImage::Reload() {
  if (urls.empty()) return;
  switch (LoadingTechnic) {
    case 0: Reload_ColsRowsTexture(); break;
    case 1: Reload_ColsRowsAnimImage(); break;
    case 2: Reload_Texture(); break;
    default: break;  // 3 loads nothing
  }
}

// The loaders read isLoadNowOn to decide whether to defer, so it is raised for this one Reload and
// then set back to the widget's own choice.
void TUIAnimImage::Reload2() {
  const int was = isLoadNowOn;
  isLoadNowOn = 1;
  Reload();
  isLoadNowOn = was;
}

// The stored factors serve images made by a later Reload, the loop those that exist already.
// Copies of the widget hold the same image objects, so they see the new scale too.
void TUIAnimImage::SetDrawScale(float sx, float sy) {
  DrawScaleX = sx;
  DrawScaleY = sy;
  for (const Ref<TAppImage>& frame : Frames)
    if (frame) frame->SetDrawScale(sx, sy);
}

int TUIAnimImage::GetFrameWidth() { return AppImageWidth(GetImageFrame()); }
int TUIAnimImage::GetFrameHeight() { return AppImageHeight(GetImageFrame()); }

String TUIAnimImage::GetRelativeUrls(int index) { return RelativeToScreen(platform::At(urls, index)); }

// The percentages are applied to the image shown at the time of the call.
void TUIAnimImage::SetRectPercent(float a, float b, float c, float d, float e, float f, float g, float h) {
  SetRectPercentOf(GetImageFrame(), a, b, c, d, e, f, g, h);
}

void TUIAnimImage::DrawRectOnly() { DrawRectOf(GetImageFrame()); }

String TUIAnimImage::GetClassString() { return u"AnimImage"; }

// Animations are copied deeply so that editing the copy's frames leaves this widget alone, while
// the images are shared. A null animation stays as a null entry, which keeps the indexes equal in
// both widgets.
void TUIAnimImage::CopyAnimImageData(TUIAnimImage& target) {
  target.Anims.clear();
  for (const Ref<TRasterAnim>& anim : Anims) target.Anims.push_back(anim ? anim->Copy() : nullptr);
  target.Frames = Frames;
  CopyImageLook(target);
  target.LoadingTechnic = LoadingTechnic;
  target.Rows = Rows;
  target.Cols = Cols;
  target.FrameW = FrameW;
  target.FrameH = FrameH;
  target.FramesCount = FramesCount;
  target.urls = urls;
}

// ---- Object steps

void TUIAnimImage::UpdateType() {
  if (isAnimDisabled || !CurrAnim) return;
  // Cleared before the pause test, so the flag lasts for one update only. A one-shot of 3 frames
  // goes from 2 to 3, is set back to 2 and raises the flag; the next update clears it, and it
  // rises again each time the last frame's time runs out.
  isCurrAnimFinished = 0;
  // NextFrameTime stands still during a pause, so a frame that fell due meanwhile changes at the
  // first update after resuming.
  if (CurrAnimPaused) return;
  const int64_t now = AppTime();
  if (static_cast<int64_t>(NextFrameTime) >= now) return;
  // Nothing to step through: no frames, or a frame index before the first.
  if (CurrAnim->Frames.empty() || CurrFrame < 0) return;
  const int last = static_cast<int>(CurrAnim->Frames.size()) - 1;
  ++CurrFrame;
  if (CurrFrame > last) {
    if (CurrAnimLooped) {
      CurrFrame = 0;
    } else {
      CurrFrame = last;
      isCurrAnimFinished = 1;
    }
  }
  // Counts from now, not from the missed due time: a frame due at 1000 but reached at 1450,
  // followed by one of 100 ms, gives 1550. A long gap therefore advances one frame instead of
  // skipping several.
  NextFrameTime = static_cast<int>(now + FrameTimeOf(CurrAnim->Frames[static_cast<size_t>(CurrFrame)]));
}

void TUIAnimImage::DrawType() {
  const Ref<TRasterAnimFrame> frame = ShownFrame();
  CurrDrawDir = frame ? frame->DrawDir : 0;
  const Ref<TAppImage> image = GetImageFrame();
  if (!image) return;
  // Directions 2 and 3 draw like 0, unmirrored; a value outside 0..3 draws nothing.
  if (CurrDrawDir != 0 && CurrDrawDir != 1 && CurrDrawDir != 2 && CurrDrawDir != 3) return;
  ApplyImageSettings(image);
  // Taken after ApplyImageSettings, so the mirrored draw flips the sign of whatever horizontal
  // scale is in force by then.
  const ScaleKeeper scale;
  if (CurrDrawDir == 1) platform::SetScale(-scale.X(), scale.Y());
  if (isRectDraw)
    DrawRectOnly();
  else
    DrawAppImage(image, x, y);
}

void TUIAnimImage::Load_ImageData(const Ref<TBlockFile>& block) {
  if (const Ref<TBlockFile> flags = block->isBlock(u"Flags")) SetFlagsFromString(flags->GetString(0));
  LoadScaleAndHandle(block);
}

// PackData holds columns, rows and path, in the order Save_FramesData_0 writes. The path is
// expanded against the screen folder and becomes the only url.
void TUIAnimImage::Load_FramesData_0(const Ref<TBlockFile>& block) {
  const Ref<TBlockFile> pack = block->GetBlock(u"PackData");
  Cols = pack->GetInt(0);
  Rows = pack->GetInt(1);
  urls = {ExpandPath(pack->GetString(2), ScreenFolder())};
}

// The path comes last, at position 5, behind the five numbers; Save_FramesData_1 must keep the
// same positions.
void TUIAnimImage::Load_FramesData_1(const Ref<TBlockFile>& block) {
  const Ref<TBlockFile> pack = block->GetBlock(u"PackData");
  Cols = pack->GetInt(0);
  Rows = pack->GetInt(1);
  FrameW = pack->GetInt(2);
  FrameH = pack->GetInt(3);
  FramesCount = pack->GetInt(4);
  urls = {ExpandPath(pack->GetString(5), ScreenFolder())};
}

void TUIAnimImage::Load_FramesData_2(const Ref<TBlockFile>& block) {
  urls = {ExpandPath(block->GetBlock(u"PackData")->GetString(0), ScreenFolder())};
}

void TUIAnimImage::Load_FramesData_3(const Ref<TBlockFile>&) {}

// The order of the Anim entries gives the indexes, so they are read before DefaultAnim, which is
// one of them.
void TUIAnimImage::Load_Animations(const Ref<TBlockFile>& block) {
  Anims.clear();
  for (const Ref<TBlockFile>& entry : GetChildEntries(block, u"Anim")) {
    Ref<TRasterAnim> anim = New<TRasterAnim>();
    anim->Load(entry->GetString(0));
    Anims.push_back(anim);
  }
  const Ref<TBlockFile> def = block->isBlock(u"DefaultAnim");
  if (!def) return;
  const int index = def->GetInt(0);
  if (index >= 0 && index < static_cast<int>(Anims.size()))
    DefaultAnim = Anims[static_cast<size_t>(index)];
  else
    ReportObjectFileProblem(S("'DefaultAnim' ") + IntToString(index) + S(" of '") + Name + S("' names no animation"));
}

void TUIAnimImage::Load_FramesData(const Ref<TBlockFile>& block) {
  // Read first, since it decides how PackData is laid out. An unknown value skips the picture
  // data, but the animations are still loaded.
  LoadingTechnic = BlockGetInt(block, u"LoadingTechnic");
  switch (LoadingTechnic) {
    case 0: Load_FramesData_0(block); break;
    case 1: Load_FramesData_1(block); break;
    case 2: Load_FramesData_2(block); break;
    case 3: Load_FramesData_3(block); break;
    default: break;
  }
  Load_Animations(block);
}

void TUIAnimImage::Load_AssetData(const Ref<TBlockFile>&) {
  WorkOutLoadOnDemand();
  if (DoLoadOnDemand) return;
  Reload();
  for (const Ref<TAppImage>& frame : Frames) QueueImage(frame);
}

// The order matters: flags and scale, then urls and grid, are inputs of the Reload inside
// Load_AssetData. The closing SetDrawScale hands the scale to the images just made.
void TUIAnimImage::LoadOwn(const Ref<TBlockFile>& block) {
  Load_ImageData(block);
  Load_FramesData(block);
  Load_AssetData(block);
  SetDrawScale(DrawScaleX, DrawScaleY);
}

void TUIAnimImage::Save_FramesData_0(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"PackData", Cols, 0);
  BlockSetInt(block, u"PackData", Rows, 1);
  // Without a url an empty path is still written, so position 2 exists for the loader.
  BlockSetString(block, u"PackData", MakePortablePath(urls.empty() ? String() : urls[0], ScreenFolder()), 2);
}

void TUIAnimImage::Save_FramesData_1(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"PackData", Cols, 0);
  BlockSetInt(block, u"PackData", Rows, 1);
  BlockSetInt(block, u"PackData", FrameW, 2);
  BlockSetInt(block, u"PackData", FrameH, 3);
  BlockSetInt(block, u"PackData", FramesCount, 4);
  BlockSetString(block, u"PackData", MakePortablePath(urls.empty() ? String() : urls[0], ScreenFolder()), 5);
}

void TUIAnimImage::Save_FramesData_2(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"PackData", MakePortablePath(urls.empty() ? String() : urls[0], ScreenFolder()), 0);
}

void TUIAnimImage::Save_FramesData_3(const Ref<TBlockFile>&) {}

void TUIAnimImage::Save_Animations(const Ref<TBlockFile>& block) {
  for (const Ref<TRasterAnim>& anim : Anims) {
    if (!anim) platform::ThrowNullObject();
    BlockSetString(block, u"Anim", anim->Save(), 0, true);
  }
  // The default is saved as its position in Anims. One that is no longer in the list gets no
  // entry.
  if (!DefaultAnim) return;
  for (size_t i = 0; i < Anims.size(); ++i) {
    if (Anims[i].Get() != DefaultAnim.Get()) continue;
    BlockSetInt(block, u"DefaultAnim", static_cast<int>(i));
    return;
  }
}

void TUIAnimImage::Save_FramesData(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"LoadingTechnic", LoadingTechnic);
  switch (LoadingTechnic) {
    case 0: Save_FramesData_0(block); break;
    case 1: Save_FramesData_1(block); break;
    case 2: Save_FramesData_2(block); break;
    case 3: Save_FramesData_3(block); break;
    default: break;
  }
  Save_Animations(block);
}

// Scale and handle are written only when they differ from 1 and 0, which keeps default values out
// of the block.
void TUIAnimImage::SaveOwn(const Ref<TBlockFile>& block) {
  if (DrawScaleX != 1 || DrawScaleY != 1) {
    BlockSetFloat(block, u"DrawScale", DrawScaleX, 0);
    BlockSetFloat(block, u"DrawScale", DrawScaleY, 1);
  }
  if (HandleX != 0 || HandleY != 0) {
    BlockSetInt(block, u"Handle", HandleX, 0);
    BlockSetInt(block, u"Handle", HandleY, 1);
  }
  Save_FramesData(block);
}

void TUIAnimImage::CopyOwn(TGameObject& target) {
  if (auto* anim = dynamic_cast<TUIAnimImage*>(&target)) CopyAnimImageData(*anim);
}

// Starts the default looping. Because keep is 1, an animation chosen before the start is not
// replaced, though a paused one resumes.
void TUIAnimImage::OnStart() {
  if (DefaultAnim) PlayAnimObj(DefaultAnim, 1, 1);
}

// Makes sure images are ready before first use: an empty strip is loaded at once, otherwise just
// the images not loaded yet.
void TUIAnimImage::OnPrepareFirst() {
  if (Frames.empty()) {
    Reload2();
    return;
  }
  for (const Ref<TAppImage>& frame : Frames)
    if (frame && !frame->isLoaded) frame->Load();
}

void TUIAnimImage::PrepareAsset() {
  if (DoLoadOnDemand && Frames.empty()) Reload2();
}

// Multiplies into the stored scale, so calls add up: 2 followed by 0.5 ends at the starting scale.
void TUIAnimImage::ScaleAppObject_Own(float sx, float sy) { SetDrawScale(DrawScaleX * sx, DrawScaleY * sy); }
