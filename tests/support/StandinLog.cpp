/*
 * Holds one process-wide list of strings, built on first use and emptied on request.
 */
#include "tests/support/StandinLog.h"

namespace TestSupport {

std::vector<std::string>& GetStandinLog()
{
    static std::vector<std::string> log;
    return log;
}

void StopStandinLog() { GetStandinLog().clear(); }

} // namespace TestSupport
