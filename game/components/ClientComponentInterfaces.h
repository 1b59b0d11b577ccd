#pragma once
// What the client world and its entities ask of three client components whose
// classes live above this library: reached by a cast of the component the set
// gives for the type (PHYSIC, PLAYER_GUI, PICKUP). Also the opener of the
// presentation's dialog boxes, which the player's HUD and the client world are.

#include "core/math/Vector3.h"

#include <cstdint>

class CClientEntity;
class CDialogBox;
template <typename T> class CHandle;

class IPhysicClientAccess {
public:
    // The body's linear velocity.
    virtual CVector3 GetVelocity() const = 0;
    virtual void SetVelocity(const CVector3& velocity) = 0;
    virtual void MoveBodyTo(const CVector3& position) = 0;

protected:
    ~IPhysicClientAccess() = default;
};

class IPlayerGUIAccess {
public:
    virtual void ShowEntityTooltip(const CHandle<CClientEntity>& entity) = 0;
    // Whether the local player would take the pickup on contact now.
    virtual bool CanTakePickup(const CHandle<CClientEntity>& pickup) = 0;
    // The bars, panels and buff list as a whole; the client decides.
    virtual void SetHUDVisible(bool visible) = 0;

protected:
    ~IPlayerGUIAccess() = default;
};

class IPickupClientAccess {
public:
    virtual bool IsForSale() const = 0;

protected:
    ~IPickupClientAccess() = default;
};

class IDialogBoxOpener {
public:
    virtual ~IDialogBoxOpener() = default;
    virtual void OnDialogShown() {}
    virtual void OnDialogResult(CDialogBox*, std::int32_t, std::int32_t) {}
};
