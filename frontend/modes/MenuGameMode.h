#pragma once
// The front end: the menu scene with its character under a swaying camera,
// the menu music with its ambience, and the eight front-end screens over
// them. The first screen opens once the profile is ready; a connection or a
// lobby join asked for from outside the menus opens the multiplayer screen.

#include "anim/AnimEvent.h"
#include "anim/AnimableModel.h"
#include "engine/scene/Scene.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>
#include <string>

class CGameInfo;
namespace Anim {
class CAnimGraphHandle;
}
namespace Engine {
class CEngineModelWrapper;
}

class CMenuGameMode : public IGameMode, public Anim::IAnimNodeInfoProvider, public Anim::IAnimEventListener {
public:
    static constexpr const char* kScene = "Scenes/Menu2.txt";
    static constexpr const char* kHalloweenScene = "Scenes/Menu2Halloween.txt";
    static constexpr const char* kFont = "Fonts/edosz25.fnt";
    static constexpr const char* kMusic = "Musics/Menu.ogg";
    static constexpr const char* kAmbience = "Musics/MenuAmbience.ogg";
    static constexpr const char* kCharacter = "Models/BrujoZumb.mdl";
    static constexpr const char* kCharacterGraph = "AnimGraphs/BrujoZumb.ang";
    static constexpr const char* kCharacterDummy = "DUMMY_CHARACTERMENU";
    static constexpr const char* kCharacterState = "Normal";
    static constexpr const char* kHeadBone = "Bip01 Head";
    static constexpr float kCharacterScale = 2.0f;
    static constexpr float kCharacterLowering = 1.1f;
    static constexpr std::int32_t kPhaseStarting = 0;
    static constexpr std::int32_t kPhaseWaitingForProfile = 1;
    static constexpr std::int32_t kPhaseRunning = 2;

    explicit CMenuGameMode(CClient* client);
    ~CMenuGameMode() override;

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void OnText(const char16_t* line) override;
    void Shutdown() override;
    std::int32_t GetModeId() const override { return MODE_MENU; }

    // The character's graph runs on its own states alone.
    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }
    // The character's particle events: the effect plays once at the bone.
    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    // The mask whose head the character wears; an index past the mask table
    // leaves the head as it is.
    void AttachHead(std::int32_t mask);
    CScene* GetScene() const { return scene.get(); }
    Engine::CEngineModelWrapper* GetCharacter() const { return character.get(); }
    Engine::CEngineModelWrapper* GetHead() const { return head.get(); }
    Anim::CAnimGraphHandle* GetCharacterGraph() const { return graph; }
    // Effects the character's graph has started.
    std::int32_t GetEffectCount() const { return effects; }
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
    // The masks of the client's game info; none without one.
    virtual std::int32_t GetMaskCount() const;
    // The MODEL of a mask's definition; empty when it has none.
    virtual std::string GetMaskModel(std::int32_t mask) const;
    // The menu font through the font manager; -1 when it does not load.
    virtual std::int32_t AcquireFont();

private:
    std::int32_t SelectedMask() const;
    const CGameInfo* GetGameInfo() const;
    void CreateCharacter();
    void DeleteHead();

    std::int32_t phase = kPhaseStarting;
    std::int32_t font = -1;
    std::unique_ptr<CScene> scene;
    bool sceneLoaded = false;
    std::unique_ptr<Engine::CEngineModelWrapper> character;
    std::unique_ptr<Engine::CEngineModelWrapper> head;
    bool headAttached = false;
    std::int32_t headMask = -1;
    Anim::CAnimGraphHandle* graph = nullptr; // owned; Destroy deletes it
    std::int32_t effects = 0;
};
