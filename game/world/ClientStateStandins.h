#pragma once
// Stand-in for the environment's effects flag until the environment manager
// carries it: on, as the environment starts, so entities under the fog of
// war are hidden.
bool GetEnvironmentEffectsFlagStandin();
// For tests of both answers; the flag is process-wide.
void SetEnvironmentEffectsFlagStandin(bool on);
