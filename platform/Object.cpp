/*
 * Defines the root's class information once, on the first StaticClass call, which the static at
 * the end forces during start-up.
 */
#include "platform/Object.h"

#include "platform/Rtti.h"

namespace platform {

const ClassInfo& Object::StaticClass() {
  static const ClassInfo& info = DefineClass<Object, void>("Object");
  return info;
}

const ClassInfo* Object::GetClass() const { return &StaticClass(); }

void Object::DescribeClass(ClassBuilder<Object>&) {}

namespace {
[[maybe_unused]] const ClassInfo& objectClass = Object::StaticClass();
}

}  // namespace platform
