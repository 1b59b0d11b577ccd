#pragma once
// The front end: the menu scene with its character under a swaying camera,
// the menu music with its ambience, and the eight front-end screens over
// them. The first screen opens once the profile is ready; a connection or a
// lobby join asked for from outside the menus opens the multiplayer screen.

#include "engine/scene/Scene.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>

class CMenuGameMode : public IGameMode {
public:
    static constexpr const char* kScene = "Scenes/Menu2.txt";
    static constexpr const char* kHalloweenScene = "Scenes/Menu2Halloween.txt";
    static constexpr const char* kFont = "Fonts/edosz25.fnt";
    static constexpr const char* kMusic = "Musics/Menu.ogg";
    static constexpr const char* kAmbience = "Musics/MenuAmbience.ogg";
    static constexpr std::int32_t kPhaseStarting = 0;
    static constexpr std::int32_t kPhaseWaitingForProfile = 1;
    static constexpr std::int32_t kPhaseRunning = 2;

    explicit CMenuGameMode(CClient* client) : IGameMode(client) {}
    ~CMenuGameMode() override { CMenuGameMode::Shutdown(); }

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void OnText(const char16_t* line) override;
    void Shutdown() override;
    std::int32_t GetModeId() const override { return MODE_MENU; }

    // The mask whose head the character wears; without a mask table every
    // index is past it and the head stays as it is.
    void AttachHead(std::int32_t mask);
    CScene* GetScene() const { return scene.get(); }
    // An outside connect or lobby join, each tried once; true when one
    // opened the multiplayer screen.
    bool HandlePendingJoin();
    void SetPhase(std::int32_t newPhase) { phase = newPhase; }
    std::int32_t GetPhase() const { return phase; }
    std::int32_t GetHeadMask() const { return headMask; }
    std::int32_t GetFont() const { return font; }

    // "+ip_server" or a valid "+connect_local" address: IPv4 instead of Steam.
    static bool IsIpServerMode();
    // Switched by tests; null: the calendar.
    using FHalloweenTest = bool (*)();
    static void SetHalloweenTest(FHalloweenTest test);
    static bool IsHalloween();

protected:
    // The mask tables of the game info, until they land: none.
    virtual std::int32_t GetMaskCount() const { return 0; }
    // The menu font through the font manager; -1 when it does not load.
    virtual std::int32_t AcquireFont();

private:
    std::int32_t SelectedMask() const;

    std::int32_t phase = kPhaseStarting;
    std::int32_t font = -1;
    std::unique_ptr<CScene> scene;
    bool sceneLoaded = false;
    std::int32_t headMask = -1;
};
