/*
 * Holds the number rounding and the checked readers through which script values are taken. The
 * optional readers share one rule: an absent key, or a holder that is not an object, gives the
 * fallback, while a present value of the wrong kind throws ScriptError. A present null therefore
 * counts as wrong, not as absent. Fixed and Short only format numbers for messages.
 */
#include "game/levelgen/ScriptJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vireon::levelgen {

double Round(double x, int digits) {
  if (!std::isfinite(x)) return x;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, x);
  const double r = std::strtod(buf, nullptr);
  // -0.000001 at 5 digits prints as "-0.00000" and reads back as negative zero; comparing with 0
  // catches both signs.
  return r == 0 ? 0.0 : r;  // no "-0.0" in a scene
}

// Returns a reference into `o`, valid only while `o` lives and is not changed.
const Json& Need(const Json& o, const char* key) {
  if (!o.is_object()) throw ScriptError(std::string("missing key '") + key + "'");
  const auto it = o.find(key);
  if (it == o.end()) throw ScriptError(std::string("missing key '") + key + "'");
  return *it;
}

double AsNumber(const Json& v, const char* what) {
  if (!v.is_number())
    throw ScriptError(std::string("'") + what + "' must be a number, not " + v.dump());
  return v.get<double>();
}

double Number(const Json& o, const char* key, double fallback) {
  if (!o.is_object()) return fallback;
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  return AsNumber(*it, key);
}

// The value is judged, not its spelling: 3.0 is accepted as 3, 2.5 is refused. The fallback itself
// is not checked against the range.
long long Whole(const Json& o, const char* key, long long fallback, long long lo, long long hi) {
  if (!o.is_object()) return fallback;
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  const double v = AsNumber(*it, key);
  if (!(v >= double(lo) && v <= double(hi)) || v != std::floor(v))
    throw ScriptError(std::string("'") + key + "' must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi) + ", not " + it->dump());
  return static_cast<long long>(v);
}

std::string Text(const Json& o, const char* key, const std::string& fallback) {
  if (!o.is_object()) return fallback;
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_string())
    throw ScriptError(std::string("'") + key + "' must be text, not " + it->dump());
  return it->get<std::string>();
}

std::string Fixed(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, x);
  return buf;
}

std::string Short(double x) {
  // The 1e15 limit keeps the cast well inside the range of long long. So 60.0 gives "60", while
  // 0.25 goes on to to_chars and gives "0.25".
  if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 1e15)
    return std::to_string(static_cast<long long>(x));
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

}  // namespace vireon::levelgen
