#pragma once
// A Steam lobby: created by its owner, joined from the lobby list or an
// invitation, carrying the match's name and mode, a chat, and at last the
// address of the game server its members connect to.
//
// Every answer comes through the ILobbyUser calls on the main thread at the
// next CSteamPlatform::Update, never inside the request. This platform has no
// lobby service, so every request is answered the way Steam reports a failure
// and a lobby is never entered; the accessors then give the empty lobby.

#include "net/LobbyConnectInfo.h"
#include "net/NetAddress.h"
#include "net/SteamCallback.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CLobby;

// Lobby data keys and the rich presence that lets friends join through Steam.
constexpr const char* kLobbyKeyName = "name";
constexpr const char* kLobbyKeyGameMode = "game_mode";
constexpr const char* kLobbyKeyGameStarting = "game_starting";
constexpr const char* kRichPresenceConnect = "connect";
constexpr const char* kRichPresenceConnectFormat = "+connect_lobby %llu";

constexpr std::size_t kMaxLobbyChatChars = 256;
constexpr std::size_t kMaxLobbyNameChars = 64; // a lobby's name becomes its server's name
constexpr std::uint32_t kMaxLobbyMembers = 250; // Steam's own limit

class ILobbyUser {
public:
    virtual ~ILobbyUser() = default;
    virtual void OnLobbyCreated(CLobby* lobby) = 0;
    virtual void OnLobbyEntered(CLobby* lobby) = 0;
    virtual void OnLobbyCreateFailed(CLobby* lobby) = 0;
    virtual void OnLobbyJoinFailed(CLobby* lobby) = 0;
    // After a persona, lobby data or membership change.
    virtual void OnLobbyUpdated(CLobby* lobby) = 0;
    // The sender's persona name, ": " and the message.
    virtual void OnLobbyChatMessage(CLobby* lobby, const std::u16string& text) = 0;
    // The IPv4 game server the owner published.
    virtual void OnLobbyServerAddress(CLobby* lobby, const SNetAddress& address) = 0;
};

class CLobby {
public:
    explicit CLobby(ILobbyUser* user) : user(user) {}
    ~CLobby();
    CLobby(const CLobby&) = delete;
    CLobby& operator=(const CLobby&) = delete;

    // Leaves any lobby first. A private lobby is friends-only. False when no
    // answer can come (no Steam platform object to deliver it).
    bool Create(std::uint32_t maxMembers, const std::string& name, bool privateLobby, std::int32_t gameMode);
    bool Join(const SLobbyConnectInfo& entry);
    // Also drops the answers still due to earlier requests.
    void Leave();

    // The owner's signals to the members; nothing without a lobby.
    void SetGameStarting();
    // A Steam-id server becomes the lobby's game server; an IPv4 address is
    // handed to every member's OnLobbyServerAddress.
    void SetServerAddress(const SNetAddress& address);
    void ShowInviteOverlay();
    void SendChatMessage(const std::u16string& text);

    bool IsInLobby() const { return lobby.IsValid(); }
    bool IsFull() const;
    bool IsOwner() const { return IsInLobby() && owner; }
    bool IsLocked() const { return IsInLobby() && locked; }
    CSteamID GetLobbyID() const { return lobby; }
    const std::string& GetName() const { return name; }
    std::int32_t GetGameMode() const { return gameMode; }
    std::uint32_t GetMemberLimit() const { return memberLimit; }
    const std::vector<std::u16string>& GetMemberNames() const { return memberNames; }

    // "<persona>'s game" of the player's persona name.
    static std::u16string MakeDefaultName();
    // The same of a UTF-8 persona name, at most kMaxLobbyNameChars units: a
    // long name is cut so that the ending stays.
    static std::u16string MakeDefaultName(std::string_view personaName);
    // The chat payload as sent: UTF-8 of at most kMaxLobbyChatChars units.
    static std::string MakeChatMessage(const std::u16string& text);
    // The rich presence value for a lobby ("+connect_lobby <id>").
    static std::string MakeConnectPresence(const CSteamID& lobby);

private:
    bool QueueAnswer(void (ILobbyUser::*answer)(CLobby*));
    void Clear();

    ILobbyUser* user;
    CSteamID lobby;
    bool owner = false;
    bool locked = false;
    std::string name;
    std::int32_t gameMode = 0;
    std::uint32_t memberLimit = 0;
    std::vector<std::u16string> memberNames;
};

// An accepted Steam lobby invitation: the client leaves its game and the menu
// joins the lobby. Only a running Steam raises it.
struct SGameLobbyJoinRequested {
    std::uint64_t lobby = 0;
    std::uint64_t friendId = 0;
};
constexpr int kGameLobbyJoinRequestedCallback = 333;

// Records the invited lobby as the pending lobby join, then disconnects.
void OnLobbyInvitationAccepted(const SGameLobbyJoinRequested& request, const std::function<void()>& disconnect);

// The client's listener for that Steam callback; disconnect ends its game.
class CLobbyInvitationListener {
public:
    explicit CLobbyInvitationListener(std::function<void()> disconnect)
        : disconnect(std::move(disconnect)), callback(this, &CLobbyInvitationListener::OnJoinRequested)
    {
    }

private:
    void OnJoinRequested(const SGameLobbyJoinRequested* request)
    {
        if (request)
            OnLobbyInvitationAccepted(*request, disconnect);
    }

    std::function<void()> disconnect;
    CSteamCallback<CLobbyInvitationListener, SGameLobbyJoinRequested, kGameLobbyJoinRequestedCallback> callback;
};

// UTF-8 to UTF-16 and back. Malformed input (bad or overlong sequences,
// encoded surrogates, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
// The first units of text, at most maxUnits, never half a surrogate pair.
std::u16string_view CutWide(std::u16string_view text, std::size_t maxUnits);
