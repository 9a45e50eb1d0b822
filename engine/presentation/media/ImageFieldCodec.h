#pragma once
// Image fields of game objects: the conversions between a TAppImage and the text a "Fields" block
// keeps it as, handed to the object blocks of the engine core, which know no images.
#include "engine/core/objects/ObjectBlocks.h"
#include "engine/presentation/media/AppImage.h"

// The image a field text stands for, made to load later and queued with the Loader, with the
// text's flags, handle and draw scale; Null, with a warning, when its picture does not exist.
Ref<TAppImage> ImageFromFieldText(const ImageFieldText& text);
// Url, handle, flags and draw scale joined by "*"; "NULL" for an image without a Url. A sub-image
// of an atlas keeps only its name as Url, so it is written as its picture's path, "|" and the
// name, the form LoadAppImage reads back.
String ImageFieldTextOf(const TAppImage& image);

// Start-up: from here on image fields are written and read.
void InstallImageFieldCodec();
