#pragma once
// A path found by the dungeon's path finder: ground-plane (x, z) points with
// the destination first and the start last. The navigation component holds it
// through a weak handle; the path finder owns it.

#include "core/math/Vector2.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <vector>

class IDbgDraw;

class CDungeonPath final : public CHandled<CDungeonPath> {
public:
    static constexpr std::uint32_t kMaxPoints = 512;

    explicit CDungeonPath(std::uint32_t id) : id(id) {}

    std::uint32_t GetId() const { return id; }
    bool IsFound() const { return found; }
    void SetFound(bool value) { found = value; }

    std::uint32_t GetPointCount() const { return static_cast<std::uint32_t>(points.size()); }
    // Point i counted from the start end; the destination for any i outside.
    CVector2 GetPointFromEnd(std::uint32_t index) const;
    // The destination; writing to it moves the destination. A path without
    // points gets one, so the reference is always to a point.
    CVector2& GetFirstPoint();
    const std::vector<CVector2>& GetPoints() const { return points; }

    // The destination equals the pair within the program's tolerance.
    bool IsAtFirstPoint(const CVector2& position) const;
    // The pair lies in the destination's half-cell (1 x 1 world units).
    bool IsSameCell(const CVector2& position) const;

    // Destination first; a longer list keeps the kMaxPoints nearest the start.
    void SetPoints(std::vector<CVector2>&& destinationFirst);
    void Clear();

    void DrawDebug(IDbgDraw* draw) const;

private:
    std::uint32_t id;
    bool found = false;
    std::vector<CVector2> points;
};
