#pragma once
// Stand-in name until the post filters include EngineManagers.h (the render
// pipeline's work on them is open).
#include "engine/device/EngineManagers.h"
