#pragma once
// The game server as the world and its components reach it. The world lives
// below networking, so it sees the server only through this interface; the
// server in net/ implements it.

#include <cstdint>

struct SGameSettings;
class CLevelInfo;

// A target slot with this bit set means every connected client (255 is used).
inline constexpr std::uint8_t kAllClients = 0x80;

// The server side of one client's connection.
class IServerClient {
public:
    virtual ~IServerClient() = default;
    // Clears the connection's 16 message windows and queues and starts a new
    // sequence epoch.
    virtual void ResetChannels() = 0;
};

class IServer {
public:
    virtual ~IServer() = default;

    // One logic command (id and payload) to a slot or, with kAllClients, to
    // every connected client; false when nothing could be queued.
    virtual bool SendLogicCommand(std::uint8_t target, std::uint16_t commandId, const void* payload,
                                  std::uint32_t size) = 0;
    // The same to the client that owns an entity (its owner player index);
    // nothing for 255.
    virtual bool SendLogicCommandToOwner(std::uint8_t ownerPlayerIndex, std::uint16_t commandId,
                                         const void* payload, std::uint32_t size) = 0;
    // Through the connection's second outgoing queue.
    virtual bool SendLogicCommandChannel2(std::uint8_t target, std::uint16_t commandId, const void* payload,
                                          std::uint32_t size) = 0;
    // A game message by wire id.
    virtual bool SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload,
                                      std::uint32_t size) = 0;
    // A chat line, narrow text widened on the way; sender 255 is no player.
    virtual void SendChatToClients(std::uint8_t target, std::uint8_t flag, const char* text, std::uint8_t sender) = 0;
    virtual void SendWideChatToClients(std::uint8_t target, std::uint8_t flag, const char16_t* text,
                                       std::uint8_t sender) = 0;

    virtual int GetClientCount() const = 0;
    virtual int CountConnectedClients() const = 0;
    // Round-trip time in milliseconds; 0 for a local, empty or invalid slot.
    virtual std::uint32_t GetClientLatency(std::uint8_t slot) const = 0;
    // Null for an empty or invalid slot.
    virtual IServerClient* GetClient(std::uint8_t slot) = 0;

    // Queues the notice of a destroyed entity for every connected client, in
    // the destroyed or the killed list as notify says.
    virtual void NotifyEntityDestroyed(std::uint16_t id, bool notify) = 0;
    // True when no connected client still holds an unacknowledged snapshot
    // with the id.
    virtual bool IsIdReusable(std::uint16_t id) const = 0;

    virtual void SetLevelToLoad(const CLevelInfo* level) = 0;
    virtual void BeginMapChange() = 0;
    virtual void SendRunMapToClients(bool advance) = 0;
    virtual const SGameSettings& GetGameSettings() const = 0;

    // The local player's profile belongs to the main thread: a god unlocked
    // in the world (its index and the two flags of its entry) is handed
    // there. False when nothing could take it.
    virtual bool PostGodUnlock(std::uint8_t /*godIndex*/, bool /*firstFlag*/, bool /*secondFlag*/) { return false; }
};
