#pragma once
// One log that a test's recording doubles write their calls into, as
// "Class::Operation"; StopStandinLog forgets it.

#include <string>
#include <vector>

namespace TestSupport {

std::vector<std::string>& GetStandinLog();
void StopStandinLog();

} // namespace TestSupport
