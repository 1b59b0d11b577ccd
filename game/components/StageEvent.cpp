/*
 * Turns a name into an EStageEvent by its index in a list.
 */
#include "game/components/StageEvent.h"

#include "game/components/ComponentKeys.h"

EStageEvent StageEventFromName(const char* name)
{
    // The order must match enum values 0 to 2; the fallback, 4, lies outside the list.
    static const char* const names[] = {"NEW_DUNGEON", "NEW_STAGE", "EXIT_DUNGEON"};
    return static_cast<EStageEvent>(ComponentKeys::IndexOfName(name, names, STAGE_EVENT_UNKNOWN));
}
