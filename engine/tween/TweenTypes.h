#pragma once

namespace eng {

/// How a tween with more than one loop plays its later loops.
enum class LoopType {
  Restart,      ///< each loop starts again from the start value
  Yoyo,         ///< odd loops play backwards (the ease runs backwards too)
  Incremental,  ///< each loop continues from where the last ended (floats and vectors)
};

/// How DORotate reads its Euler end angles.
enum class RotateMode {
  Fast,           ///< shortest way per axis: no axis turns more than 180 degrees
  FastBeyond360,  ///< the end angles as given: (0, 720, 0) spins twice round Y
};

/// How a path joins its points.
enum class PathType {
  Linear,      ///< straight lines between the points
  CatmullRom,  ///< a Catmull-Rom curve through every point
};

}  // namespace eng
