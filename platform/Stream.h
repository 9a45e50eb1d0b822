#pragma once
// Streams opened by URL. The text before "::" (compared in lower case) picks a protocol from the
// registry ("zip" is built in); a URL without "::" is a file path. The plain operations report
// failure by their results; the typed helpers throw: ReadPastEnd when the data ends first, Stream
// when the stream failed or is closed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/String.h"

namespace platform {

enum class StreamMode { Read, Write };

// A source or sink of bytes: a file, an archive entry or bytes held in memory.
class Stream : public Object {
public:
  // Up to size bytes; fewer at the end of data, 0 at the end or when the stream failed.
  virtual size_t Read(void* data, size_t size) = 0;
  // The number of bytes written; a read-only stream writes nothing.
  virtual size_t Write(const void* data, size_t size);
  virtual bool Seek(int64_t position) = 0;  // from the start; false when out of range
  virtual int64_t Tell() const = 0;
  virtual int64_t Size() const = 0;
  // False when the last buffered bytes could not be written. Safe to call twice.
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual bool IsReadable() const { return true; }
  virtual bool IsWritable() const { return false; }

  bool Eof() const { return !IsOpen() || Tell() >= Size(); }
  bool Failed() const { return failed_; }
  // Everything from the current position to the end; false when reading failed.
  bool ReadAll(std::string& out);

  // Typed helpers; numbers are little-endian.
  uint8_t ReadByte();
  int32_t ReadInt();
  float ReadFloat();
  std::string ReadBytes(size_t count);
  // Bytes up to the next line feed as Latin-1 text, carriage returns dropped; the last line may
  // end without a line feed. Reading a line at the end of data is a read past the end.
  String ReadLine();
  void WriteByte(uint8_t value);
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void WriteBytes(std::string_view bytes);
  // The low 8 bits of each character, then a line feed.
  void WriteLine(StringView text);

  const String& Url() const { return url_; }
  void SetUrl(StringView url) { url_ = String(url); }

protected:
  void SetFailed() { failed_ = true; }

private:
  void ReadExact(void* data, size_t size);
  void WriteExact(const void* data, size_t size);
  bool failed_ = false;
  String url_;
};

// Read-only bytes held in memory; archive entries are served this way.
class MemoryStream : public Stream {
public:
  explicit MemoryStream(std::string bytes) : data_(std::move(bytes)) {}
  size_t Read(void* data, size_t size) override;
  bool Seek(int64_t position) override;
  int64_t Tell() const override { return static_cast<int64_t>(pos_); }
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  bool Close() override;
  bool IsOpen() const override { return open_; }

private:
  std::string data_;
  size_t pos_ = 0;
  bool open_ = true;
};

// Opens the location (the URL's text after "::") of a protocol; Null when it cannot.
using StreamOpener = std::function<Ref<Stream>(StringView location, StreamMode mode)>;
// Adds or replaces a protocol; its name is compared in lower case.
void RegisterStreamProtocol(StringView name, StreamOpener opener);
// True for "proto::rest", giving the protocol in lower case and the rest; false for a file path.
bool SplitStreamUrl(StringView url, String& protocol, String& location);

// A file (Write creates or empties it, readable by its owner only) or a protocol's stream; Null
// for a missing file, a folder, an unknown protocol or a write to a read-only protocol.
Ref<Stream> OpenStream(StringView url, StreamMode mode = StreamMode::Read);

}  // namespace platform
