#pragma once
// Memory banks: resizable blocks of bytes read and written at byte offsets.
#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace platform {

// A resizable block of bytes with peek and poke of bytes, shorts, ints and floats. Multi-byte
// values are little-endian. An access that does not lie wholly inside the bank throws the
// read-past-end fault, for writes as for reads.
class Bank : public Object {
public:
  explicit Bank(int size = 0);

  int Size() const { return static_cast<int>(bytes_.size()); }
  // Keeps the bytes that still fit; new bytes are 0. A negative size throws.
  void Resize(int size);
  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }

  int PeekByte(int offset) const;   // 0 to 255
  int PeekShort(int offset) const;  // 0 to 65535
  int32_t PeekInt(int offset) const;
  float PeekFloat(int offset) const;
  void PokeByte(int offset, int value);   // the low 8 bits
  void PokeShort(int offset, int value);  // the low 16 bits
  void PokeInt(int offset, int32_t value);
  void PokeFloat(int offset, float value);

private:
  void Check(int offset, int width) const;
  uint32_t Read(int offset, int width) const;
  void Write(int offset, int width, uint32_t value);

  std::vector<uint8_t> bytes_;
};

}  // namespace platform

using platform::Bank;
