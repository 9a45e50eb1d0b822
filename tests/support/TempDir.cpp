/*
 * Creates a uniquely named folder through mkdtemp, writes and reads raw bytes below it, and
 * deletes the whole tree with the object. A folder taken straight from MakeNew has no such owner,
 * so its caller must remove it.
 */
#include "support/TempDir.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

std::filesystem::path TempDir::MakeNew(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so name holds the real path afterwards.
  if (!mkdtemp(name.data()))
    throw std::filesystem::filesystem_error("cannot make a temporary folder", name,
                                            std::error_code(errno, std::generic_category()));
  // mkdtemp gives the folder to its owner alone (0700); this widens it to 0755.
  std::filesystem::permissions(name, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  return name;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = MakeNew("qt-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p.string();
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
