/*
 * Turns a layout's wall cells into a small set of static boxes plus one floor.
 * MergeDungeonWallBoxes works on cells alone, and Create scales its boxes to world units and makes
 * a body for each through CreateBox. The body list and the world it belongs to are shared by
 * Create and Destroy, so the world must outlive the bodies held here.
 */
#include "game/dungeon/DungeonStaticBodies.h"

#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

void MergeDungeonWallBoxes(const SDungeonLayout& layout, std::vector<SDungeonWallBox>& out)
{
    out.clear();
    if (layout.width <= 0 || layout.height <= 0)
        return;
    // Per start column: the box whose run in the previous row starts there,
    // -1 for none. A row has at most one run per start column.
    const std::size_t width = static_cast<std::size_t>(layout.width);
    std::vector<std::int64_t> open(width, -1);
    std::vector<std::int64_t> next(width, -1);
    for (std::int32_t y = 0; y < layout.height; ++y) {
        // Starts each row at -1, so a box that the row does not continue is closed. A stale index
        // would let a later row grow it across a gap.
        std::fill(next.begin(), next.end(), -1);
        std::int32_t x = 0;
        while (x < layout.width) {
            if ((layout.At(x, y).flags & SDungeonCell::kWall) == 0) {
                ++x;
                continue;
            }
            const std::int32_t start = x;
            while (x < layout.width && (layout.At(x, y).flags & SDungeonCell::kWall) != 0)
                ++x;
            const std::int64_t above = open[static_cast<std::size_t>(start)];
            // Only a run with the same start and width extends the box above. Walls in columns 2
            // to 5 of rows 0 and 1 give one box {2, 0, 4, 2}; a run from 2 to 6 in row 2 starts a
            // new box {2, 2, 5, 1}.
            if (above >= 0 && out[static_cast<std::size_t>(above)].width == x - start) {
                ++out[static_cast<std::size_t>(above)].height;
                next[static_cast<std::size_t>(start)] = above;
            } else {
                out.push_back({start, y, x - start, 1});
                next[static_cast<std::size_t>(start)] = static_cast<std::int64_t>(out.size() - 1);
            }
        }
        open.swap(next);
    }
}

CPhysicBody* CDungeonStaticBodies::CreateBox(std::int32_t group, const CVector3& size, const CVector3& centre)
{
    CPhysicShape* shape = physics->CreateBoxShape(size);
    if (!shape)
        return nullptr;
    CPhysicBody* body = physics->CreateBody(false, group, 0, 0, shape, centre, CQuaternion(), 0.0f, 0.0f, 0.0f, 0.0f,
                                            kRestitution, kFriction, 0);
    // The body holds its own reference.
    shape->Release();
    return body;
}

bool CDungeonStaticBodies::Create(CPhysicWorld* world, const SDungeonLayout& layout, std::int32_t wallGroup)
{
    const auto start = std::chrono::steady_clock::now();
    // Must come before physics is replaced, since the old bodies have to be destroyed in the world
    // that made them.
    Destroy();
    if (!world || !world->IsReady())
        return false;
    physics = world;
    std::vector<SDungeonWallBox> boxes;
    MergeDungeonWallBoxes(layout, boxes);
    // The extra one is the floor. Nothing has been created yet, so there is nothing to take back.
    if (boxes.size() + 1 > kMaxStaticBodies) {
        std::fprintf(stderr, "dungeon: %zu wall boxes, more than the %u bodies a level may have\n", boxes.size(),
                     kMaxStaticBodies - 1);
        return false;
    }
    bodies.reserve(boxes.size() + 1);
    for (const SDungeonWallBox& box : boxes) {
        const CVector3 size(static_cast<float>(box.width) * kCellSize, kWallHeight,
                            static_cast<float>(box.height) * kCellSize);
        // The centre is the first cell plus half the extent, in world units: x = 3 and width = 4
        // give (3 + 2) * 2 = 10, and with a size of 8 the box spans 6 to 14.
        const CVector3 centre((static_cast<float>(box.x) + static_cast<float>(box.width) * 0.5f) * kCellSize,
                              kWallHeight * 0.5f,
                              (static_cast<float>(box.y) + static_cast<float>(box.height) * 0.5f) * kCellSize);
        CPhysicBody* body = CreateBox(wallGroup, size, centre);
        if (!body) {
            Destroy();
            return false;
        }
        bodies.push_back(body);
    }
    const float width = static_cast<float>(layout.width) * kCellSize;
    const float depth = static_cast<float>(layout.height) * kCellSize;
    // Centred half its thickness below zero, so the floor's top is at height 0, where the walls
    // begin.
    CPhysicBody* floor = CreateBox(COLLISION_GROUP_STATIC, CVector3(width, kFloorThickness, depth),
                                   CVector3(width * 0.5f, -kFloorThickness * 0.5f, depth * 0.5f));
    if (!floor) {
        Destroy();
        return false;
    }
    bodies.push_back(floor);
    nanoseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return true;
}

void CDungeonStaticBodies::Destroy()
{
    // The world is null until a Create has got past its first checks. Clearing the list makes a
    // repeated call harmless.
    if (physics) {
        for (CPhysicBody* body : bodies)
            physics->DestroyBody(body);
    }
    bodies.clear();
}
