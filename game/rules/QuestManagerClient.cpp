/*
 * Holds the last values received: kind and state are overwritten by each snapshot header, the
 * horde number only by its own command.
 */
#include "game/rules/QuestManagerClient.h"

#include "engine/resources/RecordIo.h"
#include "game/world/SnapshotRecords.h"

void CQuestManagerClient::ApplySnapshotHeader(const SSnapshotHeader& header)
{
    kind = header.questKind;
    state = header.questState;
}

void CQuestManagerClient::OnLogicCommand(std::uint16_t commandId, Engine::CRecordReader& reader)
{
    if (commandId != kCommandHorde)
        return;
    const std::uint32_t value = reader.U32();
    if (!reader.Ok()) {
        ++protocolErrors;
        return;
    }
    horde = value;
}

// The protocol error count is kept across a clear.
void CQuestManagerClient::Clear()
{
    kind = 0;
    state = 0;
    horde = 0;
}
