#pragma once
// VISUALIZATION_EDITOR: the editor's model of an entity, following its
// smoothed position and yaw; its definition has no client part, so no set
// makes it in play. As a tool would hold it, it stores the visible flag and
// submits nothing.

#include "game/components/ClientComponent.h"

#include <cstdint>

namespace Engine {
class CEngineModelWrapper;
}

class CComponentVisualizationEditor : public IClientComponent {
public:
    CComponentVisualizationEditor(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentVisualizationEditor() override { CComponentVisualizationEditor::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION_EDITOR; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    Engine::CEngineModelWrapper* GetModel() const { return model; }
    bool IsVisible() const { return visible; }

private:
    Engine::CEngineModelWrapper* model = nullptr; // owned
    bool visible = true;
};
