/*
 * Pairs a definition, holding the values read from the keys, with a component that holds the
 * running state of one entity's circle. The component starts from the definition's period and
 * direction and then changes only its own copies.
 */
#pragma once
// BRAIN_CIRCLE: movement along a circle, either way round, optionally in
// a zigzag.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

class CComponentBrainCircleDef : public CComponentBrainDef {
public:
    explicit CComponentBrainCircleDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_CIRCLE; }

    bool GetClockwise() const { return clockwise; }
    bool GetZigzag() const { return zigzag; }
    float GetHalfTimeScale() const { return halfTimeScale; }
    float GetTime() const { return time; }

private:
    bool clockwise = false;
    bool zigzag = false;
    // Multiplies the period after each half circle: TIME 2 with a scale of 1.5 gives halves of 1,
    // 1.5 and 2.25 seconds, so at a constant speed the arcs widen.
    float halfTimeScale = 1.0f;
    float time = 1.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainCircleDef>> Keys();
};

class CComponentBrainCircle : public CComponentBrain {
public:
    CComponentBrainCircle(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainCircle() override { CComponentBrainCircle::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_CIRCLE; }
    void Update(float dt) override;
    bool Init() override;
    // The launch velocity takes a quarter turn onto the circle.
    bool PostInit() override;
    void Deinit() override { CComponentBrain::Deinit(); }

    float GetCircleTime() const { return circleTime; }
    float GetHalfTimer() const { return halfTimer; }
    bool IsClockwise() const { return clockwise; }

private:
    // The cast is unchecked, so the component must be constructed with a circle def; a null def
    // stays null and the callers test for it.
    const CComponentBrainCircleDef* Def() const { return static_cast<const CComponentBrainCircleDef*>(GetDef()); }

    float circleTime = 1.0f; // seconds for a whole circle
    // Seconds spent in the current half circle.
    float halfTimer = 0.0f;
    bool clockwise = false;
};
