#pragma once
// Drawing helpers that need images: partial reveals.
#include "engine/presentation/media/AppImage.h"

// The part of the image revealed by per (0 to 1), each part where the whole image drawn at (x, y)
// would have it: kind 0 the left per of its width, 1 the top per of its height, 2 the right per of
// its width, 3 the bottom per of its height. Drawn like the image's Draw, with its draw scale on
// top of the drawing scale; nothing for Null, an image without pixels, another kind or per 0.
void DrawImageReveal(const Ref<TAppImage>& image, float x, float y, float per, int kind);
