#pragma once
// The list of Steam lobbies to join, optionally of one game mode. The answer
// comes through ILobbyBrowserUser on the main thread at the next
// CSteamPlatform::Update. This platform has no lobby service: every refresh
// is answered as failed with an empty list.

#include "net/LobbyConnectInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CLobbyBrowser;

class ILobbyBrowserUser {
public:
    virtual ~ILobbyBrowserUser() = default;
    virtual void OnLobbyListReceived(CLobbyBrowser* browser, bool failed) = 0;
    // A listed lobby's data changed after the list arrived.
    virtual void OnLobbyListChanged(CLobbyBrowser* browser) = 0;
};

class CLobbyBrowser {
public:
    static constexpr std::size_t kMaxEntries = 512;

    explicit CLobbyBrowser(ILobbyBrowserUser* user) : user(user) {}
    ~CLobbyBrowser();
    CLobbyBrowser(const CLobbyBrowser&) = delete;
    CLobbyBrowser& operator=(const CLobbyBrowser&) = delete;

    // Game mode 0 lists every mode. False while a refresh runs, and when no
    // answer can come (no Steam platform object to deliver it).
    bool Refresh(std::int32_t gameModeFilter);
    bool IsBusy() const { return busy; }
    std::int32_t GetGameModeFilter() const { return gameModeFilter; }
    const std::vector<SLobbyConnectInfo>& GetEntries() const { return entries; }

private:
    void OnListAnswered(bool failed);

    ILobbyBrowserUser* user;
    bool busy = false;
    std::int32_t gameModeFilter = 0;
    std::vector<SLobbyConnectInfo> entries;
};
