#pragma once
// The player's input as the level reads it: one process-wide eng::Input, fed by the window's
// events or by the driver, and cleared at the end of every frame so that presses made between
// frames are seen by the next one.
#include "engine/platform/Input.h"

namespace vireon {

/// The input the game reads this frame. Lives for the whole process.
eng::Input& GameInput();
/// Releases the primary pointer at the end of the next frame (the driver's `tap`).
void QueueGameInputRelease();
/// End of a frame: clears this frame's down/up flags and key presses, then applies a queued
/// release so the frame after sees the pointer come up.
void EndGameInputFrame();

}  // namespace vireon
