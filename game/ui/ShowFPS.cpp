/*
 * Builds its own label under this object on the first enable, then averages the frame rate over
 * successive time windows in Update. The label text is rewritten every frame, but the number in it
 * changes only when a window closes.
 */
#include "game/ui/ShowFPS.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace vireon {

void ShowFPS::Fields(eng::FieldList& f) {
  f("fpsMeasuringDelta", fpsMeasuringDelta)("TargetFrame", TargetFrame);
}

void ShowFPS::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  if (SetTargetFrameRate) SetTargetFrameRate(TargetFrame);
  timePassed = 0;
  // A canvas of its own in screen pixels, drawn above everything.
  eng::GameObject* root = world().CreateObject("FPSLabel", transform());
  auto* rt = root->AddComponent<eng::RectTransform>();
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 1000;
  canvas->referenceResolution = eng::UiSystem::ScreenSize();
  eng::GameObject* label = world().CreateObject("Text", &root->transform());
  auto* lrt = label->AddComponent<eng::RectTransform>();
  // Anchor and pivot share the parent's top left corner, so the position below reads as 50 pixels
  // right and 20 down.
  lrt->SetAnchorMin({0, 1});
  lrt->SetAnchorMax({0, 1});
  lrt->SetPivot({0, 1});
  lrt->SetSizeDelta({300, 300});
  lrt->SetAnchoredPosition({50, -20});
  auto* text = label->AddComponent<eng::Text>();
  text->fontSize = 40;
  text->color = {1.0f, 0.5f, 0.0f, 1.0f};
  text->alignment = eng::Text::UpperLeft;
  text->text = "FPS: 0";
  (void)rt;
  label_ = label;
}

void ShowFPS::Update() {
  ++m_FrameCount;
  // Unscaled time keeps the figure right when the game's time scale changes.
  timePassed += eng::Time::unscaledDeltaTime;
  if (timePassed > fpsMeasuringDelta) {
    // Divides by the time really elapsed, not the nominal window: 61 frames in 2.03 s give about
    // 30.05.
    m_FPS = m_FrameCount / timePassed;
    timePassed = 0;
    m_FrameCount = 0;
  }
  if (eng::GameObject* l = label_.get()) {
    if (auto* canvas = l->transform().parent()->gameObject().GetComponent<eng::Canvas>())
      canvas->referenceResolution = eng::UiSystem::ScreenSize();
    l->GetComponent<eng::Text>()->text = fmt::format("FPS: {}", m_FPS);
  }
}

}  // namespace vireon
