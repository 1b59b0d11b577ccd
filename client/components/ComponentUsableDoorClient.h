#pragma once
// USABLE_DOOR: a door opened by use. While the server readies the way on
// for the player who used it, a waiting box says so.

#include "client/components/ComponentUsableClient.h"
#include "gui/MsgBox.h"

#include <cstdint>

class CComponentUsableDoorClient : public CComponentUsableClient, public GUI::IMsgBoxOpener {
public:
    static constexpr std::int32_t kShowCommand = 21;
    static constexpr std::int32_t kHideCommand = 23;
    static constexpr const char* kWaitingText = "TEXT_CONNECTING";
    static constexpr std::int32_t kBoxKind = 4;

    CComponentUsableDoorClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}
    ~CComponentUsableDoorClient() override { CComponentUsableDoorClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;

    // The box waits for the server; the player's answer changes nothing.
    void OnMsgBoxResult(GUI::CMsgBox*, std::int32_t) override {}

    bool IsBoxShown() const { return boxShown; }

protected:
    // The waiting box through the GUI manager; replaced in tests.
    virtual bool OpenBox();
    virtual void ShowBox();
    virtual void HideBox();
    virtual void CloseBox();

private:
    GUI::CMsgBox* box = nullptr; // the GUI manager's, closed through it
    bool boxOpen = false;
    bool boxShown = false;
};
