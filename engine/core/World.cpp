/*
 * Runs the object tree of a game: it builds, clones and attaches objects, drives component
 * callbacks each frame, and takes objects apart again. Objects are either detached, where no
 * callbacks run, or attached to a scene, where Activate and Deactivate walk the subtree and switch
 * components live or off. Live components sit in dispatch lists that remember each one's place, so
 * removal during a frame only blanks an entry and a later compaction closes the gaps. Destroy
 * flags its target at once but frees it in FlushDestroys, which must run after the frame's
 * updates. Stopped coroutines are likewise only flagged, and their frames are freed in
 * StepCoroutines or by the destructor.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCopy.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace eng {
// The kept scene takes id 1 and stays first in the list. Since nextSceneId_ starts at 2,
// "Untitled" becomes scene 2 and the active one.
World::World() {
  scenes_.push_back({kKeptSceneId, "DontDestroyOnLoad", {}});
  activeScene_ = CreateScene("Untitled");
}

World::~World() {
  // Tear down without lifecycle callbacks beyond OnDisable/OnDestroy of live components.
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    // Works on a copy, because DestroyNow takes each root out of the scene's own list through
    // RemoveRoot.
    auto roots = it->roots;
    for (GameObject* r : roots) DestroyNow(r);
  }
  // Destroying the objects above only flagged their coroutines as stopped, so the frames still
  // have to be freed here.
  for (auto& r : coroutines_) r.h.destroy();
  ClearPrefabs();
}

// Objects ----------------------------------------------------------------------------------------

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto* go = new GameObject(*this, std::move(name));
  ++objectCount_;
  go->attached_ = true;
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    // A child takes over the parent's effective state, so an object created under an inactive
    // parent starts inactive in the hierarchy.
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    go->sceneId_ = activeScene_;
    SceneById(activeScene_)->roots.push_back(go);
    go->activeInHierarchy_ = true;
  }
  GameObject::TreeChanged();
  return go;
}

// Detached objects count towards objectCount_ too, which balances the decrement in DeleteTree. The
// caller holds the tree until it is attached, cached as a prefab or deleted.
GameObject* World::CreateDetached(std::string name) {
  ++objectCount_;
  return new GameObject(*this, std::move(name));
}

void World::DeleteDetached(GameObject* root) {
  if (root) DeleteTree(root);
}

// Flags the whole subtree before any callback runs. OnComponentAdded and SetComponentEnabled
// ignore objects without this flag, so components added or switched during Awake would otherwise
// be passed over.
void World::MarkAttached(GameObject& root) {
  root.attached_ = true;
  for (Transform* c : root.transform_.children_) MarkAttached(c->gameObject());
}

// An unknown scene id falls back to the active scene, which must therefore exist. The root is
// listed and the subtree marked before Activate, so that callbacks already see the tree in place.
void World::Attach(GameObject* root, int sceneId) {
  SceneInfo* scene = SceneById(sceneId);
  if (!scene) scene = SceneById(activeScene_);
  root->sceneId_ = scene->id;
  scene->roots.push_back(root);
  GameObject::TreeChanged();
  MarkAttached(*root);
  if (root->activeSelf_) Activate(*root);
}

namespace {
// Copies the tree parent first, recording old-to-new addresses in `remap` and component pairs in
// `pairs`. Fields are left alone here, because a reference may lead to an object that has not been
// cloned yet.
void CloneTree(World& world, const GameObject& src, GameObject* parentCopy, GameObject*& rootCopy,
               std::unordered_map<Object*, Object*>& remap,
               std::vector<std::pair<Component*, Component*>>& pairs) {
  GameObject* copy = world.CreateDetached(src.name());
  copy->SetTag(src.tag());
  copy->SetActive(src.activeSelf());
  copy->isStatic = src.isStatic;
  copy->layer = src.layer;
  Transform& t = copy->transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  remap[const_cast<GameObject*>(&src)] = copy;
  remap[const_cast<Transform*>(&src.transform())] = &t;
  if (parentCopy) {
    // False keeps the local values just copied instead of recomputing them to hold a world pose.
    t.SetParent(&parentCopy->transform(), false);
  } else {
    rootCopy = copy;
  }
  for (auto& c : src.components()) {
    if (c->isDestroyed()) continue;
    auto made = ComponentRegistry::Get().Create(c->typeName());
    if (!made) {
      // An unregistered type is logged and left out of the copy; the rest of the object is still
      // cloned.
      log::Error("Instantiate: component type '{}' of '{}' is not registered", c->typeName(),
                 src.name());
      continue;
    }
    made->SetEnabled(c->enabled());
    Component* raw = copy->AddComponent(std::move(made));
    remap[c.get()] = raw;
    pairs.emplace_back(c.get(), raw);
  }
  for (Transform* child : src.transform().children())
    CloneTree(world, child->gameObject(), copy, rootCopy, remap, pairs);
}
}  // namespace

// Works in two passes: first the whole tree is built, then fields are copied with the complete
// map. A root component that refers to a child can thus be pointed at the child's copy, although
// that copy was made later.
GameObject* World::CloneDetached(const GameObject& original) {
  std::unordered_map<Object*, Object*> remap;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* root = nullptr;
  CloneTree(*this, original, nullptr, root, remap, pairs);
  for (auto& [from, to] : pairs) CopyFields(*from, *to, remap);
  return root;
}

// Under an attached parent the copy joins that parent's tree and is activated only if the parent
// is active. With a null or detached parent it becomes a root of the active scene.
GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  GameObject* root = CloneDetached(original);
  if (parent && parent->gameObject().attached_) {
    root->transform_.SetParent(parent, false);  // attached_ is false: no lifecycle yet
    MarkAttached(*root);
    if (root->activeSelf_ && parent->gameObject().activeInHierarchy_) Activate(*root);
  } else {
    Attach(root, activeScene_);
  }
  return root;
}

// Flags the whole subtree straight away, so the update loops skip its components for the rest of
// the frame even though the memory stays until the flush.
void World::MarkDestroyed(GameObject& go) {
  go.pendingDestroy_ = true;
  for (auto& c : go.components_) StopCoroutines(*c);
  for (Transform* c : go.transform_.children_) MarkDestroyed(c->gameObject());
}

// The flag check makes a repeated call harmless, and a child of an object already queued is not
// queued again, since it goes with its parent.
void World::Destroy(GameObject* go) {
  if (!go || go->pendingDestroy_) return;
  MarkDestroyed(*go);
  destroyQueue_.emplace_back(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_ || c->gameObject_->pendingDestroy_) return;
  c->destroyed_ = true;
  c->gameObject_->ComponentsChanged();  // GetComponent no longer returns it
  StopCoroutines(*c);
  componentDestroyQueue_.emplace_back(c);
}

void World::DestroyImmediate(GameObject* go) {
  if (go) DestroyNow(go);
}

// The order matters: OnDisable runs while the tree is intact, then OnDestroy, then the root is
// unlinked, and only then is memory freed. Marking before OnDestroy makes any Destroy call on this
// subtree from those callbacks return early.
void World::DestroyNow(GameObject* go) {
  if (go->attached_ && go->activeInHierarchy_) Deactivate(*go);
  MarkDestroyed(*go);
  // The list grows while it is walked, giving parents before children, level by level: R with
  // children A and B, and C under A, yields R, A, B, C.
  std::vector<GameObject*> order{go};
  for (size_t i = 0; i < order.size(); ++i)
    for (Transform* c : order[i]->transform_.children_) order.push_back(&c->gameObject());
  for (GameObject* g : order)
    for (auto& c : g->components_)
      if (c->awoken_) {
        // Only components that had Awake get OnDestroy, and clearing the flag first keeps it from
        // running twice.
        c->awoken_ = false;
        c->OnDestroy();
      }
  if (go->transform_.parent_) {
    go->transform_.DetachFromParent();
  } else {
    RemoveRoot(*go);
  }
  DeleteTree(go);
}

void World::DeleteTree(GameObject* go) {
  // Children's destructors must not touch their parent, which is going too.
  for (Transform* c : go->transform_.children_) {
    c->parent_ = nullptr;
    DeleteTree(&c->gameObject());
  }
  go->transform_.children_.clear();
  for (auto& c : go->components_) {
    // The dispatch lists hold raw pointers, so the entries must be blanked before the component is
    // freed. The start and destroy queues hold handles and need no such step.
    RemoveFrom(updating_, c->updateSlot_);
    RemoveFrom(lateUpdating_, c->lateSlot_);
  }
  --objectCount_;
  delete go;
}

void World::FlushDestroys() {
  // OnDestroy may destroy more; those go in the next round.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is moved out so that OnDestroy can add to the member queue without disturbing this
    // loop; the outer loop then picks up the additions.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (const Handle<Component>& h : comps) {
      Component* c = h.get();
      if (!c) continue;
      // Read before the erase below, because `c` may be gone once its entry is dropped, while the
      // object is still needed for ComponentsChanged.
      GameObject* go = c->gameObject_;
      if (go->pendingDestroy_) continue;  // goes with its object
      if (c->live_) DisableComponent(*c);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
      RemoveFrom(updating_, c->updateSlot_);
      RemoveFrom(lateUpdating_, c->lateSlot_);
      auto& list = go->components_;
      list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
      go->ComponentsChanged();
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (const Handle<GameObject>& h : objects)
      if (GameObject* go = h.get()) DestroyNow(go);
  }
}

GameObject* World::CachedPrefab(const std::string& path) const {
  auto it = prefabs_.find(path);
  return it == prefabs_.end() ? nullptr : it->second;
}

// The cache takes over `root` and frees any template stored under the same path, so pointers to
// the old one become invalid.
void World::CachePrefab(const std::string& path, GameObject* root) {
  if (GameObject* old = CachedPrefab(path)) DeleteTree(old);
  prefabs_[path] = root;
}

void World::ClearPrefabs() {
  for (auto& [path, root] : prefabs_) DeleteTree(root);
  prefabs_.clear();
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Moves the topmost ancestor, so passing a nested object keeps its whole tree.
  GameObject* root = &go->transform_.root()->gameObject();
  if (root->sceneId_ == kKeptSceneId) return;
  // Must come before sceneId_ changes, because RemoveRoot uses that id to find the list to remove
  // from.
  RemoveRoot(*root);
  root->sceneId_ = kKeptSceneId;
  SceneById(kKeptSceneId)->roots.push_back(root);
}

// Splits at the first slash after dropping leading ones: "/A/B/C" gives root name "A" and rest
// "B/C". If several roots are called A, the search goes on until one of them contains the rest.
GameObject* World::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  auto search = [&](const SceneInfo& s) -> GameObject* {
    for (GameObject* r : s.roots) {
      if (r->name() != rootName) continue;
      if (Transform* t = r->transform_.Find(rest)) return &t->gameObject();
    }
    return nullptr;
  };
  if (const SceneInfo* active = GetScene(activeScene_))
    if (GameObject* g = search(*active)) return g;
  for (auto& s : scenes_)
    if (s.id != activeScene_)
      if (GameObject* g = search(s)) return g;
  return nullptr;
}

namespace {
// Walks parent first. An inactive or destroyed object hides its whole subtree, and with `first`
// set the walk ends at the first match.
void CollectTag(GameObject& g, std::string_view tag, std::vector<GameObject*>& out, bool first) {
  if (!g.activeInHierarchy() || g.isDestroyed()) return;
  if (g.CompareTag(tag)) {
    out.push_back(&g);
    if (first) return;
  }
  for (Transform* c : g.transform().children()) {
    CollectTag(c->gameObject(), tag, out, first);
    if (first && !out.empty()) return;
  }
}
}  // namespace

// Scenes are searched in list order, so the kept scene comes first, unlike Find, which starts with
// the active scene.
GameObject* World::FindWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    for (GameObject* r : s.roots) {
      CollectTag(*r, tag, out, true);
      if (!out.empty()) return out.front();
    }
  return nullptr;
}

std::vector<GameObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    for (GameObject* r : s.roots) CollectTag(*r, tag, out, false);
  return out;
}

std::vector<GameObject*> World::Roots(int sceneId) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    if (sceneId < 0 || s.id == sceneId) out.insert(out.end(), s.roots.begin(), s.roots.end());
  return out;
}

// Scenes -----------------------------------------------------------------------------------------

int World::CreateScene(std::string name) {
  const int id = nextSceneId_++;
  // Growing the list may move its elements, so SceneInfo pointers obtained earlier must not be
  // used after this.
  scenes_.push_back({id, std::move(name), {}});
  return id;
}

void World::UnloadScene(int sceneId) {
  if (sceneId == kKeptSceneId) return;
  SceneInfo* s = SceneById(sceneId);
  if (!s) return;
  auto roots = s->roots;
  for (GameObject* r : roots) DestroyImmediate(r);
  // Erases by id rather than through `s`, since OnDestroy callbacks may have created scenes and
  // moved the list.
  std::erase_if(scenes_, [sceneId](const SceneInfo& x) { return x.id == sceneId; });
  // The last remaining scene takes over. With scenes 1, 2, 3 and 2 active, unloading 2 activates
  // 3; unloading 3 as well leaves only the kept scene.
  if (activeScene_ == sceneId) activeScene_ = scenes_.size() > 1 ? scenes_.back().id : kKeptSceneId;
}

World::SceneInfo* World::SceneById(int id) {
  return const_cast<SceneInfo*>(GetScene(id));
}

const World::SceneInfo* World::GetScene(int id) const {
  for (auto& s : scenes_)
    if (s.id == id) return &s;
  return nullptr;
}

const World::SceneInfo* World::FindScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<int> World::SceneIds() const {
  std::vector<int> ids;
  for (auto& s : scenes_) ids.push_back(s.id);
  return ids;
}

void World::RemoveRoot(GameObject& go) {
  GameObject::TreeChanged();
  if (SceneInfo* s = SceneById(go.sceneId_)) std::erase(s->roots, &go);
}

// Expects parent_ to hold the new parent already, while `wasRoot` describes the state before.
// Detached objects are ignored because they are in no root list.
void World::OnReparented(GameObject& go, bool wasRoot) {
  if (!go.attached_) return;
  GameObject::TreeChanged();
  if (wasRoot) RemoveRoot(go);
  if (!go.transform_.parent_) {
    // An object that was a root before returns to that scene if it still exists. Id 0 matches no
    // scene, so such an object goes to the active one.
    if (go.sceneId_ == 0 || !SceneById(go.sceneId_)) go.sceneId_ = activeScene_;
    SceneById(go.sceneId_)->roots.push_back(&go);
  }
}

int World::RootSiblingIndex(const GameObject& go) const {
  if (const SceneInfo* s = GetScene(go.sceneId_)) {
    auto it = std::find(s->roots.begin(), s->roots.end(), &go);
    if (it != s->roots.end()) return static_cast<int>(it - s->roots.begin());
  }
  return 0;
}

void World::SetRootSiblingIndex(GameObject& go, int index) {
  SceneInfo* s = SceneById(go.sceneId_);
  if (!s) return;
  std::erase(s->roots, &go);
  // Clamped after the erase, so the index counts positions without the object itself: moving A to
  // 5 in [A, B, C] clamps to 2 and gives [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(s->roots.size()));
  s->roots.insert(s->roots.begin() + index, &go);
  GameObject::TreeChanged();
}

// Lifecycle --------------------------------------------------------------------------------------

void World::OnComponentAdded(GameObject& go, Component& c) {
  // On an inactive object nothing happens yet; Activate gives the component its Awake later.
  if (!go.attached_ || !go.activeInHierarchy_ || go.pendingDestroy_) return;
  c.awoken_ = true;
  c.Awake();
  // Everything is checked again because Awake may have deactivated the object, or destroyed or
  // enabled the component.
  if (c.enabled_ && go.activeInHierarchy_ && !c.destroyed_ && !c.live_) EnableComponent(c);
}

void World::SetComponentEnabled(Component& c, bool on) {
  GameObject& go = *c.gameObject_;
  if (!go.attached_ || !go.activeInHierarchy_ || c.destroyed_ || go.pendingDestroy_) return;
  if (on && !c.live_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    EnableComponent(c);
  } else if (!on && c.live_) {
    DisableComponent(c);
  }
}

// The state and list entries are set before OnEnable, so a component that disables itself there is
// cleanly undone by DisableComponent.
void World::EnableComponent(Component& c) {
  c.live_ = true;
  if (c.wantsUpdate_) AddTo(updating_, c, c.updateSlot_);
  if (c.wantsLateUpdate_) AddTo(lateUpdating_, c, c.lateSlot_);
  if (!c.started_) {
    c.startSlot_ = starting_.size();
    starting_.emplace_back(&c);
  }
  c.OnEnable();
}

// Leaves awoken_ and started_ alone, so enabling again repeats neither Awake nor Start. Coroutines
// are stopped for good and do not resume on enabling.
void World::DisableComponent(Component& c) {
  c.live_ = false;
  RemoveFrom(updating_, c.updateSlot_);
  RemoveFrom(lateUpdating_, c.lateSlot_);
  // Its place is emptied, not searched for: a level unloaded before its first frame disables
  // every component still waiting for Start.
  if (c.startSlot_ != static_cast<size_t>(-1)) {
    starting_[c.startSlot_] = Handle<Component>();
    c.startSlot_ = static_cast<size_t>(-1);
  }
  StopCoroutines(c);
  c.OnDisable();
}

// Acts only when the effective state flips. Switching an object on under an inactive parent leaves
// it inactive, so no callbacks run until the parent is activated.
void World::ApplyActiveChange(GameObject& go) {
  const Transform* p = go.transform_.parent_;
  const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  const bool now = go.activeSelf_ && parentActive;
  if (now == go.activeInHierarchy_) return;
  if (now) {
    Activate(go);
  } else {
    Deactivate(go);
  }
}

void World::Activate(GameObject& go) {
  if (go.pendingDestroy_) return;
  go.activeInHierarchy_ = true;
  GameObject::TreeChanged();
  // Callbacks may add components or children; walk copies.
  std::vector<Component*> comps;
  // Raw pointers suffice for Destroy calls made by callbacks, as these only flag a component and
  // leave it allocated until FlushDestroys.
  for (auto& c : go.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!go.activeInHierarchy_) return;
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && !c->live_ && go.activeInHierarchy_ && !c->destroyed_) EnableComponent(*c);
  }
  auto children = go.transform_.children_;
  for (Transform* t : children) {
    GameObject& child = t->gameObject();
    if (child.activeSelf_ && !child.activeInHierarchy_ && go.activeInHierarchy_) Activate(child);
  }
}

void World::Deactivate(GameObject& go) {
  go.activeInHierarchy_ = false;
  GameObject::TreeChanged();
  for (auto& c : go.components_)
    if (c->live_) DisableComponent(*c);
  auto children = go.transform_.children_;
  for (Transform* t : children) {
    GameObject& child = t->gameObject();
    if (child.activeInHierarchy_) Deactivate(child);
  }
}

// Frame phases -----------------------------------------------------------------------------------

void World::Update() {
  auto starting = std::move(starting_);
  starting_.clear();
  // Their places were in the list just taken; whatever is enabled from here joins the new one.
  for (const Handle<Component>& h : starting)
    if (Component* c = h.get()) c->startSlot_ = static_cast<size_t>(-1);
  for (const Handle<Component>& h : starting) {
    Component* c = h.get();  // null if destroyed by an earlier Start
    // A component disabled and enabled again by an earlier Start is in both lists; started_ keeps
    // its Start from running a second time next frame.
    if (c && c->live_ && !c->started_ && !c->gameObject_->pendingDestroy_ && !c->destroyed_) {
      c->started_ = true;
      c->Start();
    }
  }
  // The count is fixed up front, so components enabled during this loop get their first Update
  // next frame. Removal only blanks places, which keeps the indices valid.
  const size_t n = updating_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updating_.items[i];
    if (c && c->started_ && !c->destroyed_ && !c->gameObject_->pendingDestroy_) {
      c->Update();
      // The place may already be blank if Update disabled the component, hence the comparison
      // before removing.
      if (!c->wantsUpdate_ && updating_.items[i] == c) RemoveFrom(updating_, c->updateSlot_);
    }
  }
  Compact(updating_, &Component::updateSlot_);
}

// Runs no Start itself: a component enabled since the last start pass is skipped here until Update
// has started it.
void World::LateUpdate() {
  const size_t n = lateUpdating_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateUpdating_.items[i];
    if (c && c->started_ && !c->destroyed_ && !c->gameObject_->pendingDestroy_) {
      c->LateUpdate();
      if (!c->wantsLateUpdate_ && lateUpdating_.items[i] == c)
        RemoveFrom(lateUpdating_, c->lateSlot_);
    }
  }
  Compact(lateUpdating_, &Component::lateSlot_);
}

void World::AddTo(DispatchList& list, Component& c, size_t& slot) {
  slot = list.items.size();
  list.items.push_back(&c);
}

// A slot of -1 means "not in the list", which makes repeated removal a no-op.
void World::RemoveFrom(DispatchList& list, size_t& slot) {
  if (slot == static_cast<size_t>(-1)) return;
  list.items[slot] = nullptr;
  slot = static_cast<size_t>(-1);
  list.dirty = true;
}

// Keeps the enable order and renumbers the slots: [A, null, C] becomes [A, C] and C's slot goes
// from 2 to 1. Must not run while the list is being walked.
void World::Compact(DispatchList& list, size_t Component::*slot) {
  if (!list.dirty) return;
  std::erase(list.items, nullptr);
  for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->*slot = i;
  list.dirty = false;
}

// Timed sequences --------------------------------------------------------------------------------

int World::StartCoroutine(Component& owner, Coroutine c) {
  // Returns 0 for an empty coroutine. One that finishes before its first wait still returns its
  // id, but is never stored, so stopping that id does nothing.
  Running r{nextCoroutineId_++, &owner, c.Release()};
  if (!r.h) return 0;
  r.h.resume();  // runs up to its first wait now
  if (r.h.done()) {
    r.h.destroy();
    return r.id;
  }
  coroutines_.push_back(r);
  return r.id;
}

// Only flags the entry, so a coroutine can stop itself while its own frame is running.
void World::StopCoroutine(int id) {
  for (auto& r : coroutines_)
    if (r.id == id) r.stopped = true;
}

void World::StopCoroutines(const Component& owner) {
  for (auto& r : coroutines_)
    if (r.owner == &owner) r.stopped = true;
}

bool World::Resume(Running& r) {
  auto& p = r.h.promise();
  using W = Coroutine::promise_type::Wait;
  bool ready = true;
  switch (p.wait) {
    case W::None:
      break;
    case W::Seconds:
      // The small tolerance absorbs rounding: a wait until 2.0 counts as over at 1.9999999999.
      ready = Time::time >= p.until - 1e-9;
      break;
    case W::Realtime:
      ready = Time::unscaledTime >= p.until - 1e-9;
      break;
    case W::Frames:
      // Counts down once per step: with frames at 2, the first step leaves 1 and waits, the second
      // reaches 0 and resumes.
      ready = --p.frames <= 0;
      break;
    case W::Until:
      ready = p.predicate && p.predicate();
      break;
  }
  if (!ready) return false;
  // Cleared before resuming, because the body sets its next wait while it runs.
  p.wait = W::None;
  r.h.resume();
  return true;
}

void World::StepCoroutines() {
  // Coroutines started during this loop have already run to their first wait, so they are not
  // stepped until the next call.
  const size_t n = coroutines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (coroutines_[i].stopped) continue;
    Running r = coroutines_[i];  // resuming may grow the vector
    Resume(r);
    // Set on the stored entry, since `r` is a copy that the cleanup below never sees.
    if (r.h.done()) coroutines_[i].stopped = true;
  }
  for (auto& r : coroutines_)
    if (r.stopped) r.h.destroy();
  std::erase_if(coroutines_, [](const Running& r) { return r.stopped; });
}

}  // namespace eng
