/*
 * Keeps a byte vector whose peeks and pokes all pass through Read and Write, which call Check
 * before touching a byte. Values are built by shifting, so the stored order does not depend on the
 * host's, and floats travel as their bit patterns.
 */
#include "platform/Bank.h"

#include <bit>

namespace platform {

namespace {
size_t CheckedSize(int size) {
  // Tested before the cast, which would turn -1 into a huge unsigned size.
  if (size < 0) throw Fault(FaultKind::Other, "Negative bank size");
  return static_cast<size_t>(size);
}
}  // namespace

Bank::Bank(int size) : bytes_(CheckedSize(size), 0) {}

void Bank::Resize(int size) { bytes_.resize(CheckedSize(size), 0); }

void Bank::Check(int offset, int width) const {
  // The sum is 64-bit, so an offset near the int limit cannot wrap past the test.
  if (offset < 0 || static_cast<int64_t>(offset) + width > static_cast<int64_t>(bytes_.size()))
    ThrowReadPastEnd();
}

uint32_t Bank::Read(int offset, int width) const {
  Check(offset, width);
  uint32_t v = 0;
  // Highest byte first: stored bytes 34 12 (hex) read as 0x1234.
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes_[static_cast<size_t>(offset + i)];
  return v;
}

void Bank::Write(int offset, int width, uint32_t value) {
  Check(offset, width);
  for (int i = 0; i < width; ++i, value >>= 8)
    bytes_[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value);
}

int Bank::PeekByte(int offset) const { return static_cast<int>(Read(offset, 1)); }
int Bank::PeekShort(int offset) const { return static_cast<int>(Read(offset, 2)); }
int32_t Bank::PeekInt(int offset) const { return static_cast<int32_t>(Read(offset, 4)); }
float Bank::PeekFloat(int offset) const { return std::bit_cast<float>(Read(offset, 4)); }

void Bank::PokeByte(int offset, int value) { Write(offset, 1, static_cast<uint32_t>(value)); }
void Bank::PokeShort(int offset, int value) { Write(offset, 2, static_cast<uint32_t>(value)); }
void Bank::PokeInt(int offset, int32_t value) { Write(offset, 4, static_cast<uint32_t>(value)); }
void Bank::PokeFloat(int offset, float value) { Write(offset, 4, std::bit_cast<uint32_t>(value)); }

}  // namespace platform
