#pragma once
// Game objects as space-separated id lists, for code that stores a set of objects of one tree as
// text.
#include "engine/core/objects/GameObject.h"

// The objects' Id values separated by single spaces.
String ObjectIdsToString(const TList<TGameObject>& objects);
// For each number of the text, the game object of root's tree with that Id; ids with no object
// are skipped. Reads back what ObjectIdsToString wrote.
Ref<TList<TGameObject>> ObjectsFromIdText(StringView text, const Ref<TAppObj>& root);
