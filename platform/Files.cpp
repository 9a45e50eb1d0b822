#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ResolvePath(std::string_view utf8Path) {
  std::string p(utf8Path);
  for (auto& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::string ResolvePath(StringView path) { return ResolvePath(ToUtf8(path)); }

int FileType(StringView path) {
  struct stat st;
  if (stat(ResolvePath(path).c_str(), &st) != 0) return FILETYPE_NONE;
  if (S_ISDIR(st.st_mode)) return FILETYPE_DIR;
  if (S_ISREG(st.st_mode)) return FILETYPE_FILE;
  return FILETYPE_NONE;
}

int64_t FileSize(StringView path) {
  struct stat st;
  if (stat(ResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadFileBytes(StringView url, std::string& out) {
  out.clear();
  FILE* f = std::fopen(ResolvePath(url).c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteFileAtomic(StringView path, std::string_view bytes) {
  const std::string target = ResolvePath(path);
  const std::string temp = target + ".tmp-" + std::to_string(getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(w);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

String DecodeText(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return FromUtf8(b.substr(3));
  if (b.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    String out;
    out.reserve((b.size() - 2) / 2);
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      unsigned lo = little ? byte(i) : byte(i + 1);
      unsigned hi = little ? byte(i + 1) : byte(i);
      out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return out;
  }
  return FromLatin1(b);
}

std::string EncodeText(StringView text) {
  bool latin1 = true;
  for (char16_t c : text)
    if (c > 0xFF) {
      latin1 = false;
      break;
    }
  std::string out;
  if (latin1) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
    return out;
  }
  out.reserve(2 + text.size() * 2);
  out.push_back(static_cast<char>(0xFF));
  out.push_back(static_cast<char>(0xFE));
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

bool LoadText(StringView url, String& out) {
  std::string bytes;
  if (!ReadFileBytes(url, bytes)) {
    out.clear();
    return false;
  }
  out = DecodeText(bytes);
  return true;
}

bool SaveText(StringView path, StringView text) { return WriteFileAtomic(path, EncodeText(text)); }

}  // namespace platform
