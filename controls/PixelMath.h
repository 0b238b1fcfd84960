#pragma once

#include <cmath>

// Plot and curve arithmetic works in doubles and truncates toward zero when a
// value becomes a pixel. A plain int(x) of a double outside the int range (or
// of a NaN) is undefined behaviour, and values such as 1e300 do reach here
// from user limits, so the conversion saturates. The limit leaves room for a
// few further additions in int (a square's half size, a text width) without
// overflow, and lies far outside any image the controls draw.
inline constexpr int kPixelLimit = 1 << 24;

// trunc(x) toward zero, clamped to [-kPixelLimit, kPixelLimit]; NaN gives
// -kPixelLimit, which lands off every image like any other far-away value.
inline int truncPx(double x) {
    if (std::isnan(x)) return -kPixelLimit;
    if (x >= double(kPixelLimit)) return kPixelLimit;
    if (x <= -double(kPixelLimit)) return -kPixelLimit;
    return int(x); // in range: the conversion truncates toward zero
}
