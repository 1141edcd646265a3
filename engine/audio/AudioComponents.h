#pragma once

namespace eng {

/// Makes AudioSource and AudioListener known to scene files (call once at start).
void RegisterAudioComponents();

}  // namespace eng
