#include "net/Client.h"

#include "core/TextTable.h"
#include "game/session/NetMessage.h"
#include "net/LogicSocket.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::size_t kMaxConsoleLines = 256;

// Ticks and sequences wrap at 16 bits.
bool IsOlder(std::uint16_t value, std::uint16_t than) { return static_cast<std::int16_t>(value - than) < 0; }

} // namespace

bool CClient::Init(std::int32_t defaultGameMode)
{
    gameMode = defaultGameMode;
    return true;
}

bool CClient::StartConnecting()
{
    connecting = true;
    return true;
}

void CClient::Update(float)
{
    if (HasLink())
        PumpLink(Platform::MonotonicNanoseconds());
}

bool CClient::OpenLink(CLogicSocket& socket, const SNetAddress& server, std::uint16_t sessionId,
                       std::uint32_t firstSequence, bool local)
{
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToClient;
    setup.sessionId = sessionId;
    setup.firstSequence = firstSequence;
    setup.local = local;
    setup.fromRing = socket.GetKind() == SNetAddress::Local;
    linkSocket = nullptr;
    if (!connection.Init(setup))
        return false;
    linkSocket = &socket;
    serverAddress = server;
    connecting = false;
    // A new link starts with nothing decoded and nothing to acknowledge.
    snapshots.Clear();
    hasNewestComplete = false;
    unackedCount = 0;
    firstUnacked = 1;
    inputEpoch = connection.GetEpoch();
    return true;
}

void CClient::PumpLink(std::int64_t nowNs)
{
    if (!HasLink())
        return;
    connection.Receive(nowNs, *linkSocket);
    SConnectionMessage message;
    while (HasLink() && connection.PopDelivered(message))
        ProcessMessage(message);
    if (!HasLink())
        return;
    if (!connection.CheckTimeout(nowNs)) {
        ShowErrorAndDisconnect(GetLeaveTextKey(connection.GetDisconnectReason()));
        return;
    }
    SendInput();
    connection.Send(nowNs, *linkSocket, serverAddress);
}

const CSnapshot* CClient::GetNewestCompleteSnapshot() const
{
    // Gone when a later tick took its slot without completing.
    return hasNewestComplete ? snapshots.FindComplete(newestCompleteTick) : nullptr;
}

void CClient::TakeSnapshot(const std::vector<std::uint8_t>& body)
{
    std::uint16_t tick = 0;
    if (DecodeSnapshot(body.data(), body.size(), snapshots, &tick) != ESnapshotDecodeResult::Complete)
        return;
    const CSnapshot* decoded = snapshots.FindComplete(tick);
    if (!decoded)
        return;
    if (!GetNewestCompleteSnapshot() || IsOlder(newestCompleteTick, tick)) {
        hasNewestComplete = true;
        newestCompleteTick = tick;
    }
    TakeInputAck(*decoded);
}

void CClient::TakeInputAck(const CSnapshot& snapshot)
{
    // An ack of another epoch speaks of records this end no longer has.
    if (snapshot.GetInputEpoch() != inputEpoch)
        return;
    const std::uint16_t acked = snapshot.GetAckInput();
    while (unackedCount > 0 && !IsOlder(acked, firstUnacked)) {
        ++firstUnacked;
        --unackedCount;
    }
}

void CClient::SendInput()
{
    if (connection.GetEpoch() != inputEpoch) {
        // The channels were reset: the server's ring starts again with the new epoch.
        inputEpoch = connection.GetEpoch();
        unackedCount = 0;
        snapshots.Clear();
        hasNewestComplete = false;
    }
    // Sixteen records at most travel: the oldest give way.
    if (unackedCount == SClientInputMessage::kMaxRecords) {
        ++firstUnacked;
        --unackedCount;
    }
    const auto sequence = static_cast<std::uint16_t>(firstUnacked + unackedCount);
    unacked[sequence % unacked.size()] = currentInput;
    ++unackedCount;

    SClientInputMessage message;
    message.epoch = inputEpoch;
    const CSnapshot* newest = GetNewestCompleteSnapshot();
    message.ackedSnapshot = newest ? newest->GetTick() : kNoSnapshotAck;
    message.firstSequence = firstUnacked;
    message.count = static_cast<std::uint8_t>(unackedCount);
    for (int i = 0; i < unackedCount; ++i)
        message.records[static_cast<std::size_t>(i)] =
            unacked[static_cast<std::uint16_t>(firstUnacked + i) % unacked.size()];
    std::uint8_t bytes[SClientInputMessage::kMaxBytes];
    const std::size_t size = WriteClientInput(message, bytes, sizeof bytes);
    if (size > 0)
        connection.QueueUnreliable(GetWireId(ENetMessage::CLIENT_INPUT), bytes, size);
}

void CClient::ProcessMessage(const SConnectionMessage& message)
{
    ENetMessage kind;
    if (!GetNetMessageFromWireId(message.wireId, kind))
        return;
    switch (kind) {
    case ENetMessage::SERVER_LEAVE: {
        // A missing or unknown reason is a lost server.
        const ELeaveReason reason =
            !message.payload.empty() && message.payload[0] <= static_cast<std::uint8_t>(ELeaveReason::Overflow)
                ? static_cast<ELeaveReason>(message.payload[0])
                : ELeaveReason::Shutdown;
        ShowErrorAndDisconnect(GetLeaveTextKey(reason));
        break;
    }
    case ENetMessage::SERVER_SNAPSHOT:
        TakeSnapshot(message.payload);
        break;
    default:
        break;
    }
}

bool CClient::SendLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    if (!HasLink() || size > kMaxLogicCommandPayload || (size > 0 && !payload))
        return false;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(commandId & 0xFF),
                                    static_cast<std::uint8_t>(commandId >> 8)};
    const auto* data = static_cast<const std::uint8_t*>(payload);
    bytes.insert(bytes.end(), data, data + size);
    return connection.QueueReliable(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
}

const char* CClient::GetLeaveTextKey(ELeaveReason reason)
{
    return reason == ELeaveReason::Kicked || reason == ELeaveReason::Overflow ? "TEXT_KICKED" : "TEXT_SERVER_LOST";
}

void CClient::ShowErrorAndDisconnect(const char* textKey)
{
    linkSocket = nullptr;
    connecting = false;
    pauseFlags = 0;
    lastErrorKey = textKey ? textKey : "";
    std::string text = lastErrorKey;
    if (const CTextTable* table = GetTextTable()) {
        const std::u16string wide = table->GetText(lastErrorKey.c_str());
        WideToNarrow(wide.data(), wide.size(), text);
    }
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

void CClient::Render()
{
}

void CClient::ExecuteChatCommand(const char* line)
{
    // Not connected and no game mode to take it: the console shows what was typed.
    PrintToConsole(line);
}

void CClient::PrintToConsole(const char* line)
{
    if (!line)
        return;
    if (consoleLines.size() >= kMaxConsoleLines)
        consoleLines.erase(consoleLines.begin());
    consoleLines.emplace_back(line);
}
