#pragma once
// The god a player's LOA component holds: a charge the player fills by
// picking up experience and spends on the god's help.

#include <cstdint>
#include <string>

class CComponentLoa;
struct SEntityEvent;
struct SNetEntityState;
struct SNetOwnerEntry;
struct SNetPlayerBlock;
struct SWorldEvent;

class ILoa {
public:
    virtual ~ILoa() = default;

    virtual void Update(float dt) = 0;
    virtual void OnEntityEvent(const SEntityEvent& event) = 0;
    virtual void OnWorldEvent(const SWorldEvent& event) = 0;
    virtual void WriteSnapshot(SNetEntityState& state) = 0;
    virtual void WriteSpawnData(SNetPlayerBlock& block) = 0;
    virtual void WriteOwnerData(SNetOwnerEntry& entry) = 0;
    // Called before the god is deleted.
    virtual void Stop() = 0;
    // Adds to the charge; the result is capped.
    virtual void AddCharge(float amount) = 0;
    virtual float GetValue() const = 0;
    // The charge as it stands, within the cap.
    virtual void SetValue(float value) = 0;
    virtual bool IsDead() const = 0;
};

// One class for every god: only the charge and the god's name differ.
class CLoa : public ILoa {
public:
    static constexpr float kMaxCharge = 100.0f;

    CLoa(CComponentLoa& holder, std::string name) : holder(holder), name(std::move(name)) {}

    void Update(float) override {}
    void OnEntityEvent(const SEntityEvent&) override {}
    void OnWorldEvent(const SWorldEvent&) override {}
    void WriteSnapshot(SNetEntityState&) override {}
    // The charge, rounded, in the block's Juvo field.
    void WriteSpawnData(SNetPlayerBlock& block) override;
    void WriteOwnerData(SNetOwnerEntry&) override {}
    void Stop() override {}
    // The amount times the holder's JUVOMULTIPLIER when it has stats; the
    // god is told when the charge first reaches the cap.
    void AddCharge(float amount) override;
    float GetValue() const override { return charge; }
    void SetValue(float value) override;
    // No god kills its holder.
    bool IsDead() const override { return false; }

    const std::string& GetName() const { return name; }

private:
    CComponentLoa& holder;
    std::string name;
    float charge = 0.0f;
};
