#pragma once
// BUFFS: the buffs running on an entity.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"
#include "game/world/WorldStandins.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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
    CComponentBuffs(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentBuffs() override { CComponentBuffs::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BUFFS; }
    // Deletes every buff.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

    // Duration -1 is unlimited. Stand-in (WorldStandins.cpp): keeps a CBuff
    // recording the request under the definition's index (name empty and
    // kind -1 for a missing definition).
    virtual CHandle<CBuff> AddBuff(const SBuffInfo* info, float duration, std::uint16_t owner);
    virtual void RemoveBuff(const CHandle<CBuff>& buff);
    // The buffs that Update runs, each once, in the order they came.
    const std::vector<CBuff*>& GetBuffs() const { return running; }
    const std::map<std::int32_t, std::vector<std::unique_ptr<CBuff>>>& GetBuffsByKind() const { return byKind; }

private:
    std::map<std::int32_t, std::vector<std::unique_ptr<CBuff>>> byKind;
    std::vector<CBuff*> running;
};
