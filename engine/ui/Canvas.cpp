#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {
std::vector<Canvas*>& LiveList() {
  static std::vector<Canvas*> live;
  return live;
}
uint64_t gLiveVersion = 0;
}  // namespace

uint64_t Canvas::liveVersion() {
  return gLiveVersion;
}

const std::vector<Canvas*>& Canvas::Live() {
  return LiveList();
}

void Canvas::OnEnable() {
  auto& l = LiveList();
  // A repeated enable must not list the canvas twice; the version still goes up.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
  ++gLiveVersion;
}

void Canvas::OnDisable() {
  // The destructor calls this too; when the canvas has already left the list, the version stays as
  // it was.
  if (std::erase(LiveList(), this) > 0) ++gLiveVersion;
}

void Canvas::Fields(FieldList& f) {
  f("referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight);
  f("fitInside", fitInside);
  f("renderMode", renderMode)("worldCamera", worldCamera)("sortingOrder", sortingOrder);
}

float Canvas::ScaleFactor(glm::vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.0f;
  // Blend in log space so that doubling one side and halving the other cancel out.
  if (fitInside)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  return std::exp2(w + (h - w) * matchWidthOrHeight);
}

glm::vec2 Canvas::SizeFor(glm::vec2 screen) const {
  glm::vec2 s = screen / ScaleFactor(screen);
  // The sides of a wide screen stay outside the canvas: layouts see the reference width.
  if (fitInside && referenceResolution.x > 0) s.x = std::min(s.x, referenceResolution.x);
  return s;
}

glm::vec4 Canvas::ScreenBox() const {
  const glm::vec2 screen = UiSystem::ScreenSize();
  const glm::vec2 px = SizeFor(screen) * ScaleFactor(screen);
  return {(screen.x - px.x) * 0.5f, (screen.y - px.y) * 0.5f, px.x, px.y};
}

float Canvas::scaleFactor() const {
  return ScaleFactor(UiSystem::ScreenSize());
}

glm::vec2 Canvas::size() const {
  return SizeFor(UiSystem::ScreenSize());
}

void Canvas::SetCamera(Camera* camera) {
  worldCamera = camera;
  renderMode = camera ? ScreenSpaceCamera : ScreenSpaceOverlay;
}

void Canvas::Place() {
  const glm::vec2 screen = UiSystem::ScreenSize();
  const float s = ScaleFactor(screen);
  Transform& t = *transform();
  const glm::vec3 pos(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  // Set only what differs: each set marks the whole canvas subtree for new matrices, and this
  // runs several times a frame.
  if (t.parent() ? t.position() != pos : t.localPosition() != pos) t.SetPosition(pos);
  if (t.localScale() != glm::vec3(s, s, 1.0f)) t.SetLocalScale({s, s, 1.0f});
  if (t.localRotation() != glm::quat(1, 0, 0, 0)) t.SetLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace eng
