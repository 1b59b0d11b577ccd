#pragma once
// NAVIGATION: walks an entity to a point, straight or along a path of the
// level's path finder, steering its physics body every step.

#include "core/math/ValueNoise.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/dungeon/DungeonPath.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <span>

class CDungeonPathFinding;
class CWorld;

// The path finder of the world's level; null without a server dungeon.
CDungeonPathFinding* GetWorldPathFinding(const CWorld* world);

// The definition's values; a component whose definition is of another class
// (test stand-ins) walks with these defaults.
struct SNavigationSettings {
    bool usePathFinding = false;
    float followPathRadius = 0.5f;
    bool addNoise = false;
    bool addAngleNoise = false;
    float noiseAmplitude = 2.0f;
    float noiseFreq = 0.5f;
};

class CComponentNavigationDef : public IComponentDef {
public:
    explicit CComponentNavigationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_NAVIGATION; }

    bool UsesPathFinding() const { return usePathFinding; }
    float GetFollowPathRadius() const { return followPathRadius; }
    bool AddsNoise() const { return addNoise; }
    bool AddsAngleNoise() const { return addAngleNoise; }
    float GetNoiseAmplitude() const { return noiseAmplitude; }
    float GetNoiseFreq() const { return noiseFreq; }
    SNavigationSettings GetSettings() const
    {
        return {usePathFinding, followPathRadius, addNoise, addAngleNoise, noiseAmplitude, noiseFreq};
    }

private:
    bool usePathFinding = false;
    float followPathRadius = 0.5f;
    bool addNoise = false;
    bool addAngleNoise = false;
    float noiseAmplitude = 2.0f;
    float noiseFreq = 0.5f;

    static std::span<const ComponentKeys::SKey<CComponentNavigationDef>> Keys();
};

class CComponentNavigation : public IComponent {
public:
    // The collision mask of the straight-path tests and the path searches.
    static constexpr std::uint16_t kPathTestMask = 28;
    static constexpr std::uint32_t kPathOptions = 12;
    static constexpr float kPathRadius = 0.25f;
    // Re-planning is spread over at most this many steps.
    static constexpr std::uint32_t kMaxReplanSpread = 15;
    // The noise fades out over the last units before the destination.
    static constexpr float kNoiseFadeDistance = 4.0f;
    static constexpr float kNoisePhaseRange = 100.0f;

    CComponentNavigation(CEntity* entity, const IComponentDef* def);
    ~CComponentNavigation() override { CComponentNavigation::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_NAVIGATION; }

    void Update(float dt) override;
    // The path's own drawing while it is found.
    void DebugDraw(IDbgDraw& drawer) override;
    // Draws the noise phase.
    bool Init() override;
    // Hands the path back to the path finder.
    void Deinit() override;

    // True while the entity moves (a path followed or straight movement
    // started); false when it stopped, arrived or found no path.
    bool MoveTo(const CVector3& position, bool turn, float arrivalDistance, bool playerDriven);
    // Ends the path and the straight movement; the path object stays for reuse.
    void Stop();
    // The entity's re-initialisation (evading): back to idle.
    void Reinit() { Stop(); }
    // Has path after the request.
    bool RequestPath(const CVector3& position);
    // False without stats. A speed of -1 takes MOVEMENT_SPEED. The turn
    // follows the move direction or the body's velocity; the entity's
    // direction index is left alone, since setting it snaps the shown yaw.
    bool Steer(const CVector3& move, const CVector3& face, float speed, bool playerDriven, bool turn, bool faceMove);
    // The body's velocity after the change; zero without a physics component.
    void ApplyVelocity(CVector3& out, const CVector3& velocity, float speed, bool playerDriven);
    // The direction wobbled sideways, fading over the last units.
    void AddNoise(CVector3& out, const CVector3& direction, float distance, float dt) const;
    void ClearPath();
    void ReleasePath();

    bool HasPath() const { return hasPath; }
    bool IsMovingStraight() const { return movingStraight; }
    bool GetTurn() const { return turn; }
    std::uint32_t GetWaypointIndex() const { return waypointIndex; }
    const CVector3& GetDestination() const { return destination; }
    float GetNoisePhase() const { return noisePhase; }
    const CHandle<CDungeonPath>& GetPath() const { return path; }
    std::uint16_t GetPathMask() const { return pathMask; }
    const SNavigationSettings& GetSettings() const { return settings; }

private:
    CDungeonPathFinding* PathFinding() const;
    CWorld* World() const;
    // Steps 2 and 3 of the update: the steering toward a point.
    void SteerToward(const CVector3& point, bool noise, float dt);

    SNavigationSettings settings;
    CValueNoise noise;
    CHandle<CDungeonPath> path; // the path finder owns it
    bool hasPath = false;
    std::uint32_t waypointIndex = 0;
    std::uint16_t pathMask = kPathTestMask;
    float noisePhase = 0.0f;
    CVector3 destination;
    bool movingStraight = false;
    bool turn = true; // replaced by every MoveTo
};
