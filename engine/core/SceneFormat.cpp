#include "engine/core/SceneFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <fmt/format.h>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace eng {

using json = nlohmann::json;

// Scene text is read with RapidJSON: its document lives in a few pooled blocks, so a large level
// is parsed several times faster than into a tree of separately allocated nodes and is freed at
// once. The loader reads it through Node, which keeps the reading rules the format had: the last
// of duplicate keys wins, non-negative integers are unsigned, a number too large for a double
// is unreadable.
struct ParsedScene {
  // Read in place: the document's strings point into this copy of the text.
  std::unique_ptr<char[]> text;
  rapidjson::Document doc;
  std::string source;
  size_t bytes = 0;  // length of the text, for the object budget
};

namespace {

class Node {
 public:
  explicit Node(const rapidjson::Value& v) : v_(&v) {}
  bool is_object() const { return v_->IsObject(); }
  bool is_array() const { return v_->IsArray(); }
  bool is_string() const { return v_->IsString(); }
  bool is_boolean() const { return v_->IsBool(); }
  bool is_null() const { return v_->IsNull(); }
  bool is_number() const { return v_->IsNumber(); }
  bool is_number_integer() const { return v_->IsInt64() || v_->IsUint64(); }
  bool is_number_unsigned() const { return v_->IsUint64(); }
  size_t size() const { return v_->Size(); }
  Node operator[](size_t i) const { return Node((*v_)[rapidjson::SizeType(i)]); }
  /// The member named `key` (the last one, should the key repeat).
  std::optional<Node> find(std::string_view key) const {
    for (auto m = v_->MemberEnd(); m != v_->MemberBegin();) {
      --m;
      if (m->name.GetStringLength() == key.size() &&
          std::memcmp(m->name.GetString(), key.data(), key.size()) == 0)
        return Node(m->value);
    }
    return std::nullopt;
  }
  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, std::string>) {
      return std::string(v_->GetString(), v_->GetStringLength());
    } else if constexpr (std::is_same_v<T, bool>) {
      return v_->GetBool();
    } else if constexpr (std::is_same_v<T, uint64_t>) {
      return v_->GetUint64();
    } else if constexpr (std::is_same_v<T, int64_t>) {
      return v_->GetInt64();
    } else {
      static_assert(std::is_same_v<T, double>);
      return v_->GetDouble();
    }
  }
  const Node* operator->() const { return this; }
  /// Calls f(key, value) for every member, in file order.
  template <class F>
  void each_member(F&& f) const {
    for (auto m = v_->MemberBegin(); m != v_->MemberEnd(); ++m)
      f(std::string_view(m->name.GetString(), m->name.GetStringLength()), m->value);
  }

 private:
  const rapidjson::Value* v_;
};

// RapidJSON 1.1 (Debian's) reads numbers wrongly at full precision at the edges: 0e39 came out
// as -1.5e228, 9.9e308 as -3.1e-308, 12345678901234567890.12345e-345 as -2.8e306, and some
// exponents below -324 read outside its table of powers (a crash). So the reader hands numbers
// over as text (kParseNumbersAsStringsFlag) and this handler converts them with the C++
// library, correctly rounded as strtod would, calling the document the way RapidJSON's own
// number parse does (Uint/Int for 32 bits, Uint64/Int64, else Double): the DOM is the same.
// Everything else goes straight to the document.
struct ExactNumbers {
  rapidjson::Document& doc;
  bool shortPath = true;  // off: every number through from_chars (the checked reading)
  bool tooBig = false;    // a number beyond a double: the parse stops

  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
  bool StartObject() { return doc.StartObject(); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
  bool EndObject(rapidjson::SizeType members) { return doc.EndObject(members); }
  bool StartArray() { return doc.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return doc.EndArray(elements); }

  // `s` is a number the reader has checked against the JSON grammar.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const char* end = s + n;
    // Most of a level's numbers are short: one pass reads their digits, the rest go through
    // from_chars below.
    const bool minus = *s == '-';
    const char* p = s + (minus ? 1 : 0);
    uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (; p != end; ++p) {
      if (*p >= '0' && *p <= '9') {
        digits = digits * 10 + uint64_t(*p - '0');
        ++count;
        if (fraction >= 0) ++fraction;
      } else if (*p == '.') {
        fraction = 0;
      } else {
        break;  // an exponent
      }
    }
    if (shortPath && p == end && count <= 15) {
      // Within ±10^15: the same calls as the whole-range reading below.
      if (fraction < 0) return minus ? Signed(-static_cast<int64_t>(digits)) : Unsigned(digits);
      // The digits and the power of ten are exact doubles, so their one quotient is correctly
      // rounded: the double from_chars gives.
      static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double d = double(digits) / kPow10[fraction];
      return doc.Double(minus ? -d : d);
    }
    if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      if (minus) {
        int64_t i = 0;
        if (std::from_chars(s, end, i).ec == std::errc()) return Signed(i);
      } else {
        uint64_t u = 0;
        if (std::from_chars(s, end, u).ec == std::errc()) return Unsigned(u);
      }
    }
    double d = 0;
    const auto [ptr, ec] = std::from_chars(s, end, d);
    if (ec == std::errc() && ptr == end) return doc.Double(d);
    if (ec == std::errc::result_out_of_range && LeadingExponent(s, end) < 0)
      return doc.Double(minus ? -0.0 : 0.0);  // below the smallest double: zero, as strtod
    tooBig = true;
    return false;
  }

  // An integer as RapidJSON's own number parse hands it over: 32 bits when it fits, else 64.
  bool Unsigned(uint64_t u) {
    return u <= std::numeric_limits<uint32_t>::max() ? doc.Uint(static_cast<unsigned>(u))
                                                     : doc.Uint64(u);
  }
  bool Signed(int64_t i) {
    return i >= std::numeric_limits<int32_t>::min() ? doc.Int(static_cast<int>(i)) : doc.Int64(i);
  }

  // The decimal exponent of the first significant digit: 2 for "123", -3 for "0.005", 1 for
  // "0.5e2". Only its sign is used: an out-of-range number below one is an underflow.
  static long long LeadingExponent(const char* s, const char* end) {
    if (*s == '-') ++s;
    const char* p = std::find_if(s, end, [](char c) { return c < '0' || c > '9'; });
    long long lead = (p - s) - 1;
    if (p - s == 1 && *s == '0' && p != end && *p == '.') {
      lead = 0;
      long long k = 0;
      for (++p; p != end && *p >= '0' && *p <= '9'; ++p)
        if (++k, *p != '0') {
          lead = -k;
          break;
        }
    }
    long long exponent = 0;
    const char* e = std::find_if(s, end, [](char c) { return c == 'e' || c == 'E'; });
    if (e != end) {
      const bool minus = ++e != end && *e == '-';
      if (e != end && (*e == '+' || *e == '-')) ++e;
      for (; e != end && exponent < (1LL << 40); ++e) exponent = exponent * 10 + (*e - '0');
      if (minus) exponent = -exponent;
    }
    return lead + exponent;
  }
};

// Whether `text` is UTF-8 as the reader's own check has it (UTF8::Validate, one sequence at a
// time), runs of ASCII eight bytes at a time. Outside strings only ASCII can be JSON, so a text
// that passes reads the same with and without the reader's per-character check.
bool ValidUtf8(std::string_view text) {
  struct Discard {
    void Put(char) {}
  } sink;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    uint64_t word;
    while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) p += 8;
    while (p != end && !(static_cast<unsigned char>(*p) & 0x80)) ++p;
    if (p == end) break;
    rapidjson::MemoryStream in(p, size_t(end - p));
    if (!rapidjson::UTF8<>::Validate(in, sink)) return false;
    p += in.Tell();
  }
  return true;
}

// ExactNumbers for the recursive reader: it stops (and the text is read again iteratively)
// before nesting deep enough to matter for the stack.
struct ShallowNumbers : ExactNumbers {
  static constexpr int kMaxNesting = 256;
  int depth = 0;

  bool StartObject() { return ++depth <= kMaxNesting && ExactNumbers::StartObject(); }
  bool StartArray() { return ++depth <= kMaxNesting && ExactNumbers::StartArray(); }
  bool EndObject(rapidjson::SizeType members) {
    --depth;
    return ExactNumbers::EndObject(members);
  }
  bool EndArray(rapidjson::SizeType elements) {
    --depth;
    return ExactNumbers::EndArray(elements);
  }
};

// The usual case: text already known to be UTF-8 and not deeply nested, read recursively and in
// place (strings and keys are not copied) into `doc`. False on any refusal; the caller then
// reads the text again the checked way below, which words the error.
struct InPlaceGenerator {
  char* text;
  bool ok = false;

  template <class Document>
  bool operator()(Document& doc) {
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
    rapidjson::InsituStringStream in(text);
    ShallowNumbers handler{{doc}};
    rapidjson::Reader reader;
    ok = !reader.Parse<kFlags>(in, handler).IsError();
    return ok;
  }
};

// The whole text through ExactNumbers into the document.
struct SceneGenerator {
  std::string_view text;
  rapidjson::ParseResult result;
  bool tooBig = false;

  template <class Document>
  bool operator()(Document& doc) {
    // Iterative: no recursion however deep a hostile file nests.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    ExactNumbers handler{doc, false};
    rapidjson::Reader reader;
    result = reader.Parse<kFlags>(in, handler);
    tooBig = handler.tooBig;
    return !result.IsError();
  }
};

}  // namespace

namespace {

// Far past any level (the generated tracks stay within a few thousand units, scales within
// tens): beyond this a file is hostile or broken, and the physics tree would overflow.
constexpr double kMaxPosition = 1e6;
constexpr double kMaxScale = 1e5;
// Objects nest a few levels in our content; the loader and the object tree recurse per level.
constexpr int kMaxDepth = 64;
// Prefabs that place prefabs that place prefabs...
constexpr int kMaxPrefabDepth = 16;
// Objects one file may build, prefab copies included: a floor plus one per 4 bytes of text,
// so memory stays linear in the input however prefabs multiply.
constexpr size_t kMinObjectBudget = 10000;
constexpr size_t kBytesPerObject = 4;

struct LoadError : std::runtime_error {
  std::string place;
  LoadError(std::string p, const std::string& what)
      : std::runtime_error(what), place(std::move(p)) {}
};

struct PendingRef {
  HandleBase* handle;
  RefTarget target;
  int64_t id;
  std::string place;
};

// Prefabs being built on this thread, outermost first (cycle detection and nested errors).
thread_local std::vector<std::string> tPrefabStack;

GameObject* LoadPrefabNested(World& world, const std::string& key);

size_t CountObjects(const GameObject& go) {
  size_t n = 1;
  for (const Transform* c : go.transform().children()) n += CountObjects(c->gameObject());
  return n;
}

// Integers: whole numbers inside the field's type only (no wrap-around, no truncation).
template <class I>
bool AsInt(const Node& v, I& out) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const int64_t i = v.get<int64_t>();
  if (i < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
      i > static_cast<int64_t>(std::numeric_limits<I>::max()))
    return false;
  out = static_cast<I>(i);
  return true;
}

// Floating point: finite and inside the type (a double beyond FLT_MAX made float is undefined).
template <class F>
bool AsReal(const Node& v, F& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<F>::max()))
    return false;
  out = static_cast<F>(d);
  return true;
}

class Builder {
 public:
  Builder(World& world, const ParsedScene& scene)
      : world_(world), budget_(kMinObjectBudget + scene.bytes / kBytesPerObject) {}

  // The place in the file being read ("/objects/3/children/0"): its parts are pushed and
  // popped as the builder descends and spelled out only when an error or a reference needs
  // them, so deep files cost one list, not one string per level. `part` must outlive it.
  class Place {
   public:
    Place(Builder& b, std::string_view part) : b_(b) { b.place_.push_back({part, 0, false}); }
    Place(Builder& b, std::string_view part, size_t index) : b_(b) {
      b.place_.push_back({part, index, true});
    }
    /// Just an index: "/3".
    Place(Builder& b, size_t index) : b_(b) { b.place_.push_back({{}, index, true}); }
    ~Place() { b_.place_.pop_back(); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

   private:
    Builder& b_;
  };

  std::string PlaceText() const {
    std::string out;
    for (const Part& part : place_) {
      if (!part.index || !part.key.empty()) {
        out += '/';
        out += part.key;
      }
      if (part.index) {
        out += '/';
        out += std::to_string(part.at);
      }
    }
    return out;
  }

  [[noreturn]] void Fail(const std::string& what) { throw LoadError(PlaceText(), what); }
  [[noreturn]] void FailAt(std::string_view key, const std::string& what) {
    Place p(*this, key);
    Fail(what);
  }

  GameObject* BuildObject(const Node& j, GameObject* parent, int depth) {
    if (!j.is_object()) Fail("expected an object");
    if (depth > kMaxDepth) Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
    // One pass over the members picks out the keys an object may have (the last of a repeated
    // key wins); they are then read in a fixed order, as one look-up per key would.
    const rapidjson::Value* at[kKeys] = {};
    j.each_member([&](std::string_view key, const rapidjson::Value& value) {
      const int k = ObjectKey(key);
      if (k >= 0) at[k] = &value;
    });
    auto field = [&](Key k) { return at[k] ? std::optional<Node>(Node(*at[k])) : std::nullopt; };
    GameObject* go = nullptr;
    if (auto it = field(kPrefab)) {
      if (!it->is_string()) FailAt("prefab", "expected a resource path");
      const std::string path = it->get<std::string>();
      GameObject* tpl = nullptr;
      try {
        tpl = LoadPrefabNested(world_, path);
      } catch (const LoadError& e) {
        Place p(*this, "prefab");
        Fail("prefab '" + path + "': " + e.place + (e.place.empty() ? "" : ": ") + e.what());
      }
      if (!tpl) FailAt("prefab", "prefab '" + path + "' not found");
      Spend(TemplateSize(*tpl));
      go = world_.CloneDetached(*tpl);
    } else {
      Spend(1);
      go = world_.CreateDetached("GameObject");
    }
    if (!parent) roots_.push_back(go);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    if (auto it = field(kId)) {
      int64_t id = 0;
      if (!AsInt(*it, id)) FailAt("id", "expected an integer");
      ids_.emplace_back(id, go);
    }
    if (auto it = field(kName)) go->SetName(String(*it, "name"));
    if (auto it = field(kTag)) go->SetTag(String(*it, "tag"));
    if (auto it = field(kActive)) go->SetActive(Bool(*it, "active"));
    if (auto it = field(kStatic)) go->isStatic = Bool(*it, "static");
    if (auto it = field(kLayer)) {
      if (!it->is_number_integer()) FailAt("layer", "expected an integer");
      if (!AsInt(*it, go->layer)) FailAt("layer", "number out of range");
    }
    Transform& t = go->transform();
    if (auto it = field(kPosition)) {
      Place p(*this, "position");
      t.SetLocalPosition(Bounded(Vec<glm::vec3>(*it), kMaxPosition, "position"));
    }
    if (auto it = field(kRotation)) {
      Place p(*this, "rotation");
      t.SetLocalRotation(Rotation(*it));
    }
    if (auto it = field(kScale)) {
      Place p(*this, "scale");
      t.SetLocalScale(Bounded(Vec<glm::vec3>(*it), kMaxScale, "scale"));
    }
    if (auto it = field(kComponents)) {
      if (!it->is_array()) FailAt("components", "expected an array");
      for (size_t i = 0; i < it->size(); ++i) {
        Place p(*this, "components", i);
        BuildComponent(*go, (*it)[i]);
      }
    }
    if (auto it = field(kChildren)) {
      if (!it->is_array()) FailAt("children", "expected an array");
      for (size_t i = 0; i < it->size(); ++i) {
        Place p(*this, "children", i);
        BuildObject((*it)[i], go, depth + 1);
      }
    }
    return go;
  }

  // The keys of an object, in the order they are read.
  enum Key {
    kPrefab,
    kId,
    kName,
    kTag,
    kActive,
    kStatic,
    kLayer,
    kPosition,
    kRotation,
    kScale,
    kComponents,
    kChildren,
    kKeys
  };
  static int ObjectKey(std::string_view key) {
    switch (key.size()) {
      case 2:
        return key == "id" ? kId : -1;
      case 3:
        return key == "tag" ? kTag : -1;
      case 4:
        return key == "name" ? kName : -1;
      case 5:
        return key == "layer" ? kLayer : key == "scale" ? kScale : -1;
      case 6:
        return key == "prefab"   ? kPrefab
               : key == "active" ? kActive
               : key == "static" ? kStatic
                                 : -1;
      case 8:
        return key == "position"   ? kPosition
               : key == "rotation" ? kRotation
               : key == "children" ? kChildren
                                   : -1;
      case 10:
        return key == "components" ? kComponents : -1;
      default:
        return -1;
    }
  }

  void ResolveRefs() {
    // By id, in file order among equal ids: the last object given an id is the one it names.
    std::stable_sort(ids_.begin(), ids_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& r : refs_) {
      if (r.id == 0) {
        r.handle->Reset();
        continue;
      }
      auto it = std::upper_bound(ids_.begin(), ids_.end(), r.id,
                                 [](int64_t id, const auto& e) { return id < e.first; });
      if (it == ids_.begin() || (--it)->first != r.id)
        throw LoadError(r.place, "no object with id " + std::to_string(r.id));
      Object* o = r.target.resolve(*it->second);
      if (!o) throw LoadError(r.place, "object " + std::to_string(r.id) + " has no such component");
      r.handle->Reset(o);
    }
  }

  // Deletes everything built so far (on failure).
  void Abandon() {
    for (GameObject* r : roots_) world_.DeleteDetached(r);
    roots_.clear();
  }
  const std::vector<GameObject*>& roots() const { return roots_; }

 private:
  void Spend(size_t objects) {
    if (objects > budget_)
      Fail("more objects than a file of this size may build (prefabs multiplied too far)");
    budget_ -= objects;
  }

  size_t TemplateSize(const GameObject& tpl) {
    auto [it, added] = templateSizes_.try_emplace(&tpl, 0);
    if (added) it->second = CountObjects(tpl);
    return it->second;
  }

  void Range(bool inside) {
    if (!inside) Fail("number out of range");
  }

  std::string String(const Node& v, std::string_view key) {
    if (!v.is_string()) FailAt(key, "expected a string");
    return v.get<std::string>();
  }
  bool Bool(const Node& v, std::string_view key) {
    if (!v.is_boolean()) FailAt(key, "expected true or false");
    return v.get<bool>();
  }

  glm::vec3 Bounded(glm::vec3 v, double limit, const char* what) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(double(v[i])) > limit)
        Fail(std::string(what) + " beyond ±" + fmt::format("{:g}", limit) + ", far past any level");
    return v;
  }

  template <class V>
  V Vec(const Node& j) {
    constexpr int n = V::length();
    if (!j.is_array() || static_cast<int>(j.size()) != n)
      Fail("expected an array of " + std::to_string(n) + " numbers");
    V v;
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) Fail("expected numbers");
      Range(AsReal(j[i], v[i]));
    }
    return v;
  }

  glm::quat Rotation(const Node& j) {
    if (j.is_array() && j.size() == 4) {
      glm::vec4 v = Vec<glm::vec4>(j);
      glm::quat q(v.w, v.x, v.y, v.z);
      const float len = glm::length(q);
      // A zero or overflowing quaternion is no rotation and would turn every pose into NaN.
      if (!(len > 1e-6f) || !std::isfinite(len)) Fail("expected a rotation (non-zero quaternion)");
      return std::abs(len - 1.f) > 1e-4f ? q / len : q;
    }
    return EulerToQuat(Vec<glm::vec3>(j));
  }

  void BuildComponent(GameObject& go, const Node& j) {
    if (!j.is_object()) Fail("expected an object");
    const rapidjson::Value* t = nullptr;
    const rapidjson::Value* enabled = nullptr;
    j.each_member([&](std::string_view key, const rapidjson::Value& value) {
      if (key == "type") t = &value;
      if (key == "enabled") enabled = &value;
    });
    if (!t || !t->IsString()) FailAt("type", "missing component type");
    const std::string_view type(t->GetString(), t->GetStringLength());
    // A prefab instance may override fields of a component it already has.
    Component* c = go.GetComponentByType(type);
    if (!c) {
      const ComponentRegistry::Factory* make = FactoryOf(type);
      if (!make) FailAt("type", "unknown component '" + std::string(type) + "'");
      c = go.AddComponent((*make)());
    }
    if (enabled) c->SetEnabled(Bool(Node(*enabled), "enabled"));
    c->SyncFields();
    LoadFields(c->fieldTable(), static_cast<Component*>(c), j);
    c->FieldsLoaded();
  }

  // The registry's factory for a type name; the few types of a file are looked up once each.
  const ComponentRegistry::Factory* FactoryOf(std::string_view type) {
    for (const auto& [name, make] : factories_)
      if (name == type) return make;
    const ComponentRegistry::Factory* make = ComponentRegistry::Get().Find(type);
    if (make) factories_.emplace_back(type, make);
    return make;
  }

  // The names of a table's fields, measured once per table.
  const std::vector<std::string_view>& NamesOf(const FieldTable& table) {
    auto [it, added] = fieldNames_.try_emplace(&table);
    if (added)
      for (const FieldInfo& f : table.fields()) it->second.emplace_back(f.name);
    return it->second;
  }

  void LoadFields(const FieldTable& table, void* owner, const Node& j) {
    // One pass over the members finds the one each field reads (the last with its name); the
    // fields are then read in their declared order.
    const std::vector<std::string_view>& names = NamesOf(table);
    const size_t n = names.size();
    constexpr size_t kInline = 32;
    const rapidjson::Value* inlineAt[kInline];
    std::vector<const rapidjson::Value*> manyAt;
    const rapidjson::Value** found = inlineAt;
    if (n > kInline) {
      manyAt.resize(n);
      found = manyAt.data();
    }
    std::fill_n(found, n, nullptr);
    j.each_member([&](std::string_view key, const rapidjson::Value& value) {
      for (size_t k = 0; k < n; ++k)
        if (names[k] == key) found[k] = &value;
    });
    for (size_t k = 0; k < n; ++k) {
      if (!found[k]) continue;
      const FieldInfo& f = table.fields()[k];
      const std::optional<Node> it = Node(*found[k]);
      Place p(*this, f.name);
      void* at = f.At(owner);
      if (f.kind == FieldKind::List) {
        if (!it->is_array()) Fail("expected an array");
        f.list->resize(at, it->size());
        for (size_t i = 0; i < it->size(); ++i) {
          Place q(*this, i);
          LoadValue(f.elementKind, f.list->element(at, i), (*it)[i], f.ref);
        }
      } else if (f.kind == FieldKind::StructList) {
        if (!it->is_array()) Fail("expected an array");
        f.list->resize(at, it->size());
        for (size_t i = 0; i < it->size(); ++i) {
          Place q(*this, i);
          if (!(*it)[i].is_object()) Fail("expected an object");
          LoadFields(*f.elementFields, f.list->element(at, i), (*it)[i]);
        }
      } else {
        LoadValue(f.kind, at, *it, f.ref);
      }
    }
  }

  void LoadValue(FieldKind kind, void* ptr, const Node& v, const RefTarget& ref) {
    auto need = [&](bool ok, const char* what) {
      if (!ok) Fail(std::string("expected ") + what);
    };
    switch (kind) {
      case FieldKind::Bool:
        need(v.is_boolean(), "true or false");
        *static_cast<bool*>(ptr) = v.get<bool>();
        break;
      case FieldKind::Int:
        need(v.is_number_integer(), "an integer");
        Range(AsInt(v, *static_cast<int*>(ptr)));
        break;
      case FieldKind::Int64:
        need(v.is_number_integer(), "an integer");
        Range(AsInt(v, *static_cast<int64_t*>(ptr)));
        break;
      case FieldKind::Float:
        need(v.is_number(), "a number");
        Range(AsReal(v, *static_cast<float*>(ptr)));
        break;
      case FieldKind::Double:
        need(v.is_number(), "a number");
        Range(AsReal(v, *static_cast<double*>(ptr)));
        break;
      case FieldKind::String:
        need(v.is_string(), "a string");
        *static_cast<std::string*>(ptr) = v.get<std::string>();
        break;
      case FieldKind::Vec2:
        *static_cast<glm::vec2*>(ptr) = Vec<glm::vec2>(v);
        break;
      case FieldKind::Vec3:
        *static_cast<glm::vec3*>(ptr) = Vec<glm::vec3>(v);
        break;
      case FieldKind::Vec4:
        *static_cast<glm::vec4*>(ptr) = Vec<glm::vec4>(v);
        break;
      case FieldKind::Quat:
        *static_cast<glm::quat*>(ptr) = Rotation(v);
        break;
      case FieldKind::Ref: {
        if (v.is_null()) {
          static_cast<HandleBase*>(ptr)->Reset();
          break;
        }
        int64_t id = 0;
        need(AsInt(v, id), "an object id");
        refs_.push_back({static_cast<HandleBase*>(ptr), ref, id, PlaceText()});
        break;
      }
      case FieldKind::List:
      case FieldKind::StructList:
        Fail("nested lists are not supported");
    }
  }

  World& world_;
  size_t budget_;
  struct Part {
    std::string_view key;
    size_t at;
    bool index;
  };
  std::vector<Part> place_;
  std::vector<std::pair<int64_t, GameObject*>> ids_;  // in file order until ResolveRefs
  std::vector<PendingRef> refs_;
  std::vector<GameObject*> roots_;
  std::unordered_map<const GameObject*, size_t> templateSizes_;
  std::vector<std::pair<std::string_view, const ComponentRegistry::Factory*>> factories_;
  std::unordered_map<const FieldTable*, std::vector<std::string_view>> fieldNames_;
};

// Builds every object of the file; throws LoadError (nothing left behind) on failure.
void BuildAll(World& world, const ParsedScene& scene, std::vector<GameObject*>& roots) {
  Builder b(world, scene);
  try {
    const Node objects = *Node(scene.doc).find("objects");
    for (size_t i = 0; i < objects.size(); ++i) {
      Builder::Place p(b, "objects", i);
      b.BuildObject(objects[i], nullptr, 1);
    }
    b.ResolveRefs();
  } catch (...) {
    b.Abandon();
    throw;
  }
  roots.insert(roots.end(), b.roots().begin(), b.roots().end());
}

json DumpValue(FieldKind kind, const void* ptr) {
  switch (kind) {
    case FieldKind::Bool:
      return *static_cast<const bool*>(ptr);
    case FieldKind::Int:
      return *static_cast<const int*>(ptr);
    case FieldKind::Int64:
      return *static_cast<const int64_t*>(ptr);
    case FieldKind::Float:
      return *static_cast<const float*>(ptr);
    case FieldKind::Double:
      return *static_cast<const double*>(ptr);
    case FieldKind::String:
      return *static_cast<const std::string*>(ptr);
    case FieldKind::Vec2: {
      auto v = *static_cast<const glm::vec2*>(ptr);
      return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      auto v = *static_cast<const glm::vec3*>(ptr);
      return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
      auto v = *static_cast<const glm::vec4*>(ptr);
      return json::array({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Quat: {
      auto e = QuatToEuler(*static_cast<const glm::quat*>(ptr));
      return json::array({e.x, e.y, e.z});
    }
    case FieldKind::Ref: {
      Object* o = static_cast<const HandleBase*>(ptr)->GetObject();
      if (!o) return nullptr;
      const GameObject* go = dynamic_cast<const GameObject*>(o);
      if (!go)
        if (auto* t = dynamic_cast<const Transform*>(o)) go = &t->gameObject();
      if (!go)
        if (auto* c = dynamic_cast<const Component*>(o)) go = c->gameObject();
      if (!go) return nullptr;
      return go->path();
    }
    default:
      return nullptr;
  }
}

json DumpFields(const FieldTable& table, const void* owner) {
  json out = json::object();
  for (const FieldInfo& f : table.fields()) {
    // Reads only; the list access is shared with loading, which writes.
    void* at = const_cast<void*>(f.At(owner));
    if (f.kind == FieldKind::List) {
      json arr = json::array();
      const size_t n = f.list->size(at);
      for (size_t i = 0; i < n; ++i)
        arr.push_back(DumpValue(f.elementKind, f.list->element(at, i)));
      out[f.name] = std::move(arr);
    } else if (f.kind == FieldKind::StructList) {
      json arr = json::array();
      const size_t n = f.list->size(at);
      for (size_t i = 0; i < n; ++i)
        arr.push_back(DumpFields(*f.elementFields, f.list->element(at, i)));
      out[f.name] = std::move(arr);
    } else {
      out[f.name] = DumpValue(f.kind, at);
    }
  }
  return out;
}

json DumpComponentFields(const Component& c) {
  // Dumps show live state as it is now (SyncFields only refreshes mirrors of it).
  const_cast<Component&>(c).SyncFields();
  return DumpFields(c.fieldTable(), &c);
}

json Vec3Json(const glm::vec3& v) {
  return json::array({v.x, v.y, v.z});
}

json DumpJson(const GameObject& go, bool recursive) {
  json j;
  j["name"] = go.name();
  j["tag"] = go.tag();
  j["activeSelf"] = go.activeSelf();
  j["activeInHierarchy"] = go.activeInHierarchy();
  const Transform& t = go.transform();
  j["position"] = Vec3Json(t.position());
  j["eulerAngles"] = Vec3Json(t.eulerAngles());
  j["localPosition"] = Vec3Json(t.localPosition());
  j["localEulerAngles"] = Vec3Json(t.localEulerAngles());
  j["localScale"] = Vec3Json(t.localScale());
  j["siblingIndex"] = t.GetSiblingIndex();
  json comps = json::array();
  for (auto& c : go.components()) {
    json cj = DumpComponentFields(*c);
    cj["type"] = c->typeName();
    cj["enabled"] = c->enabled();
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  json children = json::array();
  for (const Transform* c : t.children())
    children.push_back(recursive ? DumpJson(c->gameObject(), true) : json(c->gameObject().name()));
  j["children"] = std::move(children);
  return j;
}

}  // namespace

namespace {

// `quick`: first the in-place recursive reading, then (only should it refuse) the checked one.
SceneParseResult Read(std::string_view text, std::string_view source, bool quick) {
  SceneParseResult r;
  const size_t bytes = text.size();
  auto fresh = [&] {
    auto p = std::make_shared<ParsedScene>();
    p->source = std::string(source);
    p->bytes = bytes;
    return p;
  };
  auto parsed = fresh();
  // A byte-order mark is no JSON, but editors write one; the reader took it before.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (quick && ValidUtf8(text)) {
    // The zero after the text ends the reader's stream.
    parsed->text.reset(new char[text.size() + 1]);
    std::memcpy(parsed->text.get(), text.data(), text.size());
    parsed->text[text.size()] = '\0';
    char* start = parsed->text.get();
    // A second mark after the first: the checked reader's stream skips one too.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") start += 3;
    InPlaceGenerator inPlace{start};
    parsed->doc.Populate(inPlace);
    if (!inPlace.ok) parsed = fresh();
  }
  SceneGenerator generator{text, {}, false};
  if (!parsed->text) parsed->doc.Populate(generator);
  if (generator.result.IsError()) {
    // The reader itself refuses an exponent over 308 (0e400 too), before the value is seen.
    if (generator.tooBig || generator.result.Code() == rapidjson::kParseErrorNumberTooBig) {
      // Numbers beyond a double (1e400): refused, never an abort.
      r.error = std::string(source) + ": not readable JSON (" +
                rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig) + ")";
    } else {
      r.error = std::string(source) + ": byte " + std::to_string(generator.result.Offset() + 1) +
                ": not valid JSON";
    }
    return r;
  }
  const Node root(parsed->doc);
  const std::optional<Node> objects = root.is_object() ? root.find("objects") : std::nullopt;
  if (!objects || !objects->is_array()) {
    r.error = std::string(source) + ": /objects: expected an array of objects";
    return r;
  }
  r.scene = std::move(parsed);
  return r;
}

}  // namespace

SceneParseResult ParseScene(std::string_view text, std::string_view source) {
  return Read(text, source, true);
}

SceneParseResult ParseSceneChecked(std::string_view text, std::string_view source) {
  return Read(text, source, false);
}

bool BuildScene(World& world, const ParsedScene& scene, std::vector<GameObject*>& roots) {
  try {
    BuildAll(world, scene, roots);
  } catch (const LoadError& e) {
    log::Error("scene load failed: {}: {}: {}", scene.source, e.place, e.what());
    return false;
  }
  return true;
}

GameObject* LoadObjectsFromText(World& world, std::string_view text, std::string_view source,
                                std::vector<GameObject*>* allRoots) {
  SceneParseResult parsed = ParseScene(text, source);
  if (!parsed.scene) {
    log::Error("scene load failed: {}", parsed.error);
    return nullptr;
  }
  std::vector<GameObject*> roots;
  if (!BuildScene(world, *parsed.scene, roots)) return nullptr;
  for (GameObject* r : roots) world.Attach(r, world.activeSceneId());
  if (allRoots) *allRoots = roots;
  return roots.empty() ? nullptr : roots.front();
}

namespace {

// The prefab as a cached template. Inside a build (another prefab or scene places it) a failure
// is thrown to the outermost build, which logs one line for the whole chain.
GameObject* LoadPrefabNested(World& world, const std::string& key) {
  if (GameObject* cached = world.CachedPrefab(key)) return cached;
  for (const std::string& open : tPrefabStack)
    if (open == key) throw LoadError("", "'" + key + "' places itself (a cycle)");
  if (tPrefabStack.size() >= size_t(kMaxPrefabDepth))
    throw LoadError("", "prefabs nested more than " + std::to_string(kMaxPrefabDepth) + " deep");
  auto text = ReadResourceText(key);
  if (!text) return nullptr;
  SceneParseResult parsed = ParseScene(*text, key);
  if (!parsed.scene) throw LoadError("", parsed.error);
  std::vector<GameObject*> roots;
  tPrefabStack.push_back(key);
  try {
    BuildAll(world, *parsed.scene, roots);
  } catch (...) {
    tPrefabStack.pop_back();
    throw;
  }
  tPrefabStack.pop_back();
  if (roots.empty()) return nullptr;
  for (size_t i = 1; i < roots.size(); ++i) world.DeleteDetached(roots[i]);  // one root per prefab
  world.CachePrefab(key, roots.front());
  return roots.front();
}

}  // namespace

GameObject* LoadPrefab(World& world, std::string_view path) {
  const std::string key(path);
  try {
    GameObject* tpl = LoadPrefabNested(world, key);
    if (!tpl) log::Error("prefab '{}' not found", key);
    return tpl;
  } catch (const LoadError& e) {
    log::Error("prefab load failed: {}: {}{}{}", key, e.place, e.place.empty() ? "" : ": ",
               e.what());
    return nullptr;
  }
}

// Names and texts come from files: bytes that are not UTF-8 (a lone surrogate escape reads
// as one) are written as U+FFFD rather than ending the dump with an exception.
std::string DumpObject(const GameObject& go, bool recursive) {
  return DumpJson(go, recursive).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DumpFields(const Component& c) {
  return DumpComponentFields(c).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
