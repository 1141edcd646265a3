// Driver commands on the preferences store: write a value, dump the store or one key.
#include <charconv>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"

namespace vireon {

// Gives driver scripts write and read access to the preferences store. The write picks the stored
// type from the text of the value and saves at once, so it fails when the save does. The dump
// gives the whole store, or one key read by the type the store reports for it.
VIREON_DRIVER_COMMANDS(RegisterPrefsCommands) {
  Driver::AddCommand("prefs", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 2) {
      error = "usage: prefs KEY VALUE";
      return false;
    }
    int64_t n = 0;
    const std::string& v = a[1];
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Only text that parses to its very end is an integer: "42" and "-7" go to SetInt, while "4x",
    // "1.5", an empty value or a number beyond 64 bits is kept as a string.
    if (ec == std::errc() && p == v.data() + v.size()) {
      c.app.prefs().SetInt(a[0], n);
    } else {
      c.app.prefs().SetString(a[0], v);
    }
    if (!c.app.prefs().Save()) {
      error = "the preferences could not be saved";
      return false;
    }
    return true;
  });

  Driver::AddDump(
      "prefs",
      [](DriverContext& c, const DriverArgs& a, std::string& error) -> std::optional<std::string> {
        if (a.empty()) return c.app.prefs().ToJson();
        eng::PrefsStore& prefs = c.app.prefs();
        nlohmann::json j;
        j["key"] = a[0];
        switch (prefs.TypeOf(a[0])) {
          case eng::PrefsStore::Type::String:
            j["value"] = prefs.GetString(a[0]);
            break;
          case eng::PrefsStore::Type::Int:
            j["value"] = prefs.GetInt(a[0]);
            break;
          case eng::PrefsStore::Type::None:
            j["value"] = nullptr;
            break;
        }
        return j.dump();
      });
}

}  // namespace vireon
