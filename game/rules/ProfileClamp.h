#pragma once
// Repairs a profile against the game's tables, both for the copy a save
// writes and for the record a client sends when it joins: counters capped,
// the quest chain made consistent, pin levels within each pin's levels.

class CGameInfo;
struct SProfileData;

void ClampProfile(SProfileData& profile, const CGameInfo& gameInfo);
