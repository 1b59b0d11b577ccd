#pragma once
// SHOCKWAVE: a growing wave that runs actions on what it reaches.

#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"

#include <vector>

class CComponentShockwaveDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentShockwaveDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentShockwaveDef() override { CComponentShockwaveDef::Clear(); }

    // The ACTIONS list gives the result; RADIUS, TIME and SAME_TEAM are read
    // only when it loaded.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }
    bool HasClientPart() const override { return true; }
    // The resources of the action list.
    bool AcquireResources() override { return IActionDefHandler::AcquireResources(); }
    void ReleaseResources() override { IActionDefHandler::ReleaseResources(); }

    float GetRadius() const { return radius; }
    float GetTime() const { return time; }
    bool AffectsSameTeam() const { return sameTeam; }

private:
    float radius = 10.0f;
    float time = 0.5f;
    bool sameTeam = false;
};

// A ring growing to RADIUS over TIME that runs the action list once on each
// opposing (or, with SAME_TEAM, own-team) character it reaches; it keeps
// collecting at full size.
class CComponentShockwave : public IComponent, public IActionHandler {
public:
    CComponentShockwave(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentShockwave() override { CComponentShockwave::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }
    // The actions from the definition's list, unseeded.
    bool Init() override;
    // Deletes the actions.
    void Deinit() override;
    void Update(float dt) override;
    void DebugDraw(IDbgDraw& drawer) override;

    // RADIUS times the share of TIME gone by.
    float GetCurrentRadius() const;
    const std::vector<CHandle<CEntity>>& GetReached() const { return alreadyHit; }

private:
    std::vector<CHandle<CEntity>> alreadyHit;
    float elapsed = 0.0f;
};
