#pragma once
// The Steam list of internet game servers of this game. Answers come through
// IServerBrowserUser on the main thread at the next CSteamPlatform::Update.
// This platform has no server list: every request finishes as failed with no
// server.

#include "net/NetAddress.h"

#include <cstdint>
#include <string>
#include <vector>

// The server-list filters a request sends, and how our game servers describe
// themselves to Steam.
constexpr const char* kServerFilterGameType = "gametype";
constexpr const char* kServerFilterSecure = "secure";
constexpr const char* kServerFilterNotFull = "notfull";
constexpr const char* kGameServerModDir = "ZumbraModDir";
constexpr const char* kGameServerProduct = "Zumbra";
constexpr const char* kGameServerDescription = "Zumbra match";

struct SServerEntry {
    std::string name;
    std::string gameModeText;
    std::int32_t ping = 0; // milliseconds
    std::uint32_t players = 0;
    std::uint32_t maxPlayers = 0;
    SNetAddress address;
};

class CServerBrowser;

class IServerBrowserUser {
public:
    virtual ~IServerBrowserUser() = default;
    virtual void OnServerListFinished(CServerBrowser* browser, bool failed) = 0;
    virtual void OnServerResponded(CServerBrowser* browser, const SServerEntry& server) = 0;
};

class CServerBrowser {
public:
    explicit CServerBrowser(IServerBrowserUser* user) : user(user) {}
    ~CServerBrowser();
    CServerBrowser(const CServerBrowser&) = delete;
    CServerBrowser& operator=(const CServerBrowser&) = delete;

    // Cancels a running request and clears the list first. False when no
    // answer can come (no Steam platform object to deliver it).
    bool RequestServers();
    // A cancelled request reports nothing more.
    void CancelRequest();
    bool IsRequesting() const { return requesting; }
    const std::vector<SServerEntry>& GetServers() const { return servers; }

private:
    void OnListFinished(bool failed);

    IServerBrowserUser* user;
    bool requesting = false;
    std::vector<SServerEntry> servers;
};
