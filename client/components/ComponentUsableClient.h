#pragma once
// USABLE: the base of the usable family. What a use does is the server's;
// the plain usable shows nothing and the usable kinds with something to
// show derive from it.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentUsableClient : public IClientComponent {
public:
    CComponentUsableClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentUsableClient() override { CComponentUsableClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    bool Init(std::uint32_t initValue) override { return IClientComponent::Init(initValue); }
    void Deinit() override { IClientComponent::Deinit(); }
    void Update(float dt) override { IClientComponent::Update(dt); }
};
