#include "engine/presentation/media/ImageFieldCodec.h"

#include <algorithm>

#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"

using platform::S;

namespace {

bool PictureExists(const String& path) {
  if (platform::FileType(path) == platform::FILETYPE_FILE) return true;
  // An entry of a packed folder has no file type of its own.
  std::string bytes;
  return path.find(u"::") != String::npos && platform::ReadFileBytes(path, bytes);
}

// A rectangle the atlas description of its texture lists (grid cells are listed by number).
bool IsAtlasImage(const TAppImage& image) {
  if (image.isSingle || !image.Texture || dynamic_cast<const TAppImagePack*>(image.Texture.Get())) return false;
  const auto& listed = image.Texture->images;
  return std::any_of(listed.begin(), listed.end(), [&](const Ref<TAppImage>& i) { return i.Get() == &image; });
}

}  // namespace

Ref<TAppImage> ImageFromFieldText(const ImageFieldText& text) {
  // The picture's path as LoadAppImage takes it; its cache would otherwise keep a texture of a
  // missing picture, and the Loader would end the program over it.
  const String full = platform::ToUpper(ResolvedPath(ExpandPath(platform::ToUpper(text.Url))));
  if (text.Url.empty() || !PictureExists(full.substr(0, full.find(u'|')))) {
    ReportObjectFileProblem(S("Picture '") + text.Url + S("' of an image field not found"));
    return nullptr;
  }
  Ref<TAppImage> image = LoadAppImage(text.Url, text.Flags, 1, text.DrawScaleX, text.DrawScaleY);
  if (!image) return nullptr;  // a name the atlas does not list, already reported
  image->SetHandle(platform::FloatToInt(text.HandleX), platform::FloatToInt(text.HandleY));
  AddAsset(image);
  return image;
}

String ImageFieldTextOf(const TAppImage& image) {
  if (image.Url.empty()) return S("NULL");
  const String url = IsAtlasImage(image) ? image.Texture->Url + u"|" + image.Url : image.Url;
  const String star = u"*";
  return url + star + platform::IntToString(image.Handle_X) + star + platform::IntToString(image.Handle_Y) + star +
         platform::IntToString(image.Flags) + star + platform::FloatToString(image.DrawScaleX) + star +
         platform::FloatToString(image.DrawScaleY);
}

void InstallImageFieldCodec() {
  ImageFieldCodec codec;
  codec.FromText = [](const ImageFieldText& text) -> Ref<Object> { return ImageFromFieldText(text); };
  codec.ToText = [](const Object& obj) {
    auto* image = dynamic_cast<const TAppImage*>(&obj);
    return image ? ImageFieldTextOf(*image) : S("NULL");
  };
  SetImageFieldCodec(std::move(codec));
}
