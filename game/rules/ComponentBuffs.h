#pragma once
// BUFFS: the buffs running on an entity, one list per kind. An exclusive
// kind keeps one buff active; the others wait behind it in the order they
// came. The owner's HUD hears of every change when the definition asks.

#include "core/defs/ParamMap.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/rules/Buff.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGameInfo;
struct SBuffInfo;

class CComponentBuffsDef : public IComponentDef {
public:
    explicit CComponentBuffsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BUFFS; }
    bool HasClientPart() const override { return true; }

    // The owner's client is told of every buff change.
    bool GetNotifyClientGui() const { return notifyClientGui; }

private:
    bool notifyClientGui = false;
};

class CComponentBuffs : public IComponent, public IWorldEventListener {
public:
    // Logic commands to the owner's HUD.
    static constexpr std::uint16_t kCommandAdded = 18;
    static constexpr std::uint16_t kCommandRefreshed = 19;
    static constexpr std::uint16_t kCommandRemoved = 20;
    static constexpr std::size_t kAddedSize = 12;
    static constexpr std::size_t kRefreshedSize = 12;
    static constexpr std::size_t kRemovedSize = 4;

    CComponentBuffs(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentBuffs() override { CComponentBuffs::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BUFFS; }
    // Counts the active buffs down and removes those that ran out.
    void Update(float dt) override;
    // Bit i of the buff word while a buff of definition i (below 32) is active.
    void WriteSnapshot(SNetEntityState& state) override;
    // Deactivates the active buffs, then deletes every buff.
    void Deinit() override;
    // The base's Init takes every buff of an earlier one down through Deinit.
    bool Init() override { return IComponent::Init(); }
    // Buffs end by their own time or their removal, not by the entity's events.
    void HandleEntityEvent(const SEntityEvent& event) override { IComponent::HandleEntityEvent(event); }
    void OnWorldEvent(const SWorldEvent&) override {}

    // A buff of the game info's definition from the source; -1 is unlimited.
    // Empty when the definition is unknown, the entity is dead or the
    // component is off. The same definition from the same source again
    // refreshes the buff it already has and gives its handle.
    virtual CHandle<CBuff> AddBuff(std::uint16_t sourceId, std::uint16_t definition, float duration,
                                   const CParamMap& params);
    // The same with the game info's record, whose index is the definition.
    CHandle<CBuff> AddBuff(const SBuffInfo* info, float duration, std::uint16_t sourceId,
                           const CParamMap& params = CParamMap());
    // Deactivates, deletes and hands the kind over to the next waiting buff;
    // nothing for an empty handle or another entity's buff.
    virtual void RemoveBuff(const CHandle<CBuff>& buff);

    // The active buffs, each once, in the order they became active.
    const std::vector<CBuff*>& GetBuffs() const { return running; }
    const std::map<std::int32_t, std::vector<std::unique_ptr<CBuff>>>& GetBuffsByKind() const { return byKind; }
    std::uint32_t GetBuffWord() const;

private:
    const CGameInfo* GameInfo() const;
    bool Refuses() const;
    void Start(CBuff& buff);
    // The oldest waiting buff of an exclusive kind with none active.
    void HandOver(std::int32_t kind);
    void Notify(std::uint16_t command, const std::uint8_t* bytes, std::size_t size) const;

    std::map<std::int32_t, std::vector<std::unique_ptr<CBuff>>> byKind;
    std::vector<CBuff*> running;
    std::uint16_t nextKey = 0;
};
