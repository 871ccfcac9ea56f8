#include "platform/text.h"

#include <cmath>
#include <cstdio>

namespace lh {

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[48];
  // %g already drops trailing zeros; 7 significant digits is a float's display precision.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

}  // namespace lh
