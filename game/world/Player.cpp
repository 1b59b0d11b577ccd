#include "game/world/Player.h"

#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "core/math/Matrix44.h"
#include "game/components/ComponentCustomization.h"
#include "game/components/ComponentLevel.h"
#include "game/components/ComponentLevelStats.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameRuleSet.h"
#include "game/rules/MatchManager.h"
#include "game/session/Server.h"
#include "game/session/VectorPacking.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kFactionPlayers = 1;
constexpr float kDoorTimerTolerance = 1e-5f;

// A half whose exponent is all ones is infinite or NaN.
std::uint16_t FiniteHalfOrZero(std::uint16_t half) { return (half & 0x7C00u) == 0x7C00u ? 0 : half; }

void BuildOrthographic(CFrustum& frustum, const CVector3& centre, float size)
{
    CMatrix44 placement;
    placement.SetLookAtDefaultUp(CVector3(centre.x, 1.0f, centre.z), CVector3(centre.x, 0.0f, centre.z));
    frustum.SetOrthographic(placement, size, CPlayer::kAspect, -1.0f, 1.0f);
}

CComponentTakeDamage* TakeDamageOf(CEntity& entity)
{
    return static_cast<CComponentTakeDamage*>(entity.GetComponent(COMPONENT_TAKE_DAMAGE));
}

CComponentInventory* InventoryOf(CEntity& entity)
{
    return static_cast<CComponentInventory*>(entity.GetComponent(COMPONENT_INVENTORY));
}

} // namespace

CPlayer::CPlayer(CPlayerList* owner, std::uint32_t slotIndex) : slot(slotIndex), list(owner) {}

CPlayer::~CPlayer() { Shutdown(); }

CWorld* CPlayer::GetWorld() const { return list ? list->GetWorld() : nullptr; }

CEntity* CPlayer::Avatar() const { return avatar.Get(); }

bool CPlayer::Init(bool active)
{
    Shutdown();
    initialised = CreateAvatar();
    if (!initialised)
        return false;
    SetState(active ? PLAYER_STATE_ACTIVE : PLAYER_STATE_INACTIVE);
    if (CWorld* world = GetWorld())
        world->AddWorldEventListener(this);
    return true;
}

void CPlayer::Shutdown()
{
    CWorld* world = GetWorld();
    if (world)
        world->RemoveWorldEventListener(this);
    if (Avatar() && world && world->GetEntityManager())
        world->GetEntityManager()->DestroyEntityByHandle(avatar, false, false);
    avatar = CHandle<CEntity>();
    initialised = false;
}

bool CPlayer::CreateAvatar()
{
    CWorld* world = GetWorld();
    CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return false;
    std::uint8_t team = kFactionPlayers;
    const CMatchManager* match = world->GetMatchManager();
    if (match && match->HasPlayerTeams()) {
        const int teams = match->GetTeamCount();
        const std::uint32_t index = teams != 0 ? slot % static_cast<std::uint32_t>(teams) : slot % 8u;
        team = static_cast<std::uint8_t>(index * 16u + kFactionPlayers);
    }
    avatar = entities->SpawnEntity(team, "PLAYER", CVector3(), CVector3(), CHandle<CEntity>(), -1,
                                   CComponentParamsMap(), 0, false, 0, 0);
    if (Avatar() == nullptr)
        return false;
    AssignSlot();
    return true;
}

void CPlayer::AssignSlot()
{
    if (CEntity* entity = Avatar())
        entity->SetOwnerPlayerIndex(static_cast<std::uint8_t>(slot));
}

void CPlayer::Update(float dt)
{
    previousInput = input;
    timeInState += dt;
    switch (state) {
    case PLAYER_STATE_INACTIVE: UpdateInactive(); break;
    case PLAYER_STATE_ACTIVE: UpdateActive(); break;
    case PLAYER_STATE_DEAD: UpdateDead(); break;
    }
    doorTimer = std::max(doorTimer - dt, 0.0f);
    visibilityBuilt = false;
    relevanceBuilt = false;
}

void CPlayer::UpdateInactive()
{
    if (CEntity* entity = Avatar())
        entity->SetActive(false, 0.0f);
}

void CPlayer::UpdateActive()
{
    previousRoom = room;
    room = kNoRoom;
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    entity->SetActive(true, 0.0f);
    CWorld* world = GetWorld();
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    if (dungeon == nullptr)
        return;
    const CVector3& at = entity->GetPosition();
    const float h = kFootprintHalfSize;
    const CVector3 corners[4] = {at + CVector3(-h, 0.0f, -h), at + CVector3(h, 0.0f, -h), at + CVector3(h, 0.0f, h),
                                 at + CVector3(-h, 0.0f, h)};
    room = dungeon->GetRoomIdAt(corners[0]);
    for (int i = 1; i < 4 && room != kNoRoom; ++i) {
        if (dungeon->GetRoomIdAt(corners[i]) != room)
            room = kNoRoom;
    }
}

void CPlayer::UpdateDead()
{
    CWorld* world = GetWorld();
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    CEntity* entity = Avatar();
    if (entity == nullptr || match == nullptr || !match->RespawnsPlayers())
        return;
    if (timeInState >= kFollowKillerTime && killer.Get() != nullptr) {
        SetViewEntity(killer);
        killer = CHandle<CEntity>();
    }
    if (timeInState >= kRespawnTime) {
        Respawn(entity->GetPosition());
        ResetView();
    }
}

void CPlayer::OnWorldEvent(const SWorldEvent& event)
{
    CEntity* entity = Avatar();
    if (entity == nullptr || static_cast<std::int32_t>(entity->GetId()) != event.param)
        return;
    if (event.type == WORLD_EVENT_PLAYER_RESURRECT) {
        ResetView();
        SetState(PLAYER_STATE_ACTIVE);
    } else if (event.type == WORLD_EVENT_PLAYER_DEAD) {
        CWorld* world = GetWorld();
        CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
        // An id beyond 16 bits names no entity.
        killer = entities && event.value >= 0 && event.value <= 0xFFFF
                     ? entities->GetEntityById(static_cast<std::uint16_t>(event.value))
                     : CHandle<CEntity>();
        SetState(PLAYER_STATE_DEAD);
    }
}

void CPlayer::SetState(EPlayerState next)
{
    if (CEntity* entity = Avatar())
        entity->SetActive(next != PLAYER_STATE_INACTIVE, 0.0f);
    state = next;
    timeInState = 0.0f;
}

void CPlayer::SetInput(const SPlayerInput& record)
{
    previousInput = input;
    input = record;
    // A client's NaN or infinite angle must not become a NaN velocity or yaw.
    input.moveAngle = FiniteHalfOrZero(input.moveAngle);
    input.facingAngle = FiniteHalfOrZero(input.facingAngle);
    input.fireAngle = FiniteHalfOrZero(input.fireAngle);
}

void CPlayer::ApplyPlayerInfo(const SProfileData& info, bool rebuild)
{
    doorTimer = 0.0f;
    name.assign(info.nickname, std::find(info.nickname, info.nickname + SProfileData::kNicknameUnits, u'\0'));
    profile.Assign(info);
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    CWorld* world = GetWorld();
    CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    if (entities)
        avatar = entities->RebuildEntity(entity->GetId(), rebuild);
    ResetView();
    entity = Avatar();
    if (entity) {
        AssignSlot();
        if (auto* customization = dynamic_cast<CComponentCustomization*>(entity->GetComponent(COMPONENT_CUSTOMIZATION))) {
            const auto choice = static_cast<std::uint32_t>(profile.selectedMask);
            customization->SetAttachable1(choice);
            customization->SetAttachable2(choice);
            customization->SetTexture1(choice);
            customization->SetTexture2(choice);
        }
        if (CComponentInventory* inventory = InventoryOf(*entity)) {
            inventory->SetGold(std::min(profile.gold, kMaxGold));
            inventory->SetMedals(std::min(profile.medals, kMaxMedals));
        }
        if (CComponentTakeDamage* damage = TakeDamageOf(*entity))
            damage->ResetHealth();
    }
    if (CGameRuleSet* rules = world ? world->GetRuleSet() : nullptr) {
        rules->RemovePlayerRules(static_cast<int>(slot));
        rules->AddPlayerRules(static_cast<int>(slot), profile);
    }
    ApplyGodAndSkills();
}

void CPlayer::ApplyGodAndSkills()
{
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    const std::uint8_t god = profile.selectedGod;
    if (auto* level = dynamic_cast<CComponentLevel*>(entity->GetComponent(COMPONENT_LEVEL))) {
        std::vector<std::uint8_t> skills;
        if (god < SProfileData::kGodCount) {
            for (std::uint8_t i = 0; i < SProfileData::kSkillsPerGod; ++i) {
                if (profile.godSkillUnlocked[god * SProfileData::kSkillsPerGod + i] != 0)
                    skills.push_back(i);
            }
        }
        level->AssignSkills(god, skills);
    }
    // The index comes from the client: CreateLoa refuses one past the game
    // info's gods.
    if (auto* loa = static_cast<CComponentLoa*>(entity->GetComponent(COMPONENT_LOA)))
        loa->CreateLoa(god);
}

void CPlayer::Place(const CVector3& position, bool reset)
{
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    CWorld* world = GetWorld();
    entity->SetStageIndex(world ? world->GetStageIndex() : -1);
    entity->Teleport(position);
    entity->SetDirectionIndex(0);
    entity->SetDirectionDelayed(0);
    entity->MarkAllHistoryDirty();
    if (CComponentTakeDamage* damage = reset ? TakeDamageOf(*entity) : nullptr)
        damage->SetContactImmunity(kContactImmunity);
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    std::int32_t found = kNoRoom;
    if (dungeon && dungeon->GetWidth() > 0 && dungeon->GetHeight() > 0) {
        // The cell under the position, clamped into the grid.
        const auto clampIndex = [](float value, std::int32_t size) {
            const float cell = std::floor(value / 2.0f);
            if (!(cell >= 0.0f))
                return 0;
            return cell >= static_cast<float>(size - 1) ? size - 1 : static_cast<std::int32_t>(cell);
        };
        const std::int32_t x = clampIndex(position.x, dungeon->GetWidth());
        const std::int32_t y = clampIndex(position.z, dungeon->GetHeight());
        const std::int32_t id = dungeon->GetRoomIdAt(CVector3(x * 2.0f + 1.0f, 0.0f, y * 2.0f + 1.0f));
        if (id >= 0)
            found = id;
    }
    room = previousRoom = found;
}

void CPlayer::Respawn(const CVector3& position)
{
    CVector3 at = position;
    if (CEntity* entity = Avatar()) {
        if (list)
            list->PickSpawnPoint(entity->GetTeam(), at);
    }
    Revive(at);
}

void CPlayer::Revive(const CVector3& position)
{
    if (CEntity* entity = Avatar()) {
        // The purse survives the rebuild.
        if (const CComponentInventory* inventory = InventoryOf(*entity)) {
            profile.gold = inventory->GetGold();
            profile.medals = inventory->GetMedals();
        }
        if (CComponentTakeDamage* damage = TakeDamageOf(*entity))
            damage->SetContactImmunity(kContactImmunity);
    }
    const SProfileData own = profile;
    ApplyPlayerInfo(own, true);
    if (CEntity* entity = Avatar())
        entity->Teleport(position);
    SetState(PLAYER_STATE_ACTIVE);
}

void CPlayer::Resync()
{
    AssignSlot();
    if (state == PLAYER_STATE_DEAD)
        state = PLAYER_STATE_ACTIVE;
}

const CFrustum& CPlayer::GetVisibilityFrustum()
{
    if (!visibilityBuilt) {
        if (const CEntity* entity = Avatar())
            BuildOrthographic(visibilityFrustum, entity->GetPosition(), kVisibilitySize);
        visibilityBuilt = true;
    }
    return visibilityFrustum;
}

void CPlayer::BuildRelevanceFrustums()
{
    if (relevanceBuilt)
        return;
    const CEntity* centre = viewEntity.Get();
    if (centre == nullptr)
        centre = Avatar();
    if (centre) {
        BuildOrthographic(viewFrustum, centre->GetPosition(), kViewSize);
        BuildOrthographic(focusViewFrustum, centre->GetPosition(), kFocusViewSize);
        BuildOrthographic(farViewFrustum, centre->GetPosition(), kFarViewSize);
    }
    relevanceBuilt = true;
}

const CFrustum& CPlayer::GetViewFrustum()
{
    BuildRelevanceFrustums();
    return viewFrustum;
}

const CFrustum& CPlayer::GetFocusViewFrustum()
{
    BuildRelevanceFrustums();
    return focusViewFrustum;
}

const CFrustum& CPlayer::GetFarViewFrustum()
{
    BuildRelevanceFrustums();
    return farViewFrustum;
}

bool CPlayer::GetFiringDirection(CVector2& out) const
{
    if (state != PLAYER_STATE_ACTIVE || !(input.GetFireAmount() > GetStickDeadZone()))
        return false;
    const float radians = input.GetFacingAngle() * (3.14159265358979f / 180.0f);
    out = CVector2(std::sin(radians), std::cos(radians));
    return true;
}

void CPlayer::ResetClientChannels()
{
    CWorld* world = GetWorld();
    IServer* server = world ? world->GetServer() : nullptr;
    if (IServerClient* client = server ? server->GetClient(static_cast<std::uint8_t>(slot)) : nullptr)
        client->ResetChannels();
}

void CPlayer::SetViewEntity(const CHandle<CEntity>& handle)
{
    if (handle == viewEntity)
        return;
    viewEntity = handle;
    ResetClientChannels();
    visibilityBuilt = false;
    relevanceBuilt = false;
}

void CPlayer::ResetView()
{
    if (viewEntity.Get() != nullptr) {
        viewEntity = CHandle<CEntity>();
        ResetClientChannels();
        visibilityBuilt = false;
        relevanceBuilt = false;
    }
    killer = CHandle<CEntity>();
}

void CPlayer::WriteState(SNetOwnerEntry& record) const
{
    if (state == PLAYER_STATE_DEAD)
        record.flags |= SNetOwnerEntry::kFlagDead;
    if (doorTimer > kDoorTimerTolerance)
        record.flags |= SNetOwnerEntry::kFlagDoorTimer;
    record.mapNode = mapNode;
    record.selectedMask = GetSelectedMask();
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    entity->WriteOwnerData(record);
}

void CPlayer::WriteViewEntityId(std::uint16_t& id) const
{
    if (const CEntity* view = viewEntity.Get())
        id = view->GetId();
    else if (const CEntity* entity = Avatar())
        id = entity->GetId();
    else
        id = 0xFFFF;
}

void CPlayer::GetLevelStats(SScoreCounters& out) const
{
    out = SScoreCounters();
    CEntity* entity = Avatar();
    if (entity == nullptr)
        return;
    if (const auto* stats = dynamic_cast<const CComponentLevelStats*>(entity->GetComponent(COMPONENT_LEVEL_STATS)))
        out = stats->GetLevelStats();
}
