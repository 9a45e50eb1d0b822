#pragma once
// Small zip archives made by the tests themselves, and the byte surgery that damages them.
#include <cstdint>
#include <string>
#include <vector>
#include <zip.h>

namespace ziptest {

struct Item {
  std::string name;  // a name ending in "/" is a folder entry
  std::string data;
  bool stored = false;  // no compression, so the test can find the bytes in the archive
};

inline bool MakeZip(const std::string& path, const std::vector<Item>& items) {
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!z) return false;
  bool ok = true;
  for (const Item& it : items) {
    zip_fileinfo info{};
    int method = it.stored ? 0 : Z_DEFLATED;
    ok = ok && zipOpenNewFileInZip64(z, it.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                     it.stored ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(z, it.data.data(), static_cast<unsigned>(it.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(z) == ZIP_OK;
  }
  return zipClose(z, nullptr) == ZIP_OK && ok;
}

inline uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Offset of the named entry's header: local ("PK\3\4", name at 30) or central ("PK\1\2", name at 46).
inline size_t FindHeader(const std::string& zip, const std::string& name, bool central) {
  const std::string sig = central ? std::string("PK\1\2") : std::string("PK\3\4");
  const size_t nameAt = central ? 46 : 30;
  for (size_t p = zip.find(sig); p != std::string::npos; p = zip.find(sig, p + 1))
    if (p + nameAt + name.size() <= zip.size() && zip.compare(p + nameAt, name.size(), name) == 0) return p;
  return std::string::npos;
}

// Flips one byte in the middle of the entry's stored or compressed data.
inline bool DamageData(std::string& zip, const std::string& name) {
  size_t h = FindHeader(zip, name, false);
  if (h == std::string::npos) return false;
  size_t data = h + 30 + Le(zip, h + 26, 2) + Le(zip, h + 28, 2);
  size_t size = Le(zip, h + 18, 4);
  if (size == 0 || data + size > zip.size()) return false;
  zip[data + size / 2] = static_cast<char>(zip[data + size / 2] ^ 0x5A);
  return true;
}

// Makes the central directory claim a longer entry than its data holds.
inline bool ClaimLonger(std::string& zip, const std::string& name) {
  size_t h = FindHeader(zip, name, true);
  if (h == std::string::npos) return false;
  uint32_t size = Le(zip, h + 24, 4) + 100;
  for (int i = 0; i < 4; ++i) zip[h + 24 + static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
  return true;
}

}  // namespace ziptest
