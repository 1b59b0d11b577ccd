#pragma once
// The owner of an off-screen arrow: asked each frame where the arrow points.

#include <cstdint>

class CVector3;

class IOffScreenArrowOwner {
public:
    // False when there is no target now. The data is the arrow's creation argument.
    virtual bool GetArrowTarget(CVector3& position, std::int32_t ownerData) = 0;

protected:
    ~IOffScreenArrowOwner() = default;
};
