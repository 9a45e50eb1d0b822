#pragma once
// Object blocks of screen files and game-object files: the order an object's parts are written
// and read in, the "Load" and "Prefab" reference forms, and reading a game-object file.
#include <functional>

#include "engine/core/objects/GameObject.h"

// Reads the game-object file at path (macros expanded) into a new object made by the factory from
// its "Type", added last to parent when one is given. A file that cannot be read, or one already
// being read further up the same "Load" chain, gives a warning and Null.
Ref<TGameObject> LoadGameObjectFile(StringView path, const Ref<TAppObj>& parent);

// The text forms of the "Fields" block for a plain value of a declared type ("Int", "Float",
// "String", "TGameObject", and an image field once its conversions are installed); an empty
// text for any other type.
String FieldValueText(const FieldInfo& field, const Object& obj, int index);

// The parts of an image field's text: Url, handle, flags and draw scale joined by "*".
struct ImageFieldText {
  String Url;
  float HandleX = 0, HandleY = 0;
  int Flags = 0;
  float DrawScaleX = 1, DrawScaleY = 1;
};
// False, leaving the field as it is, for a text of three parts or fewer ("NULL", empty); a text
// of four or five parts takes the missing draw scales as 1.
bool ParseImageFieldText(StringView text, ImageFieldText& out);

// Conversions between an image and its field text. The core knows images only by their
// registered class; the layer that has images installs these.
struct ImageFieldCodec {
  // The image a text of more than three parts stands for; Null, after a warning, when its
  // picture cannot be had.
  std::function<Ref<Object>(const ImageFieldText& text)> FromText;
  // The text of an image (not Null): Url, handle, flags and draw scale joined by "*", or "NULL".
  std::function<String(const Object& image)> ToText;
};
// Until both functions are set, image fields are neither written nor read.
void SetImageFieldCodec(ImageFieldCodec codec);
bool HasImageFieldCodec();
// A field whose declared class is, or derives from, the registered class "TAppImage".
bool IsImageField(const FieldInfo& field);
