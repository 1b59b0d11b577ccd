#pragma once
// What the client halves of the match and quest managers reach of the client
// world and of the presentation (minimap, off-screen arrows, HUD drawing,
// the profile), declared here until the client world and the presentation
// exist, with recording stand-ins for each. The client world will implement
// IClientMatchLinks; the minimap manager and the off-screen arrow will take
// the places of the recording ones.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/session/ProfileData.h"

#include <cstdint>
#include <memory>
#include <vector>

class IClient;
class IDbgDraw;

// Asked each frame by an arrow for the world position it points at; false
// when there is none now.
class IOffScreenArrowOwner {
public:
    virtual bool GetArrowTarget(CVector3& out, int ownerData) = 0;

protected:
    ~IOffScreenArrowOwner() = default;
};

// One off-screen arrow as the match HUD drives it. The client world binds
// the game camera and the screen-space pass.
class IMatchArrow {
public:
    virtual ~IMatchArrow() = default;
    virtual void SetArrowColour(const CColor& colour) = 0;
    // Once per frame, after the owner moved.
    virtual void ComputeEdgePosition(float dt) = 0;
    virtual void Interpolate(float dt, float alpha) = 0;
    virtual void Draw() = 0;
};

// The minimap's frame queue of markers.
class IMatchMinimap {
public:
    // textureHandle -1 for none.
    virtual void AddMarker(const CVector3& position, const CColor& colour, float scale, int textureHandle,
                           bool alwaysVisible) = 0;

protected:
    ~IMatchMinimap() = default;
};

// The client's profile and its save request.
class IProfileHook {
public:
    virtual SProfileData& GetProfile() = 0;
    virtual void RequestProfileSave() = 0;

protected:
    ~IProfileHook() = default;
};

// The client world as the client match and quest managers see it. Every
// getter may give null: what needs it then does nothing.
class IClientMatchLinks {
public:
    virtual const IClient* GetClient() const = 0;
    virtual IMatchMinimap* GetMinimapManager() = 0;
    virtual IProfileHook* GetProfileHook() = 0;
    // The HUD's 2D drawing; the debug drawer until the HUD exists.
    virtual IDbgDraw* GetHudDrawer() = 0;
    // Null when the arrow's texture cannot be had.
    virtual std::unique_ptr<IMatchArrow> CreateOffScreenArrow(IOffScreenArrowOwner& owner, int ownerData) = 0;

protected:
    ~IClientMatchLinks() = default;
};

// Recording stand-ins.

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

// The client world's links made of the stand-ins above; the client and the
// drawer are the caller's (either may be null).
class CStandinClientMatchLinks final : public IClientMatchLinks {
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
