#pragma once
// The user interface's per-frame work: lays out every canvas, turns the engine Input's pointer
// into pointer events (down, up, click, enter, exit, drag begin / drag / drag end) on the
// object under it, and draws the canvases into the renderer's 2D pass in sibling order.
// Layout and hit testing need no GL: headless runs with the null renderer behave the same.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/CurrentInstance.h"
#include "engine/render/DrawList.h"
#include "engine/ui/PointerEvents.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class Canvas;
class FrameLoop;
class GameObject;
class Input;
class RectTransform;
class Renderer;
class World;

/// A picture read once from a PNG resource; its texture is made on first draw.
struct UiSprite {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;                      ///< rows top first
  std::map<const Renderer*, TextureId> textures;  ///< made on first draw in each renderer
};

class UiSpriteCache {
 public:
  /// The sprite at a resource path ("UI/btn_green"; ".png" is tried); null (logged once) if
  /// it cannot be read.
  const UiSprite* Get(const std::string& path);
  /// The sprite's texture in `renderer` (0 without one).
  TextureId Texture(const UiSprite& s, Renderer* renderer);
  /// Forgets every texture id (the renderers that held them are gone).
  void ForgetTextures();
  /// Makes (or replaces) the sprite at `path` from RGBA8 pixels, rows top first: pictures
  /// made at run time (downloaded pictures, frames of animated ones) drawn by an Image.
  const UiSprite* Put(const std::string& path, int width, int height, std::vector<uint8_t> rgba);
  /// Forgets the sprite at `path` and frees its textures.
  void Drop(const std::string& path);

 private:
  std::map<std::string, std::unique_ptr<UiSprite>> sprites_;
};

class UiFontCache {
 public:
  ~UiFontCache();
  /// The user-interface font at `pixels` size; null (logged once) if it cannot be opened.
  TTF_Font* Get(int pixels);
  /// The font file (default: eng::FontFinder::UiFontFile(), WenQuanYi Micro Hei where present).
  void SetFontFile(std::string file);
  const std::string& fontFile() const { return file_; }

 private:
  std::string file_;   // empty: the font finder's, looked up on first use
  std::string bytes_;  // the font file, read once: glyphs load from memory, not the disk
  std::map<int, TTF_Font*> fonts_;
  bool warned_ = false;
};

/// The system the running game uses is UiSystem::Current() (see CurrentInstance).
class UiSystem : public CurrentInstance<UiSystem> {
 public:
  UiSystem();
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;
  UiSystem(UiSystem&&) = delete;
  UiSystem& operator=(UiSystem&&) = delete;
  static UiSpriteCache& Sprites();
  static UiFontCache& Fonts();
  /// The screen the canvases fit, framebuffer pixels (the renderer's viewport when one runs).
  static glm::vec2 ScreenSize();
  static void SetScreenSize(glm::vec2 pixels);
  /// True while `r` is the renderer of the current render system (textures may be freed).
  static bool RendererAlive(const Renderer* r);

  /// Hooks the frame: events from `Input::Main()` after input, layout after LateUpdate, drawing in
  /// the 2D pass of the current render system (if any).
  void Install(FrameLoop& loop);

  /// Places canvases and keeps anchored positions against changed parents.
  void Layout(World& world);
  /// Emits the quads of every canvas of `world`, lowest sorting order first.
  void Draw(World& world, DrawList& list);
  /// The topmost graphic under `screen` (pixels, top-left origin) that takes pointers.
  GameObject* Raycast(World& world, glm::vec2 screen);
  /// The object's rectangle on screen: x, y (top left), width, height in pixels.
  static glm::vec4 ScreenRect(RectTransform& rt);
  /// The same for `rect`, the object's rectangle in its local space (already known).
  static glm::vec4 ScreenRect(RectTransform& rt, const glm::vec4& rect);
  /// Screen pixel (top-left origin) to a point in `rt`'s local space (canvas units).
  static glm::vec2 ScreenToLocal(RectTransform& rt, glm::vec2 screen);

  // Pointer events, as the device would cause them (tests and the driver inject here).
  void PointerDown(World& world, glm::vec2 screen);
  void PointerMove(World& world, glm::vec2 screen);
  void PointerUp(World& world, glm::vec2 screen);
  /// The mouse wheel turned `notches` with the pointer at `screen`.
  void Wheel(World& world, glm::vec2 screen, float notches);
  /// Reads one frame of `input`.
  void ProcessInput(World& world, const Input& input);
  /// Pixels the pointer must move before a drag begins.
  float dragThreshold = 5.0f;

  /// Presses and releases the button on `go` as a tap on it would. False, with `error` set,
  /// when the object carries no Button, is hidden, or the button is not interactable.
  bool Click(GameObject& go, std::string& error);

 private:
  void UpdateHover(World& world, GameObject* hit);
  void Tick();
  bool LayoutCurrent(const World& world) const;
  void CollectLayout(GameObject& go, int parent);

  // The layout pass runs twice a frame over a tree that rarely changes: the walk (active objects
  // with a RectTransform, under each root canvas in order) is kept until the tree, the live
  // canvases or their order change.
  struct LayoutNode {
    RectTransform* rect;
    int parent;  ///< index of the parent's node; -1: the parent has no RectTransform
  };
  struct LayoutRoot {
    Canvas* canvas;
    int sortingOrder;
    size_t first, count;  ///< into layoutNodes_
  };
  const World* layoutWorld_ = nullptr;
  uint64_t layoutTree_ = 0, layoutCanvases_ = 0;
  std::vector<LayoutRoot> layoutRoots_;
  std::vector<LayoutNode> layoutNodes_;
  std::vector<glm::vec4> layoutRects_;

  FrameLoop* loop_ = nullptr;
  std::vector<int> hooks_;
  int overlay_ = 0;
  bool held_ = false;
  PointerEventData event_;
  Handle<GameObject> press_, click_, drag_;
  std::vector<Handle<GameObject>> hovered_;
};

/// Registers the user-interface components with the component registry.
void RegisterUiComponents();

/// Sends an event to the nearest object, from `go` up, with a handler of kind I; returns it.
template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call);

}  // namespace eng

#include "engine/ui/UiSystem.inl"
