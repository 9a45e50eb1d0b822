// Test entry point: every test runs with HOME and XDG_DATA_HOME pointed at a private temporary
// folder, so no test can touch the real per-user folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("qt-test-home-" + std::to_string(getpid()));
  fs::create_directories(root / "share");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(root, ec);
  return result;
}
