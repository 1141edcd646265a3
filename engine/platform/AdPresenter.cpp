/*
 * Holds one process-wide presenter pointer, null until set; nothing here deletes it.
 */
#include "engine/platform/AdPresenter.h"

namespace eng {
namespace {
AdPresenter* gPresenter = nullptr;
}

AdPresenter* AdPresenter::Current() {
  return gPresenter;
}
void AdPresenter::SetCurrent(AdPresenter* presenter) {
  gPresenter = presenter;
}

}  // namespace eng
