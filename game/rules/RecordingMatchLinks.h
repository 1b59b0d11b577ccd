#pragma once
// Recording doubles of the client match links, for the tests and the fuzz
// target that drive the client match and quest managers without a client
// world: they keep what they are given and count what they are asked.

#include "game/rules/ClientMatchLinks.h"

#include <memory>
#include <vector>

struct SRecordedMarker {
    CVector3 position;
    CColor colour;
    float scale = 0.0f;
    int textureHandle = -1;
    bool alwaysVisible = false;
};

class CRecordingMatchMinimap final : public IMatchMinimap {
public:
    void AddMarker(const CVector3& position, const CColor& colour, float scale, int textureHandle,
                   bool alwaysVisible) override;

    std::vector<SRecordedMarker> markers;
};

// Counts its calls and keeps the last target its owner gave.
class CRecordingMatchArrow final : public IMatchArrow {
public:
    CRecordingMatchArrow(IOffScreenArrowOwner& owner, int ownerData) : owner(owner), ownerData(ownerData) {}

    void SetArrowColour(const CColor& colour) override { this->colour = colour; }
    void ComputeEdgePosition(float dt) override;
    void Interpolate(float, float) override { ++interpolations; }
    void Draw() override { ++draws; }

    IOffScreenArrowOwner& owner;
    int ownerData;
    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool hasTarget = false;
    CVector3 target;
    int computations = 0;
    int interpolations = 0;
    int draws = 0;
};

class CRecordingProfileHook final : public IProfileHook {
public:
    SProfileData& GetProfile() override { return profile; }
    void RequestProfileSave() override { ++saveRequests; }

    SProfileData profile;
    int saveRequests = 0;
};

// The client world's links made of the doubles above; the client and the
// drawer are the caller's (either may be null).
class CRecordingClientMatchLinks final : public IClientMatchLinks {
public:
    const IClient* GetClient() const override { return client; }
    IMatchMinimap* GetMinimapManager() override { return withMinimap ? &minimap : nullptr; }
    IProfileHook* GetProfileHook() override { return withProfile ? &profile : nullptr; }
    IDbgDraw* GetHudDrawer() override { return drawer; }
    std::unique_ptr<IMatchArrow> CreateOffScreenArrow(IOffScreenArrowOwner& owner, int ownerData) override;

    const IClient* client = nullptr;
    IDbgDraw* drawer = nullptr;
    bool withMinimap = true;
    bool withProfile = true;
    bool arrowTextureMissing = false;
    CRecordingMatchMinimap minimap;
    CRecordingProfileHook profile;
    // Every arrow made, not owned: valid while its owner keeps it.
    std::vector<CRecordingMatchArrow*> arrows;
};
