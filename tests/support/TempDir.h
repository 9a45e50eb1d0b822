#pragma once
// A temporary folder for one test, removed when it goes out of scope. Its name is new: a folder a
// run of another user left behind (a killed one's, of the same process number) is never in the way.
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
  TempDir();
  // A new folder below the system's temporary folder whose name starts with `prefix`, open to
  // every user to enter and read, as a folder made with the usual file mode mask is.
  static std::filesystem::path MakeNew(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Path of a file inside the folder, as UTF-8 text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Writes raw bytes to a file inside the folder (creating parent folders) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

private:
  std::filesystem::path path_;
};

}  // namespace testsupport
