#pragma once
// What tracks, transforms, gradients and controllers share: sorting keys with the engine's
// truncating comparisons.
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"

// The truncated difference (b x 1000) - (a x 1000), saturated: positions closer than 0.001
// compare equal.
int PositionOrder(float a, float b);

// A stable merge sort that puts a before b when order(a, b) > 0. The comparison need not be a
// strict order (positions that compare equal need not be transitive), so no library sort's
// preconditions are at stake.
template <typename T, typename Order>
void SortKeys(std::vector<Ref<T>>& keys, Order order) {
  const size_t n = keys.size();
  if (n < 2) return;
  std::vector<Ref<T>> buffer(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = lo + width < n ? lo + width : n;
      const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = order(keys[j], keys[i]) > 0 ? keys[j++] : keys[i++];
      while (i < mid) buffer[k++] = keys[i++];
      while (j < hi) buffer[k++] = keys[j++];
    }
    keys.swap(buffer);
  }
}
