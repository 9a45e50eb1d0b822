#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/Fault.h"
#include "platform/Files.h"
#include "platform/Zip.h"

namespace platform {
namespace {

// A file on disk opened for reading or for writing.
class FileStream : public Stream {
public:
  FileStream(FILE* file, bool writable) : file_(file), writable_(writable) {}
  ~FileStream() override { Close(); }

  size_t Read(void* data, size_t size) override {
    if (!file_ || writable_ || size == 0) return 0;
    size_t n = std::fread(data, 1, size, file_);
    if (n < size && std::ferror(file_)) SetFailed();
    return n;
  }
  size_t Write(const void* data, size_t size) override {
    if (!file_ || !writable_ || size == 0) return 0;
    size_t n = std::fwrite(data, 1, size, file_);
    if (n < size) SetFailed();
    return n;
  }
  bool Seek(int64_t position) override {
    if (!file_ || position < 0 || (!writable_ && position > Size())) return false;
    return ::fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
  }
  int64_t Tell() const override { return file_ ? static_cast<int64_t>(::ftello(file_)) : 0; }
  int64_t Size() const override {
    if (!file_) return 0;
    if (writable_) std::fflush(file_);
    struct stat st;
    if (::fstat(::fileno(file_), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
  }
  bool Close() override {
    if (!file_) return !Failed();
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) SetFailed();
    return !Failed();
  }
  bool IsOpen() const override { return file_ != nullptr; }
  bool IsReadable() const override { return !writable_; }
  bool IsWritable() const override { return writable_; }

private:
  FILE* file_;
  bool writable_;
};

Ref<Stream> OpenFile(StringView path, StreamMode mode) {
  const std::string p = ResolvePath(path);
  const bool write = mode == StreamMode::Write;
  int fd = write ? ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                 : ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (write) ForgetFolderCache();
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, write ? "wb" : "rb");
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  return Ref<Stream>(new FileStream(f, write));
}

struct Registry {
  std::mutex mutex;
  std::unordered_map<String, StreamOpener> protocols;
};

Registry& Protocols() {
  static Registry* registry = [] {
    auto* r = new Registry;
    r->protocols[u"zip"] = [](StringView location, StreamMode mode) { return OpenZipUrl(location, mode); };
    return r;
  }();
  return *registry;
}

}  // namespace

// ---- Stream

size_t Stream::Write(const void*, size_t) { return 0; }

bool Stream::ReadAll(std::string& out) {
  out.clear();
  if (!IsOpen() || !IsReadable()) return false;
  int64_t left = Size() - Tell();
  if (left > 0 && left < (int64_t{1} << 30)) out.reserve(static_cast<size_t>(left));
  char buf[65536];
  while (size_t n = Read(buf, sizeof buf)) out.append(buf, n);
  return !Failed();
}

void Stream::ReadExact(void* data, size_t size) {
  if (!IsOpen() || !IsReadable()) ThrowStream("stream '" + ToUtf8(url_) + "' is not open for reading");
  size_t n = Read(data, size);
  if (Failed()) ThrowStream("read failed on '" + ToUtf8(url_) + "'");
  if (n < size) ThrowReadPastEnd();
}

void Stream::WriteExact(const void* data, size_t size) {
  if (!IsOpen() || !IsWritable()) ThrowStream("stream '" + ToUtf8(url_) + "' is not open for writing");
  if (Write(data, size) < size) {
    SetFailed();
    ThrowStream("write failed on '" + ToUtf8(url_) + "'");
  }
}

uint8_t Stream::ReadByte() {
  uint8_t b;
  ReadExact(&b, 1);
  return b;
}

int32_t Stream::ReadInt() {
  unsigned char b[4];
  ReadExact(b, 4);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

float Stream::ReadFloat() {
  uint32_t bits = static_cast<uint32_t>(ReadInt());
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string Stream::ReadBytes(size_t count) {
  std::string out;
  // Grow by chunks so a bogus count from data cannot ask for a huge buffer up front.
  char buf[65536];
  while (out.size() < count) {
    size_t want = std::min(sizeof buf, count - out.size());
    ReadExact(buf, want);
    out.append(buf, want);
  }
  return out;
}

String Stream::ReadLine() {
  if (!IsOpen() || !IsReadable()) ThrowStream("stream '" + ToUtf8(url_) + "' is not open for reading");
  String line;
  unsigned char c;
  size_t n = Read(&c, 1);
  if (Failed()) ThrowStream("read failed on '" + ToUtf8(url_) + "'");
  if (n == 0) ThrowReadPastEnd();
  while (n == 1 && c != '\n') {
    if (c != '\r') line.push_back(static_cast<char16_t>(c));
    n = Read(&c, 1);
  }
  if (Failed()) ThrowStream("read failed on '" + ToUtf8(url_) + "'");
  return line;
}

void Stream::WriteByte(uint8_t value) { WriteExact(&value, 1); }

void Stream::WriteInt(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  WriteExact(b, 4);
}

void Stream::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteInt(static_cast<int32_t>(bits));
}

void Stream::WriteBytes(std::string_view bytes) {
  if (!bytes.empty()) WriteExact(bytes.data(), bytes.size());
}

void Stream::WriteLine(StringView text) {
  std::string bytes;
  bytes.reserve(text.size() + 1);
  for (char16_t c : text) bytes.push_back(static_cast<char>(c & 0xFF));
  bytes.push_back('\n');
  WriteExact(bytes.data(), bytes.size());
}

// ---- MemoryStream

size_t MemoryStream::Read(void* data, size_t size) {
  if (!open_ || pos_ >= data_.size()) return 0;
  size_t n = std::min(size, data_.size() - pos_);
  std::memcpy(data, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

bool MemoryStream::Seek(int64_t position) {
  if (!open_ || position < 0 || position > Size()) return false;
  pos_ = static_cast<size_t>(position);
  return true;
}

bool MemoryStream::Close() {
  open_ = false;
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
  return !Failed();
}

// ---- Opening by URL

void RegisterStreamProtocol(StringView name, StreamOpener opener) {
  Registry& r = Protocols();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.protocols[ToLower(name)] = std::move(opener);
}

bool SplitStreamUrl(StringView url, String& protocol, String& location) {
  auto sep = url.find(u"::");
  if (sep == StringView::npos) return false;
  protocol = ToLower(url.substr(0, sep));
  location = String(url.substr(sep + 2));
  return true;
}

Ref<Stream> OpenStream(StringView url, StreamMode mode) {
  String protocol, location;
  Ref<Stream> s;
  if (!SplitStreamUrl(url, protocol, location)) {
    s = OpenFile(url, mode);
  } else {
    StreamOpener opener;
    {
      Registry& r = Protocols();
      std::lock_guard<std::mutex> lock(r.mutex);
      auto it = r.protocols.find(protocol);
      if (it != r.protocols.end()) opener = it->second;
    }
    if (opener) s = opener(location, mode);
    if (s && mode == StreamMode::Write && !s->IsWritable()) s = nullptr;
  }
  if (s) s->SetUrl(url);
  return s;
}

}  // namespace platform
