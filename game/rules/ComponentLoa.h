#pragma once
// LOA: the chat of a player's own client; made only for the owner.

#include "game/components/ComponentDef.h"

#include <cstdint>

class CComponentLoaDef : public IComponentDef {
public:
    static constexpr const char* kLayout = "GUI/LoaChat.gui";

    explicit CComponentLoaDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LOA; }
    bool HasClientPart() const override { return true; }
    bool IsOwnerOnly() const override { return true; }
    // The chat layout; fails without it.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetLayoutHandle() const { return layoutHandle; }

private:
    std::int32_t layoutHandle = -1;
};
