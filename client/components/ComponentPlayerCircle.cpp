/*
 * Places and colours the ground decals of a character: a circle beneath it and, for the local
 * player, a mark aimed at the cursor. Snapshots set the direction in which the circle fades;
 * Update advances the fade, moves the decals and works out the strength of the aim mark, and
 * SetColours multiplies the player's colour by these factors. UpdateVisuals then blends between
 * updates, and Render submits the decals. Either decal may be missing, in which case its steps are
 * skipped.
 */
#include "client/components/ComponentPlayerCircle.h"

#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "core/math/Plane.h"
#include "core/math/Transform.h"
#include "engine/device/Rasterizer.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// On the ground under the point, turned by the angle about the vertical. A
// decal projects along its own +Z, so it first looks straight down.
CTransform GroundTransform(const CVector3& point, float angle, const CVector3& scale)
{
    CTransform transform;
    // The height of the point is dropped: decals lie at y 0, the same plane on which PlaceAimMark
    // looks for the cursor.
    CTransform::InitAxisAngle(transform, CVector3(point.x, 0.0f, point.z), CVector3(0.0f, -1.0f, 0.0f), angle,
                              scale);
    return transform;
}

void PlaceNow(Engine::CEngineDecalWrapper& decal, const CTransform& transform)
{
    // For a first placement or a teleport, where blending would drag the decal across the ground
    // from its old place.
    decal.SetTransformImmediate(transform);
    decal.Refresh();
}

void PlaceBlended(Engine::CEngineDecalWrapper& decal, const CTransform& transform)
{
    // Sets the values that Interpolate blends towards, which suits movement from one frame to the
    // next.
    decal.SetPosition(transform.position);
    decal.SetRotation(transform.rotation);
    decal.SetScale(transform.scale);
}

Engine::CEngineDecalWrapper* MakeDecal(std::int32_t handle, std::uint8_t decalByte)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CDecalManager* decals = rasterizer ? rasterizer->GetDecalManager() : nullptr;
    // Null without a decal manager or for the handle -1. The caller owns the wrapper.
    return decals && handle != -1 ? decals->CreateDecalWrapper(handle, 0, decalByte) : nullptr;
}

} // namespace

CComponentPlayerCircle::CComponentPlayerCircle(CClientEntity* owner, const IComponentDef* def)
    : IClientComponent(owner, def)
{
}

CComponentPlayerCircle::~CComponentPlayerCircle() { CComponentPlayerCircle::Deinit(); }

const CComponentPlayerCircleDef* CComponentPlayerCircle::Def() const
{
    return dynamic_cast<const CComponentPlayerCircleDef*>(GetDef());
}

bool CComponentPlayerCircle::IsLocalPlayer() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    // True also proves that the owner exists; Update and PlaceAimMark rely on this and use the
    // owner without another test.
    return world && owner->GetId() == world->GetLocalEntityId();
}

bool CComponentPlayerCircle::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentPlayerCircleDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (def && owner) {
        const CVector3& at = owner->GetSmoothedPosition();
        const float yaw = owner->GetSmoothedYaw();
        circle.reset(MakeDecal(def->decal, kCircleDecalByte));
        if (circle)
            PlaceNow(*circle, GroundTransform(at, yaw, def->scale));
        // Made for any owner; IsLocalPlayer decides later whether the mark is used.
        aimMark.reset(MakeDecal(def->aimDecal, kAimDecalByte));
        if (aimMark)
            PlaceNow(*aimMark, GroundTransform(at, yaw, def->aimScale));
    }
    // The aim value of 0 keeps the mark transparent until Update has placed it.
    SetColours(0.0f, true);
    SetInitialised(ok);
    return ok;
}

void CComponentPlayerCircle::Deinit()
{
    aimMark.reset();
    circle.reset();
    IClientComponent::Deinit();
}

void CComponentPlayerCircle::Update(float dt)
{
    // Reset first, so a frame in which the cursor misses the ground leaves the mark out of Render.
    aimPlaced = false;
    // The fade moves by 1 per second: from 1.0 with a dt of 0.25 it reaches 0 after four updates.
    // The epsilon counts a value very close to the end as arrived; it is then set to the exact end
    // and the direction cleared.
    if (fadeDirection < 0) {
        fade -= dt;
        if (CompareFloats(fade, 0.0f, GetEpsilon()) <= 0) {
            fade = 0.0f;
            fadeDirection = 0;
        }
    } else if (fadeDirection > 0) {
        fade += dt;
        if (CompareFloats(fade, 1.0f, GetEpsilon()) >= 0) {
            fade = 1.0f;
            fadeDirection = 0;
        }
    }
    const CComponentPlayerCircleDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (circle && def && owner) {
        circle->Flush();
        PlaceBlended(*circle, GroundTransform(owner->GetSmoothedPosition(), owner->GetSmoothedYaw(), def->scale));
    }
    // Stays 0 unless PlaceAimMark gets far enough to compute it, so a failed placement gives a
    // transparent mark.
    aimAlpha = 0.0f;
    if (aimMark && IsLocalPlayer()) {
        aimMark->Flush();
        aimPlaced = PlaceAimMark();
        const CClientWorld* world = owner->GetWorld();
        const IClient* client = world ? world->GetWorldClient() : nullptr;
        const bool mouseAiming = client && client->IsMouseAiming();
        // At 4 per second a full change takes a quarter of a second: with a dt of 0.1 the value
        // goes 0, 0.4, 0.8 and is then held at 1.
        mouseAimFade = Clamp(mouseAimFade + (mouseAiming ? kMouseAimFadeRate : -kMouseAimFadeRate) * dt, 0.0f, 1.0f);
    }
    SetColours(aimAlpha * mouseAimFade, false);
}

bool CComponentPlayerCircle::PlaceAimMark()
{
    Engine::CCamera* camera = Engine::GetActiveCamera();
    const CInputManager* input = GetInputManager();
    const CComponentPlayerCircleDef* def = Def();
    if (!camera || !input || !def)
        return false;
    const CVector2 cursor = input->GetCursorPosition();
    // Whole pixels; a cursor far outside any screen is refused by the ray.
    const float cx = Clamp(cursor.x, -1.0e6f, 1.0e6f);
    // The limits on both axes keep the casts to int32 below in range; converting a float too large
    // for the type is undefined.
    const float cy = Clamp(cursor.y, -1.0e6f, 1.0e6f);
    const CPlane ground{{0.0f, 1.0f, 0.0f}, 0.0f};
    CVector3 hit;
    if (!camera->ScreenPointToRay(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), ground, hit))
        return false;
    const CVector3& from = GetOwner()->GetSmoothedPosition();
    // Direction and distance are measured along the ground, without the height.
    CVector3 d(hit.x - from.x, 0.0f, hit.z - from.z);
    const float length = d.Length();
    // Negated so that NaN is refused along with zero; either would spoil the division that
    // follows.
    if (!(length > 0.0f))
        return false;
    d = d * (1.0f / length);
    const float half = def->aimScale.y * 0.5f;
    // The strength is the distance of the mark's centre from the character, held between 0 and 1.
    // With an aimScale.y of 4, half is 2: a cursor 2 units away gives 0, 2.5 gives 0.5, and 3 or
    // more gives 1.
    aimAlpha = Clamp(length - half, 0.0f, 1.0f);
    // Its far end touches the cursor.
    const CVector3 centre = CVector3(hit.x, 0.0f, hit.z) - d * half;
    aimMark->Refresh();
    // With x as the first argument, angle 0 points along +Z and a quarter turn along +X. For a
    // character at the origin, a cursor at z 10 and a half of 2, the centre lies at z 8.
    PlaceBlended(*aimMark, GroundTransform(centre, std::atan2(d.x, d.z), def->aimScale));
    return true;
}

void CComponentPlayerCircle::SetColours(float aimValue, bool immediate)
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    // Friendly by default, so without a match the neutral colour is shown at full strength.
    bool friendly = true;
    CColor colour = CClientMatchManager::GetNeutralColour();
    if (match && owner)
        colour = match->GetPlayerColour(owner->GetOwnerPlayerIndex(), owner->GetTeam(), &friendly);
    // The fade also runs for friendly players but is applied to hostile ones alone, so a hidden
    // friend keeps the circle.
    const float factor = friendly ? 1.0f : fade;
    // The alphas multiply: a colour alpha of 0.8 with a factor of 0.5 gives the circle 0.4, and an
    // aim value of 0.5 then gives the mark 0.2.
    auto set = [immediate](Engine::CEngineDecalWrapper& decal, const CColor& value) {
        if (immediate)
            decal.SetColorImmediate(value);
        else
            decal.SetColor(value);
    };
    if (circle)
        set(*circle, CColor(colour.r, colour.g, colour.b, colour.a * factor));
    if (aimMark && IsLocalPlayer())
        set(*aimMark, CColor(colour.r, colour.g, colour.b, colour.a * factor * aimValue));
}

void CComponentPlayerCircle::UpdateVisuals(float dt, float alpha)
{
    if (circle)
        circle->Interpolate(dt, alpha);
    if (aimMark && IsLocalPlayer())
        aimMark->Interpolate(dt, alpha);
}

void CComponentPlayerCircle::Render(bool rogueLike)
{
    if (rogueLike)
        return;
    if (circle)
        circle->Submit();
    // The decal object exists even while the cursor gives no position, hence the test of
    // aimPlaced.
    if (aimMark && aimPlaced && IsLocalPlayer())
        aimMark->Submit();
}

void CComponentPlayerCircle::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                           bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const CComponentPlayerCircleDef* def = Def();
    // The circle jumps to the position in the snapshot itself; the next Update goes back to the
    // smoothed one.
    if (teleported && circle && def) {
        float yaw = HalfToFloat(state.yaw);
        // A half float can decode to infinity or NaN, which would ruin the rotation.
        if (!std::isfinite(yaw))
            yaw = 0.0f;
        PlaceNow(*circle, GroundTransform(UnpackVector3Short(state.position), yaw, def->scale));
    }
    // Sets the direction; Update moves the value from wherever it stands. A player who reappears
    // at a fade of 0.6 is back at 1 after 0.4 seconds, and at an end already reached the direction
    // is 0.
    if (state.flags2 & SnapshotLayout::kWord1PlayerHidden)
        fadeDirection = fade > 0.0f ? -1 : 0;
    else
        fadeDirection = fade < 1.0f ? 1 : 0;
}
