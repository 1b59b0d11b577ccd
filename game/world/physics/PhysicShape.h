#pragma once
// Reference-counted collision shapes that bodies share: a definition makes a
// shape once and hands it to every body it creates.

#include "core/files/RefCounted.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cstdint>

class btCollisionShape;

namespace Engine {
class CModel;
}

enum ECollisionShape : std::int32_t {
    COLLISION_SHAPE_NULL = 0,
    COLLISION_SHAPE_SPHERE = 1,
    COLLISION_SHAPE_BOX = 2,
    COLLISION_SHAPE_CYLINDER = 3,
    COLLISION_SHAPE_CAPSULE = 4,
    COLLISION_SHAPE_CONVEX = 5,
};

// Exact and case-sensitive, first match wins; NULL (0) with found false for a
// null or unknown name.
ECollisionShape CollisionShapeFromName(const char* name, bool& found);

class CPhysicShape : public IRefCounted {
public:
    CPhysicShape() = default;
    ~CPhysicShape() override;

    virtual ECollisionShape GetType() const = 0;

    // Each set-up drops the previous library shape first; the result is
    // whether the new one exists.
    bool SetupSphere(float radius);
    // Whole size; the library box gets half of it.
    bool SetupBox(const CVector3& size);
    // Vertical axis.
    bool SetupCylinder(float radius, float height);
    // Total height; the straight part is what the two caps leave, never below 0.
    bool SetupCapsule(float radius, float height);
    // Ground points (x, z) raised to a prism of the height. Needs more than 2
    // finite points and a hull of at least 4 vertices. The hull is the
    // library's sampled one, grown by the margin, so a flat set is a thin slab.
    bool SetupPolygon(const CVector2* points, std::uint32_t count, float height);
    // Needs more than 2 finite points and a hull of at least 4 vertices.
    bool SetupConvex(const CVector3* points, std::uint32_t count);
    // Every vertex of every mesh, less the centre: the mean of the meshes'
    // box centres, which is also written to centre. Fails without a model or
    // when a mesh's vertex buffer has no processor-side copy.
    bool SetupConvexFromModel(const Engine::CModel* model, CVector3& centre);

    void ReleaseShape();
    void SetUniformScale(float scale);

    bool IsCreated() const { return created; }
    btCollisionShape* GetLibraryShape() const { return shape; }

private:
    bool Adopt(btCollisionShape* newShape);
    // Reduces a point cloud to its hull; false when the cloud is flat or degenerate.
    bool AdoptHullOf(const CVector3* points, std::uint32_t count, const CVector3& offset);

    bool created = false;
    btCollisionShape* shape = nullptr;
};

class CSphereShape final : public CPhysicShape {
public:
    ECollisionShape GetType() const override { return COLLISION_SHAPE_SPHERE; }
};

// Boxes and the dungeon's polygon prisms.
class CPolygonalShape final : public CPhysicShape {
public:
    ECollisionShape GetType() const override { return COLLISION_SHAPE_BOX; }
};

class CCylinderShape final : public CPhysicShape {
public:
    ECollisionShape GetType() const override { return COLLISION_SHAPE_CYLINDER; }
};

class CCapsuleShape final : public CPhysicShape {
public:
    ECollisionShape GetType() const override { return COLLISION_SHAPE_CAPSULE; }
};

class CConvexShape final : public CPhysicShape {
public:
    ECollisionShape GetType() const override { return COLLISION_SHAPE_CONVEX; }
};
