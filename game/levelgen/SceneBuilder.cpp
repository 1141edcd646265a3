/*
 * Collects scene objects in memory and writes them out as one JSON tree. Obj makes and numbers a
 * node, which the builder owns, so the raw pointers handed out stay valid as long as the builder
 * does. A node reaches the output only through Root or as a descendant of a root; ToJson walks
 * down from the roots through NodeJson. The free functions build the component values that go into
 * a node.
 */
#include "game/levelgen/SceneBuilder.h"

namespace vireon::levelgen {

// The pointer leads into the `components` vector, so adding a component can leave it dangling. Use
// it before the next push.
Json* SceneNode::Component(const std::string& type) {
  for (auto& c : components)
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// Ids count up from 1 in call order, so making one more object early renumbers all later ones. A
// node that is never attached still uses up its id.
SceneNode* SceneBuilder::Obj(const std::string& name, ObjectDef def) {
  auto node = std::make_unique<SceneNode>();
  node->id = nextId_++;
  node->name = name;
  node->position = std::move(def.position);
  node->rotation = std::move(def.rotation);
  node->scale = std::move(def.scale);
  node->tag = std::move(def.tag);
  node->active = def.active;
  node->isStatic = def.isStatic;
  node->components = std::move(def.components);
  node->children = std::move(def.children);
  node->hasChildren = !node->children.empty();
  SceneNode* raw = node.get();
  nodes_.push_back(std::move(node));
  if (def.parent) def.parent->Add(raw);
  return raw;
}

SceneNode* SceneBuilder::Root(SceneNode* node) {
  roots_.push_back(node);
  return node;
}

// Keys at their default are left out, but "components" is written even when empty. A node listed
// under two parents would be written twice with the same id, and a cycle would never end.
Json SceneBuilder::NodeJson(const SceneNode& n) {
  Json o = Json::object();
  o["id"] = n.id;
  o["name"] = n.name;
  if (n.position) {
    Json p = Json::array();
    for (const double v : *n.position) p.push_back(Round(v, 5));
    o["position"] = std::move(p);
  }
  if (!n.rotation.is_null()) o["rotation"] = n.rotation;
  if (!n.scale.is_null()) o["scale"] = n.scale;
  if (!n.tag.empty()) o["tag"] = n.tag;
  if (!n.active) o["active"] = false;
  if (n.isStatic) o["static"] = true;
  o["components"] = Json::array();
  for (const auto& c : n.components) o["components"].push_back(c);
  // Tests the flag and not the list, so a parent whose children were removed again still writes
  // "children": [].
  if (n.hasChildren) {
    Json kids = Json::array();
    for (const SceneNode* c : n.children) kids.push_back(NodeJson(*c));
    o["children"] = std::move(kids);
  }
  return o;
}

Json SceneBuilder::ToJson() const {
  Json objects = Json::array();
  for (const SceneNode* n : roots_) objects.push_back(NodeJson(*n));
  Json scene = Json::object();
  scene["objects"] = std::move(objects);
  return scene;
}

Json Mesh(const std::string& name, const std::string& material, const Json& color) {
  Json m = Json::object();
  m["type"] = "MeshRenderer";
  m["mesh"] = name;
  if (!material.empty()) m["material"] = material;
  if (!color.is_null()) m["color"] = color;
  return m;
}

Json Box(const Json& size, bool trigger, const Json& center) {
  Json b = Json::object();
  b["type"] = "BoxCollider";
  if (!size.is_null()) b["size"] = size;
  if (!center.is_null()) b["center"] = center;
  if (trigger) b["isTrigger"] = true;
  return b;
}

Json Vec(std::initializer_list<double> v) {
  Json a = Json::array();
  for (const double x : v) a.push_back(x);
  return a;
}

}  // namespace vireon::levelgen
