#pragma once
// Text helpers for log lines and labels.

#include <string>

namespace lh {

// A 32-bit float as log lines show it: the shortest form with up to 7 significant digits and no
// trailing zeros ("27.27273", "9.090909", "100").
std::string FormatFloat(float value);

}  // namespace lh
