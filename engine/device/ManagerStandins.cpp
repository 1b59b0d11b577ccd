#include "engine/device/ManagerStandins.h"

namespace Engine {

namespace {
std::string& GetFailingName()
{
    static std::string name;
    return name;
}
} // namespace

std::vector<std::string>& GetStandinLog()
{
    static std::vector<std::string> log;
    return log;
}

void SetStandinInitFailure(const std::string& className)
{
    GetFailingName() = className;
}

CManagerStandin::CManagerStandin(CRasterizer* rasterizer, const char* name) : IEngineManaged(rasterizer), name(name)
{
}

CManagerStandin::~CManagerStandin()
{
    Log("Delete");
}

bool CManagerStandin::InitStandin()
{
    Log("Init");
    return GetFailingName() != name;
}

void CManagerStandin::Log(const char* operation) const
{
    GetStandinLog().push_back(std::string(name) + "::" + operation);
}

} // namespace Engine
