/*
 * Turns a name into an EShootMode by its index in a list.
 */
#include "game/components/ShootMode.h"

#include "game/components/ComponentKeys.h"

EShootMode ShootModeFromName(const char* name)
{
    // The index is cast directly, so this order must match the enum values.
    static const char* const names[] = {"NORMAL", "DRAGGING", "PARABOLIC_CHARGING", "PARABOLIC_FIXED", "CHARGING"};
    return static_cast<EShootMode>(ComponentKeys::IndexOfName(name, names, SHOOT_MODE_NORMAL));
}
