/*
 * Turns the entries of a BUFF block into buff grants, hands them to target entities and takes them
 * back again. Loading resolves each name to a definition owned by the game info, so that info has
 * to outlive the list. Applying writes two records that removal depends on: the buff handles under
 * the receiver's id, and the receiver in the affected list. Release walks that second list, but
 * only for a list marked CLEAN_ON_DESTROY.
 */
#include "game/actions/BuffList.h"

#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/Entity.h"

#include <algorithm>
#include <cstdio>

namespace {

// A null entity gives null, and so does an entity without the component, so callers need only one
// check.
CComponentBuffs* BuffsOf(CEntity* entity)
{
    return entity ? static_cast<CComponentBuffs*>(entity->GetComponent(COMPONENT_BUFFS)) : nullptr;
}

} // namespace

bool IBuffRegister::LoadBuffs(const DefinitionBlock::CDefNodeRef& block, const CGameInfo* gameInfo,
                              const std::string& archetypeName)
{
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef node = block.GetChildAt(i);
        const char* name = node.GetString("NAME", nullptr);
        const SBuffInfo* info = gameInfo && name ? gameInfo->FindBuffDef(name) : nullptr;
        if (!info) {
            // Without a game info nothing can be found, and that is reported once, by the result.
            if (gameInfo)
                std::fprintf(stderr, "BUFF of \"%s\": unknown buff \"%s\", entry skipped\n", archetypeName.c_str(),
                             name ? name : "");
            continue;
        }
        SBuffEntry entry;
        // Points into the game info's own table; the entry does not copy the definition.
        entry.buff = info;
        entry.time = node.GetFloat("TIME", -1.0f);
        entry.getTopOwner = node.GetBool("GET_TOP_OWNER", true);
        // The block's key is VALUE, while the buff reads it as MODIFIER. Absent numbers are stored
        // as -1, except the factor, which becomes 1.
        entry.params.SetFloat("MODIFIER", node.GetFloat("VALUE", -1.0f));
        entry.params.SetFloat("DAMAGE", node.GetFloat("DAMAGE", -1.0f));
        entry.params.SetFloat("DAMAGE_TIME", node.GetFloat("DAMAGE_TIME", -1.0f));
        entry.params.SetBool("INHERIT_DAMAGE", node.GetBool("INHERIT_DAMAGE", false));
        entry.params.SetFloat("DAMAGE_FACTOR", node.GetFloat("DAMAGE_FACTOR", 1.0f));
        entry.params.SetBool("POISON", node.GetBool("POISON", false));
        entry.params.SetBool("FIRE", node.GetBool("FIRE", false));
        entries.push_back(std::move(entry));
    }
    // Entries add up over repeated loads, but the flag is replaced by the latest block, and
    // becomes false when the key is absent.
    cleanOnDestroy = block.GetBool("CLEAN_ON_DESTROY", false);
    // Skipped entries do not make the load fail.
    return gameInfo != nullptr;
}

// Only the grants and the flag go over. The applied and affected records stay behind, so each
// holder takes back just what it gave itself. Copying twice into the same register doubles its
// entries.
void IBuffRegister::CopyBuffsTo(IBuffRegister& other) const
{
    other.entries.insert(other.entries.end(), entries.begin(), entries.end());
    other.cleanOnDestroy = cleanOnDestroy;
}

void IBuffRegister::ApplyBuffs(const CHandle<CEntity>& source, const CHandle<CEntity>& target)
{
    CEntity* receiver = target.Get();
    CComponentBuffs* buffs = BuffsOf(receiver);
    if (!buffs)
        return;
    // A source gone before its buffs land credits no one.
    const CEntity* giver = source.Get();
    for (const SBuffEntry& entry : entries) {
        // Id 0 stands for no source.
        std::uint16_t sourceId = 0;
        if (giver)
            sourceId = entry.getTopOwner ? giver->GetRootId() : giver->GetId();
        const CHandle<CBuff> buff = buffs->AddBuff(entry.buff, entry.time, sourceId, entry.params);
        if (!buff.IsValid())
            continue;
        // Both records grow together: three accepted buffs give three handles under the receiver's
        // id and the receiver three times in the affected list.
        applied[receiver->GetId()].push_back(buff);
        affected.push_back(target);
    }
}

void IBuffRegister::RemoveBuffsFrom(const CHandle<CEntity>& target, bool forget)
{
    CEntity* receiver = target.Get();
    if (!receiver)
        return;
    const auto found = applied.find(receiver->GetId());
    if (found != applied.end()) {
        if (CComponentBuffs* buffs = BuffsOf(receiver)) {
            for (const CHandle<CBuff>& buff : found->second)
                buffs->RemoveBuff(buff);
        }
        // Erased even if the receiver no longer has the component, so a repeated visit for the
        // same target finds nothing to remove.
        applied.erase(found);
    }
    if (forget) {
        const auto place = std::find(affected.begin(), affected.end(), target);
        if (place != affected.end())
            affected.erase(place);
    }
}

void IBuffRegister::RemoveAllBuffs()
{
    // A target listed three times loses its buffs on the first visit, and the other two do
    // nothing. Forget must be false here, since erasing from the list would invalidate this loop's
    // iterators.
    for (const CHandle<CEntity>& target : affected)
        RemoveBuffsFrom(target, false);
    affected.clear();
}

// Can be called again, as from an owner's Deinit and then the destructor: the second call finds
// the affected list empty.
void IBuffRegister::ReleaseBuffs()
{
    if (cleanOnDestroy)
        RemoveAllBuffs();
}
