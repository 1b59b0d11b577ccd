/*
 * Looks up spawn parameters by component type, falling back to one shared empty set.
 */
#include "game/components/ComponentParams.h"

const CComponentParams& CComponentParamsMap::GetParams(std::int32_t type) const
{
    const auto entry = entries.find(type);
    return entry != entries.end() ? entry->second : empty;
}
