/*
 * Turns a scene object's mesh name and material fields into a mesh id and a material, and records
 * what changes so that a reader can patch its copy instead of scanning again. Resolving happens
 * once, at Awake or at the first call that needs the result. The live list, the journal and the
 * version counter are shared by the whole process and have no lock. Enabling, disabling, resolving
 * and changes of mesh or material pointer all pass through Bump.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/render/MaterialLibrary.h"

namespace eng {
namespace {
std::vector<MeshRenderer*>& LiveList() {
  static std::vector<MeshRenderer*> live;
  return live;
}
uint64_t& DrawVersion() {
  static uint64_t version = 0;
  return version;
}

// The journal behind ChangesSince: entry k is step `journalBase + k + 1` of the version.
constexpr size_t kJournalKeep = 8192;
std::vector<MeshRenderer::Change>& Journal() {
  static std::vector<MeshRenderer::Change> journal;
  return journal;
}
uint64_t gJournalBase = 0;

// Adds one journal entry and one version step together, so the base plus the journal's size equals
// the version. At 16384 entries the oldest 8192 go and the base rises by 8192.
void Bump(const MeshRenderer* r, bool live) {
  auto& j = Journal();
  if (j.size() >= 2 * kJournalKeep) {
    j.erase(j.begin(), j.begin() + long(kJournalKeep));
    gJournalBase += kJournalKeep;
  }
  j.push_back({r, live});
  ++DrawVersion();
}
}  // namespace

bool MeshRenderer::ChangesSince(uint64_t since, std::vector<Change>& out) {
  out.clear();
  // Below the base the entries are gone. With base 8192, version 8200 starts the copy at entry 8;
  // the current version gives an empty list and true.
  if (since < gJournalBase || since > DrawVersion()) return false;
  const auto& j = Journal();
  out.assign(j.begin() + long(since - gJournalBase), j.end());
  return true;
}

const std::vector<MeshRenderer*>& MeshRenderer::Live() {
  return LiveList();
}

uint64_t MeshRenderer::drawVersion() {
  return DrawVersion();
}

void MeshRenderer::SyncFields() {
  // Dumps and copies show the material as it is now, not as the scene first set it.
  if (resolved_ && slot_.sharedMaterial()) {
    const Material& m = *slot_.sharedMaterial();
    color_ = m.color();
    texture_ = m.mainTexture();
  }
}

void MeshRenderer::Fields(FieldList& f) {
  f("mesh", mesh_)("material", materialName_)("color", color_)("texture", texture_)("transparent",
                                                                                    transparent_);
}

void MeshRenderer::Resolve() {
  if (resolved_) return;
  resolved_ = true;
  // Even a read such as meshId() can move the version here, so a caller that stores the version
  // must take it after reading.
  Bump(this, live());
  meshId_ = MeshLibrary::Get().Find(mesh_);
  if (meshId_ == kNoMesh)
    log::Warn("MeshRenderer on {}: unknown mesh \"{}\"", gameObject()->name(), mesh_);
  auto make = [this](const std::string& name) {
    Material m(name);
    m.SetColor(color_);
    m.SetMainTexture(texture_);
    m.SetTransparent(transparent_);
    return m;
  };
  if (materialName_.empty())
    slot_.SetMaterial(std::make_shared<Material>(make(gameObject()->name())));
  else
    slot_.SetSharedMaterial(
        MaterialLibrary::Get().Shared(materialName_, [&] { return make(materialName_); }));
}

const MaterialPtr& MeshRenderer::sharedMaterial() {
  Resolve();
  return slot_.sharedMaterial();
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
  // Resolve first: if it ran later, it would replace the material given here with the one from the
  // scene fields.
  Resolve();
  materialName_ = m ? m->name() : std::string();
  slot_.SetSharedMaterial(std::move(m));
  Bump(this, live());
}

Material& MeshRenderer::material() {
  Resolve();
  const Material* before = slot_.sharedMaterial().get();
  Material& m = slot_.material();
  if (&m != before) Bump(this, live());  // the first call makes the object's own copy
  return m;
}

void MeshRenderer::SetMesh(std::string name) {
  mesh_ = std::move(name);
  // An unknown name gives kNoMesh without a warning. Before the first Resolve this lookup is
  // simply repeated there.
  meshId_ = MeshLibrary::Get().Find(mesh_);
  Bump(this, live());
}

MeshId MeshRenderer::meshId() {
  Resolve();
  return meshId_;
}

void MeshRenderer::OnEnable() {
  auto& live = LiveList();
  liveIndex_ = live.size();
  live.push_back(this);
  Bump(this, true);
}

void MeshRenderer::OnDisable() {
  auto& live = LiveList();
  // OnDestroy and the destructor call this again, so a second call has to end here.
  if (liveIndex_ >= live.size() || live[liveIndex_] != this) return;
  // Swap-remove: enable order is not drawing order (depth sorts that out), so O(1) is fine.
  live[liveIndex_] = live.back();
  // The moved renderer must learn its new place or its own OnDisable would miss it. If this
  // renderer is last it writes to itself, so the reset to -1 has to come afterwards.
  live[liveIndex_]->liveIndex_ = liveIndex_;
  live.pop_back();
  liveIndex_ = static_cast<size_t>(-1);
  Bump(this, false);
}

void MeshRenderer::OnDestroy() {
  OnDisable();
}

}  // namespace eng
