#pragma once
// VISUALIZATION_EDITOR: the editor's model of an entity; its definition has no client part, so no set makes it.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentVisualizationEditor : public IClientComponent {
public:
    CComponentVisualizationEditor(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION_EDITOR; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

protected:
    std::int32_t editorValue = 1;
};
