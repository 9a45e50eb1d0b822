#include "platform/List.h"

#include "platform/Rtti.h"

namespace platform {

// Lists of every element type share one class; none is made by name, since the name alone does
// not say what the list holds.
const ClassInfo& ListClassInfo() {
  static const ClassInfo& info =
      DefineClassInfo(std::make_unique<ClassInfo>(S("TList"), &Object::StaticClass(), nullptr));
  return info;
}

namespace {
[[maybe_unused]] const ClassInfo& listClass = ListClassInfo();
}

}  // namespace platform
