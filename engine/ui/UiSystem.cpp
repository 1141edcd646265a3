/*
 * Runs the interface each frame: canvases are placed, rectangles are resolved parent first, the
 * pointer's state becomes events on the object under it, and graphics draw themselves through a
 * renderer overlay. Tick sets the screen size, then lays out, then reads input, so hits are tested
 * against fresh rectangles. Drawing and hit testing share one tree walk, which keeps what is seen
 * and what is hit in the same order and under the same clipping. PointerDown picks the press,
 * click and drag targets that PointerMove and PointerUp go on using. The sprite and font caches
 * are static and outlive any one system.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/FontFinder.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/FrameLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

// In framebuffer pixels. Its height is also what flips between world y (up) and screen y (down),
// so a stale value shifts both drawing and hits.
glm::vec2 gScreen{720.0f, 1280.0f};

// Handed down by value: each child gets its own copy, so a mask or group affects its subtree and
// not its siblings.
struct WalkState {
  float alpha = 1.0f;
  bool blocks = true;
  bool clip = false;
  glm::ivec4 clipRect{0};
  // Rectangles carried down the walk, so no object climbs to its canvas for its own.
  UiRect parent{0.0f};  // the parent's (zero when it has no RectTransform)
  UiRect self{0.0f};    // the visited object's
};

// Rectangles are x, y, width, height. {0, 0, 100, 100} and {80, 50, 100, 100} give corners (80,
// 50) and (100, 100), so {80, 50, 20, 50}. Rectangles that do not meet give a zero width or
// height, which Inside rejects for every point.
glm::ivec4 Intersect(glm::ivec4 a, glm::ivec4 b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Visits an object before its children, and children in sibling order, so a later visit lies on
// top of an earlier one. An inactive object ends the walk for its whole subtree.
template <class F>
void Walk(GameObject& go, WalkState st, F& visit) {
  if (!go.activeInHierarchy()) return;
  RectTransform* rt = go.GetComponent<RectTransform>();
  const RectTransform::Parts* parts = rt ? &rt->parts() : nullptr;
  // Alphas multiply: a 0.5 group inside a 0.5 group shows at 0.25. Once a group stops blocking
  // raycasts, no group below it can turn that on again.
  if (parts && parts->group) {
    st.alpha *= parts->group->alpha;
    st.blocks = st.blocks && parts->group->blocksRaycasts;
  }
  if (rt) {
    st.self = rt->RectWithin(st.parent);
    visit(go, *rt, st);
  }
  // Set after the visit, so a mask clips its descendants but not the graphics on its own object.
  // Nested masks narrow the clip to their common area.
  if (parts && parts->mask) {
    const glm::vec4 r = UiSystem::ScreenRect(*rt, st.self);
    const glm::ivec4 ir(int(r.x), int(r.y), int(std::lround(r.z)), int(std::lround(r.w)));
    st.clipRect = st.clip ? Intersect(st.clipRect, ir) : ir;
    st.clip = true;
  }
  // The visit may have changed the rectangle (a layout pass, a text sizing itself).
  st.parent = rt ? rt->RectWithin(st.parent) : UiRect(0.0f);
  // Visits (layout, drawing, hit tests) leave the tree as it is, so no copy is taken on this
  // per-frame walk; the index walk stays in bounds should one ever change it.
  const std::vector<Transform*>& children = go.transform().children();
  for (size_t i = 0; i < children.size(); ++i) Walk(children[i]->gameObject(), st, visit);
}

/// Root canvases of `world` (not under another canvas), lowest sorting order first, then in
/// the order they were enabled.
std::vector<Canvas*> RootCanvases(World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::Live()) {
    if (&c->world() != &world || !c->isActiveAndEnabled()) continue;
    bool nested = false;
    // A nested canvas is reached by the walk from its root; listing it here too would draw its
    // contents twice.
    for (Transform* t = c->transform()->parent(); t && !nested; t = t->parent())
      nested = t->gameObject().GetComponent<Canvas>() != nullptr;
    if (!nested) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// Left and top edges count as inside, right and bottom do not, so two touching rectangles never
// both claim a point. With x 0 and width 100, 99.5 is in and 100 is out.
bool Inside(glm::vec4 r, glm::vec2 p) {
  return p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w;
}

// Finds the nearest object, from `go` up, with an active and enabled component of kind I, without
// calling it. A null `go` gives null.
template <class I>
GameObject* HandlerOf(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return &t->gameObject();
  return nullptr;
}

}  // namespace

// Caches ------------------------------------------------------------------------------------

const UiSprite* UiSpriteCache::Get(const std::string& path) {
  // A stored null counts as found, so an unreadable path is neither read nor logged again until
  // Put or Drop changes its entry.
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  static constexpr std::string_view kExt[] = {".png"};
  std::unique_ptr<UiSprite> sprite;
  if (auto file = Resources::Shared().ResolvePath(path, kExt)) {
    if (SDL_Surface* loaded = IMG_Load(file->string().c_str())) {
      // On a little-endian machine this format lies in memory as the bytes R, G, B, A, the order
      // the rgba field holds.
      if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)) {
        sprite = std::make_unique<UiSprite>();
        sprite->width = rgba->w;
        sprite->height = rgba->h;
        sprite->rgba.resize(size_t(rgba->w) * rgba->h * 4);
        // Copied row by row because SDL may pad rows: a picture 3 pixels wide needs 12 bytes a
        // row, while its pitch may be larger.
        for (int y = 0; y < rgba->h; ++y)
          std::memcpy(&sprite->rgba[size_t(y) * rgba->w * 4],
                      static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                      size_t(rgba->w) * 4);
        SDL_FreeSurface(rgba);
      }
      SDL_FreeSurface(loaded);
    }
  }
  if (!sprite) log::Warn("UI sprite '{}' could not be read", path);
  // The map owns sprites through pointers, so the returned address holds while other paths are
  // added. It ends when Put or Drop replaces this path.
  return (sprites_[path] = std::move(sprite)).get();
}

TextureId UiSpriteCache::Texture(const UiSprite& s, Renderer* renderer) {
  if (!renderer || s.rgba.empty()) return 0;
  auto& sprite = const_cast<UiSprite&>(s);
  // A renderer seen for the first time gets a 0 entry here, which leads to the upload below.
  TextureId& id = sprite.textures[renderer];
  // A renderer made where a dead one was would not know the old id: check it is ours.
  if (!id || renderer->TextureSize(id) != glm::ivec2(s.width, s.height))
    id = renderer->CreateTexture(s.width, s.height, s.rgba.data());
  return id;
}

// Drops the ids without calling any renderer. The pixels stay, so the next Texture call uploads
// them again.
void UiSpriteCache::ForgetTextures() {
  for (auto& [path, s] : sprites_)
    if (s) s->textures.clear();
}

namespace {
// The keys may point to renderers that no longer exist. RendererAlive compares addresses without
// following the pointer, so only the current renderer is asked to free its texture; other ids are
// just dropped.
void FreeTextures(UiSprite& s) {
  for (auto& [renderer, id] : s.textures)
    if (id && UiSystem::RendererAlive(renderer))
      const_cast<Renderer*>(renderer)->DestroyTexture(id);
  s.textures.clear();
}
}  // namespace

const UiSprite* UiSpriteCache::Put(const std::string& path, int width, int height,
                                   std::vector<uint8_t> rgba) {
  // Replacing destroys the old sprite, so pointers obtained earlier for this path must not be used
  // after this call.
  auto& slot = sprites_[path];
  if (slot) FreeTextures(*slot);
  // A 2 by 3 picture must bring exactly 24 bytes. On a mismatch the previous sprite is gone as
  // well, and the null entry left behind makes Get return null without trying the file.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) {
    slot.reset();
    return nullptr;
  }
  slot = std::make_unique<UiSprite>();
  slot->width = width;
  slot->height = height;
  slot->rgba = std::move(rgba);
  return slot.get();
}

// Erases the entry itself, unlike a failed Put, so the next Get reads the resource again.
void UiSpriteCache::Drop(const std::string& path) {
  auto it = sprites_.find(path);
  if (it == sprites_.end()) return;
  if (it->second) FreeTextures(*it->second);
  sprites_.erase(it);
}

UiFontCache::~UiFontCache() {
  for (auto& [px, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Open fonts read from bytes_, so they are closed before it is cleared. Font pointers handed out
// earlier end here, and a failure of the new file is logged afresh.
void UiFontCache::SetFontFile(std::string file) {
  for (auto& [px, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  bytes_.clear();
  file_ = std::move(file);
  warned_ = false;
}

TTF_Font* UiFontCache::Get(int pixels) {
  // Failures are stored too: a size that gave null stays null until SetFontFile empties the map.
  if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!warned_) log::Error("SDL_ttf could not start: {}", TTF_GetError());
    warned_ = true;
    return fonts_[pixels] = nullptr;
  }
  if (file_.empty()) file_ = FontFinder::UiFontFile();
  if (bytes_.empty()) {
    if (auto data = Files::ReadFile(file_)) bytes_ = std::move(*data);
  }
  // SDL_RWFromConstMem does not copy, so bytes_ must stay unchanged while any font is open. The
  // argument 1 makes SDL_ttf close the stream along with the font.
  TTF_Font* f =
      bytes_.empty()
          ? nullptr
          : TTF_OpenFontRW(SDL_RWFromConstMem(bytes_.data(), int(bytes_.size())), 1, pixels);
  if (!f && !warned_) {
    warned_ = true;
    log::Error("UI font '{}' could not be opened: {}", file_, TTF_GetError());
  }
  return fonts_[pixels] = f;
}

// System ------------------------------------------------------------------------------------

UiSystem::UiSystem() = default;

// The Tick hook and the overlay capture `this`, so both are removed before the object goes. The
// loop given to Install must therefore still exist here.
UiSystem::~UiSystem() {
  if (loop_)
    for (int id : hooks_) loop_->Remove(id);
  if (overlay_ && RenderSystem::Current()) RenderSystem::Current()->RemoveOverlay(overlay_);
  Sprites().ForgetTextures();
}

UiSpriteCache& UiSystem::Sprites() {
  static UiSpriteCache cache;
  return cache;
}

UiFontCache& UiSystem::Fonts() {
  static auto* cache = new UiFontCache();  // outlives every static that may draw at exit
  return *cache;
}

glm::vec2 UiSystem::ScreenSize() {
  return gScreen;
}
// A zero or negative size is ignored and the last good one stays, so layout never works with an
// empty screen.
void UiSystem::SetScreenSize(glm::vec2 pixels) {
  if (pixels.x > 0 && pixels.y > 0) gScreen = pixels;
}

bool UiSystem::RendererAlive(const Renderer* r) {
  return r && RenderSystem::Current() && &RenderSystem::Current()->renderer() == r;
}

void UiSystem::Install(FrameLoop& loop) {
  loop_ = &loop;
  using Phase = FrameLoop::Phase;
  hooks_.push_back(loop.Add(Phase::MainQueue, [this] { Tick(); }));
  // A second pass in the frame, for whatever was moved or resized since the one in Tick.
  hooks_.push_back(loop.Add(Phase::LateUpdate, [] {
    if (World* w = World::Current()) Current()->Layout(*w);
  }));
}

void UiSystem::Tick() {
  World* world = World::Current();
  if (RenderSystem* rs = RenderSystem::Current()) {
    const glm::ivec2 vp = rs->renderer().viewport();
    SetScreenSize(glm::vec2(vp));
    // Added on the first tick that finds a render system, as there may be none at Install. The
    // callback looks up the world at each draw, so a change of world needs no new overlay.
    if (!overlay_)
      overlay_ = rs->AddOverlay([this](DrawList& list) {
        if (World* w = World::Current()) Draw(*w, list);
      });
  }
  if (!world) return;
  Layout(*world);
  ProcessInput(*world, Input::Main());
}

bool UiSystem::LayoutCurrent(const World& world) const {
  // Compared before the loop below, which follows stored canvas pointers: those hold only while
  // the set of live canvases is unchanged.
  if (layoutWorld_ != &world || layoutTree_ != GameObject::treeVersion() ||
      layoutCanvases_ != Canvas::liveVersion())
    return false;
  for (const LayoutRoot& r : layoutRoots_)
    if (r.canvas->sortingOrder != r.sortingOrder) return false;
  return true;
}

// Appends active objects parent first and gives each the index of its parent's node. An object
// without a RectTransform passes -1 on: if A and C have one and B between them has not, A is node
// 0 and C node 1, both with parent -1.
void UiSystem::CollectLayout(GameObject& go, int parent) {
  if (!go.activeInHierarchy()) return;
  int self = -1;
  if (RectTransform* rt = go.GetComponent<RectTransform>()) {
    self = int(layoutNodes_.size());
    layoutNodes_.push_back({rt, parent});
  }
  for (Transform* c : go.transform().children()) CollectLayout(c->gameObject(), self);
}

void UiSystem::Layout(World& world) {
  if (!LayoutCurrent(world)) {
    layoutWorld_ = &world;
    layoutTree_ = GameObject::treeVersion();
    layoutCanvases_ = Canvas::liveVersion();
    layoutRoots_.clear();
    layoutNodes_.clear();
    for (Canvas* c : RootCanvases(world)) {
      const size_t first = layoutNodes_.size();
      CollectLayout(*c->gameObject(), -1);
      // Each root owns one run of nodes: canvases with 5 and 3 nodes get first 0, count 5 and
      // first 5, count 3.
      layoutRoots_.push_back({c, c->sortingOrder, first, layoutNodes_.size() - first});
    }
    layoutRects_.resize(layoutNodes_.size());
  }
  // Parents come before their children, so each rectangle is known when its children ask.
  for (const LayoutRoot& r : layoutRoots_) {
    // Runs on every pass, even when the node list is kept, because LayoutCurrent does not compare
    // the screen size.
    r.canvas->Place();
    for (size_t i = r.first; i < r.first + r.count; ++i) {
      const LayoutNode& n = layoutNodes_[i];
      layoutRects_[i] =
          n.rect->SyncWithin(n.parent < 0 ? glm::vec4(0.0f) : layoutRects_[size_t(n.parent)]);
    }
  }
}

glm::vec4 UiSystem::ScreenRect(RectTransform& rt) {
  return ScreenRect(rt, rt.rect());
}

// Bit 0 of i picks the right edge and bit 1 the upper one, which covers all four corners. The
// result is the upright box around them, so a rotated object reports more than its own area. On a
// screen 1280 high, world y from 1100 to 1200 becomes y 80, height 100.
glm::vec4 UiSystem::ScreenRect(RectTransform& rt, const glm::vec4& r) {
  const glm::mat4& m = rt.transform()->localToWorldMatrix();
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 corner(r.x + ((i & 1) ? r.z : 0), r.y + ((i & 2) ? r.w : 0), 0, 1);
    const glm::vec2 w(m * corner);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  // World y is up from the bottom of the screen; screen y is down from the top.
  return {lo.x, gScreen.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

// The reverse flip: on a screen 1280 high, screen y 80 is world y 1200, which is then taken into
// the object's space.
glm::vec2 UiSystem::ScreenToLocal(RectTransform& rt, glm::vec2 screen) {
  return glm::vec2(rt.transform()->InverseTransformPoint({screen.x, gScreen.y - screen.y, 0}));
}

void UiSystem::Draw(World& world, DrawList& list) {
  UiDrawContext ctx;
  ctx.list = &list;
  ctx.renderer = RenderSystem::Current() ? &RenderSystem::Current()->drawingRenderer() : nullptr;
  auto visit = [&ctx](GameObject& go, RectTransform& rt, WalkState& st) {
    const auto& graphics = rt.parts().graphics;
    bool any = false;
    // Objects with nothing to show leave here, before the cost of transforming their corners.
    for (Graphic* g : graphics) any = any || g->isActiveAndEnabled();
    if (!any || st.alpha <= 0.0f) return;
    const glm::vec4 rect = ScreenRect(rt, st.self);
    ctx.alpha = st.alpha;
    ctx.clip = st.clip;
    ctx.clipRect = st.clipRect;
    // Canvas units to pixels: at a scale of 1.5, 100 units cover 150 pixels. An object scaled to
    // zero is skipped.
    ctx.pixelsPerUnit = std::abs(go.transform().lossyScale().y);
    if (ctx.pixelsPerUnit <= 0) return;
    for (auto& c : go.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
        g->Draw(ctx, rect);
  };
  for (Canvas* c : RootCanvases(world)) {
    c->Place();
    Walk(*c->gameObject(), WalkState{}, visit);
  }
}

// Does not stop at the first match: each later hit overwrites the earlier one, so the object drawn
// last wins. Unlike Draw it does not place the canvases, so it relies on a layout done before.
// Alpha plays no part: a fully faded object still takes the pointer unless its group stops
// blocking.
GameObject* UiSystem::Raycast(World& world, glm::vec2 screen) {
  GameObject* hit = nullptr;
  auto visit = [&](GameObject& go, RectTransform& rt, WalkState& st) {
    if (!st.blocks) return;
    if (st.clip && !Inside(glm::vec4(st.clipRect), screen)) return;
    for (Graphic* g : rt.parts().graphics)
      if (g->raycastTarget && g->isActiveAndEnabled() && Inside(ScreenRect(rt, st.self), screen)) {
        hit = &go;
        return;
      }
  };
  for (Canvas* c : RootCanvases(world)) Walk(*c->gameObject(), WalkState{}, visit);
  return hit;
}

// Hover covers the hit object and all its ancestors. Moving from button A to button B in the same
// panel sends exit to A and enter to B, and nothing to the panel, which is in both lists. Exits go
// out before enters.
void UiSystem::UpdateHover(World&, GameObject* hit) {
  std::vector<Handle<GameObject>> now;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    now.emplace_back(&t->gameObject());
  auto contains = [](const std::vector<Handle<GameObject>>& v, GameObject* g) {
    return std::any_of(v.begin(), v.end(),
                       [g](const Handle<GameObject>& h) { return h.get() == g; });
  };
  // Old and new lists are compared from local copies, and hovered_ is already up to date when the
  // first handler runs. Handles are checked again at each step, since a handler may remove
  // objects.
  const auto before = hovered_;
  hovered_ = now;
  for (const auto& h : before)
    if (GameObject* g = h.get(); g && !contains(now, g))
      for (auto& c : g->components())
        if (auto* e = dynamic_cast<IPointerExitHandler*>(c.get()); e && c->isActiveAndEnabled())
          e->OnPointerExit(event_);
  for (const auto& h : now)
    if (GameObject* g = h.get(); g && !contains(before, g))
      for (auto& c : g->components())
        if (auto* e = dynamic_cast<IPointerEnterHandler*>(c.get()); e && c->isActiveAndEnabled())
          e->OnPointerEnter(event_);
}

void UiSystem::PointerDown(World& world, glm::vec2 screen) {
  held_ = true;
  event_ = PointerEventData{};
  event_.position = event_.pressPosition = screen;
  GameObject* hit = Raycast(world, screen);
  event_.hit = hit;
  UpdateHover(world, hit);
  GameObject* press = ExecuteHierarchy<IPointerDownHandler>(
      hit, [&](IPointerDownHandler& h) { h.OnPointerDown(event_); });
  click_ = HandlerOf<IPointerClickHandler>(hit);
  // When nobody takes the down event, the click target counts as pressed, so it is still the one
  // reported in pointerPress.
  press_ = press ? press : click_.get();
  drag_ = HandlerOf<IDragHandler>(hit);
  // Filled in after the down handlers have run, so they cannot read the new target from it.
  event_.pointerPress = press_.get();
}

void UiSystem::PointerMove(World& world, glm::vec2 screen) {
  // Taken before position is overwritten, so it is the step since the last event, not the distance
  // from the press.
  event_.delta = screen - event_.position;
  event_.position = screen;
  GameObject* hit = Raycast(world, screen);
  event_.hit = hit;
  UpdateHover(world, hit);
  if (!held_) return;
  // Measured from the press, so slow movement adds up. With the default threshold of 5, a press at
  // (100, 100) moved to (103, 104) is exactly 5 away and starts the drag.
  if (drag_.get() && !event_.dragging &&
      glm::length(screen - event_.pressPosition) >= dragThreshold) {
    ExecuteHierarchy<IBeginDragHandler>(drag_.get(),
                                        [&](IBeginDragHandler& h) { h.OnBeginDrag(event_); });
    event_.dragging = true;
    // A drag on something else than the pressed object takes the press away (no click).
    if (press_.get() && press_.get() != drag_.get()) {
      ExecuteHierarchy<IPointerUpHandler>(press_.get(),
                                          [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
      press_ = nullptr;
      click_ = nullptr;
    }
  }
  // Also runs in the call that began the drag, so OnBeginDrag is followed at once by a first
  // OnDrag.
  if (event_.dragging && drag_.get())
    ExecuteHierarchy<IDragHandler>(drag_.get(), [&](IDragHandler& h) { h.OnDrag(event_); });
}

void UiSystem::PointerUp(World& world, glm::vec2 screen) {
  if (!held_) return;
  // Brings hover and drag up to the release point first; held_ must still be true here, or
  // PointerMove would return before the drag part.
  if (screen != event_.position) PointerMove(world, screen);
  held_ = false;
  GameObject* hit = Raycast(world, screen);
  if (GameObject* p = press_.get())
    ExecuteHierarchy<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
  // Compares handlers, not hit objects: pressing a button's icon and releasing on its label
  // clicks, as both lead up to the same button. Releasing elsewhere sends the up event only.
  if (GameObject* c = click_.get(); c && HandlerOf<IPointerClickHandler>(hit) == c)
    ExecuteHierarchy<IPointerClickHandler>(
        c, [&](IPointerClickHandler& h) { h.OnPointerClick(event_); });
  if (event_.dragging && drag_.get())
    ExecuteHierarchy<IEndDragHandler>(drag_.get(),
                                      [&](IEndDragHandler& h) { h.OnEndDrag(event_); });
  event_.dragging = false;
  press_ = click_ = drag_ = nullptr;
}

void UiSystem::ProcessInput(World& world, const Input& input) {
  const glm::vec2 pos = input.pointerPosition();
  // A press needs no separate move, as PointerDown records the position and updates hover itself.
  if (input.pointerDown())
    PointerDown(world, pos);
  else if (pos != event_.position)
    PointerMove(world, pos);
  // Down and up in one frame are both handled, in that order. The second condition ends a press
  // whose release was never reported, so held_ cannot stick.
  if (input.pointerUp() || (held_ && !input.pointerHeld())) PointerUp(world, pos);
  if (input.wheel() != 0) Wheel(world, pos, input.wheel());
}

void UiSystem::Wheel(World& world, glm::vec2 screen, float notches) {
  // The nearest scroll view under the pointer scrolls.
  GameObject* hit = Raycast(world, screen);
  // A disabled scroll view is passed over, and one further up takes the wheel instead.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (auto* s = t->gameObject().GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) {
      s->Scroll(notches);
      return;
    }
}

bool UiSystem::Click(GameObject& go, std::string& error) {
  Button* b = go.GetComponent<Button>();
  if (!b) {
    error = "'" + go.name() + "' carries no button";
    return false;
  }
  if (!go.activeInHierarchy() || !b->enabled()) {
    error = "the button '" + go.name() + "' is hidden";
    return false;
  }
  if (!b->IsInteractable()) {
    error = "the button '" + go.name() + "' is not interactable";
    return false;
  }
  // A local event: a real press or drag in progress keeps its own event_ and targets. No raycast
  // is made, so a button covered by something else can still be clicked.
  PointerEventData e;
  if (auto* rt = go.GetComponent<RectTransform>()) {
    const glm::vec4 r = ScreenRect(*rt);
    // The centre of the button: a rectangle {100, 200, 80, 40} gives (140, 220).
    e.position = e.pressPosition = {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
  }
  e.hit = &go;
  e.pointerPress = &go;
  ExecuteHierarchy<IPointerDownHandler>(&go, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  ExecuteHierarchy<IPointerUpHandler>(&go, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  ExecuteHierarchy<IPointerClickHandler>(&go,
                                         [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  return true;
}

void RegisterUiComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasGroup>();
  r.Register<RectMask2D>();
  r.Register<Image>();
  r.Register<Text>();
  r.Register<Button>();
  r.Register<ScrollRect>();
}

}  // namespace eng
