/*
 * Orders positions for SortKeys: 0.25 against 0.5 gives 250.
 */
#include "engine/presentation/curves/CurveText.h"

int PositionOrder(float a, float b) {
  return platform::FloatToInt(static_cast<double>(b) * 1000.0 - static_cast<double>(a) * 1000.0);
}
