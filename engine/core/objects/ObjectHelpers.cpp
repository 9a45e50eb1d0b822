/*
 * Turns game objects into a text of their Ids and back through int arrays; reading keeps the
 * text's order and repeats, and passes over an Id that root's tree does not have.
 */
#include "engine/core/objects/ObjectHelpers.h"

#include "engine/core/utils/Helpers.h"
#include "engine/core/utils/TextUtils.h"

String ObjectIdsToString(const TList<TGameObject>& objects) {
  std::vector<int> ids;
  for (const Ref<TGameObject>& object : objects) ids.push_back(object->Id);
  return IntArrayToString(ids);
}

Ref<TList<TGameObject>> ObjectsFromIdText(StringView text, const Ref<TAppObj>& root) {
  Ref<TList<TGameObject>> objects = New<TList<TGameObject>>();
  // Doubled blanks are no id 0.
  for (int id : StringsToInts(DropBlankStrings(SplitToArray(text, u" "))))
    if (Ref<TGameObject> object = root->FindGameObjectId(id)) objects->AddLast(object);
  return objects;
}
