#pragma once
// The level's static bodies as both sides make them from one layout: the wall
// cells merged into boxes and one floor box under the whole grid. The server
// and the client hold the same boxes; only the wall group may differ.

#include "game/dungeon/DungeonLayout.h"

#include <cstdint>
#include <vector>

class CPhysicBody;
class CPhysicWorld;

// A wall box in cells: x, y its first cell, width and height in cells.
struct SDungeonWallBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Maximal horizontal runs of wall cells per row, each joined with the run of
// the same extent in the row above; out is replaced.
void MergeDungeonWallBoxes(const SDungeonLayout& layout, std::vector<SDungeonWallBox>& out);

class CDungeonStaticBodies {
public:
    // Well under the broadphase's handles, which the actors need as well.
    static constexpr std::uint32_t kMaxStaticBodies = 3000;
    static constexpr float kCellSize = 2.0f;
    static constexpr float kWallHeight = 4.0f;
    static constexpr float kFloorThickness = 1.0f;
    static constexpr float kRestitution = 1.0f;
    static constexpr float kFriction = 0.5f;

    CDungeonStaticBodies() = default;
    ~CDungeonStaticBodies() { Destroy(); }
    CDungeonStaticBodies(const CDungeonStaticBodies&) = delete;
    CDungeonStaticBodies& operator=(const CDungeonStaticBodies&) = delete;

    // Replaces the bodies held: the walls in wallGroup, the floor in STATIC.
    // A failure (no world, too many boxes, a body refused) takes back what it
    // made.
    bool Create(CPhysicWorld* physics, const SDungeonLayout& layout, std::int32_t wallGroup);
    void Destroy();

    bool IsEmpty() const { return bodies.empty(); }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(bodies.size()); }
    // The walls in box order, the floor last.
    const std::vector<CPhysicBody*>& GetBodies() const { return bodies; }
    // The time the last Create took, in nanoseconds.
    std::uint64_t GetCreationNanoseconds() const { return nanoseconds; }

private:
    CPhysicBody* CreateBox(std::int32_t group, const CVector3& size, const CVector3& centre);

    CPhysicWorld* physics = nullptr; // not owned; the world the bodies are in
    std::vector<CPhysicBody*> bodies;
    std::uint64_t nanoseconds = 0;
};
