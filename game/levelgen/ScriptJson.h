#pragma once
// Shared by the generator's .cpp files only: the JSON type scripts and scenes are held in (keys
// keep their order, so scenes come out the same on every run), the refusal every rule raises,
// and small readers that name a missing key the way a script author looks for it.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vireon::levelgen {

using Json = nlohmann::ordered_json;

/// What a refusal is about, so a generated script can be mended (a turn dropped, a prop moved)
/// instead of failing.
enum class Subject { Script, Turn, Checkpoint, Prop, Lens };

/// A script the generator refuses: one line a level author can act on.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what, Subject subject = Subject::Script, double at = 0)
      : std::runtime_error(what), subject_(subject), at_(at) {}
  Subject subject() const { return subject_; }
  double at() const { return at_; }  ///< song time (s) of what is refused

 private:
  Subject subject_;
  double at_;
};

/// x rounded to `digits` decimals the way a decimal printout rounds it (half to even on the
/// exact binary value), so written numbers never pick up a last-digit wobble.
double Round(double x, int digits);

/// o[key]; a ScriptError "missing key 'key'" when o lacks it.
const Json& Need(const Json& o, const char* key);
/// o[key] as a number, `fallback` when absent.
double Number(const Json& o, const char* key, double fallback);
/// A number in a script, "a number" refused otherwise.
double AsNumber(const Json& v, const char* what);
/// o[key] as a whole number in [lo, hi], `fallback` when absent; refused otherwise (counts,
/// seeds and indices are read this way, so no script can ask for a billion pieces).
long long Whole(const Json& o, const char* key, long long fallback, long long lo, long long hi);
/// o[key] as text, `fallback` when absent.
std::string Text(const Json& o, const char* key, const std::string& fallback);
/// "%.Nf" of x, as the refusals print times and differences.
std::string Fixed(double x, int digits);
/// x as the shortest text that reads back as x, ints without a fraction (the way "beat 60"
/// and "4 units" are written in refusals).
std::string Short(double x);

}  // namespace vireon::levelgen
