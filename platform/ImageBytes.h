#pragma once
// Little helpers the hand-written picture decoders share: little-endian reads at checked offsets.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::imagebytes {

inline const uint8_t* Data(std::string_view bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// Callers check that offset + 2 (or 4) lies within the bytes before reading.
inline uint32_t Le16(std::string_view bytes, size_t at) {
  const uint8_t* p = Data(bytes) + at;
  return p[0] | uint32_t(p[1]) << 8;
}
inline uint32_t Le32(std::string_view bytes, size_t at) {
  const uint8_t* p = Data(bytes) + at;
  return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace platform::imagebytes
