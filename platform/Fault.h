#pragma once
// Run-time faults: access through Null, an index past an array, a read past the end of data and
// stream failures. They are thrown, caught only where the program says so, and otherwise end the
// program with the fault's name in a message.
#include <stdexcept>
#include <string>

namespace platform {

enum class FaultKind { NullObject, ArrayIndex, ReadPastEnd, Stream, Other };

class Fault : public std::runtime_error {
public:
  Fault(FaultKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  FaultKind Kind() const { return kind_; }

private:
  FaultKind kind_;
};

// The name shown for a fault, as in "Attempt to access field or method of Null object".
const char* FaultName(FaultKind kind);

[[noreturn]] void ThrowNullObject();
[[noreturn]] void ThrowArrayIndex();
[[noreturn]] void ThrowReadPastEnd();
[[noreturn]] void ThrowStream(const std::string& what);

// Checked element access for indices that come from data.
template <typename Container>
auto& At(Container& c, long long index) {
  if (index < 0 || static_cast<unsigned long long>(index) >= c.size()) ThrowArrayIndex();
  return c[static_cast<size_t>(index)];
}

}  // namespace platform
