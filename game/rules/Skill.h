#pragma once
// A skill: its definition from the game info's skill table, and the runtime
// skill a cast component holds in a slot.

#include "core/defs/DefNode.h"
#include "game/actions/ActionDefHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetypeManager;
class CEntity;
class IActionHandler;
template <typename T> class CHandle;

class CSkillDef : public IActionDefHandler {
public:
    static constexpr std::uint32_t kDefaultPrice = 10;

    explicit CSkillDef(CArchetypeManager* manager) : archetypeManager(manager) {}
    ~CSkillDef() override;

    // Always true; the id is the loader's counter.
    bool Load(const DefinitionBlock::CDefNodeRef& block, std::uint8_t skillId);
    // The action list's resources, TEXTURE, then each step texture; stops at
    // the first failure. Release gives back exactly what was acquired.
    bool AcquireResources();
    void ReleaseResources();

    // The step's texture handle; TEXTURE's when the step is out of range.
    std::int32_t GetStepTexture(std::uint32_t step) const;
    const std::string& GetIdString() const { return idString; }
    std::int32_t GetId() const { return id; }
    std::uint32_t GetPrice() const { return price; }
    float GetCooldown() const { return cooldown; }
    float GetTimeOut() const { return timeOut; }
    const std::string& GetName() const { return name; }
    const std::string& GetAnim() const { return anim; }
    const std::string& GetDesc() const { return desc; }
    const std::string& GetTexture() const { return texture; }
    std::int32_t GetTextureHandle() const { return textureHandle; }
    float GetJuvo() const { return juvo; }
    std::uint32_t GetSteps() const { return steps; }
    const std::vector<std::string>& GetStepTextures() const { return stepTextures; }
    bool HasActions() const { return hasActions; }

private:
    float cooldown = 0.0f;
    float timeOut = -1.0f;
    std::int32_t id = 0;
    std::string idString;
    std::string name;
    std::string anim;
    std::string desc;
    std::string texture;
    std::int32_t textureHandle = -1;
    std::uint32_t price = 0;
    float juvo = 0.0f;
    CArchetypeManager* archetypeManager; // not owned
    std::uint32_t steps = 1;
    std::vector<std::string> stepTextures;
    std::vector<std::int32_t> stepTextureHandles;
    bool hasActions = false;
    bool actionsAcquired = false;
};

class CSkill {
public:
    CSkill();
    virtual ~CSkill();

    // False without actions or when the handler cannot be made.
    bool Init(const CSkillDef* definition);
    // Counts the cooldown down.
    void Update(const CHandle<CEntity>& entity, float dt);
    // The actions tagged with the current step on the performer; the step
    // then moves on, and the cooldown starts when the steps wrap round.
    void PerformStep(const CHandle<CEntity>& performer, float cooldownReduction);

    const CSkillDef* GetDef() const { return def; }
    IActionHandler* GetHandler() const { return handler.get(); }
    bool IsCoolingDown() const { return cooldown > 0.0f; }
    float GetCooldown() const { return cooldown; }
    std::uint32_t GetStep() const { return step; }

private:
    const CSkillDef* def = nullptr; // the game info's
    std::unique_ptr<IActionHandler> handler;
    float cooldown = 0.0f;
    std::uint32_t step = 0;
};
