#pragma once
// Where this build lies: the project's sources, the build's laid-out data folder and its game.
// One object of the support library holds them, so no test's compile names a folder of the
// checkout and every clone's tests share the compiler cache.
#include <string>

namespace testsupport {

const std::string& SourceDir();       // the project's sources
const std::string& DataFolder();      // the build's "DataFolder", beside its game
const std::string& GameExecutable();  // the build's game

}  // namespace testsupport
