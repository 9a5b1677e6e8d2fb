#include "model/GestureActive.h"

// The default gesture is a four-finger tap, so a fresh install starts active.
std::atomic<bool> gestureActive{true};
