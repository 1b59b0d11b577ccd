#pragma once
// LOA: the god of a player, and the chat of a player's own client (made
// only for the owner).

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/WorldEvent.h"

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

class ILoa;

class CComponentLoa : public IComponent, public IWorldEventListener {
public:
    // God messages (command 43): the charge is full, the god acts.
    static constexpr std::uint16_t kGodMessageCommand = 43;
    static constexpr std::uint32_t kMessagePleased = 0;
    static constexpr std::uint32_t kMessageActs = 1;
    static constexpr std::uint8_t kNoGod = 255;
    // The god whose help is the holder's frenzy.
    static constexpr const char* kFrenzyGod = "Lenglensou";

    CComponentLoa(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentLoa() override { CComponentLoa::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_LOA; }
    bool Init() override;
    // Stops and deletes the god.
    void Deinit() override;
    void Update(float dt) override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    void OnWorldEvent(const SWorldEvent& event) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // Byte 107: the god's index, 255 without one; the god writes its charge.
    void WriteSpawnData(SNetPlayerBlock& block) override;
    void WriteOwnerData(SNetOwnerEntry& entry) override;

    // The god of the index, after the previous one is stopped and deleted;
    // an index past the game info's gods changes nothing.
    void CreateLoa(std::uint8_t godIndex);
    const ILoa* GetLoa() const { return loa; }
    // A charge for the held god (nothing without one).
    void AddCharge(float amount);
    std::uint8_t GetGodIndex() const { return godIndex; }
    // The held god's charge (0 without one), and its new value.
    float GetLoaValue() const;
    void StartLoa(float value);
    // The god's help for a cost out of its charge: false (and nothing spent)
    // without a god or with less charge than the cost.
    bool InvokeLoa(float cost);
    // Whether the held god reports its holder dead.
    bool HasGodDied() const;
    // Command 43 with the message index to the holder's player.
    void SendGodMessage(std::uint32_t index) const;

private:
    void DeleteLoa();

    ILoa* loa = nullptr; // owned
    std::uint8_t godIndex = 0;
    bool worldListener = false;
};
