/*
 * Files timed effects on an entity by kind and keeps a second list, running, of the active ones,
 * which points into the owning lists. AddBuff refreshes a match or files a new buff, then starts
 * it unless its exclusive kind is occupied. Update ticks the running ones and sends the expired
 * through RemoveBuff, after which HandOver starts the next in line. A buff has to leave running
 * before byKind deletes it, or a dead pointer would stay behind.
 */
#include "game/rules/ComponentBuffs.h"

#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/GameInfo.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>

namespace {

void PutU16(std::uint8_t* out, std::uint16_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutI32(std::uint8_t* out, std::int32_t value)
{
    // Shifted as unsigned, low byte first, so a negative value goes out as its two's complement
    // bits: -1 becomes four bytes of 255.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Tenths of a second for the HUD; -1 stays unlimited.
std::int32_t Tenths(float seconds)
{
    if (seconds < 0.0f)
        return -1;
    // Rounded to the nearest tenth, so 2.54 seconds gives 25. The cap lies below the int32 limit
    // of 2147483647, so a huge duration cannot overflow the cast.
    return static_cast<std::int32_t>(std::lround(std::min(seconds * 10.0f, 2.0e9f)));
}

} // namespace

bool CComponentBuffsDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    notifyClientGui = params.GetBool("NOTIFY_CLIENT_GUI", false);
    SetLoaded(ok);
    return ok;
}

const CGameInfo* CComponentBuffs::GameInfo() const
{
    const CArchetypeManager* manager = GetDef() ? GetDef()->GetArchetypeManager() : nullptr;
    return manager ? manager->GetGameInfo() : nullptr;
}

bool CComponentBuffs::Refuses() const
{
    CEntity* entity = GetEntity();
    if (entity == nullptr || !IsEnabled())
        return true;
    const auto* health = dynamic_cast<const CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE));
    return health != nullptr && health->IsDead();
}

CHandle<CBuff> CComponentBuffs::AddBuff(std::uint16_t sourceId, std::uint16_t definition, float duration,
                                        const CParamMap& params)
{
    const CGameInfo* info = GameInfo();
    const SBuffInfo* record = info ? info->GetBuffDef(definition) : nullptr;
    // Tested before byKind is indexed, since operator[] would leave an empty list behind for a
    // refused call.
    if (record == nullptr || Refuses())
        return CHandle<CBuff>();
    const std::int32_t kind = record->buffType;
    std::vector<std::unique_ptr<CBuff>>& kept = byKind[kind];
    for (const std::unique_ptr<CBuff>& buff : kept) {
        if (buff->GetDefinition() != definition || buff->GetSourceId() != sourceId)
            continue;
        buff->Refresh(duration);
        // Entity id in bytes 0 to 1, key in 2 to 3, tenths left in 8 to 11; bytes 4 to 7 stay
        // zero.
        std::uint8_t bytes[kRefreshedSize] = {};
        PutU16(bytes, GetEntity()->GetId());
        PutU16(bytes + 2, buff->GetKey());
        PutI32(bytes + 8, Tenths(buff->GetRemaining()));
        Notify(kCommandRefreshed, bytes, sizeof bytes);
        return buff->GetHandle();
    }

    CEntity* entity = GetEntity();
    const CEntityManager* entities = entity->GetEntityManager();
    const CHandle<CEntity> source = entities ? entities->GetEntityById(sourceId) : CHandle<CEntity>();
    kept.push_back(CreateBuff(record->buffType, entity->GetHandle(), sourceId, source, definition, duration, params));
    CBuff& buff = *kept.back();
    // The key names this buff in the later refreshed and removed commands. The 16-bit counter goes
    // from 65535 back to 0.
    buff.SetKey(nextKey++);
    const CHandle<CBuff> handle = buff.GetHandle();

    std::uint8_t bytes[kAddedSize] = {};
    PutU16(bytes, entity->GetId());
    PutU16(bytes + 2, buff.GetKey());
    PutU16(bytes + 4, definition);
    PutI32(bytes + 8, Tenths(buff.GetRemaining()));
    Notify(kCommandAdded, bytes, sizeof bytes);

    // The range stops before the last element, which is the new buff itself. With A active in an
    // exclusive kind, a new B waits; in a kind that is not exclusive both run.
    const bool waits = buff.IsExclusive() && std::any_of(kept.begin(), kept.end() - 1, [](const auto& other) {
                           return other->IsActive();
                       });
    if (!waits)
        Start(buff);
    return handle;
}

CHandle<CBuff> CComponentBuffs::AddBuff(const SBuffInfo* info, float duration, std::uint16_t sourceId,
                                        const CParamMap& params)
{
    if (info == nullptr || info->index < 0)
        return CHandle<CBuff>();
    // A record of another game info with the same index is not this one's.
    const CGameInfo* own = GameInfo();
    // The pointer comparison also catches an index beyond 16 bits: 65537 is cut to 1, and the
    // record found there is a different one.
    if (own == nullptr || own->GetBuffDef(static_cast<std::uint16_t>(info->index)) != info)
        return CHandle<CBuff>();
    return AddBuff(sourceId, static_cast<std::uint16_t>(info->index), duration, params);
}

void CComponentBuffs::Start(CBuff& buff)
{
    running.push_back(&buff);
    buff.Activate();
}

void CComponentBuffs::RemoveBuff(const CHandle<CBuff>& handle)
{
    CBuff* removed = handle.Get();
    if (removed == nullptr)
        return;
    const auto list = byKind.find(removed->GetKind());
    if (list == byKind.end())
        return;
    // Compared by address, so a buff owned by another component is not found and nothing changes.
    const auto place = std::find_if(list->second.begin(), list->second.end(),
                                    [&](const std::unique_ptr<CBuff>& kept) { return kept.get() == removed; });
    if (place == list->second.end())
        return;
    // Out of the lists first: what the deactivation sets off finds it gone.
    std::unique_ptr<CBuff> owned = std::move(*place);
    list->second.erase(place);
    const std::int32_t kind = removed->GetKind();
    if (list->second.empty())
        byKind.erase(list);
    // A waiting buff is not in running, and this then erases nothing.
    std::erase(running, removed);
    removed->Deactivate();

    if (CEntity* entity = GetEntity()) {
        std::uint8_t bytes[kRemovedSize] = {};
        PutU16(bytes, entity->GetId());
        PutU16(bytes + 2, removed->GetKey());
        Notify(kCommandRemoved, bytes, sizeof bytes);
    }
    owned.reset();
    HandOver(kind);
}

// With A active and B and C waiting, removing A starts B, while removing C changes nothing because
// A is still active.
void CComponentBuffs::HandOver(std::int32_t kind)
{
    const auto list = byKind.find(kind);
    if (list == byKind.end() || BuffTypeIsExclusive(kind) == 0)
        return;
    for (const std::unique_ptr<CBuff>& buff : list->second) {
        if (buff->IsActive())
            return;
    }
    // New buffs are appended, so the front is the oldest; RemoveBuff drops emptied lists, so there
    // is one.
    Start(*list->second.front());
}

void CComponentBuffs::Update(float dt)
{
    IComponent::Update(dt);
    // Handles: a buff's work may remove others.
    std::vector<CHandle<CBuff>> active;
    // A successor started during this pass is not in the copy and gets its first Update in the
    // next call. Waiting buffs are not in running, so they are not updated.
    active.reserve(running.size());
    for (CBuff* buff : running)
        active.push_back(buff->GetHandle());
    for (const CHandle<CBuff>& handle : active) {
        if (CBuff* buff = handle.Get())
            buff->Update(dt);
        // Looked up again because the update may have removed the buff itself.
        if (const CBuff* buff = handle.Get(); buff != nullptr && buff->IsExpired())
            RemoveBuff(handle);
    }
}

std::uint32_t CComponentBuffs::GetBuffWord() const
{
    std::uint32_t word = 0;
    // Definitions 0 and 3 give 9; the same definition from two sources sets one bit. Larger ones
    // are left out, as shifting a 32-bit value by 32 or more is undefined.
    for (const CBuff* buff : running) {
        if (buff->GetDefinition() < 32)
            word |= 1u << buff->GetDefinition();
    }
    return word;
}

void CComponentBuffs::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    state.*SnapshotLayout::kBuff = GetBuffWord();
}

void CComponentBuffs::Notify(std::uint16_t command, const std::uint8_t* bytes, std::size_t size) const
{
    const auto* def = dynamic_cast<const CComponentBuffsDef*>(GetDef());
    CEntity* entity = GetEntity();
    if (def == nullptr || !def->GetNotifyClientGui() || entity == nullptr)
        return;
    const CEntityManager* entities = entity->GetEntityManager();
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    if (IServer* server = world ? world->GetServer() : nullptr)
        server->SendLogicCommandToOwner(entity->GetOwnerPlayerIndex(), command, bytes,
                                        static_cast<std::uint32_t>(size));
}

void CComponentBuffs::Deinit()
{
    // Undone while every buff is still filed; effects find their components
    // through the entity and skip the ones already gone. Handles, since a
    // deactivation may remove other buffs.
    std::vector<CHandle<CBuff>> active;
    active.reserve(running.size());
    for (CBuff* buff : running)
        active.push_back(buff->GetHandle());
    running.clear();
    for (const CHandle<CBuff>& handle : active) {
        if (CBuff* buff = handle.Get())
            buff->Deactivate();
    }
    // Waiting buffs are not in the copy above and are deleted here without a Deactivate.
    byKind.clear();
    IComponent::Deinit();
}
