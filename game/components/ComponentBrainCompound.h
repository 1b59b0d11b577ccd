#pragma once
// BRAIN_COMPOUND: several brains side by side under the entity's one BRAIN
// slot, read from SUB_COMPONENTS.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentCompound.h"
#include "game/components/ComponentCompoundDef.h"

using CComponentBrainCompoundDef = CComponentCompoundDef<CComponentBrainDef, COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND>;
using CComponentBrainCompound =
    CComponentCompound<CComponentBrainDef, CComponentBrain, COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND>;
