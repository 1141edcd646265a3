/*
 * Reads animation sets from JSON and poses object trees with their clips. Load takes inline JSON
 * or a resource path, and Parse builds the clips first, then the states that refer to them by
 * name. A fault found while parsing is thrown, then caught in Parse, which logs it and returns
 * null, so callers never see a half-built set. For playback, Sample maps seconds to clip time,
 * evaluates the curves and writes the values to the transforms or active flags their paths lead
 * to.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/io/Log.h"

namespace eng {
namespace {

using nlohmann::json;

bool ParseProperty(const std::string& s, AnimatedProperty& out) {
  if (s == "localPosition")
    out = AnimatedProperty::LocalPosition;
  else if (s == "localEulerAngles")
    out = AnimatedProperty::LocalEulerAngles;
  else if (s == "localScale")
    out = AnimatedProperty::LocalScale;
  else if (s == "active")
    out = AnimatedProperty::Active;
  else
    return false;
  return true;
}

// Throws std::runtime_error with the place of the fault; caught once in Parse.
void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

float Number(const json& j, const std::string& where) {
  if (!j.is_number()) Fail(where, "expected a number");
  return j.get<float>();
}

AnimationCurve ParseCurve(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected an object");
  AnimationCurve c;
  // A key of the wrong JSON type makes value() throw; Parse catches that too, but the message
  // lacks our place prefix.
  c.path = j.value("path", "");
  const std::string prop = j.value("property", "localPosition");
  if (!ParseProperty(prop, c.property))
    Fail(where + "/property", "unknown property '" + prop + "'");
  // Numbers per key, time included: [0.5, 1] for Active, [0.5, x, y, z] for the rest.
  const size_t width = c.property == AnimatedProperty::Active ? 2 : 4;
  const json keys = j.value("keys", json::array());
  // ParseClip reads keys.back() without a check and relies on this.
  if (!keys.is_array() || keys.empty()) Fail(where + "/keys", "expected a non-empty array");
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string at = where + "/keys/" + std::to_string(i);
    if (!keys[i].is_array() || keys[i].size() != width)
      Fail(at, "expected [time, " + std::string(width == 2 ? "value]" : "x, y, z]"));
    AnimationKey k;
    k.time = Number(keys[i][0], at);
    for (size_t a = 1; a < width; ++a) k.value[a - 1] = Number(keys[i][a], at);
    c.keys.push_back(k);
  }
  // Evaluate searches by time and needs sorted keys. Keys with equal times keep their file order,
  // so two of them inside a curve make a jump to the later one's value.
  std::stable_sort(c.keys.begin(), c.keys.end(),
                   [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
  return c;
}

std::shared_ptr<AnimationClip> ParseClip(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected an object");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = j.value("name", "");
  if (clip->name.empty()) Fail(where + "/name", "a clip needs a name");
  clip->loop = j.value("loop", false);
  const json curves = j.value("curves", json::array());
  if (!curves.is_array()) Fail(where + "/curves", "expected an array");
  float last = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    clip->curves.push_back(ParseCurve(curves[i], where + "/curves/" + std::to_string(i)));
    last = std::max(last, clip->curves.back().keys.back().time);
  }
  clip->length = j.contains("length") ? Number(j["length"], where + "/length") : last;
  // A given length can extend a clip but not cut keys off: keys up to 2 s with length 1.5 give 2,
  // while length 3 holds the last pose for a second.
  clip->length = std::max(clip->length, last);
  return clip;
}

std::vector<AnimatorState> ParseStates(const json& states, const AnimationSet& set,
                                       const std::string& where) {
  if (!states.is_array()) Fail(where, "expected an array");
  std::vector<AnimatorState> out;
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    const json& s = states[i];
    if (!s.is_object()) Fail(at, "expected an object");
    AnimatorState st;
    st.name = s.value("name", "");
    if (st.name.empty()) Fail(at + "/name", "a state needs a name");
    if (s.contains("speed")) st.speed = Number(s["speed"], at + "/speed");
    if (s.contains("clip") && !s["clip"].is_null()) {
      if (s["clip"].is_string()) {
        // Only finds clips already in the set, which is why Parse fills the clips before any
        // states.
        st.clip = set.FindClip(s["clip"].get<std::string>());
        if (!st.clip) Fail(at + "/clip", "no clip named '" + s["clip"].get<std::string>() + "'");
      } else {
        // An inline clip belongs to this state alone; it is not added to the set, so other states
        // can't name it.
        st.clip = ParseClip(s["clip"], at + "/clip");
      }
    }
    out.push_back(std::move(st));
  }
  return out;
}

}  // namespace

glm::vec3 AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return glm::vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two checks above leave a time strictly between the first and last keys, so next is neither
  // begin nor end and next - 1 is valid. With keys at 0, 1 and 3, time 2 gives prev = 1, next = 3
  // and u = 0.5.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  auto prev = next - 1;
  // On/off values hold until the next key instead of blending.
  if (property == AnimatedProperty::Active) return prev->value;
  const float span = next->time - prev->time;
  const float u = span > 0 ? (time - prev->time) / span : 1.0f;
  // Blends each component by itself, angles included: halfway from 350 to 10 degrees is 180, not
  // 0.
  return prev->value + (next->value - prev->value) * u;
}

float AnimationClip::LocalTime(float seconds, bool looping) const {
  // Also keeps fmod from dividing by zero for a clip whose keys all sit at time 0.
  if (length <= 0) return 0;
  if (looping) {
    float t = std::fmod(seconds, length);
    // fmod keeps the sign of its input: -0.5 s in a 2 s clip becomes 1.5. At exactly the length a
    // looping clip is back at 0, while a clamped one stays at its end.
    return t < 0 ? t + length : t;
  }
  return std::clamp(seconds, 0.0f, length);
}

void AnimationClip::Sample(GameObject& root, float seconds, bool looping) const {
  const float t = LocalTime(seconds, looping);
  for (const AnimationCurve& c : curves) {
    Transform* target = c.path.empty() ? &root.transform() : root.transform().Find(c.path);
    // A path with no match in this tree is skipped, and the other curves still apply.
    if (!target) continue;
    const glm::vec3 v = c.Evaluate(t);
    switch (c.property) {
      case AnimatedProperty::LocalPosition:
        target->SetLocalPosition(v);
        break;
      case AnimatedProperty::LocalEulerAngles:
        target->SetLocalEulerAngles(v);
        break;
      case AnimatedProperty::LocalScale:
        target->SetLocalScale(v);
        break;
      case AnimatedProperty::Active: {
        const bool on = v.x >= 0.5f;
        // Calls SetActive only on a change, since Sample may write the same value many times in a
        // row.
        if (target->gameObject().activeSelf() != on) target->gameObject().SetActive(on);
        break;
      }
    }
  }
}

std::shared_ptr<const AnimationClip> AnimationSet::FindClip(std::string_view name) const {
  for (auto& c : clips)
    if (c->name == name) return c;
  return nullptr;
}

// The pointer leads into this set's own layers, so the caller must keep the set alive while using
// it.
const AnimatorState* AnimationSet::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return nullptr;
  for (const AnimatorState& s : layers[layer])
    if (s.name == name) return &s;
  return nullptr;
}

std::shared_ptr<const AnimationSet> AnimationSet::Parse(std::string_view text,
                                                        std::string_view source) {
  try {
    const json j = json::parse(text);
    if (!j.is_object()) Fail("", "expected an object");
    auto set = std::make_shared<AnimationSet>();
    const json clips = j.value("clips", json::array());
    if (!clips.is_array()) Fail("/clips", "expected an array");
    for (size_t i = 0; i < clips.size(); ++i)
      set->clips.push_back(ParseClip(clips[i], "/clips/" + std::to_string(i)));
    // "layers" wins over a top-level "states", which is then ignored.
    if (j.contains("layers")) {
      const json& layers = j["layers"];
      if (!layers.is_array()) Fail("/layers", "expected an array");
      for (size_t i = 0; i < layers.size(); ++i) {
        const std::string at = "/layers/" + std::to_string(i);
        if (!layers[i].is_object()) Fail(at, "expected an object");
        set->layers.push_back(
            ParseStates(layers[i].value("states", json::array()), *set, at + "/states"));
      }
    } else if (j.contains("states")) {
      set->layers.push_back(ParseStates(j["states"], *set, "/states"));
    } else {
      // With neither key, each clip becomes a state of the same name at speed 1, all in layer 0.
      std::vector<AnimatorState> states;
      for (auto& c : set->clips) states.push_back({c->name, c, 1.0f});
      set->layers.push_back(std::move(states));
    }
    return set;
  } catch (const std::exception& e) {
    log::Error("animation load failed: {}: {}", source, e.what());
    return nullptr;
  }
}

std::shared_ptr<const AnimationSet> AnimationSet::Load(std::string_view pathOrJson) {
  const size_t first = pathOrJson.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return nullptr;
  // Inline JSON skips the cache and is parsed anew on each call.
  if (pathOrJson[first] == '{') return Parse(pathOrJson, "(inline)");

  // Clips are read-only once parsed, so every animator of a level shares one copy.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const AnimationSet>, std::less<>> cache;
  // Held through reading and parsing, so two threads asking for the same path don't both load it.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(pathOrJson); it != cache.end()) return it->second;
  const auto text = ReadResourceText(pathOrJson);
  if (!text) {
    log::Error("animation load failed: {}: no such resource", pathOrJson);
    return nullptr;
  }
  auto set = Parse(*text, pathOrJson);
  // Failures are not stored, so a later call tries the resource again. Stored sets stay for the
  // life of the process.
  if (set) cache.emplace(std::string(pathOrJson), set);
  return set;
}

}  // namespace eng
