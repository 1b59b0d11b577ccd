#pragma once
// OFFSCREEN_ARROW: the arrow at the screen's edge that points to an entity
// out of view, with an optional icon inside it.

#include "core/math/Color.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <string>

class CComponentOffScreenArrowDef : public IComponentDef {
public:
    explicit CComponentOffScreenArrowDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_OFFSCREEN_ARROW; }
    bool HasClientPart() const override { return true; }
    // Both textures, when named, through the texture manager.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetArrowTexture() const { return arrowTexture; }
    const std::string& GetIconTexture() const { return iconTexture; }
    // -1 until AcquireResources, and for an empty name.
    std::int32_t GetArrowTextureHandle() const { return arrowTextureHandle; }
    std::int32_t GetIconTextureHandle() const { return iconTextureHandle; }
    const CColor& GetArrowColor() const { return arrowColor; }
    const CColor& GetIconColor() const { return iconColor; }
    bool GetOnlyIfQuestComplete() const { return onlyIfQuestComplete; }
    bool GetUseTeamColor() const { return useTeamColor; }

private:
    std::string arrowTexture = "Textures/GUI/OffScreenArrow.tex";
    std::string iconTexture;
    std::int32_t arrowTextureHandle = -1;
    std::int32_t iconTextureHandle = -1;
    CColor arrowColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor iconColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool onlyIfQuestComplete = false;
    bool useTeamColor = false;
};

class CComponentOffScreenArrow : public IComponent {
public:
    CComponentOffScreenArrow(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_OFFSCREEN_ARROW; }
    // Shown unless the arrow waits for the quest.
    bool Init() override;
    // An arrow that waits for the quest shows once the level has no quest
    // running.
    void Update(float dt) override;
    void WriteSnapshot(SNetEntityState& state) override;

    bool IsShown() const { return shown; }

private:
    bool shown = true;
};
