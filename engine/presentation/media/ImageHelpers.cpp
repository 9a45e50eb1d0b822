#include "engine/presentation/media/ImageHelpers.h"

#include "platform/Draw.h"

void DrawImageReveal(const Ref<TAppImage>& image, float x, float y, float per, int kind) {
  if (!image || !image->Texture || !image->Texture->Img) return;
  // Outside 0 to 1 the source rectangle would leave the image.
  if (!(per > 0)) return;
  if (per > 1) per = 1;
  const float w = static_cast<float>(image->w), h = static_cast<float>(image->h);
  float pw = w, ph = h, ox = 0, oy = 0;  // the part's size and its place in the image
  switch (kind) {
    case 0: pw = w * per; break;
    case 1: ph = h * per; break;
    case 2:
      pw = w * per;
      ox = w - pw;
      break;
    case 3:
      ph = h * per;
      oy = h - ph;
      break;
    default: return;
  }
  if (pw <= 0 || ph <= 0) return;
  // The handle moves with the part, so the part lands where it belongs under any scale and rotation.
  const float sx = image->isSingle ? 0.0f : static_cast<float>(image->x);
  const float sy = image->isSingle ? 0.0f : static_cast<float>(image->y);
  float scaleX, scaleY;
  platform::GetScale(scaleX, scaleY);
  platform::SetScale(scaleX * image->DrawScaleX, scaleY * image->DrawScaleY);
  platform::DrawSubImageRect(image->Texture->Img, x, y, pw, ph, sx + ox, sy + oy, pw, ph,
                             static_cast<float>(image->Handle_X) - ox, static_cast<float>(image->Handle_Y) - oy,
                             image->Frame);
  platform::SetScale(scaleX, scaleY);
}
