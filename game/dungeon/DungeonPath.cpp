/*
 * Works on one path's point list, destination at the front and start at the back; without points
 * the const queries return false or a default point, while GetFirstPoint adds one.
 */
#include "game/dungeon/DungeonPath.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"

#include <cmath>

CVector2 CDungeonPath::GetPointFromEnd(std::uint32_t index) const
{
    if (points.empty())
        return CVector2();
    // With three points, index 0 reads points[2], the start, and index 2 reads the destination.
    if (index >= points.size())
        return points.front();
    return points[points.size() - 1 - index];
}

CVector2& CDungeonPath::GetFirstPoint()
{
    if (points.empty())
        points.emplace_back();
    return points.front();
}

bool CDungeonPath::IsAtFirstPoint(const CVector2& position) const
{
    if (points.empty())
        return false;
    return CompareFloats(points.front().x, position.x, GetEpsilon()) == 0 &&
           CompareFloats(points.front().y, position.y, GetEpsilon()) == 0;
}

bool CDungeonPath::IsSameCell(const CVector2& position) const
{
    if (points.empty() || !std::isfinite(position.x) || !std::isfinite(position.y))
        return false;
    // Floor, not truncation: -0.5 belongs to cell -1, not to cell 0.
    return std::floor(points.front().x) == std::floor(position.x) &&
           std::floor(points.front().y) == std::floor(position.y);
}

void CDungeonPath::SetPoints(std::vector<CVector2>&& destinationFirst)
{
    points = std::move(destinationFirst);
    // The start is at the back, so the surplus leaves from the front: of 600 points the first 88
    // go, the destination among them.
    if (points.size() > kMaxPoints)
        points.erase(points.begin(), points.end() - kMaxPoints);
}

void CDungeonPath::Clear()
{
    points.clear();
    found = false;
}

void CDungeonPath::DrawDebug(IDbgDraw* draw) const
{
    if (!draw)
        return;
    const CColor colour(0.2f, 1.0f, 0.3f, 1.0f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        draw->DrawLine(CVector3(points[i - 1].x, 0.1f, points[i - 1].y), CVector3(points[i].x, 0.1f, points[i].y),
                       colour);
    }
}
