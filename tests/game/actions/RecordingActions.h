#pragma once
// Recording action kinds for the action-list tests: each definition reads an
// "ID" (and FAIL to refuse its load, NO_INIT to refuse its action, FINISH to
// report finished after that many updates, STAT_NO to list a stat for
// item tooltips), and each action call appends
// "<call> <ID>" to the shared log.

#include "game/actions/ActionList.h"

#include <string>
#include <vector>

namespace ActionTest {

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class CRecordingActionDef : public IActionDef {
public:
    CRecordingActionDef(CArchetypeManager* manager, EActionType kind) : IActionDef(manager), kind(kind) {}
    bool Load(const DefinitionBlock::CDefNodeRef& node) override
    {
        IActionDef::Load(node);
        const char* text = node.GetString("ID", "");
        id = text ? text : "";
        noInit = node.GetBool("NO_INIT", false);
        finishAfter = node.GetInt("FINISH", -1);
        statNo = node.GetInt("STAT_NO", -1);
        return !node.GetBool("FAIL", false);
    }
    EActionType GetType() const override { return kind; }
    bool AcquireResources() override
    {
        Log().push_back("acquire " + id);
        return id != "refuse";
    }
    void ReleaseResources() override { Log().push_back("release " + id); }
    // Adds the level to its STAT_NO, when it has one.
    void CollectStatModifiers(std::map<EStatType, float>& stats, std::int32_t level) const override
    {
        if (statNo >= 0)
            stats[static_cast<EStatType>(statNo)] += static_cast<float>(level);
    }

    EActionType kind;
    std::string id;
    bool noInit = false;
    int finishAfter = -1;
    int statNo = -1;
};

class CRecordingAction : public IAction {
public:
    CRecordingAction(const IActionDef* def, IActionHandler* handler) : IAction(def, handler) {}
    ~CRecordingAction() override { Log().push_back("delete " + Def().id); }
    bool Init() override { return !Def().noInit; }
    EActionType GetType() const override { return Def().kind; }
    void Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*, const std::uint32_t*) override
    {
        lastPerformer = performer;
        lastOther = other;
        Log().push_back("perform " + Def().id);
    }
    void Stop(CHandle<CEntity>, CHandle<CEntity>) override { Log().push_back("stop " + Def().id); }
    void Update(float) override { ++updates; }
    bool IsFinished(CHandle<CEntity>) override { return Def().finishAfter >= 0 && updates >= Def().finishAfter; }

    const CRecordingActionDef& Def() const { return static_cast<const CRecordingActionDef&>(*GetDef()); }
    int updates = 0;
    CHandle<CEntity> lastPerformer;
    CHandle<CEntity> lastOther;
};

template <EActionType Kind> IActionDef* MakeRecordingDef(CArchetypeManager* manager)
{
    return new CRecordingActionDef(manager, Kind);
}
inline IAction* MakeRecordingAction(const IActionDef* def, IActionHandler* handler)
{
    return new CRecordingAction(def, handler);
}

// Registers recording SPAWN and STAT kinds for its life; the other kinds
// stay as they are.
class CScopedRecordingKinds {
public:
    CScopedRecordingKinds()
    {
        spawn = RegisterActionKind(ACTION_SPAWN, {&MakeRecordingDef<ACTION_SPAWN>, &MakeRecordingAction});
        stat = RegisterActionKind(ACTION_STAT, {&MakeRecordingDef<ACTION_STAT>, &MakeRecordingAction});
        Log().clear();
    }
    ~CScopedRecordingKinds()
    {
        RegisterActionKind(ACTION_SPAWN, spawn);
        RegisterActionKind(ACTION_STAT, stat);
        Log().clear();
    }
    CScopedRecordingKinds(const CScopedRecordingKinds&) = delete;
    CScopedRecordingKinds& operator=(const CScopedRecordingKinds&) = delete;

private:
    SActionKindMakers spawn;
    SActionKindMakers stat;
};

} // namespace ActionTest
