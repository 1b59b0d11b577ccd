/*
 * Stores calls in public fields that a test can read back; nothing is drawn.
 */
#include "game/rules/RecordingMatchLinks.h"

void CRecordingMatchMinimap::AddMarker(const CVector3& position, const CColor& colour, float scale,
                                       int textureHandle, bool alwaysVisible)
{
    markers.push_back({position, colour, scale, textureHandle, alwaysVisible});
}

void CRecordingMatchArrow::ComputeEdgePosition(float)
{
    ++computations;
    // The owner fills target itself; its result is kept beside it.
    hasTarget = owner.GetArrowTarget(target, ownerData);
}

std::unique_ptr<IMatchArrow> CRecordingClientMatchLinks::CreateOffScreenArrow(IOffScreenArrowOwner& owner,
                                                                            int ownerData)
{
    // Imitates a failed creation: the caller gets null and no arrow is recorded.
    if (arrowTextureMissing)
        return nullptr;
    auto arrow = std::make_unique<CRecordingMatchArrow>(owner, ownerData);
    arrows.push_back(arrow.get());
    return arrow;
}
