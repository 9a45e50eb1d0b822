#include "engine/core/objects/Components.h"

#include <vector>

#include "platform/Fault.h"

using namespace platform;

namespace {

struct InstalledKind {
  String name;
  ComponentKind kind;
};

std::vector<InstalledKind>& Installed() {
  static std::vector<InstalledKind> kinds;
  return kinds;
}

bool IsKnownKind(StringView name) {
  for (const char16_t* known : kComponentBlockOrder)
    if (EqualsNoCase(name, known)) return true;
  return false;
}

}  // namespace

void InstallComponentKind(StringView name, ComponentKind kind) {
  if (!IsKnownKind(name))
    throw Fault(FaultKind::Other, ToUtf8(S("Unknown component kind '") + String(name) + S("'!")));
  std::vector<InstalledKind>& kinds = Installed();
  for (auto it = kinds.begin(); it != kinds.end(); ++it) {
    if (!EqualsNoCase(it->name, name)) continue;
    kinds.erase(it);
    break;
  }
  const bool empty = !kind.Load && !kind.Save && !kind.Calculate && !kind.Start && !kind.Copy && !kind.Free &&
                     !kind.isAnimatingNow && !kind.Update;
  if (!empty) kinds.push_back({String(name), std::move(kind)});
}

const ComponentKind* FindComponentKind(StringView name) {
  for (const InstalledKind& k : Installed())
    if (EqualsNoCase(k.name, name)) return &k.kind;
  return nullptr;
}

void LoadComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  const ComponentKind* kind = FindComponentKind(name);
  if (kind && kind->Load) kind->Load(obj, objectBlock);
}

void SaveComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  const ComponentKind* kind = FindComponentKind(name);
  if (kind && kind->Save) kind->Save(obj, objectBlock);
}
