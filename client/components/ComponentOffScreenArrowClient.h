#pragma once
// OFFSCREEN_ARROW: an arrow at the screen's edge toward the entity.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/rules/ClientMatchLinks.h"

#include <cstdint>
#include <memory>

class CComponentOffScreenArrowDef;
class COffScreenArrow;
class IArrowView;
class IScreenCanvas;

class CComponentOffScreenArrowClient : public IClientComponent, public IOffScreenArrowOwner {
public:
    CComponentOffScreenArrowClient(CClientEntity* owner, const IComponentDef* def);
    ~CComponentOffScreenArrowClient() override;

    EComponentType GetType() const override { return COMPONENT_OFFSCREEN_ARROW; }

    // Fails when the definition's arrow texture cannot be had.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void RenderAlways(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    // The entity's position; always true.
    bool GetArrowTarget(CVector3& out, int ownerData) override;

    bool IsShown() const { return show; }
    const COffScreenArrow* GetArrow() const { return arrow.get(); }

protected:
    // The game camera and the engine's canvas unless a test gives its own.
    virtual std::unique_ptr<IArrowView> MakeView();
    virtual IScreenCanvas* Canvas();

private:
    const CComponentOffScreenArrowDef* Def() const;
    void RefreshColours();

    std::unique_ptr<COffScreenArrow> arrow;
    bool show = false;
};
