/*
 * Puts key and controller bindings onto eng::Input in layers: its own defaults, then the config's
 * keys, then the player's saved JSON. The live bindings stay inside eng::Input::Main(), while
 * State holds just the store and the config. Rebind checks a request, changes the input and saves
 * what the input then reports; Reset goes back to the first two layers. Attach has to run first,
 * since without a store nothing is saved.
 */
#include "game/ui/KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "engine/platform/Input.h"
#include "game/core/GameConfig.h"
#include "game/core/UiText.h"

namespace vireon {
namespace {

// One rebindable action. `name` is also its field in the saved JSON, so renaming a row makes the
// saved choice for it go unread. `key` is the engine key whose bindings are replaced by the
// player's choice.
struct Action {
  const char* name;
  const char* label;
  eng::Key key;
  bool pad;  // takes a controller button
};

// Labels are keys of the interface table.
constexpr Action kActions[] = {{"tap", "keys.tap", eng::Key::Space, true},
                               {"pause", "keys.pause", eng::Key::Escape, true},
                               {"fullscreen", "keys.fullscreen", eng::Key::Fullscreen, false}};

// The menus need these whatever the player rebinds.
constexpr const char* kMenuKeys[] = {"Up", "Down", "Left", "Right", "Return", "Keypad Enter", "B"};
constexpr const char* kMenuButtons[] = {"dpup", "dpdown", "dpleft", "dpright", "start"};

// The store is borrowed, not owned, and has to outlive its use here. The config is copied so that
// Reset can apply it again later.
struct State {
  eng::PrefsStore* store = nullptr;
  KeyBindingSettings config;
};

State& state() {
  static State s;
  return s;
}

// Returns a pointer into the static table, or null for an unknown name. Rebind relies on this when
// it compares addresses to recognise its own row.
const Action* Find(const std::string& name) {
  for (const Action& a : kActions)
    if (name == a.name) return &a;
  return nullptr;
}

// Ignores case, so "return" in a settings file still matches "Return". The casts matter because
// tolower is undefined for negative char values.
bool Same(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A button without an entry here, such as "dpup", is shown under its raw name.
std::string PadLabel(const std::string& button) {
  static const std::pair<const char*, const char*> names[] = {{"a", "A"},
                                                              {"b", "B"},
                                                              {"x", "X"},
                                                              {"y", "Y"},
                                                              {"back", "Back"},
                                                              {"start", "Start"},
                                                              {"guide", "Guide"},
                                                              {"leftshoulder", "LB"},
                                                              {"rightshoulder", "RB"},
                                                              {"leftstick", "LS"},
                                                              {"rightstick", "RS"}};
  for (const auto& [sdl, shown] : names)
    if (button == sdl) return shown;
  return button;
}

std::vector<std::string> Bound(const Action& a, bool pad) {
  return pad ? eng::Input::Main().BoundPad(a.key) : eng::Input::Main().BoundKeys(a.key);
}

// Covers B as well, which has no row in kActions, so the saved settings and Rebind never reach it.
// An empty list means the config has no say on that key.
void ApplyConfig(const KeyBindingSettings& keys) {
  for (auto [key, names, label] :
       {std::tuple{eng::Key::Space, &keys.tap, "tap"},
        std::tuple{eng::Key::Escape, &keys.back, "back"}, std::tuple{eng::Key::B, &keys.b, "b"}}) {
    if (names->empty()) continue;
    std::string error;
    if (!eng::Input::Main().BindKeys(key, *names, error))
      eng::log::Warn("config: \"keys\".\"{}\": {}, keeping the default keys", label, error);
  }
}

void ApplySaved(const std::string& text) {
  if (text.empty()) return;
  // With exceptions turned off, malformed text parses to a discarded value, which fails the
  // is_object test below. Broken settings therefore end in a warning, not a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    eng::log::Warn("settings: \"{}\" is not a JSON object, keeping the default keys",
                   KeyBindings::kKey);
    return;
  }
  for (const Action& a : kActions) {
    if (!j.contains(a.name) || !j[a.name].is_object()) continue;
    for (const bool pad : {false, true}) {
      const char* field = pad ? "pad" : "keys";
      // A missing field yields null, which the array test on the next line turns away.
      const auto& list = j[a.name].value(field, nlohmann::json());
      // An empty list is skipped rather than applied. Bindings() writes one as the "pad" of a
      // key-only action, so this is a normal case and gives no warning.
      if (!list.is_array() || list.empty() || (pad && !a.pad)) continue;
      std::vector<std::string> names;
      for (const auto& n : list) {
        if (!n.is_string()) continue;
        const std::string name = n.get<std::string>();
        // The menus keep their keys whatever the file says.
        bool menu = false;
        for (const char* m : kMenuKeys) menu = menu || (!pad && Same(name, m));
        for (const char* m : kMenuButtons) menu = menu || (pad && Same(name, m));
        if (menu)
          eng::log::Warn("settings: {} {}: {} belongs to the menus, skipped", a.name, field, name);
        else
          names.push_back(name);
      }
      // For keys, ["Up", "F"] binds just F, while ["Up"] leaves nothing to bind and the action
      // keeps what it had.
      if (names.empty()) continue;
      std::string error;
      const bool ok = pad ? eng::Input::Main().BindPad(a.key, names, error)
                          : eng::Input::Main().BindKeys(a.key, names, error);
      if (!ok) eng::log::Warn("settings: {} {}: {}, kept as it was", a.name, field, error);
    }
  }
}

// Reads the live input, not the player's changes alone. After a single Rebind the saved text
// therefore holds all the actions, including keys that came from the config, and at the next
// Attach those saved lists are applied over the config's.
nlohmann::json Bindings() {
  nlohmann::json j = nlohmann::json::object();
  for (const Action& a : kActions) {
    j[a.name]["keys"] = Bound(a, false);
    j[a.name]["pad"] = a.pad ? nlohmann::json(Bound(a, true)) : nlohmann::json::array();
  }
  return j;
}

void Save() {
  State& s = state();
  if (!s.store) return;
  s.store->SetString(KeyBindings::kKey, Bindings().dump());
  s.store->Save();
}

}  // namespace

const std::vector<std::string>& KeyBindings::Actions() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Action& a : kActions) v.emplace_back(a.name);
    return v;
  }();
  return names;
}

// The order of the layers matters: the reset clears earlier bindings, and the saved choices go
// last so that they win over the config. A null store leaves the config's keys in force and turns
// saving off.
void KeyBindings::Attach(eng::PrefsStore* store, const KeyBindingSettings& config) {
  State& s = state();
  s.store = store;
  s.config = config;
  eng::Input::Main().ResetBindings();
  ApplyConfig(config);
  if (store) ApplySaved(store->GetString(kKey));
}

// Returns an empty string on success, otherwise a message for the player. The refusals for menu
// names and for names in use come before the input is touched. If pause holds Escape, asking for
// Escape on tap returns the "keys.used" text and changes nothing.
std::string KeyBindings::Rebind(const std::string& action, bool pad, const std::string& name) {
  const Action* a = Find(action);
  if (!a) return "No such action";
  if (pad && !a->pad) return UiText::Format("keys.key_only", {UiText::Get(a->label)});
  const std::string shown = pad ? PadLabel(name) : name;
  for (const char* menu : kMenuKeys)
    if (!pad && Same(name, menu)) return UiText::Format("keys.menu", {shown});
  for (const char* menu : kMenuButtons)
    if (pad && Same(name, menu)) return UiText::Format("keys.menu", {shown});
  for (const Action& other : kActions) {
    // Skipping its own row lets an action be given a name it already holds, for instance to cut
    // several keys down to one.
    if (&other == a) continue;
    for (const std::string& bound : Bound(other, pad))
      if (Same(bound, name)) return UiText::Format("keys.used", {shown, UiText::Get(other.label)});
  }
  std::string error;
  const bool ok = pad ? eng::Input::Main().BindPad(a->key, {name}, error)
                      : eng::Input::Main().BindKeys(a->key, {name}, error);
  if (!ok) return UiText::Format("keys.unknown", {name});
  // Saved only after the bind succeeded, because Save writes whatever the input holds at that
  // moment.
  Save();
  eng::log::Info("key bindings: {} {} = {}", action, pad ? "button" : "key", name);
  return "";
}

// The config is applied again after the engine reset, so its keys survive. Deleting the saved
// entry keeps the next Attach from bringing the player's old choices back.
void KeyBindings::Reset() {
  State& s = state();
  eng::Input::Main().ResetBindings();
  ApplyConfig(s.config);
  if (s.store) {
    s.store->DeleteKey(kKey);
    s.store->Save();
  }
  eng::log::Info("key bindings: back to the defaults");
}

// Bindings of "a" and "start" come out as "A / Start". A dash stands for an unknown action, a
// button asked of a key-only action, or no binding.
std::string KeyBindings::Shown(const std::string& action, bool pad) {
  const Action* a = Find(action);
  if (!a || (pad && !a->pad)) return "-";
  std::string out;
  for (const std::string& n : Bound(*a, pad)) {
    if (!out.empty()) out += " / ";
    out += pad ? PadLabel(n) : n;
  }
  return out.empty() ? "-" : out;
}

std::string KeyBindings::Label(const std::string& action) {
  const Action* a = Find(action);
  return a ? UiText::Get(a->label) : "";
}

bool KeyBindings::TakesPad(const std::string& action) {
  const Action* a = Find(action);
  return a && a->pad;
}

std::string KeyBindings::DumpJson() {
  // The capturing flag is added to this copy alone, so it never gets into the saved settings.
  nlohmann::json j = Bindings();
  j["capturing"] = eng::Input::Main().capturing();
  return j.dump();
}

}  // namespace vireon
