#pragma once
// A level-info table for the callers' tests: it remembers every template pick
// asked of it and answers with the template set for the act (the table's own
// pick when none is set). Installed as the global table for the life of a
// CInstalledLevelInfo, which leaves none behind.

#include "game/rules/LevelInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class CRecordingLevelInfo final : public CLevelInfoManager {
public:
    struct SPickAsked {
        std::string act;
        std::int32_t level = 0;
        std::int32_t type = 0;
        std::int32_t theme = 0;
        std::uint32_t group = 0;
    };

    using CLevelInfoManager::PickTemplate;
    std::string PickTemplate(CRandom& random, const std::string& act, std::int32_t level, std::int32_t type,
                             std::int32_t theme, std::uint32_t group) const override
    {
        if (asked.size() < 64)
            asked.push_back({act, level, type, theme, group});
        const auto found = picks.find(act);
        if (found != picks.end())
            return found->second;
        return CLevelInfoManager::PickTemplate(random, act, level, type, theme, group);
    }
    void SetPickedTemplate(const std::string& act, const std::string& name) { picks[act] = name; }
    const std::vector<SPickAsked>& GetAskedPicks() const { return asked; }

private:
    std::map<std::string, std::string> picks;
    mutable std::vector<SPickAsked> asked;
};

// One act with one level (number 0 unless given) whose stages each hold the
// named templates.
inline SActInfo MakeLevelAct(const std::string& name,
                             const std::map<std::int32_t, std::vector<std::string>>& stages, std::int32_t level = 0)
{
    SActInfo act;
    act.name = name;
    SLevelInfo& info = act.levels[level];
    for (const auto& [type, templates] : stages) {
        SStageInfo& stage = info.stages[static_cast<ELevelType>(type)];
        stage.levelType = static_cast<ELevelType>(type);
        for (const std::string& templateName : templates)
            stage.templates.push_back({templateName, LEVEL_THEME_ANY, 0});
    }
    return act;
}

class CInstalledLevelInfo {
public:
    CInstalledLevelInfo()
    {
        auto made = std::make_unique<CRecordingLevelInfo>();
        table = made.get();
        InstallLevelInfoManager(std::move(made));
    }
    ~CInstalledLevelInfo() { DestroyLevelInfoManager(); }
    CInstalledLevelInfo(const CInstalledLevelInfo&) = delete;
    CInstalledLevelInfo& operator=(const CInstalledLevelInfo&) = delete;

    CRecordingLevelInfo& operator*() const { return *table; }
    CRecordingLevelInfo* operator->() const { return table; }

private:
    CRecordingLevelInfo* table;
};

} // namespace TestSupport
