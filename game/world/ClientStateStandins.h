#pragma once
// Stand-in until Engine::CEnvironmentManager carries its effects flag
// (GetEffectsFlag, the environment's own switch): on, as the environment
// starts, so entities under the fog of war are hidden.
bool GetEnvironmentEffectsFlagStandin();
// For tests of both answers; the flag is process-wide.
void SetEnvironmentEffectsFlagStandin(bool on);
