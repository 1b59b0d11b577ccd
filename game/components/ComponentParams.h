#pragma once
// Spawn parameters: named values per component type, handed to an entity's
// components after Init so that one spawn can override its definitions.

#include "core/defs/ParamMap.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <map>
#include <string_view>

class CComponentParams : public CParamMap {
public:
    // False when absent (out untouched); otherwise numbers converted and any
    // other kind read as 0. Hides the map's getter with a default, whose call
    // would be ambiguous beside it.
    bool GetFloat(std::string_view name, float& out) const { return TryGetFloat(name, out); }
};

class CComponentParamsMap {
public:
    // The entry of the type, or the one empty set that stands for every type
    // without an entry.
    const CComponentParams& GetParams(std::int32_t type) const;
    // The entry of the type, made empty when absent.
    CComponentParams& AddParams(std::int32_t type) { return entries[type]; }

private:
    std::map<std::int32_t, CComponentParams> entries;
    CComponentParams empty;
};
