#pragma once
// Hears the engine's manager stand-ins for a test: their calls, as
// "Class::Operation", in one log, and a switch that makes one class's
// initialisation fail. Listening starts with the first use in a test and
// ends with StopStandinLog.

#include <string>
#include <vector>

namespace TestSupport {

std::vector<std::string>& GetStandinLog();
// Empty: none fails.
void SetStandinInitFailure(const std::string& className);
// Stops listening and forgets the log and the switch.
void StopStandinLog();

} // namespace TestSupport
