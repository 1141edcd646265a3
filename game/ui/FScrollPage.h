#pragma once
// The paged level carousel: full-screen pages side by side that follow a swipe with a gain and
// a limit, flick on with a short inertia, then snap with a springy overshoot onto the page
// nearest the centre. The centred page is drawn larger, becomes the current level and slides
// the menu backdrop along.
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/mymusic/ImportIndex.h"
#include "game/ui/FScollObject.h"

namespace vireon {

enum class FSlideType : int { Horizontal = 0, Vertical = 1 };

class FScrollPage : public eng::Component,
                    public eng::IPointerDownHandler,
                    public eng::IPointerUpHandler,
                    public eng::IPointerExitHandler {
  ENG_COMPONENT(FScrollPage)
 public:
  bool IsAutoInit = true;
  eng::Handle<eng::RectTransform> Content;  ///< parent of the pages
  glm::vec2 Margin{0.0f};                   ///< gap between pages, canvas units
  glm::vec2 ScrollSize{0.0f};  ///< size of one page; (0, 0) takes the screen at creation
  FSlideType SlideType = FSlideType::Horizontal;
  float SlideCoefficient = 0.5f;  ///< damping of the drag gain and of the inertia
  float PicthScale = 0.1f;        ///< extra scale of the centred page
  std::vector<FScollObject> ScollList;
  bool isScroll = false;
  glm::vec2 moveVector{0.0f};  ///< the current drag step, pixels
  int NowItemID = 0;

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// Builds the carousel; the argument is not used (it snaps to NowItemID). Imported songs
  /// get a page each after the shipped levels' (a copy of the last shipped page).
  void Init(int defultID);
  /// Builds it again after a song was imported, staying on the current page.
  void Rebuild();
  bool initialized() const { return initialized_; }
  /// Snaps to the page with that index.
  void MoveToItemID(int itemCount);
  /// Fills every page's labels (numbers, names, percentages, crowns) and starts the preview.
  void ScrollFristRefresh();
  /// The same without the preview and the titles.
  void ScrollRefresh();

  /// A finger went down on the carousel or a page.
  void FingerDown();
  /// A finger came up (or the pointer left the carousel).
  void FingerUp();
  /// Applies one drag step in pixels (gain, edge stops, clamp, page scale).
  void ApplyStep(glm::vec2 step);

  /// The snap curve: back-out progress for a time fraction t.
  static float BackOut(float t);
  /// The page scale for a page at distance `d` from the centre.
  float PageScale(float d) const;

  // Pointer input on the carousel itself.
  void OnPointerDown(eng::PointerEventData& e) override { FingerDown(); }
  void OnPointerUp(eng::PointerEventData& e) override { FingerUp(); }
  void OnPointerExit(eng::PointerEventData& e) override { FingerUp(); }

 private:
  eng::Coroutine Release();
  eng::Coroutine Snap(int k);
  void ApplyScale(FScollObject& o);
  void FadeLabels(FScollObject& o, float alpha);
  void FollowBackdrop();
  void AddImportPages();
  void RefreshLabels(bool first);
  void RefreshImportLabels(FScollObject& o, const ImportedSong& song, int position, bool first,
                           bool loaded);
  void StopSnap();

  bool initialized_ = false;
  bool enabledOnce_ = false;
  int snap_ = 0, release_ = 0;
};

}  // namespace vireon
