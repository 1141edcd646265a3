#pragma once
// The end marker: the line takes its final heading and runs on in the Ending state; the song
// may stop here.
#include "engine/core/Component.h"

namespace vireon {

class Endding : public eng::Component {
  ENG_COMPONENT(Endding)
 public:
  float endAngle = 0;      ///< final heading, degrees about the vertical
  bool stopMusic = false;  ///< stop the song when the line arrives

  void Fields(eng::FieldList& f) override { f("endAngle", endAngle)("stopMusic", stopMusic); }
  /// Acts only for the object named "Line".
  void OnTriggerEnter(eng::GameObject& other) override;
};

}  // namespace vireon
