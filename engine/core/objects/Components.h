#pragma once
// Component kinds of game objects. A component's class (animator, collider, script...) lives in a
// layer above the core, so the core's object steps reach each kind through the functions that
// layer installs here under the kind's name. The core keeps the order: the component step writes
// and reads the kinds as kComponentBlockOrder lists them. Named values ("Vars") are the core's own
// (AppVar.h). A kind with nothing installed, or a function left empty, is skipped.
#include <array>
#include <functional>

#include "platform/Object.h"
#include "platform/String.h"

class TBlockFile;
class TGameObject;

// What the core's object steps do with one kind of component.
struct ComponentKind {
  // Object blocks: read this kind from the object's block into obj, or write obj's component(s)
  // of this kind into the object's block. Both get the whole object block, so a kind finds or
  // makes its own child blocks (one "Animator", several "LuaScript", "Trigger" entries inside
  // "Triggers"); Save writes nothing for an object without the component.
  std::function<void(TGameObject& obj, const Ref<TBlockFile>& objectBlock)> Load;
  std::function<void(TGameObject& obj, const Ref<TBlockFile>& objectBlock)> Save;
  // Runtime steps, each called only when obj has the component in its slot: the world-value
  // pass right after obj's world values are computed, obj's start, copying into target (which
  // owns the copy), freeing, and whether it is animating now.
  std::function<void(TGameObject& obj)> Calculate;
  std::function<void(TGameObject& obj)> Start;
  std::function<void(TGameObject& obj, TGameObject& target)> Copy;
  std::function<void(TGameObject& obj)> Free;
  std::function<int(TGameObject& obj)> isAnimatingNow;
  // The collider's test of a point for obj (0 when not over), and the viewport's opening and
  // closing around obj's drawing.
  std::function<int(TGameObject& obj, float px, float py)> isPointIn;
  std::function<void(TGameObject& obj)> DrawBegin;
  std::function<void(TGameObject& obj)> DrawEnd;
  // obj's update, after its own update steps (scripts, then triggers); called whether or not the
  // slot is filled, since playing trigger copies outlive the triggers they came from.
  std::function<void(TGameObject& obj)> Update;
};

// The component step's order of writing and reading, as object blocks hold them.
inline constexpr std::array<const char16_t*, 6> kComponentBlockOrder = {
    u"Collider", u"Animator", u"AdvAnimator", u"ViewPort", u"LuaScript", u"Trigger"};

// The kinds by their place in kComponentBlockOrder, for the steps that run every frame.
enum class ComponentSlot { Collider, Animator, AdvAnimator, ViewPort, LuaScript, Trigger };

// Installs (or, with an empty kind, removes) the functions of the kind named; names compare
// without regard to case. A name not in kComponentBlockOrder is a fault in the installing code
// and throws.
void InstallComponentKind(StringView name, ComponentKind kind);
// The installed kind, or nullptr.
const ComponentKind* FindComponentKind(StringView name);
const ComponentKind* FindComponentKind(ComponentSlot slot);

// The steps the core calls, each a no-op for a kind with nothing installed.
void LoadComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void SaveComponentBlock(StringView name, TGameObject& obj, const Ref<TBlockFile>& objectBlock);
