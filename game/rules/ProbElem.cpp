/*
 * Raises current weights by ratio times amount: weight 10, current 4, ratio 0.5, amount 2 gives 5.
 */
#include "game/rules/ProbElem.h"

#include <algorithm>

void CProbElem::Step(float amount)
{
    current = std::max(0.0f, std::min(weight, current + ratio * amount));
}

void SProbDropType::Step(float amount)
{
    CProbElem::Step(amount);
    for (CProbElem& element : elements)
        element.Step(amount);
}
