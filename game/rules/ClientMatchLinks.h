#pragma once
// What the client halves of the match and quest managers reach of the client
// world and of the presentation (minimap, off-screen arrows, HUD drawing,
// the profile). The client world implements IClientMatchLinks.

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
