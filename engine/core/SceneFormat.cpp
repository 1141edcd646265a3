#include "engine/core/SceneFormat.h"

#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace eng {

using json = nlohmann::json;

struct ParsedScene {
  json doc;
  std::string source;
};

namespace {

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

class Builder {
 public:
  Builder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

  GameObject* BuildObject(const json& j, const std::string& place, GameObject* parent) {
    if (!j.is_object()) throw LoadError(place, "expected an object");
    GameObject* go = nullptr;
    if (auto it = j.find("prefab"); it != j.end()) {
      if (!it->is_string()) throw LoadError(place + "/prefab", "expected a resource path");
      GameObject* tpl = LoadPrefab(world_, it->get<std::string>());
      if (!tpl)
        throw LoadError(place + "/prefab", "prefab '" + it->get<std::string>() + "' not found");
      go = world_.CloneDetached(*tpl);
    } else {
      go = world_.CreateDetached("GameObject");
    }
    if (!parent) roots_.push_back(go);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    if (auto it = j.find("id"); it != j.end()) {
      if (!it->is_number_integer()) throw LoadError(place + "/id", "expected an integer");
      ids_[it->get<int64_t>()] = go;
    }
    go->SetName(GetOr<std::string>(j, "name", place, go->name()));
    go->SetTag(GetOr<std::string>(j, "tag", place, go->tag()));
    go->SetActive(GetOr<bool>(j, "active", place, go->activeSelf()));
    go->isStatic = GetOr<bool>(j, "static", place, go->isStatic);
    go->layer = GetOr<int>(j, "layer", place, go->layer);
    Transform& t = go->transform();
    if (auto it = j.find("position"); it != j.end())
      t.SetLocalPosition(Vec<glm::vec3>(*it, place + "/position"));
    if (auto it = j.find("rotation"); it != j.end())
      t.SetLocalRotation(Rotation(*it, place + "/rotation"));
    if (auto it = j.find("scale"); it != j.end())
      t.SetLocalScale(Vec<glm::vec3>(*it, place + "/scale"));
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) throw LoadError(place + "/components", "expected an array");
      for (size_t i = 0; i < it->size(); ++i)
        BuildComponent(*go, (*it)[i], place + "/components/" + std::to_string(i));
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) throw LoadError(place + "/children", "expected an array");
      for (size_t i = 0; i < it->size(); ++i)
        BuildObject((*it)[i], place + "/children/" + std::to_string(i), go);
    }
    return go;
  }

  void ResolveRefs() {
    for (auto& r : refs_) {
      if (r.id == 0) {
        r.handle->Reset();
        continue;
      }
      auto it = ids_.find(r.id);
      if (it == ids_.end()) throw LoadError(r.place, "no object with id " + std::to_string(r.id));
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
  template <class T>
  T GetOr(const json& j, const char* key, const std::string& place, T def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    try {
      return it->get<T>();
    } catch (const json::exception&) {
      throw LoadError(place + "/" + key, "wrong type");
    }
  }

  template <class V>
  V Vec(const json& j, const std::string& place) {
    constexpr int n = V::length();
    if (!j.is_array() || static_cast<int>(j.size()) != n)
      throw LoadError(place, "expected an array of " + std::to_string(n) + " numbers");
    V v;
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) throw LoadError(place, "expected numbers");
      v[i] = j[i].get<float>();
    }
    return v;
  }

  glm::quat Rotation(const json& j, const std::string& place) {
    if (j.is_array() && j.size() == 4) {
      glm::vec4 v = Vec<glm::vec4>(j, place);
      return glm::quat(v.w, v.x, v.y, v.z);
    }
    return EulerToQuat(Vec<glm::vec3>(j, place));
  }

  void BuildComponent(GameObject& go, const json& j, const std::string& place) {
    if (!j.is_object()) throw LoadError(place, "expected an object");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) throw LoadError(place + "/type", "missing component type");
    const std::string type = t->get<std::string>();
    // A prefab instance may override fields of a component it already has.
    Component* c = go.GetComponentByType(type);
    if (!c) {
      auto made = ComponentRegistry::Get().Create(type);
      if (!made) throw LoadError(place + "/type", "unknown component '" + type + "'");
      c = go.AddComponent(std::move(made));
    }
    if (auto e = j.find("enabled"); e != j.end()) {
      if (!e->is_boolean()) throw LoadError(place + "/enabled", "expected true or false");
      c->SetEnabled(e->get<bool>());
    }
    FieldList fields;
    c->Fields(fields);
    LoadFields(fields, j, place);
  }

  void LoadFields(const FieldList& fields, const json& j, const std::string& place) {
    for (const FieldInfo& f : fields.fields()) {
      auto it = j.find(f.name);
      if (it == j.end()) continue;
      const std::string where = place + "/" + f.name;
      if (f.kind == FieldKind::List) {
        if (!it->is_array()) throw LoadError(where, "expected an array");
        f.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i)
          LoadValue(f.elementKind, f.element(i), (*it)[i], f.ref, where + "/" + std::to_string(i));
      } else if (f.kind == FieldKind::StructList) {
        if (!it->is_array()) throw LoadError(where, "expected an array");
        f.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
          FieldList sub;
          f.visit(i, sub);
          if (!(*it)[i].is_object())
            throw LoadError(where + "/" + std::to_string(i), "expected an object");
          LoadFields(sub, (*it)[i], where + "/" + std::to_string(i));
        }
      } else {
        LoadValue(f.kind, f.ptr, *it, f.ref, where);
      }
    }
  }

  void LoadValue(FieldKind kind, void* ptr, const json& v, const RefTarget& ref,
                 const std::string& where) {
    auto need = [&](bool ok, const char* what) {
      if (!ok) throw LoadError(where, std::string("expected ") + what);
    };
    switch (kind) {
      case FieldKind::Bool:
        need(v.is_boolean(), "true or false");
        *static_cast<bool*>(ptr) = v.get<bool>();
        break;
      case FieldKind::Int:
        need(v.is_number_integer(), "an integer");
        *static_cast<int*>(ptr) = v.get<int>();
        break;
      case FieldKind::Int64:
        need(v.is_number_integer(), "an integer");
        *static_cast<int64_t*>(ptr) = v.get<int64_t>();
        break;
      case FieldKind::Float:
        need(v.is_number(), "a number");
        *static_cast<float*>(ptr) = v.get<float>();
        break;
      case FieldKind::Double:
        need(v.is_number(), "a number");
        *static_cast<double*>(ptr) = v.get<double>();
        break;
      case FieldKind::String:
        need(v.is_string(), "a string");
        *static_cast<std::string*>(ptr) = v.get<std::string>();
        break;
      case FieldKind::Vec2:
        *static_cast<glm::vec2*>(ptr) = Vec<glm::vec2>(v, where);
        break;
      case FieldKind::Vec3:
        *static_cast<glm::vec3*>(ptr) = Vec<glm::vec3>(v, where);
        break;
      case FieldKind::Vec4:
        *static_cast<glm::vec4*>(ptr) = Vec<glm::vec4>(v, where);
        break;
      case FieldKind::Quat:
        *static_cast<glm::quat*>(ptr) = Rotation(v, where);
        break;
      case FieldKind::Ref:
        if (v.is_null()) {
          static_cast<HandleBase*>(ptr)->Reset();
          break;
        }
        need(v.is_number_integer(), "an object id");
        refs_.push_back({static_cast<HandleBase*>(ptr), ref, v.get<int64_t>(), where});
        break;
      case FieldKind::List:
      case FieldKind::StructList:
        throw LoadError(where, "nested lists are not supported");
    }
  }

  World& world_;
  std::string source_;
  std::map<int64_t, GameObject*> ids_;
  std::vector<PendingRef> refs_;
  std::vector<GameObject*> roots_;
};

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

json DumpFields(const FieldList& fields) {
  json out = json::object();
  for (const FieldInfo& f : fields.fields()) {
    if (f.kind == FieldKind::List) {
      json arr = json::array();
      for (size_t i = 0; i < f.size(); ++i) arr.push_back(DumpValue(f.elementKind, f.element(i)));
      out[f.name] = std::move(arr);
    } else if (f.kind == FieldKind::StructList) {
      json arr = json::array();
      for (size_t i = 0; i < f.size(); ++i) {
        FieldList sub;
        f.visit(i, sub);
        arr.push_back(DumpFields(sub));
      }
      out[f.name] = std::move(arr);
    } else {
      out[f.name] = DumpValue(f.kind, f.ptr);
    }
  }
  return out;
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
    FieldList fields;
    c->Fields(fields);
    json cj = DumpFields(fields);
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

SceneParseResult ParseScene(std::string_view text, std::string_view source) {
  SceneParseResult r;
  auto parsed = std::make_shared<ParsedScene>();
  parsed->source = std::string(source);
  try {
    parsed->doc = json::parse(text);
  } catch (const json::parse_error& e) {
    r.error = std::string(source) + ": byte " + std::to_string(e.byte) + ": not valid JSON";
    return r;
  }
  if (!parsed->doc.is_object() || !parsed->doc.contains("objects") ||
      !parsed->doc["objects"].is_array()) {
    r.error = std::string(source) + ": /objects: expected an array of objects";
    return r;
  }
  r.scene = std::move(parsed);
  return r;
}

bool BuildScene(World& world, const ParsedScene& scene, std::vector<GameObject*>& roots) {
  Builder b(world, scene.source);
  try {
    const json& objects = scene.doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
      b.BuildObject(objects[i], "/objects/" + std::to_string(i), nullptr);
    b.ResolveRefs();
  } catch (const LoadError& e) {
    log::Error("scene load failed: {}: {}: {}", scene.source, e.place, e.what());
    b.Abandon();
    return false;
  }
  roots.insert(roots.end(), b.roots().begin(), b.roots().end());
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

GameObject* LoadPrefab(World& world, std::string_view path) {
  const std::string key(path);
  if (GameObject* cached = world.CachedPrefab(key)) return cached;
  auto text = ReadResourceText(path);
  if (!text) {
    log::Error("prefab '{}' not found", key);
    return nullptr;
  }
  SceneParseResult parsed = ParseScene(*text, key);
  if (!parsed.scene) {
    log::Error("prefab load failed: {}", parsed.error);
    return nullptr;
  }
  std::vector<GameObject*> roots;
  if (!BuildScene(world, *parsed.scene, roots) || roots.empty()) return nullptr;
  for (size_t i = 1; i < roots.size(); ++i) world.DeleteDetached(roots[i]);  // one root per prefab
  world.CachePrefab(key, roots.front());
  return roots.front();
}

std::string DumpObject(const GameObject& go, bool recursive) {
  return DumpJson(go, recursive).dump();
}

}  // namespace eng
