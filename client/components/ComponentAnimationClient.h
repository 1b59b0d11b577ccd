#pragma once
// ANIMATION: the animation graph of the entity's model, following the layer
// states the server chose and fed from the entity's motion.

#include "anim/AnimEvent.h"
#include "anim/AnimableModel.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <memory>

class CComponentAnimationDef;

// What the animation client asks of the entity's VISUALIZATION component:
// the models a graph can drive (null for one it does not have).
class IAnimatedModelSource {
public:
    enum EAnimatedModel : std::int32_t { ANIMATED_MODEL_CURRENT, ANIMATED_MODEL_BREAK, ANIMATED_MODEL_TAVORAK };
    virtual Anim::IAnimableModelWrapper* GetAnimatedModel(EAnimatedModel which) = 0;

protected:
    ~IAnimatedModelSource() = default;
};

// One played graph as the component drives it: the handle's operations and
// the graph's state names.
class IClientAnimGraph {
public:
    virtual ~IClientAnimGraph() = default;
    virtual void SetModel(Anim::IAnimableModelWrapper* model) = 0;
    virtual void Update(float dt, float alpha) = 0;
    virtual bool SetStateByName(const char* name) = 0;
    virtual bool SetLayerState(std::int32_t layer, const char* name) = 0;
    virtual float GetStateDuration(const char* name) const = 0;
    virtual std::uint32_t GetLayerCount() const = 0;
    // Null or empty when the layer has no state of that index.
    virtual const char* GetStateName(std::uint32_t layer, std::uint32_t index) const = 0;
    virtual void AddEventListener(Anim::IAnimEventListener* listener, std::uint32_t mask) = 0;
    virtual void RemoveEventListener(Anim::IAnimEventListener* listener) = 0;
};

class CComponentAnimationClient : public IClientComponent, public Anim::IAnimNodeInfoProvider {
public:
    static constexpr std::uint32_t kSnapshotLayers = 4;

    CComponentAnimationClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentAnimationClient() override { CComponentAnimationClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_ANIMATION; }

    // Fails without the normal graph, or when a named graph cannot be made.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;

    // The yaw speed; skipped for a step without time.
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    // Up to four layers take the server's state, each only when its byte
    // changed and names a state of the graph.
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    bool SetStateByName(const char* state);
    // 0 without an active graph.
    float GetStateDuration(const char* state) const;

    // Listeners hear both graphs, so a change of mode keeps them.
    void AddEventListener(Anim::IAnimEventListener* listener, std::uint32_t mask);
    void RemoveEventListener(Anim::IAnimEventListener* listener);

    // The node-info questions the graph asks.
    float GetDirection() override { return GetDirectionAngle(); }
    float GetParameter(const char* name) override;
    // Radians from the facing to the movement; the last one while resting.
    float GetDirectionAngle();

    float GetYawSpeed() const { return yawSpeed; }
    bool IsFrenzy() const { return frenzy; }
    const Anim::IAnimableModelWrapper* GetBoundModel() const { return boundModel; }
    // The frenzy graph while frenzy is set and there is one, else the normal one.
    IClientAnimGraph* GetActiveGraph() const;
    IClientAnimGraph* GetNormalGraph() const { return normal.get(); }
    IClientAnimGraph* GetFrenzyGraph() const { return frenzyGraph.get(); }

protected:
    // A graph instance of the graph resource, with this component as its
    // node-info provider; null when it cannot be made. A test gives its own.
    virtual std::unique_ptr<IClientAnimGraph> CreateGraph(std::int32_t graphId);

private:
    const CComponentAnimationDef* AnimationDef() const;
    void BindModel(bool dead);

    std::unique_ptr<IClientAnimGraph> normal;
    std::unique_ptr<IClientAnimGraph> frenzyGraph;
    Anim::IAnimableModelWrapper* boundModel = nullptr; // the visualization's
    float directionAngle = 0.0f;
    float previousYaw = 0.0f;
    float yawSpeed = 0.0f; // radians per second
    bool frenzy = false;
};
