#pragma once
// The build folder a benchmark belongs to: its executables lie in the folder's bench/. Found at
// run time, so that no compile names a folder of the checkout and every clone shares the cache.
#include <filesystem>
#include <string>

inline const std::string& BuildFolder() {
  static const std::string folder =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
  return folder;
}
