#pragma once
// Repairs a profile against the game's tables, both for the copy a save
// writes and for the record a client sends when it joins: counters capped,
// every value that later indexes an array brought within it, the quest chain
// made consistent, pin levels within each pin's levels.

class CGameInfo;
struct SProfileData;

void ClampProfile(SProfileData& profile, const CGameInfo& gameInfo);
// Without tables (null) only the steps that need none run.
void ClampProfile(SProfileData& profile, const CGameInfo* gameInfo);
