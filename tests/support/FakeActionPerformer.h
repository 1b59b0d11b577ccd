/*
 * Lets action trees be evaluated without a world behind them. A test fills conditions and
 * variables, runs the tree against this performer, and then looks at variables, reads and writes
 * to see what the tree did. Conditions and variables share one namespace for reading, with
 * conditions winning, while writes reach variables only. Queries about entities, movement and
 * position give empty, zero or false answers, so branches that depend on them take their failure
 * path. Random choices come from the seeded generator, so equal seeds give equal draws.
 */
#pragma once
// An action-tree performer for the tests, the fuzzer and the benchmark:
// scripted conditions, the tree's variables and a seeded generator; every
// operand text read is counted. The acting operations do nothing and are
// not recorded.

#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "game/actions/ActionPerformer.h"
#include "game/actions/ActionTreeOperand.h"

#include <map>
#include <string>

namespace TestSupport {

class CFakeActionPerformer : public IActionPerformer {
public:
    // The default seed is fixed, so a test that gives none still sees the same sequence on every
    // run.
    explicit CFakeActionPerformer(std::uint32_t seed = 1) : random(seed) {}
    virtual ~CFakeActionPerformer() = default;

    CRandom& GetRandom() override { return random; }
    // A condition by its name, else a variable; the text's modifiers applied.
    float GetOperandValue(const std::string& operand, bool& found) override
    {
        // Counted before parsing and under the raw text, so the same name with different modifiers
        // has separate counts, and operands that turn out unknown are counted too.
        ++reads[operand];
        SOperandModifiers modifiers;
        // Parsing also fills modifiers, so it must come before they are applied below.
        const std::string name(ParseOperandName(operand, modifiers));
        found = false;
        float value = 0.0f;
        // Conditions are searched first: with "x" at 1 in conditions and 5 in variables, the value
        // is 1.
        if (const auto at = conditions.find(name); at != conditions.end()) {
            found = true;
            value = at->second;
        } else if (const auto var = variables.find(name); var != variables.end()) {
            found = true;
            value = var->second;
        }
        // An unknown name gives a plain 0 with found false; modifiers are left out, so they cannot
        // turn the miss into another number.
        return found ? ApplyOperandModifiers(modifiers, value) : 0.0f;
    }
    void GetEntityVariable(CHandle<CEntity>& out, const std::string&, bool& found) override
    {
        out = CHandle<CEntity>();
        found = false;
    }
    void GetVelocity(CVector3& out) override { out = CVector3(); }
    CVector3 GetPosition() override { return CVector3(); }
    CVector3 GetInitialPosition() override { return CVector3(); }
    void GetTarget(CHandle<CEntity>& out) override { out = CHandle<CEntity>(); }
    const CEntity* GetEntity() const override { return nullptr; }
    CEntity* GetEntity() override { return nullptr; }
    float GetYaw() override { return 0.0f; }
    // Conditions cannot be written.
    void SetVariable(const std::string& name, float value) override
    {
        // Counts attempts, so a write refused because the name is a condition still adds one.
        ++writes;
        if (conditions.count(name) == 0)
            variables[name] = value;
    }
    void SetEntityVariable(const std::string&, const CHandle<CEntity>&) override {}
    void SetPhysicParam(std::int32_t, float) override {}
    bool JumpToRandomPosition(bool, bool) override { return false; }
    void JumpTo(const CVector3&, bool, bool) override {}
    bool FindRandomNearbyPosition(CVector3&) override { return false; }
    bool MoveTo(const CVector3&, bool) override { return false; }
    void StopMoving() override {}
    void Evade() override {}
    void SetYaw(float) override {}
    bool PlayAnimation(const std::string&, float&) override { return false; }
    bool Flee(bool, CVector3&, bool&, bool) override { return false; }
    bool SetTargetByName(const std::string&, float) override { return false; }
    bool Spawn(const std::string&, const CVector3&, const CVector3&, bool, float, bool) override { return false; }
    void SetGravity(float) override {}
    void RestoreGravity() override {}
    void SetVelocity(const CVector3&) override {}
    void ShootAtTarget() override {}
    void ShootFromAbove(const CVector3&) override {}
    void SendSelfEvent(const std::string&, float) override {}
    void SendChildEvent(const std::string&, float) override {}
    void SendWorldEvent(const std::string&, float) override {}
    void EnableComponent(EComponentType, bool) override {}
    void SoftEnable(bool) override {}

    // A variable's value, 0 when it was never written.
    float Var(const std::string& name) const
    {
        // Looked up with find, because operator[] would insert the name and a mere question would
        // then make the variable exist for GetOperandValue.
        const auto at = variables.find(name);
        return at == variables.end() ? 0.0f : at->second;
    }
    // The argument must be the operand text exactly as the tree spells it, modifiers included,
    // since that is the key GetOperandValue counts under.
    int Reads(const std::string& operand) const
    {
        const auto at = reads.find(operand);
        return at == reads.end() ? 0 : at->second;
    }

    CRandom random;
    std::map<std::string, float> conditions;
    std::map<std::string, float> variables;
    std::map<std::string, int> reads;
    int writes = 0;
};

} // namespace TestSupport
