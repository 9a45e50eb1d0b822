#pragma once
// Maps keyed by text or by object. Thin names over the standard containers, so that every part
// of the program keys its tables the same way: text in order, text without regard to case (the
// one case-folding rule), and objects by identity.
#include <functional>
#include <map>
#include <unordered_map>

#include "platform/Object.h"
#include "platform/String.h"

namespace platform {

// Orders texts by the folded comparison; looks up by String or StringView.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(StringView a, StringView b) const { return CompareNoCase(a, b) < 0; }
};

// Identity hash of an object reference.
struct RefHash {
  template <typename T>
  size_t operator()(const Ref<T>& r) const {
    return std::hash<const void*>()(r.Get());
  }
};

// Text keys, exact, walked in code-unit order.
template <typename V>
using TextMap = std::map<String, V, std::less<>>;
// Text keys compared without regard to case, walked in folded order.
template <typename V>
using NoCaseMap = std::map<String, V, NoCaseLess>;
// Object keys by identity (a key keeps its object alive).
template <typename K, typename V>
using ObjectMap = std::unordered_map<Ref<K>, V, RefHash>;

// The value stored under key, or the empty value (0, "", Null) when there is none.
template <typename Map, typename Key>
typename Map::mapped_type ValueForKey(const Map& map, const Key& key) {
  auto it = map.find(key);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace platform
