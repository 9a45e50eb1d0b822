/*
 * Each string is made from a build-time macro on the first call and kept, so callers share one
 * object.
 */
#include "support/BuildPaths.h"

namespace testsupport {

const std::string& SourceDir() {
  static const std::string dir = QT_SOURCE_DIR;
  return dir;
}

const std::string& DataFolder() {
  static const std::string dir = QT_BINARY_DIR "/DataFolder";
  return dir;
}

const std::string& GameExecutable() {
  static const std::string game = QT_GAME_EXECUTABLE;
  return game;
}

}  // namespace testsupport
