#pragma once
// The boot scene's driver: loads the player record before anything else may read it, then the
// service root; on the first frame the task tables, the content version check, the session's
// level and audio switches; fills the bar over seven seconds, loads "Main" in the background
// and opens the first panel (notice, sign-in or main).
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {
class PrefsStore;
}

namespace vireon {

class Loading : public eng::Component {
  ENG_COMPONENT(Loading)
 public:
  eng::Handle<eng::Image> progerss;     ///< the progress bar (filled image, 0 to 1)
  eng::Handle<eng::Text> percent;       ///< the percentage label
  eng::Handle<eng::GameObject> screen;  ///< the loading screen, hidden once "Main" is ready
  bool isDoFill = true;                 ///< while true the label follows the bar every frame

  /// The store the record is read from (the app's preferences); set before the boot scene
  /// loads. Not owned.
  static void SetStore(eng::PrefsStore* store);
  /// Seconds of the first fill (7 in the game; the boot benchmark sets 0).
  static inline float fillSeconds = 7.0f;
  /// Longest step (size request, transfer) of one attempt at the version file, ms: the boot
  /// waits at most three attempts of two steps (6 s) on a server that never answers.
  static constexpr int kVersionStepMs = 1000;
  /// Most bytes the version document may have (a few hundred in practice).
  static constexpr int64_t kMaxVersionBytes = 64 * 1024;

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  /// The content version check (the local copy against the build's version, the deletions,
  /// the fetch); sets GameManager::bundleLength when a version document is at hand.
  static void CheckContentVersion();
  /// The first panel by the record: notice for a new player, else the user-data bar and the
  /// sign-in or the main panel.
  static void ShowFirstPanel();
  /// The opening ad, only once the terms are accepted.
  static void TryOpeningAd();

 private:
  eng::Coroutine Fill();
  eng::Coroutine SceneSequence();
  void OpeningStep();

  std::shared_ptr<eng::SceneLoadOperation> mainLoad_;
  bool opened_ = false;
};

/// Registers the boot scene's components.
void RegisterBootComponents();

}  // namespace vireon
