#pragma once
// Where the graph side meets the rest of the system: the supplier of the
// values nodes read. The skeleton (Anim::IAnimableModel) is declared with the
// model resource, and the model instance a graph drives through the wrapper
// that holds it with the model instance, both below this library.

#include "engine/resources/Model.h"
#include "engine/scene/models/AnimLayerHook.h"

#include <cstdint>

namespace Anim {

class CAnimNode;

class IAnimNodeInfoProvider {
public:
    // Radians of the movement relative to the facing; 0 is straight ahead.
    virtual float GetDirection() = 0;
    // A named quantity, read by multi nodes by their blend variable.
    virtual float GetParameter(const char* name) = 0;

protected:
    ~IAnimNodeInfoProvider() = default;
};

} // namespace Anim
