/*
 * Runs a scene object's component list, active flag and physics messages, leaving the effects of
 * activation and of new components to its World. Two process-wide counters let caches notice
 * change: one stamps a single object's component list, the other moves with the tree as a whole.
 * AddComponent updates both before the world hears of the component.
 */
#include "engine/core/GameObject.h"

#include <atomic>

#include "engine/core/World.h"

namespace eng {

Object* ResolveGameObject(GameObject& go) {
  return &go;
}
Object* ResolveTransform(GameObject& go) {
  return &go.transform();
}
bool AcceptsGameObject(Object* o) {
  return dynamic_cast<GameObject*>(o) != nullptr;
}
bool AcceptsTransform(Object* o) {
  return dynamic_cast<Transform*>(o) != nullptr;
}

namespace {
// One counter for every object (main thread and loader threads alike).
std::atomic<uint64_t> gComponentStamps{0};
std::atomic<uint64_t> gTreeVersion{0};
}  // namespace

uint64_t GameObject::treeVersion() {
  return gTreeVersion.load(std::memory_order_relaxed);
}

void GameObject::TreeChanged() {
  gTreeVersion.fetch_add(1, std::memory_order_relaxed);
}

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {
  // Gives even an empty object its own stamp, and counts its creation as a tree change.
  ComponentsChanged();
}

void GameObject::ComponentsChanged() {
  // fetch_add returns the old value, so the first stamp is 1 and 0 is never handed out before
  // wrap-around.
  componentStamp_ = gComponentStamps.fetch_add(1, std::memory_order_relaxed) + 1;
  TreeChanged();
}

GameObject::~GameObject() {
  TreeChanged();
}

std::string GameObject::path() const {
  std::string out = name_;
  // Each ancestor goes in front: "C", then "B/C", then "A/B/C".
  for (const Transform* p = transform_.parent(); p; p = p->parent())
    out.insert(0, p->gameObject().name() + "/");
  return out;
}

int GameObject::sceneId() const {
  const GameObject* r = this;
  while (r->transform_.parent()) r = &r->transform_.parent()->gameObject();
  return r->sceneId_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  // While detached, only activeSelf_ changes and no callbacks run from here.
  if (attached_) {
    world_->ApplyActiveChange(*this);
  }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before OnComponentAdded, so the component can already reach its owner and siblings there.
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  ComponentsChanged();
  world_->OnComponentAdded(*this, *raw);
  return raw;
}

Component* GameObject::GetComponentByType(std::string_view typeName) const {
  // Matches the exact type name, unlike GetComponent<T>, which also accepts derived types.
  for (auto& c : components_)
    if (!c->isDestroyed() && typeName == c->typeName()) return c.get();
  return nullptr;
}

namespace {
template <class F>
void SendToLive(GameObject& self, F&& send) {
  // A handler may destroy or deactivate things; re-check liveness before each call.
  const size_t n = self.components().size();
  // Components added by a handler lie past n and miss this message; the second bound covers a
  // shrinking list. Indexing survives reallocation of the vector.
  for (size_t i = 0; i < n && i < self.components().size(); ++i) {
    Component* c = self.components()[i].get();
    if (c->isActiveAndEnabled()) send(*c);
  }
}
}  // namespace

void GameObject::SendTriggerEnter(GameObject& other) {
  SendToLive(*this, [&](Component& c) { c.OnTriggerEnter(other); });
}
void GameObject::SendTriggerExit(GameObject& other) {
  SendToLive(*this, [&](Component& c) { c.OnTriggerExit(other); });
}
void GameObject::SendCollisionEnter(GameObject& other) {
  SendToLive(*this, [&](Component& c) { c.OnCollisionEnter(other); });
}

}  // namespace eng
