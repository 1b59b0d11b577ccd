/*
 * Answers fixed opaque colours; the colour-blind flag alone decides which of two is used.
 */
#include "game/session/TeamColours.h"

CColor GetAllyColour(bool colourBlind)
{
    return colourBlind ? CColor(0.2f, 0.55f, 1.0f, 1.0f) : CColor(0.2f, 0.85f, 0.2f, 1.0f);
}

CColor GetEnemyColour(bool colourBlind)
{
    return colourBlind ? CColor(1.0f, 0.55f, 0.1f, 1.0f) : CColor(0.9f, 0.15f, 0.15f, 1.0f);
}
