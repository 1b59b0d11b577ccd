#pragma once
// Where the graph side meets the rest of the system, all declared below this
// library: the supplier of the values nodes read (Anim::IAnimNodeInfoProvider)
// with the scene's graph hook, the skeleton (Anim::IAnimableModel) with the
// model resource, and the model instance a graph drives through the wrapper
// that holds it with the model instance.

#include "engine/resources/Model.h"
#include "engine/scene/SceneGraphHook.h"
#include "engine/scene/models/AnimLayerHook.h"
