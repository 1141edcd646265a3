/*
 * Measures how well a player could see each turn and jump of a run. Sample, called once a frame,
 * records where the head appears on screen, what blocks it and the colours around it, and keeps
 * these frames in a short sliding window. When a corner is reported by the line's turn event, or a
 * jump lands, Judge looks back over that window and files a moment with its problems, and DumpJson
 * writes out the result. Sample attaches itself to the current line through Watch, which also
 * empties the earlier results.
 */
#include "game/level/track/TurnSight.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/TurnChart.h"

namespace vireon {

namespace {

// Anything at least this opaque hides what is behind it (the demonstration line, at 0.7, and
// the tail ghosts do not).
constexpr float kOpaque = 0.8f;

// An axis-aligned box in the mesh's own space. While valid is false the corners mean nothing, as
// for a mesh with no vertices.
struct Bounds {
  glm::vec3 lo{0.0f}, hi{0.0f};
  bool valid = false;
};

// The box is worked out once per mesh id and kept for the life of the program, an invalid one
// included, so later changes to the vertices under the same id are not seen. Returning a reference
// is fine because a std::map does not move its entries when others are added.
const Bounds& MeshBounds(eng::MeshId id) {
  static std::map<eng::MeshId, Bounds> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  Bounds b;
  if (const eng::MeshData* data = eng::MeshLibrary::Get().data(id);
      data && !data->vertices.empty()) {
    b.lo = b.hi = data->vertices.front().position;
    for (const auto& v : data->vertices) {
      b.lo = glm::min(b.lo, v.position);
      b.hi = glm::max(b.hi, v.position);
    }
    b.valid = true;
  }
  return cache.emplace(id, b).first->second;
}

// A renderer's box in the world, with the sphere around it for a quick reject.
struct Solid {
  // Borrowed from the live renderer list, so a Solid must not be kept beyond the frame in which it
  // was gathered.
  const eng::MeshRenderer* renderer = nullptr;
  // Takes world points into mesh space, where a rotated box is aligned with the axes and the ray
  // test stays simple.
  glm::mat4 inverse{1.0f};
  Bounds bounds;
};

// Distance along `dir` (unit) to the box, or a negative number when the segment [0, length]
// misses it.
float RayToBox(const Solid& s, const glm::vec3& origin, const glm::vec3& dir, float length) {
  // Moves the ray into mesh space and clips it against the three pairs of box faces. The fraction
  // along the segment survives the transform, even a scaled one, so multiplying it by the world
  // length gives a world distance.
  const glm::vec3 o = glm::vec3(s.inverse * glm::vec4(origin, 1.0f));
  const glm::vec3 d = glm::vec3(s.inverse * glm::vec4(dir * length, 0.0f));  // t 0..1 spans it
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    // The ray runs parallel to this pair of faces, so dividing by d[k] must be avoided: it misses
    // if it starts outside the pair, and otherwise the pair sets no limit.
    if (std::abs(d[k]) < 1e-9f) {
      if (o[k] < s.bounds.lo[k] || o[k] > s.bounds.hi[k]) return -1;
      continue;
    }
    float a = (s.bounds.lo[k] - o[k]) / d[k], c = (s.bounds.hi[k] - o[k]) / d[k];
    if (a > c) std::swap(a, c);
    // Keeps the latest entry and the earliest exit. On a segment 10 long that enters at 0.4 and
    // leaves at 0.6 the result is 4; a segment starting inside the box gives 0.
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return -1;
  }
  return t0 * length;
}

// Covers the head with its children, the laid tail segments and the demonstration line, which must
// count neither as obstacles nor as ground.
bool IsLine(const eng::GameObject& go, const eng::Transform* head, const eng::Transform* tails) {
  const eng::Transform& t = go.transform();
  return (head && (&t == head || t.IsChildOf(head))) || (tails && t.IsChildOf(tails)) ||
         go.name() == "Line2";
}

// Opaque meshes that come within `pad` of the segment, the line and its tail left out, and
// with `around` those centred at it (a pickup the head is collecting, a guide arrow under it).
std::vector<Solid> Near(const eng::World& world, const glm::vec3& from, const glm::vec3& to,
                        float pad, const eng::Transform* head, const eng::Transform* tails,
                        const glm::vec3* around = nullptr) {
  std::vector<Solid> out;
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  // A segment with no length has no direction to normalise, so nothing is near it.
  if (length < 1e-6f) return out;
  const glm::vec3 dir = span / length;
  for (eng::MeshRenderer* r : eng::MeshRenderer::Live()) {
    eng::GameObject* go = r->gameObject();
    // The live list is not limited to one world, so renderers of another world are dropped here.
    if (!go || &go->world() != &world) continue;
    const Bounds& b = MeshBounds(r->meshId());
    if (!b.valid) continue;
    const glm::mat4& model = go->transform().localToWorldMatrix();
    // The largest axis scale makes the sphere big enough for an unevenly scaled mesh; it may let
    // extra boxes through but loses none.
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    if (scale < 1e-6f) continue;  // shrunk to nothing (a piece not grown yet)
    const glm::vec3 centre = glm::vec3(model * glm::vec4((b.lo + b.hi) * 0.5f, 1.0f));
    const float radius = glm::length(b.hi - b.lo) * 0.5f * scale + pad;
    // Finds the point of the segment closest to the sphere's centre, held between the two ends. A
    // unit cube at scale 2 with a pad of 0.8 is kept up to about 1.73 + 0.8 = 2.53 units away.
    const float along = std::clamp(glm::dot(centre - from, dir), 0.0f, length);
    if (glm::length(from + dir * along - centre) > radius) continue;
    // A mesh flattened along an axis has no inverse, so it must be left out before glm::inverse is
    // called below.
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;
    if (around && glm::length(centre - *around) < 1.2f) continue;
    if (IsLine(*go, head, tails)) continue;
    // See-through: faint colours, and cut-out pictures (the timing words, signs).
    if (const auto& m = r->sharedMaterial();
        m && (m->color().a < kOpaque || (m->transparent() && !m->mainTexture().empty())))
      continue;
    out.push_back({r, glm::inverse(model), b});
  }
  return out;
}

// The nearest of `solids` the segment crosses, or null.
const eng::MeshRenderer* First(const std::vector<Solid>& solids, const glm::vec3& from,
                               const glm::vec3& to) {
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  if (length < 1e-6f) return nullptr;
  const glm::vec3 dir = span / length;
  const eng::MeshRenderer* best = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (const Solid& s : solids) {
    const float d = RayToBox(s, from, dir, length);
    // A negative distance means a miss. On a tie the solid that comes first in the list stays.
    if (d >= 0 && d < nearest) nearest = d, best = s.renderer;
  }
  return best;
}

// What lies under a point: the surface a player reads as the track there.
const eng::MeshRenderer* Ground(const eng::World& world, const glm::vec3& at,
                                const eng::Transform* head, const eng::Transform* tails) {
  // Searches 3 units straight down and takes the first opaque box. The line itself is excluded,
  // otherwise the head's own mesh would be found first.
  const glm::vec3 below = at - glm::vec3(0, 3, 0);
  return First(Near(world, at, below, 0, head, tails), at, below);
}

// Estimates the colour on screen before fog. Light from straight above gives a wrap of 1, level
// light 0.5 and light from below 0; the lit colour is clamped to the displayable range and alpha
// passes through unchanged.
eng::Color Lit(const eng::Color& c) {
  // The scene shader's wrapped diffuse on an upward face.
  const eng::RenderSettings& s = eng::RenderSettings::Get();
  const float wrap = std::clamp(
      glm::dot(glm::vec3(0, 1, 0), -glm::normalize(s.lightDirection)) * 0.5f + 0.5f, 0.0f, 1.0f);
  const glm::vec3 lit = glm::vec3(c) * (glm::vec3(s.ambientColor) + glm::vec3(s.lightColor) * wrap);
  return eng::Color(glm::clamp(lit, glm::vec3(0.0f), glm::vec3(1.0f)), c.a);
}

// Converts sRGB to CIE Lab, where plain distance roughly follows how different two colours look.
// The inputs are expected in 0 to 1; white comes out as lightness 100 with both colour axes near
// 0, black as lightness 0.
glm::vec3 Lab(const glm::vec3& rgb) {
  auto lin = [](float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  const float r = lin(rgb.r), g = lin(rgb.g), b = lin(rgb.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Straight-line distance in Lab, alpha ignored: 0 for equal colours, about 100 between black and
// white.
float DeltaE(const eng::Color& a, const eng::Color& b) {
  return glm::length(Lab(glm::vec3(a)) - Lab(glm::vec3(b)));
}

// Rounds to the nearest multiple of step, which must not be 0: 0.1236 with a step of 0.01 gives
// 0.12.
float Round(float v, float step) {
  return std::round(v / step) * step;
}

}  // namespace

TurnSight::TurnSight() : TurnSight(Settings{}) {}

TurnSight::TurnSight(Settings settings) : settings_(settings) {}

// The corner list is emptied in place and not replaced, because the callback added by Watch holds
// a weak reference to that same list. The watched line is kept too, so the next Sample does not
// subscribe to it again.
void TurnSight::Clear() {
  recent_.clear();
  corners_->clear();
  moments_.clear();
  hidden_.clear();
  flying_ = false;
  frames_ = 0;
}

// The callback stays in the line's event list, so it refers to the corner list weakly and does
// nothing once this object is gone. Each call adds another callback, and two on one line would
// record a corner twice; Sample therefore calls this only when the line differs from the watched
// one.
void TurnSight::Watch(LineController& line) {
  Clear();
  watched_ = &line;
  std::weak_ptr<std::vector<glm::vec3>> sink = corners_;
  eng::Handle<LineController> h(&line);
  line.gameEvents.OnChangeDirection.push_back([sink, h] {
    auto corners = sink.lock();
    if (corners && h.get()) corners->push_back(h->transform()->position());
  });
}

// Takes one frame's measurements, then judges the corners and landings that came up since the last
// call. The order matters: the new frame joins the window before anything is judged, and old
// frames are dropped at the end, when the judging is done.
void TurnSight::Sample(eng::World& world) {
  GameManager* gm = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
  LineController* line = gm ? gm->lineController.get() : nullptr;
  eng::Camera* camera = eng::Camera::main(&world);
  if (!line || !camera) return;
  if (watched_.get() != line) Watch(*line);
  using S = LineController::LineStatus;
  // Outside a run no frame is stored, and corners reported meanwhile are thrown away so that they
  // are not judged later.
  if (line->lineStatus != S::Move && line->lineStatus != S::Fly && line->lineStatus != S::Auto) {
    corners_->clear();
    return;
  }
  const eng::Transform* head = line->transform();
  const eng::Transform* tails = line->LineTails.get();
  const eng::RenderSettings& rs = eng::RenderSettings::Get();

  Frame f;
  f.time = line->timeCount;
  f.head = head->position();
  f.camera = camera->state();
  f.fog = rs.fog;
  f.fogStart = rs.fogStartDistance;
  f.fogEnd = rs.fogEndDistance;
  f.fogColor = rs.fogColor;
  // The head's colour as it is now: a colour changer on the track may have turned it.
  if (auto* r = line->gameObject()->GetComponent<eng::MeshRenderer>(); r && r->sharedMaterial())
    f.headColor = Lit(r->sharedMaterial()->color());
  const glm::vec4 clip =
      f.camera.ProjectionMatrix(settings_.aspect) * f.camera.ViewMatrix() * glm::vec4(f.head, 1.0f);
  // A w at or below zero puts the head level with or behind the camera, where the division would
  // give a false position. Otherwise screen runs from -1 to 1 across the view: a clip x of 2 with
  // w 4 is 0.5, halfway from the centre to the edge.
  f.inFront = clip.w > 1e-4f;
  if (f.inFront) f.screen = glm::vec2(clip) / clip.w;
  // The head is hidden when most of a sheaf of rays, to its centre and near its corners, meet
  // a mesh on the way (a thin post across it does not hide it). Each stops short of the head's
  // own box, so what touches the head does not count.
  {
    // One list serves all nine rays: their targets lie at most 0.4 * sqrt(3), about 0.69, from the
    // head's centre, which is inside the pad of 0.8.
    const std::vector<Solid> near =
        Near(world, f.camera.position, f.head, 0.8f, head, tails, &f.head);
    std::map<const eng::MeshRenderer*, int> blocked;
    int hits = 0;
    for (int k = 0; k < 9; ++k) {
      // The low three bits of k choose the signs of the offset. Rays 1 to 7 cover seven corners,
      // and ray 8 has those bits clear, which gives the remaining corner at -0.4 on all axes; ray
      // 0 is the centre.
      const glm::vec3 corner =
          k == 0 ? glm::vec3(0.0f)
                 : glm::vec3(k & 1 ? 0.4f : -0.4f, k & 2 ? 0.4f : -0.4f, k & 4 ? 0.4f : -0.4f);
      const glm::vec3 target = f.head + corner;
      const glm::vec3 toTarget = target - f.camera.position;
      // With the target 10 units away the ray ends at 9.4. A camera within 0.6 of the target
      // leaves nothing to test, and that ray counts as unblocked.
      const float reach = glm::length(toTarget) - 0.6f;
      if (reach <= 0) continue;
      const glm::vec3 end = f.camera.position + glm::normalize(toTarget) * reach;
      if (const eng::MeshRenderer* r = First(near, f.camera.position, end)) {
        ++hits;
        ++blocked[r];
      }
    }
    // Five of nine rays make a majority, whichever meshes stop them. The name recorded is that of
    // the mesh stopping the most: with three rays on one and two on another, the first is named.
    if (hits >= 5) {
      auto most =
          std::max_element(blocked.begin(), blocked.end(),
                           [](const auto& a, const auto& b) { return a.second < b.second; });
      f.hiddenBy = most->first->gameObject()->name();
    }
  }
  if (const eng::MeshRenderer* g = Ground(world, f.head, head, tails)) {
    f.overTrack = true;
    f.trackColor = Lit(const_cast<eng::MeshRenderer*>(g)->sharedMaterial()->color());
  }

  // The window must run forward in time, since the search and the trimming both depend on it.
  if (!recent_.empty() && f.time < recent_.back().time) recent_.clear();  // a revive rewound
  recent_.push_back(f);
  ++frames_;
  if (!f.hiddenBy.empty()) {
    // The current frame is already in the window, so the one before it sits at size - 2. A hidden
    // stretch is extended only if that frame was hidden by the same name; after a clear frame in
    // between, a new entry starts.
    if (!hidden_.empty() && hidden_.back().by == f.hiddenBy && hidden_.back().frames > 0 &&
        recent_.size() >= 2 && recent_[recent_.size() - 2].hiddenBy == f.hiddenBy) {
      hidden_.back().to = f.time;
      ++hidden_.back().frames;
    } else {
      hidden_.push_back({f.hiddenBy, f.time, f.time, 1});
    }
  }

  // World units per second, the same conversion the line's auto-play turn uses.
  const float speed = line->mainObjects.Speed * 5.0f;
  for (const glm::vec3& corner : *corners_) {
    // The turn came within this frame: the head has run on from the corner since.
    const glm::vec2 run(f.head.x - corner.x, f.head.z - corner.z);
    Moment m;
    m.kind = "turn";
    // Moves the time back from this frame to the turn itself: at 10 units per second, a head 0.1
    // past the corner turned 0.01 seconds ago. Height is left out of the distance, and a speed of
    // zero leaves the frame's own time.
    m.time = f.time - (speed > 0 ? glm::length(run) / speed : 0.0f);
    m.point = corner;
    // Worked out before the call, because m is moved from in the same statement that uses this
    // value.
    const float from = m.time - settings_.lead;
    Judge(std::move(m), from, corner, world);
  }
  corners_->clear();

  // A jump: from half a second before the take-off to the landing, the landing spot ahead.
  const bool flying = line->lineStatus == S::Fly;
  // The take-off is stored and judged only at the landing, since the landing spot serves as the
  // corner and is not known until then.
  if (flying && !flying_) {
    jump_ = Moment{};
    jump_.kind = "jump";
    jump_.time = f.time;
    jump_.point = f.head;
  }
  if (!flying && flying_) Judge(jump_, jump_.time - settings_.lead, f.head, world);
  flying_ = flying;

  // Normally the window holds the lead plus half a second. In the air it reaches back to before
  // the take-off: two seconds into a jump, with a lead of 0.5, it keeps 2 + 0.5 + 0.5 = 3 seconds.
  const float keep = flying_ ? f.time - jump_.time + settings_.lead + 0.5f : settings_.lead + 0.5f;
  while (!recent_.empty() && recent_.front().time < f.time - keep) recent_.pop_front();
}

// Returns the smallest colour difference among the pairs a player has to tell apart: the corner or
// the track against the sky, and the head against the track. The two track pairs are compared only
// when there is ground under the head. On a tie the earlier pair keeps its name.
float TurnSight::Contrast(const Frame& f, const glm::vec3& corner, const eng::Color& cornerColor,
                          std::string* weakest) const {
  const glm::vec3 forward = f.camera.rotation * glm::vec3(0, 0, 1);
  auto seen = [&](const eng::Color& c, const glm::vec3& at) {
    float k = 1;
    // k is the share of the object's own colour left after linear fog: with fog from 50 to 150 and
    // a depth of 100 it is 0.5. If start and end coincide, the division is replaced by a hard step
    // at the start distance.
    if (f.fog) {
      const float depth = glm::dot(at - f.camera.position, forward);
      const float range = f.fogEnd - f.fogStart;
      k = std::abs(range) < 1e-4f ? (depth < f.fogStart ? 1.0f : 0.0f)
                                  : std::clamp((f.fogEnd - depth) / range, 0.0f, 1.0f);
    }
    return glm::mix(f.fogColor, c, k);
  };
  const eng::Color sky = f.camera.backgroundColor;
  float worst = DeltaE(seen(cornerColor, corner), sky);
  const char* name = "corner/sky";
  if (f.overTrack) {
    // Sampled half a unit below the head's centre, so that the fog depth is that of the surface
    // and not of the head.
    const eng::Color track = seen(f.trackColor, f.head - glm::vec3(0, 0.5f, 0));
    if (const float c = DeltaE(track, sky); c < worst) worst = c, name = "track/sky";
    if (const float c = DeltaE(seen(f.headColor, f.head), track); c < worst)
      worst = c, name = "head/track";
  }
  if (weakest) *weakest = name;
  return worst;
}

// Scans the stored frames from the given time on and adds one moment with at most one problem of
// each kind. A problem describes its worst frame, while its from, to and frames cover all the
// frames where that kind occurred. The corner's colour comes from the ground below it, or from the
// head's latest colour when there is none.
void TurnSight::Judge(Moment moment, float from, const glm::vec3& corner, eng::World& world) {
  moment.worstContrast = std::numeric_limits<float>::max();
  const eng::Transform* head = watched_ ? watched_->transform() : nullptr;
  const eng::Transform* tails = watched_ ? watched_->LineTails.get() : nullptr;
  eng::Color cornerColor = recent_.empty() ? eng::Color(1.0f) : recent_.back().headColor;
  if (const eng::MeshRenderer* g = Ground(world, corner, head, tails))
    cornerColor = Lit(const_cast<eng::MeshRenderer*>(g)->sharedMaterial()->color());

  std::map<std::string, Problem> worst;  // by kind
  auto note = [&](Problem p, auto worse) {
    // The entry is created only for a kind not met before; otherwise the existing one is returned
    // and updated below.
    auto [it, fresh] = worst.emplace(p.kind, p);
    Problem& w = it->second;
    if (fresh) {
      w.from = w.to = p.time;
      w.frames = 1;
      return;
    }
    w.to = p.time;
    ++w.frames;
    // A worse frame replaces the details but takes over the running span and count. Offsets of
    // 0.8, 0.9 and 0.85 over the limit leave the 0.9 frame, with the first and last times and a
    // count of 3.
    if (worse(p, w)) {
      p.from = w.from, p.to = w.to, p.frames = w.frames;
      w = p;
    }
  };
  auto offsetOf = [](const Problem& p) {
    return std::max(std::abs(p.screen.x), std::abs(p.screen.y));
  };
  for (const Frame& f : recent_) {
    if (f.time < from - 1e-4f) continue;
    // A head behind the camera has no usable screen position, so it counts as 9, far past the
    // screen edge at 1.
    const float offset = f.inFront ? std::max(std::abs(f.screen.x), std::abs(f.screen.y)) : 9.0f;
    moment.worstOffset = std::max(moment.worstOffset, offset);
    if (offset > settings_.margin)
      note({"off-centre", f.time, f.inFront ? f.screen : glm::vec2(9.0f)},
           [&](const Problem& a, const Problem& b) { return offsetOf(a) > offsetOf(b); });
    if (!f.hiddenBy.empty())
      note({"hidden", f.time, f.screen, f.hiddenBy},
           [](const Problem&, const Problem&) { return false; });
    std::string weakest;
    const float c = Contrast(f, corner, cornerColor, &weakest);
    // The lowest contrast is recorded for the moment even if it stays above the limit and no
    // problem is noted.
    moment.worstContrast = std::min(moment.worstContrast, c);
    if (c < settings_.minContrast)
      note({"washed-out", f.time, f.screen, weakest, c},
           [](const Problem& a, const Problem& b) { return a.contrast < b.contrast; });
  }
  if (moment.kind == "turn") {
    // The frame nearest to lookAheadBefore before the turn.
    const Frame* at = nullptr;
    // If this time is older than the window, the search below settles on the oldest stored frame.
    const float want = moment.time - settings_.lookAheadBefore;
    for (const Frame& f : recent_)
      if (!at || std::abs(f.time - want) < std::abs(at->time - want)) at = &f;
    if (at) moment.lookAhead = LookAhead(*at, world);
    // A negative value means that the look-ahead could not be measured, which is not reported as a
    // problem.
    if (moment.lookAhead >= 0 && moment.lookAhead < settings_.minLookAhead) {
      Problem p{"short look-ahead", at->time, at->screen};
      // For this kind the contrast field carries seconds of look-ahead; DumpJson reads it back
      // that way.
      p.contrast = moment.lookAhead;
      p.from = p.to = at->time;
      p.frames = 1;
      worst.emplace(p.kind, p);
    }
  }
  // The map is sorted by kind, so the problems come out in alphabetical order and not in order of
  // time.
  for (auto& [kind, p] : worst) moment.problems.push_back(p);
  moments_.push_back(std::move(moment));
}

// Returns for how many seconds the coming path stays in view from this frame, by walking the
// charted route in steps of 1/60 second until a point leaves the screen or sinks into fog. The
// result is 0 if even the present point fails, and is capped at 4 seconds.
float TurnSight::LookAhead(const Frame& f, eng::World& world) const {
  constexpr float kMaxLookAhead = 4.0f, kStep = 1.0f / 60.0f;
  const TurnChart* chart = world.FindObjectOfType<TurnChart>();
  const LineController* line = watched_.get();
  // Each corner needs its own time, so lists of different lengths cannot be used; -1 tells Judge
  // that nothing was measured.
  if (!chart || !line || chart->times.size() != chart->corners.size()) return -1;
  const float speed = line->mainObjects.Speed * 5.0f;
  // The path as written: from the start along +Z, each corner switching between +X and +Z.
  auto pathAt = [&](float t) {
    // Counts the corners already reached at time t, which relies on the times being in ascending
    // order. At speed 10 with the first corner at time 2 and place (0, 0.5, 20), t = 2.3 gives k =
    // 1, a heading of +X and the point (3, 0.5, 20).
    size_t k = 0;
    while (k < chart->times.size() && chart->times[k] <= t) ++k;
    if (k == 0) return glm::vec3(0, 0.5f, 0) + glm::vec3(0, 0, 1) * (speed * t);
    const glm::vec3 heading = (k - 1) % 2 == 0 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    return chart->corners[k - 1] + heading * (speed * (t - chart->times[k - 1]));
  };
  const glm::mat4 toClip = f.camera.ProjectionMatrix(settings_.aspect) * f.camera.ViewMatrix();
  const glm::vec3 forward = f.camera.rotation * glm::vec3(0, 0, 1);
  // A point counts as readable up to halfway through the fog: with fog from 50 to 150, up to a
  // depth of 100.
  const float clear = f.fogStart + 0.5f * (f.fogEnd - f.fogStart);
  for (float ahead = 0; ahead < kMaxLookAhead; ahead += kStep) {
    const glm::vec3 p = pathAt(f.time + ahead);
    const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
    // Comparing x and y with w is the -1 to 1 screen test without the division, and the first
    // condition rejects points behind the camera.
    const bool onScreen =
        clip.w > 1e-4f && std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w;
    const bool clearOfFog = !f.fog || glm::dot(p - f.camera.position, forward) < clear;
    if (!onScreen || !clearOfFog) return ahead;
  }
  return kMaxLookAhead;
}

// Writes the settings used, the moments, their problems and the hidden stretches as one JSON
// object. Problems from all moments go into one flat list, so an entry must carry its moment with
// it.
std::string TurnSight::DumpJson() const {
  nlohmann::json moments = nlohmann::json::array();
  nlohmann::json problems = nlohmann::json::array();
  for (const Moment& m : moments_) {
    moments.push_back({{"kind", m.kind},
                       {"time", Round(m.time, 1e-4f)},
                       {"point", {Round(m.point.x, 1e-3f), Round(m.point.z, 1e-3f)}},
                       {"offset", Round(m.worstOffset, 1e-3f)},
                       {"contrast", Round(m.worstContrast, 0.1f)},
                       {"lookAhead", Round(m.lookAhead, 0.01f)}});
    for (const Problem& p : m.problems) {
      // The first key is the moment's own kind with its time as the value, as in "turn": 12.5, and
      // links the problem to its moment; "kind" then names the problem.
      nlohmann::json j = {{m.kind, Round(m.time, 1e-3f)}, {"kind", p.kind},
                          {"at", Round(p.time, 1e-3f)},   {"from", Round(p.from, 1e-3f)},
                          {"to", Round(p.to, 1e-3f)},     {"frames", p.frames}};
      // The extra fields depend on the kind, because the same members hold different things: by is
      // the blocking mesh for "hidden" but the weakest colour pair for "washed-out".
      if (p.kind == "off-centre")
        j["screen"] = {Round(p.screen.x, 1e-3f), Round(p.screen.y, 1e-3f)};
      if (p.kind == "hidden") j["by"] = p.by;
      if (p.kind == "washed-out") {
        j["contrast"] = Round(p.contrast, 0.1f);
        j["between"] = p.by;
      }
      if (p.kind == "short look-ahead") j["seconds"] = Round(p.contrast, 0.01f);
      problems.push_back(std::move(j));
    }
  }
  nlohmann::json hidden = nlohmann::json::array();
  // These stretches come from the whole recorded run, so they include frames that belong to no
  // turn or jump.
  for (const Hidden& h : hidden_)
    hidden.push_back({{"by", h.by},
                      {"from", Round(h.from, 1e-3f)},
                      {"to", Round(h.to, 1e-3f)},
                      {"frames", h.frames}});
  return nlohmann::json{{"frames", frames_},
                        {"lead", settings_.lead},
                        {"margin", settings_.margin},
                        {"minContrast", settings_.minContrast},
                        {"moments", std::move(moments)},
                        {"problems", std::move(problems)},
                        {"hidden", std::move(hidden)}}
      .dump();
}

}  // namespace vireon
