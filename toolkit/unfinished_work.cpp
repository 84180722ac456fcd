#include "unfinished_work.h"

namespace zol {

// The late pin is left alone: an open never runs inside late work.
void UnfinishedWork::forget() {
  lateOpen_ = LateOpen::Nothing;
  conversion_ = false;
  pinSteps_ = 0;
  connections_ = 0;
  disconnections_ = 0;
}

void UnfinishedWork::wiringChanged(int32_t pin) {
  connections_ &= ~bit(pin);
  disconnections_ &= ~bit(pin);
}

}  // namespace zol
