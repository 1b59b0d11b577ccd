/*
 * Builds the library's collision shapes behind the reference-counted shape object. Each set-up
 * frees the old library shape before it checks its input, so a failed set-up leaves the object
 * empty and never with its former shape. Adopt then sets the pointer and the created flag
 * together. Polygons, point clouds and models are all turned into a list of points first and meet
 * in AdoptHullOf, which reduces them to a convex hull.
 */
#include "game/world/physics/PhysicShape.h"

#include "engine/device/VertexFormat.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "game/world/physics/PhysicsMemory.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Indexed by the ECollisionShape value, so the order must follow the enumeration: "CAPSULE" at
// index 4 becomes COLLISION_SHAPE_CAPSULE.
const char* const kShapeNames[] = {"NULL", "SPHERE", "BOX", "CYLINDER", "CAPSULE", "CONVEX"};

btVector3 ToBullet(const CVector3& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

ECollisionShape CollisionShapeFromName(const char* name, bool& found)
{
    found = false;
    if (name) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kShapeNames)); ++i) {
            if (std::strcmp(kShapeNames[i], name) == 0) {
                // The name "NULL" also returns 0, and only this flag tells it from an unknown
                // name.
                found = true;
                return static_cast<ECollisionShape>(i);
            }
        }
    }
    return COLLISION_SHAPE_NULL;
}

CPhysicShape::~CPhysicShape()
{
    ReleaseShape();
}

void CPhysicShape::ReleaseShape()
{
    DeletePhysicsObject(shape);
    shape = nullptr;
    created = false;
}

bool CPhysicShape::Adopt(btCollisionShape* newShape)
{
    shape = newShape;
    created = shape != nullptr;
    return created;
}

bool CPhysicShape::SetupSphere(float radius)
{
    ReleaseShape();
    return Adopt(NewPhysicsObject<btSphereShape>(radius));
}

bool CPhysicShape::SetupBox(const CVector3& size)
{
    ReleaseShape();
    // The library takes half extents: a size of (2, 4, 6) is passed as (1, 2, 3).
    return Adopt(NewPhysicsObject<btBoxShape>(ToBullet(size * 0.5f)));
}

bool CPhysicShape::SetupCylinder(float radius, float height)
{
    ReleaseShape();
    return Adopt(NewPhysicsObject<btCylinderShape>(btVector3(radius, height * 0.5f, radius)));
}

bool CPhysicShape::SetupCapsule(float radius, float height)
{
    ReleaseShape();
    // The library's capsule height excludes the caps. Radius 0.5 and height 2 leave 1; height 0.8
    // would leave -0.2, so it becomes 0 and the shape is a sphere 1 high.
    const float straight = height - 2.0f * radius;
    return Adopt(NewPhysicsObject<btCapsuleShape>(radius, straight > 0.0f ? straight : 0.0f));
}

bool CPhysicShape::AdoptHullOf(const CVector3* points, std::uint32_t count, const CVector3& offset)
{
    // A point that is not finite would give a hull of NaN, or none.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return false;
    btConvexHullShape* cloud = NewPhysicsObject<btConvexHullShape>();
    if (!cloud)
        return false;
    // The false puts off the bounding box, which is computed once after the loop instead of at
    // each point.
    for (std::uint32_t i = 0; i < count; ++i)
        cloud->addPoint(ToBullet(points[i] - offset), false);
    cloud->recalcLocalAabb();

    btConvexHullShape* result = nullptr;
    if (btShapeHull* hull = NewPhysicsObject<btShapeHull>(cloud)) {
        // A degenerate cloud (one that overflows the hull's arithmetic, say)
        // fails or leaves fewer vertices than a solid needs; such a shape
        // would only pretend to exist.
        if (hull->buildHull(cloud->getMargin()) && hull->numVertices() >= 4)
            result = NewPhysicsObject<btConvexHullShape>(reinterpret_cast<const btScalar*>(hull->getVertexPointer()),
                                                         hull->numVertices(), static_cast<int>(sizeof(btVector3)));
        DeletePhysicsObject(hull);
    }
    // The result holds its own copy of the hull's vertices, so both helpers can go.
    DeletePhysicsObject(cloud);
    return Adopt(result);
}

bool CPhysicShape::SetupPolygon(const CVector2* points, std::uint32_t count, float height)
{
    ReleaseShape();
    if (!points || count <= 2)
        return false;
    // Two points for each ground point, at y = 0 and y = height: a square gives 8. The 2D y
    // becomes the world's z.
    std::vector<CVector3> prism;
    prism.reserve(static_cast<std::size_t>(count) * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        prism.push_back({points[i].x, 0.0f, points[i].y});
        prism.push_back({points[i].x, height, points[i].y});
    }
    return AdoptHullOf(prism.data(), static_cast<std::uint32_t>(prism.size()), CVector3::ZERO);
}

bool CPhysicShape::SetupConvex(const CVector3* points, std::uint32_t count)
{
    ReleaseShape();
    if (!points || count <= 2)
        return false;
    return AdoptHullOf(points, count, CVector3::ZERO);
}

bool CPhysicShape::SetupConvexFromModel(const Engine::CModel* model, CVector3& centre)
{
    ReleaseShape();
    if (!model)
        return false;
    const std::uint32_t meshCount = model->GetMeshCount();
    CVector3 sum = CVector3::ZERO;
    for (std::uint32_t i = 0; i < meshCount; ++i)
        if (const Engine::CMesh* mesh = model->GetMesh(i))
            sum += mesh->GetBoundingBox().GetCenter();
    // Each mesh weighs the same whatever its vertex count: box centres at x = 0 and x = 4 give 2.
    if (meshCount > 0)
        sum = sum / static_cast<float>(meshCount);
    // Written before the vertices are read, so the caller's value changes even when a later step
    // fails.
    centre = sum;

    std::vector<CVector3> points;
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        const Engine::CMesh* mesh = model->GetMesh(i);
        Engine::CVertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
        if (!buffer)
            return false;
        const std::uint32_t stride = Engine::GetVertexSize(buffer->GetFormat());
        const std::uint32_t count = buffer->GetVertexCount();
        const std::uint8_t* data = buffer->GetWritePointer(0, buffer->GetSize());
        if (!data)
            return false;
        // The loader checked the buffer; still, never read past the copy.
        const std::uint64_t needed = static_cast<std::uint64_t>(count) * stride;
        // Every vertex must begin with three floats, its position. The product is taken in 64 bits
        // so that a large count cannot wrap and pass the test.
        if (stride < 3 * sizeof(float) || needed > buffer->GetSize()) {
            buffer->ClearDirty();
            return false;
        }
        for (std::uint32_t v = 0; v < count; ++v) {
            float xyz[3];
            std::memcpy(xyz, data + static_cast<std::size_t>(v) * stride, sizeof xyz);
            points.push_back({xyz[0], xyz[1], xyz[2]});
        }
        // The vertices were only read, so the buffer is not left marked as changed.
        buffer->ClearDirty();
    }
    if (points.size() <= 2)
        return false;
    return AdoptHullOf(points.data(), static_cast<std::uint32_t>(points.size()), centre);
}

void CPhysicShape::SetUniformScale(float scale)
{
    // Reaches every body that shares the shape. It does nothing before a set-up, and the next
    // set-up starts again at scale 1.
    if (shape)
        shape->setLocalScaling(btVector3(scale, scale, scale));
}
