#include "tests/support/StandinLog.h"

#include "engine/device/ManagerStandins.h"

namespace TestSupport {

namespace {

class CStandinLog final : public Engine::IStandinWatcher {
public:
    void OnStandinCall(const char* className, const char* operation) override
    {
        calls.push_back(std::string(className) + "::" + operation);
    }
    bool RefusesInit(const char* className) override { return !failing.empty() && failing == className; }

    std::vector<std::string> calls;
    std::string failing;
};

CStandinLog& Listening()
{
    static CStandinLog log;
    Engine::SetStandinWatcher(&log);
    return log;
}

} // namespace

std::vector<std::string>& GetStandinLog()
{
    return Listening().calls;
}

void SetStandinInitFailure(const std::string& className)
{
    Listening().failing = className;
}

void StopStandinLog()
{
    CStandinLog& log = Listening();
    Engine::SetStandinWatcher(nullptr);
    log.calls.clear();
    log.failing.clear();
}

} // namespace TestSupport
