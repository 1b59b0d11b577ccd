#pragma once
// The client's half of the quest manager: the current quest's kind and
// state from the snapshot header and the horde number the server announces
// (logic command 47), for the HUD, which shows the quest's text.

#include "game/rules/ClientMatchLinks.h"

#include <cstdint>

class CArchetypeManager;
struct SSnapshotHeader;

namespace Engine {
class CRecordReader;
}

class CQuestManagerClient {
public:
    static constexpr std::uint16_t kCommandHorde = 47;
    static constexpr std::uint8_t kStateRunning = 1;

    // Neither is owned; either may be null.
    CQuestManagerClient(CArchetypeManager* archetypes, IClientMatchLinks* links) : archetypes(archetypes), links(links) {}

    bool Init() { return true; }
    void Update(float) {}
    void Interpolate(float, float) {}
    // The quest's text is the HUD's: nothing to draw here.
    void Render(bool) {}
    // Bytes 12 and 13: the quest's kind and state.
    void ApplySnapshotHeader(const SSnapshotHeader& header);
    // Reads only its own command; a short horde command changes nothing and
    // counts a protocol error.
    void OnLogicCommand(std::uint16_t commandId, Engine::CRecordReader& reader);
    void Clear();

    bool HasQuest() const { return kind != 0; }
    bool IsQuestRunning() const { return HasQuest() && state == kStateRunning; }
    std::uint8_t GetQuestKind() const { return kind; }
    std::uint8_t GetQuestState() const { return state; }
    std::uint32_t GetHorde() const { return horde; }
    std::uint32_t GetProtocolErrorCount() const { return protocolErrors; }

    CArchetypeManager* GetArchetypeManager() const { return archetypes; }
    IClientMatchLinks* GetClientWorld() const { return links; }

private:
    CArchetypeManager* archetypes; // not owned
    IClientMatchLinks* links;      // not owned
    std::uint8_t kind = 0;
    std::uint8_t state = 0;
    std::uint32_t horde = 0;
    std::uint32_t protocolErrors = 0;
};
