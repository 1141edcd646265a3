#pragma once
// Decides which frames are drawn. A level draws every frame; elsewhere (the menu, the boot
// screen) a frame whose picture is the one already on screen is not drawn again, and once the
// player has left the controls alone for a while the picture is drawn at a reduced rate.
// Game logic still runs every frame: only drawing and presenting are saved.
#include <cstdint>

namespace eng {

struct FramePacerSettings {
  double idleAfter = 1.0;  ///< Seconds without input before the reduced rate applies
  int idleFps = 20;        ///< Pictures a second while idle (0: only changes are skipped)
};

class FramePacer {
 public:
  explicit FramePacer(FramePacerSettings settings = {}) : settings_(settings) {}

  /// Every frame is drawn (a level) or only the ones the rules above let through.
  void SetEveryFrame(bool on) { everyFrame_ = on; }
  bool everyFrame() const { return everyFrame_; }
  const FramePacerSettings& settings() const { return settings_; }

  /// Starts a frame at `now` (seconds of a steady clock). `input`: the player did something
  /// this frame; `force`: the window's content was lost (exposed, resized) and must be drawn.
  void BeginFrame(double now, bool input, bool force);
  /// Whether this frame is drawn, given a digest of its picture; counts the answer.
  bool ShouldDraw(uint64_t digest);

  int64_t drawn() const { return drawn_; }
  int64_t skipped() const { return skipped_; }
  /// Forget the picture on screen (the next frame is drawn).
  void Invalidate() { haveDrawn_ = false; }

 private:
  FramePacerSettings settings_;
  bool everyFrame_ = true;
  double now_ = 0;
  double lastInput_ = -1e300;
  double lastDraw_ = -1e300;
  bool force_ = false;
  bool haveDrawn_ = false;
  uint64_t drawnDigest_ = 0;
  int64_t drawn_ = 0;
  int64_t skipped_ = 0;
};

}  // namespace eng
