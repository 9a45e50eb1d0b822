/*
 * Loads pictures into textures and makes the images that draw a whole texture or a rectangle of
 * it. Requests by path go through ImagesManager, which shares one texture per path, while grids
 * build textures of their own. Either kind may be set up first and get its pixels later through
 * Load. Loaded images count as holders of their texture, and freeing an image drops the pixels
 * once no holder is left. Drawing works on the platform's current scale, colour and handle, and
 * PackAppImages moves whole pictures onto one shared page.
 */
#include "engine/presentation/media/AppImage.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/FatalError.h"
#include "engine/presentation/media/Atlas.h"
#include "platform/DecodeAhead.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"

using platform::S;

QT_REGISTER_CLASS(TAppTexture, Object) {
  c.Field("Url", &TAppTexture::Url);
  c.Field("Flags", &TAppTexture::Flags);
  c.Field("images", &TAppTexture::images);
  c.Field("Img", &TAppTexture::Img, "TImage");
  c.Field("isLoaded", &TAppTexture::isLoaded);
}

QT_REGISTER_CLASS(TAppImagePack, TAppTexture) {
  c.Field("Array", &TAppImagePack::Array);
  c.Field("Cols", &TAppImagePack::Cols);
  c.Field("Rows", &TAppImagePack::Rows);
  c.Field("ScaleX", &TAppImagePack::ScaleX);
  c.Field("ScaleY", &TAppImagePack::ScaleY);
}

QT_REGISTER_CLASS(TAppImageArray, TAppImagePack) {}

QT_REGISTER_CLASS(TAppImageFramesInside, TAppImagePack) {}

QT_REGISTER_CLASS(TAppImageFrames, TAppImagePack) {
  c.Field("Width", &TAppImageFrames::Width);
  c.Field("Height", &TAppImageFrames::Height);
  c.Field("CellWidth", &TAppImageFrames::CellWidth);
  c.Field("CellHeight", &TAppImageFrames::CellHeight);
  c.Field("CellCount", &TAppImageFrames::CellCount);
}

QT_REGISTER_CLASS(TAppImage, TAppAsset) {
  c.Field("Texture", &TAppImage::Texture);
  c.Field("Flags", &TAppImage::Flags);
  c.Field("isSingle", &TAppImage::isSingle);
  c.Field("isMidHandled", &TAppImage::isMidHandled);
  c.Field("x", &TAppImage::x);
  c.Field("y", &TAppImage::y);
  c.Field("w", &TAppImage::w);
  c.Field("h", &TAppImage::h);
  c.Field("Handle_X", &TAppImage::Handle_X);
  c.Field("Handle_Y", &TAppImage::Handle_Y);
  c.Field("DrawScaleX", &TAppImage::DrawScaleX);
  c.Field("DrawScaleY", &TAppImage::DrawScaleY);
  c.Field("Frame", &TAppImage::Frame);
  c.Method("GetWidth", &TAppImage::GetWidth);
  c.Method("GetHeight", &TAppImage::GetHeight);
  c.Method("MidHandle", &TAppImage::MidHandle);
  c.Method("SetHandle", &TAppImage::SetHandle);
  c.Method("SetDrawScale", &TAppImage::SetDrawScale);
}

QT_REGISTER_CLASS(TAppImageAnim, TAppImage) {
  c.Field("Frames", &TAppImageAnim::Frames);
  c.Field("FramesImage", &TAppImageAnim::FramesImage);
  c.Field("FramesTime", &TAppImageAnim::FramesTime);
  c.Field("CurrFrame", &TAppImageAnim::CurrFrame);
  c.Field("CurrTime", &TAppImageAnim::CurrTime);
}

QT_REGISTER_CLASS(ImagesManager, Object) {}

namespace {

// The cached textures. Like the textures themselves the cache lives as long as the process.
struct TextureCache {
  // Creation order, for Textures(). It holds the same textures as byPath, so a new one must be
  // added to both.
  std::vector<Ref<TAppTexture>> list;
  std::unordered_map<String, Ref<TAppTexture>> byPath;  // upper-cased paths
};
TextureCache& Cache() {
  // Allocated and never deleted, so no texture is destroyed while the process shuts down.
  static auto* cache = new TextureCache();
  return *cache;
}

// Grids are not cached by path, but they are textures too and live as long as the process: their
// cells and they refer to each other.
void KeepForGood(const Ref<TAppTexture>& texture) {
  static auto* kept = new std::vector<Ref<TAppTexture>>();
  kept->push_back(texture);
}

// The images an atlas description lists, as sub-images of the texture.
void AddAtlasImages(TAppTexture& texture, const AtlasReadResult& atlas) {
  for (const AtlasEntry& e : atlas.entries) {
    Ref<TAppImage> image = New<TAppImage>();
    // Stored trimmed and in upper case because GetImage compares exactly and LoadAppImage looks
    // names up in an upper-cased path.
    image->Url = platform::ToUpper(platform::Trim(e.name));
    image->x = e.x;
    image->y = e.y;
    image->w = e.width;
    image->h = e.height;
    image->Texture = RefTo(&texture);
    texture.images.push_back(image);
  }
}

// A grid of the url's cells, kept for good, cut and, unless it loads later, loaded.
template <typename Pack>
Ref<Pack> CutPack(Ref<Pack> pack, StringView url, int cols, int rows, int flags, int loadLater, float scaleX,
                  float scaleY) {
  KeepForGood(pack);
  // The fields come first because LoadFirst cuts by them. MakeArray then takes the cells LoadFirst
  // made, and Load last fills in their sizes; as Array refers to the same cell objects, it sees
  // those sizes too.
  pack->Url = ResolvedPath(url);
  pack->Cols = cols;
  pack->Rows = rows;
  pack->Flags = flags;
  pack->ScaleX = scaleX;
  pack->ScaleY = scaleY;
  pack->LoadFirst();
  // A plain TAppImagePack skips this step: its cells are found in images and Array is not filled.
  if constexpr (!std::is_same_v<Pack, TAppImagePack>) pack->MakeArray();
  if (!loadLater) pack->Load();
  return pack;
}

bool IsFile(const String& path) {
  if (platform::FileType(path) == platform::FILETYPE_FILE) return true;
  std::string bytes;
  // A name with "::" that FileType does not report as a file still counts when its bytes can be
  // read.
  return path.find(u"::") != String::npos && platform::ReadFileBytes(path, bytes);
}

// A debug text drawn in the built-in font, outlined in black so it shows on any background.
void DrawOutlined(StringView text, float x, float y) {
  int r, g, b;
  // The caller's colour is kept for the last pass and is current again on return. Font, alpha,
  // blend, scale and rotation stay as set here.
  platform::GetColor(r, g, b);
  platform::SetFont(nullptr);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetColor(0, 0, 0);
  // Four black copies, each one pixel off diagonally, form the outline; the coloured text must
  // come last to lie on top.
  platform::DrawText(text, x + 1, y - 1);
  platform::DrawText(text, x - 1, y - 1);
  platform::DrawText(text, x + 1, y + 1);
  platform::DrawText(text, x - 1, y + 1);
  platform::SetColor(r, g, b);
  platform::DrawText(text, x, y);
}

// Puts the drawing scale back whichever way Draw ends.
class ScaleRestorer {
public:
  ScaleRestorer() { platform::GetScale(sx_, sy_); }
  ~ScaleRestorer() { Restore(); }
  void Restore() { platform::SetScale(sx_, sy_); }
  float X() const { return sx_; }
  float Y() const { return sy_; }

private:
  float sx_ = 1, sy_ = 1;
};

// Pieces between blanks; empty ones kept except a trailing one.
std::vector<String> SplitAtBlanks(StringView text) {
  // "0 1  2 " gives "0", "1", "" and "2": the double blank leaves an empty piece, the blank at the
  // end adds none.
  std::vector<String> pieces;
  String piece;
  for (char16_t c : text) {
    if (c == u' ') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

// ---- TAppTexture

TAppTexture::TAppTexture() = default;
TAppTexture::~TAppTexture() = default;

void TAppTexture::Free() {
  // Dropping the pixels leaves the images list and their rectangles alone, and clearing isLoaded
  // lets Load read the picture again.
  if (!isLoaded) return;
  Img = nullptr;
  isLoaded = 0;
}

void TAppTexture::LoadDataXML(StringView file) {
  // Cleared before reading, so a missing file leaves no images from an earlier description.
  images.clear();
  std::string bytes;
  if (!platform::ReadFileBytes(file, bytes)) {
    WarningFileNotFound(file, u"");
    return;
  }
  const AtlasReadResult atlas = ReadAtlasXml(bytes);
  // A warning does not stop the work: the entries that were read are still added below.
  if (!atlas.parsed) AppWarning(S("Texture atlas '") + String(file) + S("' is not readable XML!"));
  if (atlas.skipped)
    AppWarning(S("Texture atlas '") + String(file) + S("': ") + platform::IntToString(atlas.skipped) +
               S(" images without name, x, y, width or height skipped!"));
  AddAtlasImages(*this, atlas);
}

void TAppTexture::LoadDataTXT(StringView file) {
  String text;
  if (!platform::LoadText(file, text)) {
    WarningFileNotFound(file, u"");
    return;
  }
  const AtlasReadResult atlas = ReadAtlasTxt(text);
  if (atlas.skipped) AppWarning(S("Texture atlas '") + String(file) + S("' ends with an incomplete image, skipped!"));
  AddAtlasImages(*this, atlas);
}

// Looks for an atlas description beside the picture: "GFX/HERO.PNG" tries "GFX/HERO.xml", then
// "GFX/HERO.txt". With neither, the texture has no named images and serves as a plain picture.
void TAppTexture::LoadData() {
  const size_t slash = Url.find_last_of(u"/\\");
  const String folder = slash == String::npos ? String() : Url.substr(0, slash);
  // The folder is split off first so that a dot in a folder name is not taken for the start of the
  // extension.
  String name = slash == String::npos ? Url : Url.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos) name.resize(dot);
  const String base = folder.empty() ? name : folder + u"/" + name;
  if (IsFile(base + u".xml"))
    LoadDataXML(base + u".xml");
  else if (IsFile(base + u".txt"))
    LoadDataTXT(base + u".txt");
}

void TAppTexture::Load() {
  if (isLoaded) return;
  // Set before the attempt, so a picture that fails is not tried again on each call; Free clears
  // it. isLoaded with a null Img therefore means that loading failed.
  isLoaded = 1;
  const String path = ExpandPath(Url);
  platform::ReadyPixels ahead;
  // Pixels decoded earlier are taken over, leaving just the image to be made from them; otherwise
  // the file is read and decoded now. DecodeAhead and ForgetDecodedAhead must use this same
  // expanded path to refer to the same pixels.
  if (platform::TakeDecodedAhead(path, ahead))
    Img = platform::Image::Create(std::move(ahead), Flags);
  else
    Img = platform::Image::Load(path, Flags);
}

void TAppTexture::DecodeAhead() {
  // A loaded texture asks for nothing, because its Load returns before it would take the pixels.
  if (!isLoaded) platform::DecodeAhead(ExpandPath(Url));
}

void TAppTexture::ForgetDecodedAhead() { platform::ForgetDecodedAhead(ExpandPath(Url)); }

Ref<TAppImage> TAppTexture::GetImage(StringView name) {
  const String wanted = platform::Trim(name);
  // The name must match in case as well, and of two entries with the same name the first wins.
  for (const Ref<TAppImage>& image : images)
    if (image->Url == wanted) return image;
  return nullptr;
}

std::vector<Ref<TAppImage>> TAppTexture::GetImageArray() { return images; }

// Makes a new image on each call and does not add it to images, so users of one picture have their
// own scale and handle. Its size stays unset until the picture is loaded.
Ref<TAppImage> TAppTexture::CreateSingle() {
  Ref<TAppImage> image = New<TAppImage>();
  image->Texture = RefTo(this);
  image->isSingle = 1;
  image->Url = Url;
  return image;
}

String TAppTexture::ToString() const {
  String s = S("Texture: ") + Url + u"\n";
  for (const Ref<TAppImage>& image : images) s += image->Url + u"\n";
  return s;
}

// ---- Packs

void TAppImagePack::LoadFirst() {
  images.clear();
  if (Cols < 1 || Rows < 1) {
    AppWarning(S("Can't cut '") + Url + S("' into ") + platform::IntToString(Cols) + S(" x ") +
               platform::IntToString(Rows) + S(" cells!"));
    return;
  }
  int number = 1;
  for (int row = 0; row < Rows; ++row) {
    for (int col = 0; col < Cols; ++col) {
      Ref<TAppImage> cell = New<TAppImage>();
      // Column and row serve as a stand-by until Load, which knows the picture's size, turns them
      // into pixels.
      cell->x = col;
      cell->y = row;
      cell->Texture = RefTo(this);
      // Names count from 1 along the rows: in a grid of 3 columns the first cell of the second row
      // is "4".
      cell->Url = platform::IntToString(number++);
      images.push_back(cell);
    }
  }
}

void TAppImagePack::Load() {
  if (isLoaded) return;
  isLoaded = 1;
  Img = platform::Image::Load(Url, Flags);
  // Cols and Rows are divisors below, so a grid that LoadFirst refused stops here.
  if (!Img || Cols < 1 || Rows < 1) return;
  // Whole-number division: a picture 100 wide in 3 columns has cells of 33, and its last pixel
  // column belongs to none of them.
  const int cw = Img->Width() / Cols, ch = Img->Height() / Rows;
  for (size_t i = 0; i < images.size(); ++i) {
    TAppImage& cell = *images[i];
    // With 3 columns, cell 4 has 4 % 3 = 1 and 4 / 3 = 1, so it lies in the second column of the
    // second row. This relies on images still being in the order LoadFirst gave them.
    cell.x = static_cast<int>(i) % Cols * cw;
    cell.y = static_cast<int>(i) / Cols * ch;
    cell.w = cw;
    cell.h = ch;
    cell.Handle_X = cw / 2;
    cell.Handle_Y = ch / 2;
    cell.SetDrawScale(ScaleX, ScaleY);
  }
}

void TAppImageArray::MakeArray() { Array = images; }

void TAppImageFrames::LoadFirst() {
  TAppImagePack::LoadFirst();
  // Set here because Load for frames fills in just the size and would leave the scale unset.
  for (const Ref<TAppImage>& cell : images) cell->SetDrawScale(ScaleX, ScaleY);
  CellCount = static_cast<int>(images.size());
  // The cell size comes from the declared Width and Height, not from the picture, since it is
  // needed to load the frames. Width 256 in 4 columns gives 64; a count below 1 gives 0, which
  // stops Load.
  CellWidth = Cols > 0 ? Width / Cols : 0;
  CellHeight = Rows > 0 ? Height / Rows : 0;
}

void TAppImageFrames::Load() {
  if (isLoaded) return;
  isLoaded = 1;
  // The frames are the cells of the picture; without them every frame image would draw nothing.
  if (CellCount < 1 || CellWidth < 1 || CellHeight < 1) return;
  Img = platform::Image::LoadFrames(Url, CellWidth, CellHeight, 0, CellCount, Flags);
  if (!Img) return;
  // Each frame is an image of its own inside Img, so the cells share one size and need no
  // rectangle.
  for (const Ref<TAppImage>& cell : images) {
    cell->w = Img->Width();
    cell->h = Img->Height();
  }
}

void TAppImageFrames::MakeArray() {
  Array = images;
  for (size_t i = 0; i < Array.size(); ++i) {
    // Marked as single, a cell draws the whole of its frame instead of cutting a rectangle out of
    // the texture.
    Array[i]->isSingle = 1;
    Array[i]->Frame = static_cast<int>(i);
  }
}

// ---- TAppImage

TAppImage::TAppImage() = default;

// Gives up the count so that a destroyed image does not keep the pixels from being freed later.
TAppImage::~TAppImage() { ReleaseTexture(); }

void TAppImage::HoldTexture() {
  // Counts an image once however often it is called. held_ remembers the texture that was counted,
  // so the release reaches the right one even if Texture has been changed since.
  if (held_ || !Texture) return;
  held_ = Texture;
  ++held_->holders_;
}

void TAppImage::ReleaseTexture() {
  if (!held_) return;
  --held_->holders_;
  held_ = nullptr;
}

void TAppImage::OnFree() {
  if (!Texture) return;
  // Must come before the test, or the image's own hold would keep the count above zero. With two
  // loaded images of one atlas, freeing the first takes the count from 2 to 1 and the pixels stay;
  // freeing the second drops them.
  ReleaseTexture();
  // Other loaded images of the same picture still draw from its pixels.
  if (Texture->holders_ == 0) Texture->Free();
}

void TAppImage::OnLoad() {
  if (!Texture) return;
  Texture->Load();
  if (isSingle) {
    // A whole picture takes its size from the pixels and so can't go on without them. An atlas
    // image already has its size from the description.
    if (!Texture->Img) FatalError(S("Couldn't load image asset:\n\n ") + Url);
    w = Texture->Img->Width();
    h = Texture->Img->Height();
  }
  HoldTexture();
  // Comes after the size is known, as the centre is computed from w and h. The other branch sets
  // the same handle again so that a single image passes it on to the newly loaded picture.
  if (isMidHandled)
    SetHandle(w / 2, h / 2);
  else
    SetHandle(Handle_X, Handle_Y);
}

std::vector<Ref<TAppImage>> TAppImage::CutInto(int cols, int rows) {
  if (cols < 1 || rows < 1) {
    AppWarning(S("Can't cut image '") + GetTheUrl() + S("' into ") + platform::IntToString(cols) + S(" x ") +
               platform::IntToString(rows) + S(" cells!"));
    return {};
  }
  // A 64 x 32 image at 10, 20 cut into 4 x 2 has cells of 16 x 16, and the third one in the second
  // row starts at 10 + 32 = 42 and 20 + 16 = 36. Adding the image's own x and y makes this work
  // inside an atlas too.
  const int cw = w / cols, ch = h / rows;
  std::vector<Ref<TAppImage>> cells;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      Ref<TAppImage> cell = New<TAppImage>();
      // The cells share the texture but are neither listed in it nor counted as holders here;
      // OnLoad counts them.
      cell->Texture = Texture;
      cell->x = x + col * cw;
      cell->y = y + row * ch;
      cell->w = cw;
      cell->h = ch;
      cell->DrawScaleX = DrawScaleX;
      cell->DrawScaleY = DrawScaleY;
      cell->isMidHandled = isMidHandled;
      cells.push_back(cell);
    }
  }
  return cells;
}

String TAppImage::GetTheUrl() { return Url; }

void TAppImage::SetHandle(int hx, int hy) {
  Handle_X = hx;
  Handle_Y = hy;
  // The picture behind a single image has a handle of its own, which is kept in step here.
  if (isSingle && Texture && Texture->Img) Texture->Img->SetHandle(static_cast<float>(hx), static_cast<float>(hy));
}

void TAppImage::MidHandle() {
  // The flag is set even when no size is known yet, so that OnLoad centres the handle once there
  // is one.
  isMidHandled = 1;
  if (!isSingle) {
    Handle_X = w / 2;
    Handle_Y = h / 2;
  } else if (Texture && Texture->Img) {
    // Uses the picture's own size, because w and h of a single image may not have been filled in
    // yet.
    Texture->Img->MidHandle();
    Handle_X = Texture->Img->Width() / 2;
    Handle_Y = Texture->Img->Height() / 2;
  }
}

void TAppImage::DrawNoTex(float px, float py) { DrawOutlined(u"NO TEX", px, py); }
void TAppImage::DrawNotLoaded(float px, float py) { DrawOutlined(u"NO TEX LOADED", px, py); }
void TAppImage::DrawNoWH(float px, float py) { DrawOutlined(u"No Dimensions!", px, py); }

// Draws a part of the image, with sx and sy counted from the image's own corner. A single image
// uses the handle passed in hx and hy, while a part of a larger texture ignores them and uses its
// own.
void TAppImage::DrawSub(float px, float py, float pw, float ph, float sx, float sy, float sw, float sh, int hx,
                        int hy) {
  if (!Texture || !Texture->Img) return;
  if (isSingle) {
    platform::DrawSubImageRect(Texture->Img, px, py, pw, ph, sx, sy, sw, sh, static_cast<float>(hx),
                               static_cast<float>(hy), Frame);
    return;
  }
  // A mid-handled image whose handle is still 0, 0 takes the centre of the size being drawn and
  // stores it: 64 x 32 gives 32, 16.
  if (Handle_X == 0 && Handle_Y == 0 && isMidHandled) {
    Handle_X = platform::FloatToInt(pw / 2);
    Handle_Y = platform::FloatToInt(ph / 2);
  }
  // The image's position in the texture is added to the source corner, so an image at 42, 36 asked
  // for 5, 0 reads from 47, 36.
  platform::DrawSubImageRect(Texture->Img, px, py, pw, ph, static_cast<float>(x) + sx, static_cast<float>(y) + sy, sw,
                             sh, static_cast<float>(Handle_X), static_cast<float>(Handle_Y), Frame);
}

bool TAppImage::DrawsWhole() const {
  // The exact class is compared because a subclass such as TAppImageAnim has its own Draw. Frame
  // is checked against the picture's frames, so a true answer means there is something to draw.
  return GetClass() == &TAppImage::StaticClass() && Texture && isSingle && Texture->Img && Frame >= 0 &&
         Frame < Texture->Img->FrameCount();
}

void TAppImage::Draw(float px, float py, int, int flag) {
  // Its destructor puts the scale back at each return below, so the change made on the next line
  // does not reach later drawing.
  ScaleRestorer scale;
  platform::SetScale(scale.X() * DrawScaleX, scale.Y() * DrawScaleY);
  if (!Texture) return;
  if (isSingle) {
    if (const Ref<platform::Image>& img = Texture->Img) {
      // Single images of one path share this picture, and another may have set a different handle
      // since, so it is set before each draw.
      img->SetHandle(static_cast<float>(Handle_X), static_cast<float>(Handle_Y));
      platform::DrawImage(img, px, py, Frame);
      return;
    }
    DrawNotLoaded(static_cast<float>(platform::FloatToInt(px)), static_cast<float>(platform::FloatToInt(py)));
  }
  if (!Texture->isLoaded) {
    DrawNotLoaded(px, py);
    return;
  }
  if (w == 0 || h == 0) {
    scale.Restore();
    DrawNoWH(px, py);
    return;
  }
  // A non-zero flag stops a cut-out image from drawing; a single one with a picture has returned
  // by now. A texture that is marked loaded but has no Img draws nothing.
  if (flag || !Texture->Img) return;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  platform::DrawSubImageRect(Texture->Img, px, py, fw, fh, static_cast<float>(x), static_cast<float>(y), fw, fh,
                             static_cast<float>(Handle_X), static_cast<float>(Handle_Y), Frame);
}

// With raw set, the size in texture pixels; otherwise multiplied by the draw scale, so 50 at scale
// 1.5 gives 75.
int TAppImage::GetWidth(int raw) { return raw ? w : platform::FloatToInt(static_cast<float>(w) * DrawScaleX); }
int TAppImage::GetHeight(int raw) { return raw ? h : platform::FloatToInt(static_cast<float>(h) * DrawScaleY); }
int TAppImage::GetHandleX() { return Handle_X; }
int TAppImage::GetHandleY() { return Handle_Y; }

void TAppImage::SetDrawScale(float sx, float sy) {
  DrawScaleX = sx;
  DrawScaleY = sy;
}

void TAppImage::Reload() {
  if (Url.empty()) return;
  // A Url of the form "path|name" means an image inside an atlas. Without a bar, substr takes the
  // whole Url as the path.
  const size_t bar = Url.find(u'|');
  Ref<TAppTexture> texture = ImagesManager::GetAppTexture(Url.substr(0, bar), Flags, 0);
  // A cached texture comes back as it is, loaded or not, so it is loaded explicitly.
  texture->Load();
  // An atlas image keeps its texture and rectangle; making sure the texture is loaded is enough.
  if (bar != String::npos) return;
  if (!isSingle && Texture) {
    auto& list = Texture->images;
    // The image is about to become a whole picture, so the texture it was cut from must stop
    // offering it by name.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<TAppImage>& i) { return i.Get() == this; }),
               list.end());
  }
  // Remembered before the release, so that the hold moves from the old texture to the new one and
  // an image without a hold does not gain one.
  const bool held = HoldsTexture();
  ReleaseTexture();
  Texture = texture;
  isSingle = 1;
  w = texture->Img ? texture->Img->Width() : 0;
  h = texture->Img ? texture->Img->Height() : 0;
  if (held) HoldTexture();
}

// ---- TAppImageAnim

void TAppImageAnim::Draw(float px, float py, int, int) {
  if (Frames.empty()) return;
  // Frames lists indexes into FramesImage, so an animation can repeat cells or show them in any
  // order.
  const Ref<TAppImage>& image = platform::At(FramesImage, platform::At(Frames, CurrFrame));
  if (image) image->Draw(px, py);
  const int64_t now = AppTime();
  // CurrTime is when the current frame is over. A draw moves on by one frame at most, so after a
  // long pause the animation continues with the next frame instead of skipping ahead. At time 1000
  // a new frame of 40 lasts until the first draw after 1040.
  if (now > CurrTime) {
    if (++CurrFrame >= static_cast<int>(Frames.size())) CurrFrame = 0;
    CurrTime = static_cast<int>(now + platform::At(FramesTime, CurrFrame));
  }
}

// ---- ImagesManager

Ref<TAppTexture> ImagesManager::GetAppTexture(StringView path, int flags, int loadLater) {
  TextureCache& cache = Cache();
  const String key = platform::ToUpper(path);
  // A path that differs just in case finds the same texture. The first request decides the flags
  // and whether it was loaded: a texture found here is returned unchanged, so callers that need
  // pixels must call Load themselves.
  if (auto it = cache.byPath.find(key); it != cache.byPath.end()) return it->second;
  Ref<TAppTexture> texture = New<TAppTexture>();
  texture->Url = String(path);
  texture->Flags = flags;
  texture->LoadData();
  if (!loadLater) texture->Load();
  cache.list.push_back(texture);
  cache.byPath.emplace(key, texture);
  return texture;
}

const std::vector<Ref<TAppTexture>>& ImagesManager::Textures() { return Cache().list; }

// ---- Making images

Ref<TAppImage> LoadAppImage(StringView url, int flags, int loadLater, float scaleX, float scaleY) {
  if (url.empty()) return nullptr;
  const String full = platform::ToUpper(ResolvedPath(ExpandPath(platform::ToUpper(url))));
  // "|" separates the picture's path from the name of an image in its atlas.
  const size_t bar = full.find(u'|');
  const String path = full.substr(0, bar);
  Ref<TAppTexture> texture = ImagesManager::GetAppTexture(path, flags, loadLater);
  if (bar == String::npos) {
    // A new image for each request, so the scale and flags set here affect no other user of the
    // picture.
    Ref<TAppImage> image = texture->CreateSingle();
    image->SetDrawScale(scaleX, scaleY);
    image->Flags = flags;
    if (!loadLater) {
      // The texture may have been cached by a request to load later. If an earlier attempt failed,
      // Load returns at once and the result is null.
      if (!texture->Img) texture->Load();
      if (!texture->Img) return nullptr;
      image->w = texture->Img->Width();
      image->h = texture->Img->Height();
      image->HoldTexture();
    }
    return image;
  }
  const size_t next = full.find(u'|', bar + 1);
  // A second bar ends the name: "A.PNG|BTN|2" has bars at 5 and 9, so 9 - 5 - 1 = 3 letters are
  // taken, "BTN".
  const String name = full.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
  Ref<TAppImage> image = texture->GetImage(name);
  if (!image) {
    AppWarning(S("Image '") + platform::Trim(name) + S("' is not listed in the atlas of '") + path + S("'!"));
    return nullptr;
  }
  // This is the atlas's own image and not a copy, so the new scale and flags show wherever the
  // same name was handed out before.
  image->SetDrawScale(scaleX, scaleY);
  image->Flags = flags;
  if (!loadLater) image->OnLoad();
  return image;
}

std::vector<Ref<TAppImage>> LoadAtlasImages(StringView url, int flags, int loadFlag, float scaleX, float scaleY) {
  Ref<TAppTexture> texture = ImagesManager::GetAppTexture(ResolvedPath(url), flags, loadFlag);
  for (const Ref<TAppImage>& image : texture->images) {
    image->SetDrawScale(scaleX, scaleY);
    image->Flags = flags;
  }
  if (loadFlag && !texture->Img) texture->Load();
  if (texture->Img)
    for (const Ref<TAppImage>& image : texture->images) image->HoldTexture();
  // The list is a copy but the images in it are the texture's own.
  return texture->GetImageArray();
}

std::vector<Ref<TAppImage>> CreateImageArray(StringView url, int cols, int rows, int flags, int loadLater,
                                             float scaleX, float scaleY) {
  return CutPack(New<TAppImageArray>(), url, cols, rows, flags, loadLater, scaleX, scaleY)->Array;
}

std::vector<Ref<TAppImage>> CreateImageFrames(StringView url, int width, int height, int cols, int rows, int flags,
                                              int loadLater, float scaleX, float scaleY) {
  Ref<TAppImageFrames> frames = New<TAppImageFrames>();
  // Set before CutPack, whose call to LoadFirst derives the cell size from them.
  frames->Width = width;
  frames->Height = height;
  return CutPack(std::move(frames), url, cols, rows, flags, loadLater, scaleX, scaleY)->Array;
}

Ref<TAppImagePack> CreateImagePack(StringView url, int cols, int rows, int flags, int loadLater, float scaleX,
                                   float scaleY) {
  return CutPack(New<TAppImagePack>(), url, cols, rows, flags, loadLater, scaleX, scaleY);
}

Ref<TAppImageAnim> CreateImageAnim(StringView url, int cols, int rows, StringView framesText, int flags,
                                   int loadLater, float scaleX, float scaleY) {
  Ref<TAppImageAnim> anim = New<TAppImageAnim>();
  anim->FramesImage = CreateImageArray(url, cols, rows, flags, loadLater, scaleX, scaleY);
  // The time carries over from entry to entry: "0,100 1 2,50" gives frames 0, 1, 2 with times 100,
  // 100, 50. Entries before the first comma get 0.
  int time = 0;
  for (const String& entry : SplitAtBlanks(framesText)) {
    const size_t comma = entry.find(u',');
    if (comma != String::npos) time = platform::ToInt(StringView(entry).substr(comma + 1));
    anim->Frames.push_back(platform::ToInt(StringView(entry).substr(0, comma)));
    anim->FramesTime.push_back(time);
  }
  if (!anim->FramesImage.empty() && anim->FramesImage[0]) {
    // The size already includes the cell's draw scale, which the cells apply themselves when the
    // animation draws them.
    anim->w = anim->FramesImage[0]->GetWidth(0);
    anim->h = anim->FramesImage[0]->GetHeight(0);
  }
  return anim;
}

std::vector<Ref<TAppImage>> CutAppImage(StringView url, int cols, int rows) {
  // Made to load later, so that an atlas image can be cut by its listed size without reading the
  // picture.
  Ref<TAppImage> image = LoadAppImage(url, platform::kImageDefaultFlags, 1, 1.0f, 1.0f);
  if (!image) return {};
  // A whole picture made to load later has no size yet, and cells cut from no size would all be
  // empty: the picture is measured first.
  if (image->isSingle && (image->w == 0 || image->h == 0) && image->Texture) {
    image->Texture->Load();
    if (const Ref<platform::Image>& img = image->Texture->Img) {
      image->w = img->Width();
      image->h = img->Height();
    }
  }
  return image->CutInto(cols, rows);
}

namespace {

bool Packable(const Ref<TAppImage>& image) {
  // A place on a page can hold a single still picture, so images with several frames, or showing
  // another frame, are left out. The image must also hold its texture, meaning that it is loaded
  // and in use.
  return image && image->DrawsWhole() && image->Frame == 0 && image->Texture->Img->FrameCount() == 1 &&
         image->HoldsTexture();
}

// Copies the picture to (x + 1, y + 1) of the page with a frame of its edge pixels around it.
void CopyFramed(const platform::Pixmap& picture, platform::Pixmap& page, int x, int y) {
  // Rows and columns run one past each edge and are clamped back, so the frame repeats the nearest
  // picture pixel. Smoothed drawing mixes in neighbouring pixels, and without the frame those
  // would come from the next picture on the page.
  const int w = picture.width, h = picture.height;
  for (int row = -1; row <= h; ++row)
    for (int col = -1; col <= w; ++col)
      page.At(x + 1 + col, y + 1 + row) = picture.At(std::clamp(col, 0, w - 1), std::clamp(row, 0, h - 1));
}

}  // namespace

std::vector<Ref<TAppImage>> PackAppImages(const std::vector<Ref<TAppImage>>& images) {
  // The result has the length and order of the input; an image that can't be packed keeps its
  // place unchanged.
  std::vector<Ref<TAppImage>> out = images;
  struct Placed {
    size_t index;
    platform::Pixmap pixels;
    int x = 0, y = 0;
  };
  std::vector<Placed> placed;
  const platform::Image* first = nullptr;
  long long area = 0;
  int widest = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    if (!Packable(images[i])) continue;
    const Ref<platform::Image>& img = images[i]->Texture->Img;
    // A page has one filter setting and one set of flags, those of the first picture accepted, so
    // pictures that differ stay apart.
    if (first && (img->Filtered() != first->Filtered() || img->Flags() != first->Flags())) continue;
    // The picture's file again where it has one: reading a texture back from the renderer costs a
    // round trip through the driver for each picture.
    const String& file = images[i]->Texture->Url;
    platform::Pixmap pixels = file.empty() ? platform::Pixmap() : platform::LoadImageFile(ExpandPath(file));
    if (pixels.Empty()) pixels = img->GetPixmap(0);
    // The file may not have the size of the picture in use, and the handle and rectangle rely on
    // that size, so a mismatch is left unpacked.
    if (pixels.Empty() || pixels.width != img->Width() || pixels.height != img->Height()) continue;
    if (!first) first = img.Get();
    // The 2 makes room for the frame on both sides. The cast comes before the multiplication so
    // that the product is computed in 64 bits.
    area += static_cast<long long>(pixels.width + 2) * (pixels.height + 2);
    widest = std::max(widest, pixels.width + 2);
    placed.push_back(Placed{i, std::move(pixels)});
  }
  // A page with a single picture would save nothing.
  if (placed.size() < 2) return out;
  // Shelves of a page about as wide as it is high.
  int width = widest;
  while (static_cast<long long>(width) * width < area) width += widest;
  // Pictures fill a shelf from the left, and the tallest sets its height. Four of 30 x 30 take 32
  // x 32 each, area 4096; width grows from 32 to 64, as 64 x 64 is enough. The third finds 64 + 32
  // > 64 and starts a shelf at y = 32. As width is at least widest, any picture fits on an empty
  // shelf.
  int x = 0, y = 0, shelf = 0;
  for (Placed& p : placed) {
    if (x + p.pixels.width + 2 > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    p.x = x;
    p.y = y;
    x += p.pixels.width + 2;
    shelf = std::max(shelf, p.pixels.height + 2);
  }
  // The height is the top of the last shelf plus its own height.
  platform::Pixmap page(width, y + shelf);
  for (const Placed& p : placed) CopyFramed(p.pixels, page, p.x, p.y);
  Ref<TAppTexture> texture = New<TAppTexture>();
  texture->Flags = first->Flags();
  texture->Img = platform::Image::Create(std::move(page), first->Flags());
  // Nothing has been freed or replaced so far, so a failure hands back the originals.
  if (!texture->Img) return out;
  // Marks the pixels as present, so that Load returns at once instead of looking for a file.
  texture->isLoaded = 1;
  for (const Placed& p : placed) {
    const Ref<TAppImage>& from = images[p.index];
    Ref<TAppImage> sub = New<TAppImage>();
    sub->Url = from->Url;
    sub->Texture = texture;
    sub->Flags = from->Flags;
    // Skips the frame, which must not show when the picture is drawn.
    sub->x = p.x + 1;
    sub->y = p.y + 1;
    sub->w = p.pixels.width;
    sub->h = p.pixels.height;
    sub->Handle_X = from->Handle_X;
    sub->Handle_Y = from->Handle_Y;
    sub->isMidHandled = from->isMidHandled;
    sub->DrawScaleX = from->DrawScaleX;
    sub->DrawScaleY = from->DrawScaleY;
    // No file holds the page, so nothing could load it again.
    sub->isLoaded = 1;
    sub->isFreeable = 0;
    // Not listed in the texture's images: nobody looks them up by name, and the page goes with
    // its last image.
    sub->HoldTexture();
    out[p.index] = sub;
    // Comes last, when the pixels are on the page and the settings are in the replacement.
    from->Free();
  }
  return out;
}

// ---- Null-safe drawing and measuring

void DrawAppImage(const Ref<TAppImage>& image, float x, float y, int frame, int flag) {
  if (image) image->Draw(x, y, frame, flag);
}

void DrawAppImageRect(const Ref<TAppImage>& image, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, int hx, int hy) {
  if (image) image->DrawSub(x, y, w, h, sx, sy, sw, sh, hx, hy);
}

void MidHandleAppImage(const Ref<TAppImage>& image) {
  if (image) image->MidHandle();
}

void SetAppImageHandle(const Ref<TAppImage>& image, int x, int y) {
  if (image) image->SetHandle(x, y);
}

// A missing image measures 0, so layout code can add sizes without testing for null.
int AppImageWidth(const Ref<TAppImage>& image, int raw) { return image ? image->GetWidth(raw) : 0; }
int AppImageHeight(const Ref<TAppImage>& image, int raw) { return image ? image->GetHeight(raw) : 0; }

// ---- Drawing state from key values

void SetColorRGB(const Ref<TRGB>& color) { platform::SetColor(color->r, color->g, color->b); }

// Sets alpha as well, where SetColorRGB leaves the current alpha alone. Both need a non-null
// colour.
void SetColorRGBA(const Ref<TRGB>& color) {
  platform::SetColor(color->r, color->g, color->b);
  platform::SetAlpha(color->a);
}

void SetScaleRotationTFR(const Ref<TTFR>& t) {
  platform::SetScale(t->sx, t->sy);
  platform::SetRotation(t->Rotation);
}

// Adds the key to the current state, so the key that changes nothing has scale 0 and rotation 0:
// scale 1 with sx 0.5 becomes 1.5.
void AddTransformTFR(const Ref<TTFR>& t) {
  AddRotation(t->Rotation);
  AddScale(t->sx, t->sy);
}

// Uses the key as factors, so the one that changes nothing has scale 1 and Rotation 1: scale 2
// with sx 0.5 becomes 1.
void MultiplyTransformTFR(const Ref<TTFR>& t) {
  MultiplyRotation(t->Rotation);
  MultiplyScale(t->sx, t->sy);
}

void AddRotation(float degrees) { platform::SetRotation(platform::GetRotation() + degrees); }

void AddScale(float sx, float sy) {
  float x, y;
  platform::GetScale(x, y);
  platform::SetScale(x + sx, y + sy);
}

// Rotation is a factor here, not an angle: 30 degrees times 2 gives 60, and a current rotation of
// 0 stays 0.
void MultiplyRotation(float factor) { platform::SetRotation(platform::GetRotation() * factor); }

void MultiplyScale(float sx, float sy) {
  float x, y;
  platform::GetScale(x, y);
  platform::SetScale(x * sx, y * sy);
}

void SetAppFont(const Ref<TAppFont>& font) {
  // A null object keeps the current font, whereas a TAppFont whose file did not load passes its
  // null Font on and selects the built-in one.
  if (font) platform::SetFont(font->Font);
}
