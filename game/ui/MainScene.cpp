/*
 * Runs the menu backdrop. Awake registers the object with UISession before posting the refresh
 * event, so a listener can already reach it through the session. The first OnEnable starts the
 * item animations and fits the camera. Later colour changes arrive through UpdateBgColor, which
 * leaves the work to the shared tween manager with the camera as the tween's target.
 */
#include "game/ui/MainScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/ui/UISession.h"

namespace vireon {

void MainScene::Fields(eng::FieldList& f) {
  f("sceneItems", sceneItems)("MainCamera", MainCamera)("BgColors", BgColors);
}

void MainScene::Awake() {
  UISession::Get().SetMainScene(this);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainFristRefresh, this,
                                                       false);
}

void MainScene::OnDestroy() {
  // Another backdrop may have registered in the meantime; the comparison keeps this one's
  // destruction from clearing its successor.
  if (UISession::Get().mainScene() == this) UISession::Get().SetMainScene(nullptr);
}

void MainScene::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  if (eng::Transform* items = sceneItems.get())
    for (eng::Transform* child : items->children()) {
      const std::string state = child->gameObject().name() + "_loop";
      if (auto* animator = child->gameObject().GetComponent<eng::Animator>())
        animator->Play(state);
      else
        eng::log::Warn("MainScene: backdrop item {} has no animation controller",
                       child->gameObject().name());
    }
  if (eng::Camera* cam = MainCamera.get()) {
    const glm::vec2 screen = eng::UiSystem::ScreenSize();
    // A 1080 by 1920 screen gives 0.5625 and therefore 60 degrees.
    cam->fieldOfView = FieldOfViewFor(screen.x / screen.y, cam->fieldOfView);
  }
}

float MainScene::FieldOfViewFor(float aspect, float current) {
  if (aspect >= 0.75f) return 45.0f;
  if (aspect >= 0.5625f) return 60.0f;
  if (aspect >= 0.4285f) return 70.0f;
  return current;
}

void MainScene::UpdateBgColor(int index) {
  eng::Camera* cam = MainCamera.get();
  if (!cam || index < 0 || size_t(index) >= BgColors.size()) return;
  // The carousel asks every frame it moves; restart only when the target changes.
  if (index == lastColor_ && eng::TweenManager::Default().IsTweening(cam)) return;
  lastColor_ = index;
  // Two live tweens would both write the colour, so the old one goes first and the new one starts
  // from whatever shade is showing.
  eng::TweenManager::Default().Kill(cam);
  eng::Handle<eng::Camera> h(cam);
  eng::TweenManager::Default()
      .To([h] { return h.get() ? h->backgroundColor : glm::vec4(0); },
          [h](glm::vec4 c) {
            // The camera can be destroyed within the half second, hence the handle instead of the
            // raw pointer.
            if (eng::Camera* x = h.get()) x->backgroundColor = c;
          },
          BgColors[index], 0.5f)
      .SetTarget(cam);
}

}  // namespace vireon
