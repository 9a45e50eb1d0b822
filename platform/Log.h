#pragma once
// Warnings the platform layer raises (a corrupt picture, a missing device). They go to standard
// error until the engine routes them to its own warning lines.
#include <functional>
#include <string>

namespace platform {

void Warn(const std::string& utf8Text);
// Replaces where warnings go; an empty function restores standard error.
void SetWarnSink(std::function<void(const std::string&)> sink);

}  // namespace platform
