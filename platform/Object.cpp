#include "platform/Object.h"

namespace platform {

const ClassInfo* Object::GetClass() const { return nullptr; }

}  // namespace platform
