#pragma once
// Comparisons and small nodes shared by the scene tests.

#include "engine/scene/nodes/EngineNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SceneTest {

inline void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const CMatrix44& actual, const CMatrix44& expected, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline CTransform At(float x, float y, float z)
{
    return {{x, y, z}, CQuaternion::IDENTITY, {1.0f, 1.0f, 1.0f}};
}

// A node with one bone, "hand", one unit along its +X.
class CBonedNode : public Engine::CEngineNode {
public:
    using CEngineNode::CEngineNode;
    std::int32_t FindBone(const char* name) const override { return std::strcmp(name, "hand") == 0 ? 0 : -1; }
    CTransform GetAttachTransform(std::int32_t bone) override
    {
        CTransform attach = GetWorldTransform();
        if (bone == 0)
            attach.Combine(attach, At(1.0f, 0.0f, 0.0f));
        return attach;
    }
};

} // namespace SceneTest
