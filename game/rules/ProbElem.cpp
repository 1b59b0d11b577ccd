#include "game/rules/ProbElem.h"

#include <algorithm>

void CProbElem::Step(float amount)
{
    current = std::max(0.0f, std::min(weight, current + ratio * amount));
}
