#include "net/Server.h"

#include "core/TextTable.h"
#include "game/rules/DropManager.h"
#include "game/rules/MatchManager.h"
#include "game/session/NetSwitches.h"
#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "game/world/WorldStandins.h"
#include "game/world/physics/PhysicWorld.h"
#include "net/LogicSocket.h"
#include "net/ServerThread.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxChatUnits = 255;
constexpr std::uint8_t kAllBit = 0x80;

void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ReportRefused(const char* what, std::uint32_t value)
{
#ifndef NDEBUG
    std::fprintf(stderr, "server: %s (%u) refused\n", what, static_cast<unsigned>(value));
#else
    (void)what;
    (void)value;
#endif
}

bool IsSameAddress(const SNetAddress& a, const SNetAddress& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case SNetAddress::Local: return a.side == b.side;
    case SNetAddress::IPv4:
        return a.ipv4.family == b.ipv4.family && a.ipv4.port == b.ipv4.port && a.ipv4.address == b.ipv4.address;
    case SNetAddress::Steam: return a.steamId == b.steamId;
    }
    return false;
}

} // namespace

CServer::CServer(int maxPlayers, const SGameSettings& startSettings)
    : settings(startSettings),
      maxClients(std::clamp(std::min(maxPlayers, GetMaxPlayers(startSettings.gameMode)), 0, kSlots)),
      holders(65536, 0)
{
    for (int i = 0; i < kSlots; ++i)
        clients.push_back(std::make_unique<CServerClient>(*this, static_cast<std::uint8_t>(i)));
}

CServer::~CServer() = default;

int CServer::AllocateSlot(bool local)
{
    for (int i = 0; i < maxClients; ++i) {
        CServerClient& client = *clients[static_cast<std::size_t>(i)];
        if (client.GetState() == CLIENT_SLOT_FREE) {
            client.SetState(CLIENT_SLOT_PENDING);
            client.SetLocal(local);
            return i;
        }
    }
    return -1;
}

CServerClient* CServer::GetSlot(int slot)
{
    return slot >= 0 && slot < kSlots ? clients[static_cast<std::size_t>(slot)].get() : nullptr;
}

const CServerClient* CServer::GetSlot(int slot) const
{
    return slot >= 0 && slot < kSlots ? clients[static_cast<std::size_t>(slot)].get() : nullptr;
}

bool CServer::SendToTarget(std::uint8_t target, EChannel channel, std::uint8_t wireId,
                           const std::vector<std::uint8_t>& bytes)
{
    // Bit 7 is every client; below 8 a slot; 8-127 is neither.
    if ((target & kAllBit) == 0 && target >= kSlots) {
        ++refusedTargets;
        return false;
    }
    bool sent = false;
    for (const auto& client : clients) {
        if (!client->IsConnected() || ((target & kAllBit) == 0 && client->GetSlot() != target))
            continue;
        if (channel == EChannel::Second) {
            client->QueueChannel2(wireId, bytes.data(), bytes.size());
            sent = true;
        } else {
            sent = client->QueueReliable(wireId, bytes.data(), bytes.size()) || sent;
        }
    }
    return sent;
}

bool CServer::SendLogic(std::uint8_t target, EChannel channel, std::uint16_t commandId, const void* payload,
                        std::uint32_t size)
{
    if (size > kMaxLogicCommandPayload || (size > 0 && !payload)) {
        ++refusedPayloads;
        ReportRefused("logic command payload size", size);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 + size);
    PutU16(bytes, commandId);
    const auto* data = static_cast<const std::uint8_t*>(payload);
    bytes.insert(bytes.end(), data, data + size);
    const ENetMessage kind = channel == EChannel::Second ? ENetMessage::LOGIC_COMMAND_2 : ENetMessage::LOGIC_COMMAND;
    return SendToTarget(target, channel, GetWireId(kind), bytes);
}

bool CServer::SendLogicCommand(std::uint8_t target, std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    return SendLogic(target, EChannel::Reliable, commandId, payload, size);
}

bool CServer::SendLogicCommandToOwner(std::uint8_t ownerPlayerIndex, std::uint16_t commandId, const void* payload,
                                      std::uint32_t size)
{
    // An owner of 255 is "no player", not "all".
    if (ownerPlayerIndex >= kSlots)
        return false;
    return SendLogic(ownerPlayerIndex, EChannel::Reliable, commandId, payload, size);
}

bool CServer::SendLogicCommandChannel2(std::uint8_t target, std::uint16_t commandId, const void* payload,
                                       std::uint32_t size)
{
    return SendLogic(target, EChannel::Second, commandId, payload, size);
}

bool CServer::SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload, std::uint32_t size)
{
    if (!IsNetMessageAccepted(wireId, ENetDirection::ToClient, size) || (size > 0 && !payload)) {
        ++refusedPayloads;
        ReportRefused("message to clients", wireId);
        return false;
    }
    const auto* data = static_cast<const std::uint8_t*>(payload);
    // The second channel carries its own kind only.
    const EChannel channel =
        wireId == GetWireId(ENetMessage::LOGIC_COMMAND_2) ? EChannel::Second : EChannel::Reliable;
    return SendToTarget(target, channel, wireId, std::vector<std::uint8_t>(data, data + size));
}

void CServer::SendChatToClients(std::uint8_t target, std::uint8_t flag, const char* text, std::uint8_t sender)
{
    const std::u16string wide = NarrowToWide(text ? text : "");
    SendWideChatToClients(target, flag, wide.c_str(), sender);
}

void CServer::SendWideChatToClients(std::uint8_t target, std::uint8_t flag, const char16_t* text,
                                    std::uint8_t sender)
{
    std::size_t units = 0;
    while (text && units < kMaxChatUnits && text[units] != 0)
        ++units;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(3 + units * 2);
    bytes.push_back(sender);
    bytes.push_back(flag);
    bytes.push_back(static_cast<std::uint8_t>(units));
    for (std::size_t i = 0; i < units; ++i)
        PutU16(bytes, static_cast<std::uint16_t>(text[i]));
    SendToTarget(target, EChannel::Reliable, GetWireId(ENetMessage::CHAT), bytes);
}

int CServer::CountConnectedClients() const
{
    return static_cast<int>(std::count_if(clients.begin(), clients.end(),
                                          [](const auto& client) { return client->IsConnected(); }));
}

std::uint32_t CServer::GetClientLatency(std::uint8_t slot) const
{
    const CServerClient* client = GetSlot(slot);
    if (!client || client->GetState() == CLIENT_SLOT_FREE || client->IsLocal())
        return 0;
    return client->GetRoundTripMs();
}

IServerClient* CServer::GetClient(std::uint8_t slot)
{
    CServerClient* client = GetSlot(slot);
    return client && client->GetState() != CLIENT_SLOT_FREE ? client : nullptr;
}

void CServer::NotifyEntityDestroyed(std::uint16_t id, bool notify)
{
    for (const auto& client : clients) {
        if (client->IsConnected())
            client->AddNotice(id, notify);
    }
}

void CServer::SetLevelToLoad(const CLevelInfo* level)
{
    levelToLoad = level;
    state = SERVER_STATE_LEVEL_LOADING;
}

void CServer::BeginMapChange()
{
    SendMessageToClients(kAllClients, GetWireId(ENetMessage::SERVER_MAP_CHANGE), nullptr, 0);
    state = SERVER_STATE_MAP_CHANGE;
}

void CServer::SendRunMapToClients(bool advance)
{
    // The end-of-level statistics are read before LEVEL_END resets the players' records.
    if (world) {
        if (CMatchManager* match = world->GetMatchManager())
            match->SendLevelStatistics();
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_LEVEL_END));
    }
    state = SERVER_STATE_RUN_MAP;
    CDungeonMaster* runMap = world ? world->GetDungeonMaster() : nullptr;
    if (!runMap)
        return;
    if (advance)
        runMap->CompleteCurrentNode();
    SRunInfo info;
    runMap->GetRunInfo(info);
    SendMessageToClients(kAllClients, GetWireId(ENetMessage::GO_TO_MAP), info.bytes, SRunInfo::kSize);
}

void CServer::ApplyDebugFlags(std::uint32_t word)
{
    debugFlags = word;
    if (CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr)
        physics->SetDebugDraw((word & kServerDebugPhysics) != 0);
    if (CDropManager* drops = world ? world->GetDropManager() : nullptr)
        drops->SetDebugDraw((word & kServerDebugDrop) != 0);
}

void CServer::SetKilobytesPerClient(std::uint32_t kilobytes)
{
    kilobytesPerClient = kilobytes;
    for (const auto& client : clients)
        client->ConfigureSendBudget();
}

void CServer::ApplyInputs(float dt)
{
    // Without lag compensation every record went to its player on arrival.
    if (!IsLagCompensationEnabled())
        return;
    int lag = 0;
    for (const auto& client : clients) {
        if (client->IsJoined())
            lag = std::max(lag, client->GetInputRing().GetInputLag());
    }
    const int rewind = std::min(CServerInputRing::kMaxRewind, lag);
    if (rewind > 0) {
        gameLinks->RewindEntities(rewind);
        for (int back = rewind; back >= 1; --back) {
            for (const auto& client : clients) {
                SPlayerInput input;
                if (client->IsJoined() && client->GetInputRing().GetReplayInput(back, input))
                    gameLinks->SetPlayerInput(client->GetSlot(), input);
            }
            gameLinks->ReplayTick(back, dt);
        }
        for (const auto& client : clients)
            client->GetInputRing().OnReplayed();
    }
    for (const auto& client : clients) {
        if (client->IsJoined())
            gameLinks->SetPlayerInput(client->GetSlot(), client->GetInputRing().NextTick());
    }
}

void CServer::Update(float dt)
{
    if (!world || !world->IsInitialised())
        return;
    ApplyInputs(dt);
    world->Update(dt);
    ++tick;
    for (const auto& client : clients) {
        if (client->IsJoined())
            client->WriteSnapshot(*world, tick, encoder);
    }
}

void CServer::SetSockets(CLogicSocket* ring, CLogicSocket* udp)
{
    ringSocket = ring;
    udpSocket = udp;
}

CLogicSocket* CServer::GetSocketFor(const SNetAddress& address) const
{
    return address.kind == SNetAddress::Local ? ringSocket : udpSocket;
}

void CServer::ReceiveLinks(std::int64_t nowNs)
{
    std::uint8_t buffer[kReceiveBufferBytes];
    for (CLogicSocket* socket : {ringSocket, udpSocket}) {
        if (!socket)
            continue;
        std::size_t size = 0;
        SNetAddress from;
        while (socket->Receive(buffer, sizeof(buffer), size, from)) {
            CServerClient* owner = nullptr;
            for (const auto& client : clients) {
                if (client->HasLink() && IsSameAddress(client->GetPeerAddress(), from)) {
                    owner = client.get();
                    break;
                }
            }
            if (owner)
                owner->TakeDatagram(nowNs, buffer, size);
            else
                ++unknownSenders;
        }
    }
    for (const auto& client : clients) {
        if (client->HasLink() && !client->ProcessArrivals(nowNs))
            client->SetState(CLIENT_SLOT_FREE);
    }
}

void CServer::SendLinks(std::int64_t nowNs)
{
    for (const auto& client : clients) {
        if (!client->HasLink())
            continue;
        CLogicSocket* socket = GetSocketFor(client->GetPeerAddress());
        if (client->IsDisconnectPending()) {
            // A link that timed out has nobody left to tell.
            if (socket && client->GetLeaveReason() != ELeaveReason::Timeout)
                client->SendLeave(nowNs, *socket);
            client->SetState(CLIENT_SLOT_FREE);
            continue;
        }
        if (socket)
            client->SendQueued(nowNs, *socket);
    }
}
