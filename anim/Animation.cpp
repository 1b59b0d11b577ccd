#include "anim/Animation.h"

// Clip and graph managers belong to their graph managers; nothing is global.
bool InitAnimation() { return true; }

void ShutdownAnimation() {}
