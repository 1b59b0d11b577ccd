#pragma once
// The minimap in the HUD's top-right corner: the explored cells of the level
// around the local player as a greyscale picture over a frame and a scrolling
// parchment, with the markers queued for this frame. Holding the map key (or
// the left trigger) shows the big map. Exploration is remembered per stage
// index for the whole game.

#include "core/BitSet.h"
#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/dungeon/DungeonCell.h"
#include "game/rules/ClientMatchLinks.h"

#include <cstdint>
#include <memory>
#include <vector>

class CClientWorld;
class CRandomDungeon;
class IScreenCanvas;
struct SKeyBindings;

struct SMinimapSettings {
    std::int32_t ownAnchor = 2;
    std::int32_t screenAnchor = 2;
    CVector2 offset = CVector2(-20.0f, 20.0f); // pixels at 1080 lines
    float size = 140.0f;                       // pixels at 1080 lines
    std::int32_t cells = 40;
    float pixelsPerCell = 3.5f;
    float revealRadius = 15.0f;
    float revealRadiusSq = 225.0f;
    bool drawFrame = true;

    static SMinimapSettings Small();
    static SMinimapSettings Big();
};

struct SMinimapStage {
    CBitSet explored;
    std::vector<std::uint8_t> buffer; // one byte per cell, row by row
    std::int32_t stageIndex = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SMinimapMarker {
    CVector3 position;
    CColor colour;
    float scale = 1.0f;
    std::int32_t texture = -1; // -1 draws a filled square
    bool alwaysVisible = false;
};

// The level as the minimap reads it.
struct SMinimapLevel {
    SDungeonGridView grid;
    std::int32_t kind = 0;
    std::int32_t stageIndex = -1;
};

SMinimapLevel MinimapLevelOf(const CRandomDungeon& dungeon);

// What the minimap reads of the client world and the input.
class IMinimapWorld {
public:
    virtual ~IMinimapWorld() = default;
    // False when no generated level is on screen.
    virtual bool GetMinimapLevel(SMinimapLevel& out) = 0;
    // True when a ray of collision mask 4 between the points hits something.
    virtual bool IsRayBlocked(const CVector3& from, const CVector3& to) = 0;
    // Null without a profile.
    virtual const SKeyBindings* GetKeyBindings() = 0;
    virtual std::int32_t GetActivePad() = 0;
    virtual void AddInputReceiver(IInputReceiver* receiver) = 0;
    virtual void RemoveInputReceiver(IInputReceiver* receiver) = 0;
};

class CMinimapManager final : public IInputReceiver, public IMatchMinimap {
public:
    static constexpr const char* kParchmentTexture = "Textures/GUI/MapTexture.tex";
    static constexpr const char* kFrameTexture = "Textures/GUI/HUD/PlayerStats/minimap_back.tex";
    static constexpr std::uint8_t kFree = 128;
    static constexpr std::uint8_t kOccupied = 192;
    static constexpr std::uint8_t kUnexploredWide = 192;
    static constexpr std::uint8_t kUnexploredOpen = 64;
    static constexpr std::uint16_t kRayMask = 4;
    static constexpr int kRingSize = 3;
    static constexpr int kKeyMapRow = 11;
    static constexpr std::int32_t kButtonLeftTrigger = 15;

    // Reads the client world, the engine's canvas, the profile and the input manager.
    explicit CMinimapManager(CClientWorld* world);
    // Neither is owned; both outlive the minimap.
    CMinimapManager(IMinimapWorld* world, IScreenCanvas* canvas);
    ~CMinimapManager() override;
    CMinimapManager(const CMinimapManager&) = delete;
    CMinimapManager& operator=(const CMinimapManager&) = delete;

    // Listens for the map key and loads the frame and parchment; false when
    // either cannot be had. Without a renderer (a headless client) there is
    // nothing to load and it succeeds.
    bool LoadTextures();
    bool BuildTileTextures(const CRandomDungeon* dungeon);
    bool BuildTileTextures(const SMinimapLevel& level);
    // Non-finite positions are refused.
    void SetPlayerPosition(const CVector3& position);
    void MarkDirty() { dirty = true; }
    void Update(float dt);
    void UpdateExplored(const SMinimapLevel& level);
    void Interpolate(float dt, float alpha);
    void Render();
    void AddMarker(const CVector3& position, const CColor& colour, float scale, int textureHandle,
                   bool alwaysVisible) override;
    void ReleaseMarkerTextures();
    void SetRevealAll(bool value);
    void SetHidden(bool value) { hidden = value; }
    void Clear();
    void Release();
    bool OnInputEvent(const SInputEvent& event) override;

    const CVector3& GetPlayerPosition() const { return playerPosition; }
    const std::vector<SMinimapMarker>& GetMarkers() const { return markers; }
    const SMinimapStage* GetCurrentStage() const { return currentStage; }
    std::size_t GetStageCount() const { return stages.size(); }
    const SMinimapSettings& GetSettings() const { return *settings; }
    bool IsBigMap() const { return settings == &bigSettings; }
    bool IsHidden() const { return hidden; }
    bool IsRevealAll() const { return revealAll; }
    bool IsDirty() const { return dirty; }
    std::int32_t GetTileTexture(int index) const { return index >= 0 && index < kRingSize ? tileTextures[index] : -1; }
    std::uint32_t GetRingIndex() const { return ringIndex; }
    std::int32_t GetFullScanCount() const { return fullScanCount; }

private:
    void Upload(std::int32_t texture, std::uint8_t fill);
    std::uint8_t Fill() const { return fillValue; }

    std::unique_ptr<IMinimapWorld> ownWorld;
    IMinimapWorld* world = nullptr; // not owned unless ownWorld holds it
    IScreenCanvas* canvas = nullptr;
    CVector3 playerPosition;
    std::vector<SMinimapMarker> markers;
    std::vector<std::unique_ptr<SMinimapStage>> stages;
    SMinimapStage* currentStage = nullptr;
    SMinimapSettings smallSettings = SMinimapSettings::Small();
    SMinimapSettings bigSettings = SMinimapSettings::Big();
    SMinimapSettings* settings = &smallSettings;
    bool hidden = false;
    std::int32_t tileTextures[kRingSize] = {-1, -1, -1};
    std::uint32_t ringIndex = 0;
    std::int32_t gridWidth = 0;
    std::int32_t gridHeight = 0;
    std::int32_t parchmentTexture = -1;
    std::int32_t frameTexture = -1;
    bool dirty = false;
    bool revealAll = false;
    bool registered = false;
    std::int32_t fullScanCount = 0;
    std::uint8_t fillValue = kUnexploredOpen;
};
