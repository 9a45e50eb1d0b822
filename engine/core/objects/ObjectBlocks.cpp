/*
 * Writes objects and their children into nested blocks and builds them again from such blocks.
 * Save and Load handle one object and then go on to its children, so both recurse down the tree.
 * For each child block LoadChildren reads another file, copies a prefab or has the factory make an
 * object, and the file and factory ways lead back into Load. A list of open files stops a file
 * from loading itself, and a depth counter limits nesting. References to other objects are stored
 * as Ids and passed on as requests while reading.
 */
#include "engine/core/objects/ObjectBlocks.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Components.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/Prefabs.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

using namespace platform;

namespace {

// Files of the "Load" chain being read, innermost last.
std::vector<String>& FilesBeingLoaded() {
  // LoadGameObjectFile adds a key before it reads an object's content and takes it off on both
  // ways out, so the list holds just the files still open.
  static std::vector<String> files;
  return files;
}

// Restores the file named in reports when a nested read ends.
class LoadingFileScope {
public:
  // The member is initialised before the body runs, so previous_ has the outer file's name when
  // the new one replaces it. The destructor puts it back even when an exception ends the read.
  explicit LoadingFileScope(StringView file) : previous_(TAppObj::LoadingFile()) {
    TAppObj::SetLoadingFile(file);
  }
  ~LoadingFileScope() { TAppObj::SetLoadingFile(previous_); }

private:
  String previous_;
};

// Number of comma-separated values of a key text, a trailing "," not counted.
int ValueCount(StringView text) {
  // The count starts at one for the text before the first comma, so an empty text needs its own
  // answer. "1,2" gives 2, and "1,2," gives 3 less 1, also 2.
  if (text.empty()) return 0;
  int count = 1;
  for (char16_t c : text)
    if (c == u',') ++count;
  if (text.back() == u',') --count;
  return count;
}

// SaveData leaves out a part that equals these values and LoadData then keeps what the object has,
// so they must agree with what a new object starts with.
bool IsDefaultDim(const TDim& d) { return d.x == 0 && d.y == 0 && d.w == 0 && d.h == 0; }
bool IsDefaultTFR(const TTFR& t) { return t.sx == 1 && t.sy == 1 && t.Rotation == 0; }
bool IsDefaultRGB(const TRGB& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 1; }

// One spelling per file, so that "a/../a/x" and "a/x" are seen as the same file in a chain.
String FileKey(StringView resolved) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(ToUtf8(resolved), error);
  // When no absolute path can be made, the path as given is still normalised, so a key always
  // comes out.
  if (error) path = ToUtf8(resolved);
  return FromUtf8(path.lexically_normal().string());
}

// Every walk of an object tree (set-up, drawing, freeing) takes stack for each level, so a file
// nesting objects deeper than any screen needs has its deeper objects left out.
constexpr int kMaxObjectDepth = 256;
// Counted per thread, so objects being read on one thread do not use up the depth of another.
thread_local int gObjectLoadDepth = 0;

// One level of objects being read, counted through "Load" files too.
class ObjectDepthScope {
public:
  ObjectDepthScope() { ++gObjectLoadDepth; }
  ~ObjectDepthScope() { --gObjectLoadDepth; }
  // A copy would lower the counter a second time for a single raise.
  ObjectDepthScope(const ObjectDepthScope&) = delete;
  ObjectDepthScope& operator=(const ObjectDepthScope&) = delete;
  // The object at the top of a read counts as 1, so 256 levels may still read children and the
  // 257th may not.
  bool TooDeep() const { return gObjectLoadDepth > kMaxObjectDepth; }
};

String FolderOf(StringView path) {
  // Either kind of slash ends the folder: "ui/menu/main" gives "ui/menu/", and a bare file name
  // gives an empty text, so paths put after it stay as they are.
  const size_t slash = path.find_last_of(u"/\\");
  if (slash == StringView::npos) return String();
  return String(path.substr(0, slash)) + u"/";
}

}  // namespace

// ---- Writing

void TAppObj::SaveType(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"Type", GetType(), 0);
  BlockSetString(block, u"Type", GetClass()->Name(), 1);
}

void TAppObj::SaveData(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"Base", Name, 0);
  BlockSetInt(block, u"Base", Id, 1);
  // Both layers are written when either differs from 0, because the reader takes them by position
  // from one entry.
  if (DrawLayer != 0 || UpdateLayer != 0) {
    BlockSetInt(block, u"Layers", DrawLayer, 0);
    BlockSetInt(block, u"Layers", UpdateLayer, 1);
  }
  if (Blend != 3) BlockSetInt(block, u"Blend", Blend, 0);
  const bool dim = Dim && !IsDefaultDim(*Dim);
  const bool tfr = TFR && !IsDefaultTFR(*TFR);
  const bool rgb = RGB && !IsDefaultRGB(*RGB);
  // Values before a written one stand as empty texts, which the reader skips.
  if (dim || tfr || rgb) BlockSetString(block, u"State", dim ? Dim->ToString() : String(), 0);
  // When only the colour differs from its default, positions 0 and 1 get empty texts and the
  // colour lands at 2. When only the placement differs, position 0 is written alone.
  if (tfr || rgb) BlockSetString(block, u"State", tfr ? TFR->ToString() : String(), 1);
  if (rgb) BlockSetString(block, u"State", RGB->ToString(), 2);
  const String flags = GetFlagsString();
  if (flags != u"1 0") BlockSetString(block, u"Flags", flags, 0);
}

void TAppObj::SaveChildren(const Ref<TBlockFile>& block) {
  if (isEI) return;
  for (const Ref<TAppObj>& child : Children) {
    // Reading makes each child through the factory as a game object, so other children have no
    // form here. InstantiatePrefab sets isNotSaved to keep its copies out.
    if (!dynamic_cast<TGameObject*>(child.Get()) || child->isNotSaved) continue;
    child->Save(CreateBlock(u"Object", block));
  }
}

void TAppObj::Save(const Ref<TBlockFile>& block) {
  auto* game = dynamic_cast<TGameObject*>(this);
  // A prefab's instance stores its own values and the prefab's path, but no type, components or
  // children, since LoadPrefabChild starts from a copy of the prefab's object.
  if (IsPrefab) {
    SaveData(block);
    if (game) {
      game->SaveFields(block);
      game->SaveVars(block);
    }
    // The prefab's own class keeps its path in its "Url" field.
    const FieldInfo* url = IsPrefab->GetClass()->FindField(u"Url");
    BlockSetString(block, u"Prefab", url ? url->Get(IsPrefab.Get()).AsString() : String(), 0);
    return;
  }
  SaveType(block);
  SaveData(block);
  SaveComponents(block);
  SaveTypeData(block);
  SaveOwn(block);
  if (game) {
    game->SaveFields(block);
    game->SaveVars(block);
  }
  SaveChildren(block);
}

// ---- Reading

void TAppObj::LoadData(const Ref<TBlockFile>& block) {
  // Each group is applied only when its block is present. An absent one keeps what the object has,
  // which is the prefab's value when LoadPrefabChild calls this on a fresh copy.
  if (Ref<TBlockFile> base = block->isBlock(u"Base")) {
    Name = base->GetString(0);
    Id = FloatToInt(ToDouble(base->GetString(1)));
  }
  if (Ref<TBlockFile> layers = block->isBlock(u"Layers")) {
    DrawLayer = FloatToInt(ToDouble(layers->GetString(0)));
    UpdateLayer = FloatToInt(ToDouble(layers->GetString(1)));
  }
  if (Ref<TBlockFile> blend = block->isBlock(u"Blend")) Blend = FloatToInt(ToDouble(blend->GetString(0)));
  if (Ref<TBlockFile> state = block->isBlock(u"State")) {
    const String dim = state->GetString(0), tfr = state->GetString(1), rgb = state->GetString(2);
    // A wrong count is reported but does not stop the reading: a placement of "10,20,30" has 3
    // values, gives a report and still goes to DimFromString. Base is read first so that the
    // report can give the object's name.
    auto check = [&](const String& text, std::initializer_list<int> counts, const char* what) {
      const int n = ValueCount(text);
      for (int c : counts)
        if (n == c) return;
      ReportObjectFileProblem(S("Wrong number of values (") + IntToString(n) + S(") in the ") + S(what) +
                              S(" of 'State' of '") + Name + S("'"));
    };
    if (!dim.empty()) {
      check(dim, {2, 4, 11}, "placement");
      Dim = DimFromString(dim);
    }
    if (!tfr.empty()) {
      check(tfr, {12}, "transform");
      TFR = TFRFromString(tfr);
    }
    if (!rgb.empty()) {
      check(rgb, {6}, "colour");
      RGB = RGBFromString(rgb);
    }
  }
  if (Ref<TBlockFile> flags = block->isBlock(u"Flags")) SetFlagsFromString(flags->GetString(0));
  if (GetRootScreen()) CheckId();
}

void TAppObj::Load(const Ref<TBlockFile>& block) {
  // Thrown before the first step, so a missing block leaves the object unchanged.
  if (!block) platform::ThrowNullObject();
  LoadComponents(block);
  LoadData(block);
  LoadTypeData(block);
  LoadOwn(block);
  if (auto* game = dynamic_cast<TGameObject*>(this)) {
    // Fields are read after the type's and the object's own data, so a value in "Fields" has the
    // last word over one those steps set.
    game->LoadFields(block);
    game->LoadVars(block);
  }
  LoadChildren(block);
}

void TAppObj::LoadChildren(const Ref<TBlockFile>& block) {
  const ObjectDepthScope depth;
  const std::vector<Ref<TBlockFile>> childBlocks = GetChildBlocks(block, u"Object");
  // A level too deep is reported only when it has children to lose; the object itself has been
  // read by then and stays.
  if (depth.TooDeep() && !childBlocks.empty()) {
    ReportObjectFileProblem(S("Objects nested more than ") + IntToString(kMaxObjectDepth) + S(" deep below '") + Name +
                            S("' are left out"));
    return;
  }
  for (const Ref<TBlockFile>& objBlock : childBlocks) {
    const String load = BlockGetString(objBlock, u"Load");
    // The forms are tried in a fixed order: "Load" wins over "Prefab", and "Type" is used only
    // when both are empty. For the root object of a file MyEIUrl is that file's folder, so within
    // "ui/panel" a "Load" of "parts/a" reads "ui/parts/a".
    if (!load.empty()) {
      LoadGameObjectFile(MyEIUrl + load, RefTo(this));
      continue;
    }
    const String prefabUrl = BlockGetString(objBlock, u"Prefab");
    if (!prefabUrl.empty()) {
      LoadPrefabChild(*this, objBlock, prefabUrl);
      continue;
    }
    const String className = BlockGetString(objBlock, u"Type", 1);
    const int typeId = FloatToInt(ToDouble(BlockGetString(objBlock, u"Type", 0)));
    Ref<TGameObject> child = CreateGameObjectByType(typeId, className, BlockGetString(objBlock, u"Base"));
    // The child joins its parent before it is read, so LoadData can already look for a root screen
    // above it.
    AddChild(child);
    child->Load(objBlock);
  }
}

Ref<TGameObject> LoadGameObjectFile(StringView path, const Ref<TAppObj>& parent) {
  // Three forms of the path are in use: expanded for reports and the object's folder, resolved for
  // opening the file, and key for comparing files in the chain.
  const String expanded = ExpandPath(path);
  const String resolved = ResolvedPath(expanded);
  const String key = FileKey(resolved);
  // Only files still open are compared, so two children may load the same file one after the
  // other. Letter case is ignored.
  for (const String& open : FilesBeingLoaded()) {
    if (EqualsNoCase(open, key)) {
      AppWarning(S("Game object file '") + String(path) + S("' loads itself through 'Load'!"));
      return nullptr;
    }
  }
  String text;
  if (!platform::LoadText(resolved, text)) {
    WarningObjectNotLoaded(path);
    return nullptr;
  }
  Ref<TBlockFile> root = ParseBlockText(text, resolved);
  Ref<TGameObject> obj;
  {
    // Creation has its own scope so that problems found by the factory are reported under this
    // file. It ends before AddChild, which runs under the outer file's name again.
    LoadingFileScope scope(expanded);
    obj = CreateGameObjectByType(FloatToInt(ToDouble(BlockGetString(root, u"Type", 0))),
                                 BlockGetString(root, u"Type", 1), BlockGetString(root, u"Base"));
  }
  if (parent) parent->AddChild(obj);
  // Must be set before Load, because LoadChildren puts it in front of the paths of nested files.
  obj->MyEIUrl = FolderOf(expanded);
  FilesBeingLoaded().push_back(key);
  try {
    LoadingFileScope scope(expanded);
    obj->Load(root);
  } catch (...) {
    // The key has to go on a failed read too; left behind, it would make the next read of this
    // file look like one loading itself.
    FilesBeingLoaded().pop_back();
    throw;
  }
  FilesBeingLoaded().pop_back();
  // Called once the whole tree of the file is read and the file has left the chain.
  obj->OnImport();
  return obj;
}

// ---- Game-object steps: components, fields and named values

// Each kind of component reads and writes its blocks through what its layer installed
// (Components.h), in the order kComponentBlockOrder gives.

void TGameObject::SaveComponents(const Ref<TBlockFile>& block) {
  for (const char16_t* kind : kComponentBlockOrder) SaveComponentBlock(kind, *this, block);
}

void TGameObject::LoadComponents(const Ref<TBlockFile>& block) {
  for (const char16_t* kind : {u"Collider", u"Animator", u"AdvAnimator", u"ViewPort"})
    LoadComponentBlock(kind, *this, block);
  // Scripts and triggers go through virtual methods of their own, so a derived class can change
  // how either is read without repeating the other kinds.
  LoadComponents_Script(block);
  LoadComponents_Trigger(block);
}

void TGameObject::LoadComponents_Script(const Ref<TBlockFile>& block) { LoadComponentBlock(u"LuaScript", *this, block); }

void TGameObject::LoadComponents_Trigger(const Ref<TBlockFile>& block) { LoadComponentBlock(u"Trigger", *this, block); }

namespace {

ImageFieldCodec& ImageCodec() {
  // Made at the first call, so the conversions can be installed even while other static objects
  // are still being set up.
  static ImageFieldCodec codec;
  return codec;
}

// The image a field text stands for; false, leaving the field alone, for a text that names none.
bool ImageOfText(StringView text, Ref<Object>& image) {
  ImageFieldText parts;
  if (!HasImageFieldCodec() || !ParseImageFieldText(text, parts)) return false;
  // FromText may give Null, and true is still returned, so the caller sets the field to Null. A
  // text such as "NULL" returns false instead and leaves the field as it was.
  image = ImageCodec().FromText(parts);
  return true;
}

}  // namespace

void SetImageFieldCodec(ImageFieldCodec codec) { ImageCodec() = std::move(codec); }

bool HasImageFieldCodec() { return ImageCodec().FromText && ImageCodec().ToText; }

bool IsImageField(const FieldInfo& field) {
  const ClassInfo* declared = field.ObjectClass();
  const ClassInfo* image = FindClass(u"TAppImage");
  // Until a class "TAppImage" is registered no field counts as an image.
  return declared && image && declared->IsA(*image);
}

String FieldValueText(const FieldInfo& field, const Object& obj, int index) {
  const String type = ToUpper(field.TypeName());
  const platform::Value v = field.IsArray() ? field.GetAt(&obj, index) : field.Get(&obj);
  if (type == u"INT" || type == u"FLOAT" || type == u"STRING") return v.AsString();
  if (type == u"TGAMEOBJECT") {
    // A reference is written as the target's Id, so a target with Id 42 gives "42". No target
    // gives an empty text, which reading takes as no reference.
    Ref<TAppObj> target = Cast<TAppObj>(v.AsObject());
    return target ? IntToString(target->Id) : String();
  }
  if (IsImageField(field) && HasImageFieldCodec()) {
    Ref<Object> image = v.AsObject();
    return image ? ImageCodec().ToText(*image) : S("NULL");
  }
  return String();
}

namespace {

int BlockTypeOf(const FieldInfo& field) {
  const String type = ToUpper(field.TypeName());
  if (type == u"INT" || type == u"TGAMEOBJECT") return BLOCK_INT;
  if (type == u"FLOAT") return BLOCK_FLOAT;
  return BLOCK_STRING;
}

}  // namespace

void TGameObject::SaveFields(const Ref<TBlockFile>& block) {
  if (!isFieldsToBeSaved || RegisteredFields.empty()) return;
  Ref<TBlockFile> fields = CreateBlock(u"Fields", block);
  for (const FieldInfo* field : RegisteredFields) {
    // Without its conversions an image field would be written as nothing, and read back as that.
    if (!HasImageFieldCodec() && IsImageField(*field)) continue;
    Ref<TBlockFile> entry = CreateBlockEntry(fields, field->Name());
    const int type = BlockTypeOf(*field);
    auto put = [&](int index, const String& text) {
      // An empty text is stored as a string whatever the field's type, since an empty reference
      // has no number to store as an int.
      entry->AddEntry(text, index, text.empty() ? BLOCK_STRING : type);
    };
    if (field->IsArray()) {
      const int n = field->Length(this);
      // Position 0 holds the length and element i stands at i + 1, so an int array of 5, 6, 7 is
      // written as 3, 5, 6, 7.
      entry->AddEntry(IntToString(n), 0, BLOCK_INT);
      for (int i = 0; i < n; ++i) put(i + 1, FieldValueText(*field, *this, i));
    } else {
      put(0, FieldValueText(*field, *this, 0));
    }
  }
}

void TGameObject::LoadField_TGameObject(const FieldInfo& field, StringView text) {
  // An Id of 0 stands for no object, and the field keeps its present value.
  if (text.empty() || ToInt(text) == 0) return;
  // The target may stand further on in the file and not exist yet, so only its Id is passed on
  // here.
  AddFieldRequest(nullptr, &field, RefTo(this), ToInt(text), 0);
}

void TGameObject::LoadFieldArr_TGameObject(const FieldInfo& field, int index, StringView text) {
  if (text.empty() || ToInt(text) == 0) return;
  AddFieldRequest(nullptr, &field, RefTo(this), ToInt(text), index);
}

void TGameObject::LoadField_TAppImage(const FieldInfo& field, StringView text) {
  Ref<Object> image;
  // The field is set only when the text names an image, so the report is about a value the field
  // refused and not about an unreadable text.
  if (ImageOfText(text, image) && !field.Set(this, Value(image)))
    ReportObjectFileProblem(S("Image '") + String(text) + S("' does not fit field '") + field.Name() + S("' of '") +
                            Name + S("'"));
}

void TGameObject::LoadFieldArr_TAppImage(const FieldInfo& field, int index, StringView text) {
  Ref<Object> image;
  if (ImageOfText(text, image) && !field.SetAt(this, index, Value(image)))
    ReportObjectFileProblem(S("Image '") + String(text) + S("' does not fit field '") + field.Name() + S("' of '") +
                            Name + S("'"));
}

void TGameObject::LoadFields(const Ref<TBlockFile>& block) {
  if (RegisteredFields.empty() || !isFieldsToBeSaved) return;
  Ref<TBlockFile> fields = block->isBlock(u"Fields");
  if (!fields) return;
  for (const Ref<TBlockFile>& entry : fields->SubFiles) {
    if (!entry || entry->MyType != 1) continue;
    // The name is looked up in the class and not in RegisteredFields, so an entry can fill any
    // field the class declares.
    const FieldInfo* field = GetClass()->FindField(entry->name);
    if (!field) {
      ReportObjectFileProblem(S("Unknown field '") + entry->name + S("' of '") + Name + S("'"));
      continue;
    }
    const String type = ToUpper(field->TypeName());
    const bool plainValue = type == u"INT" || type == u"FLOAT" || type == u"STRING";
    const bool image = !plainValue && type != u"TGAMEOBJECT" && IsImageField(*field);
    // Types without a text form are passed over without a report, as are image fields while no
    // conversions are installed.
    if (!plainValue && type != u"TGAMEOBJECT" && !(image && HasImageFieldCodec())) continue;
    if (!field->IsArray()) {
      // A value missing from the entry reads as an empty text, as an empty pair of quotes does.
      if (plainValue)
        field->Set(this, Value(entry->GetString(0)));
      else if (image)
        LoadField_TAppImage(*field, entry->GetString(0));
      else
        LoadField_TGameObject(*field, entry->GetString(0));
      continue;
    }
    // The object's own array decides how many elements are read; it is never resized. Elements
    // the file has no value for keep theirs (a trailing empty text is still read as one).
    const int n = field->Length(this);
    const int saved = ToInt(entry->GetString(0));
    // With 4 elements and 2 saved, elements 0 and 1 are read, 2 and 3 keep their values and a
    // report is made. With 2 elements and 4 saved, the last two saved values are ignored silently.
    if (saved < n)
      ReportObjectFileProblem(S("Too few values for field '") + field->Name() + S("' of '") + Name + S("'"));
    for (int i = 0; i < n && i < saved; ++i) {
      if (plainValue)
        field->SetAt(this, i, Value(entry->GetString(i + 1)));
      else if (image)
        LoadFieldArr_TAppImage(*field, i, entry->GetString(i + 1));
      else
        LoadFieldArr_TGameObject(*field, i, entry->GetString(i + 1));
    }
  }
}

bool ParseImageFieldText(StringView text, ImageFieldText& out) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t star = text.find(u'*', start);
    // Empty parts count too, so "a**b" makes three parts and is refused below.
    parts.emplace_back(text.substr(start, star == StringView::npos ? StringView::npos : star - start));
    if (star == StringView::npos) break;
    start = star + 1;
  }
  if (parts.size() <= 3) return false;
  // Cleared only after the count is accepted, so a refused text leaves out untouched and an
  // accepted one keeps no old draw scales. "pic*2*3*0" sets the handle to 2 and 3 and leaves both
  // scales at 1.
  out = ImageFieldText();
  out.Url = parts[0];
  out.HandleX = ToFloat(parts[1]);
  out.HandleY = ToFloat(parts[2]);
  out.Flags = ToInt(parts[3]);
  if (parts.size() > 4) out.DrawScaleX = ToFloat(parts[4]);
  if (parts.size() > 5) out.DrawScaleY = ToFloat(parts[5]);
  return true;
}
