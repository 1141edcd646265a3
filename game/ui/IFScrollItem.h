#pragma once

namespace vireon {

class FScrollPage;

/// The hooks a carousel page offers.
struct IFScrollItem {
  virtual ~IFScrollItem() = default;
  /// The carousel built itself; `ItemID` is the page's index in child order.
  virtual void OnScrollInit(FScrollPage* page, int ItemID) = 0;
  /// The page was tapped.
  virtual void OnScrollClick() = 0;
  /// The page became the centred one.
  virtual void OnScrollPitch() = 0;
};

}  // namespace vireon
