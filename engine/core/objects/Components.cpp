/*
 * Holds the table of functions through which the core drives components whose classes live in a
 * higher layer. Installing a kind fills its place; the block steps and per-frame callers then look
 * it up by name or by slot and call what they find. Lookups read the table afresh, so a later
 * install takes effect at the next one.
 */
#include "engine/core/objects/Components.h"

#include <array>
#include <optional>

#include "platform/Fault.h"

using namespace platform;

namespace {

// One place per kind, in kComponentBlockOrder's order; an empty place is a kind not installed.
std::array<std::optional<ComponentKind>, kComponentBlockOrder.size()>& Installed() {
  static std::array<std::optional<ComponentKind>, kComponentBlockOrder.size()> kinds;
  return kinds;
}

// The kind's place, or -1 for a name that is no kind.
int SlotOf(StringView name) {
  for (size_t i = 0; i < kComponentBlockOrder.size(); ++i)
    if (EqualsNoCase(name, kComponentBlockOrder[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

void InstallComponentKind(StringView name, ComponentKind kind) {
  const int slot = SlotOf(name);
  if (slot < 0) throw Fault(FaultKind::Other, ToUtf8(S("Unknown component kind '") + String(name) + S("'!")));
  const bool empty = !kind.Load && !kind.Save && !kind.Calculate && !kind.Start && !kind.Copy && !kind.Free &&
                     !kind.isAnimatingNow && !kind.Update;
  auto& place = Installed()[static_cast<size_t>(slot)];
  if (empty)
    place.reset();
  else
    place = std::move(kind);
}

const ComponentKind* FindComponentKind(StringView name) {
  const int slot = SlotOf(name);
  // The index is cast straight to the enum, so ComponentSlot must list the kinds in
  // kComponentBlockOrder's order: "viewport" matches index 3, which is ComponentSlot::ViewPort.
  return slot < 0 ? nullptr : FindComponentKind(static_cast<ComponentSlot>(slot));
}

const ComponentKind* FindComponentKind(ComponentSlot slot) {
  const auto& place = Installed()[static_cast<size_t>(slot)];
  // Points into the table itself, so it must not be kept past the kind's removal.
  return place ? &*place : nullptr;
}

void LoadComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  const ComponentKind* kind = FindComponentKind(name);
  if (kind && kind->Load) kind->Load(obj, objectBlock);
}

void SaveComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  const ComponentKind* kind = FindComponentKind(name);
  if (kind && kind->Save) kind->Save(obj, objectBlock);
}
