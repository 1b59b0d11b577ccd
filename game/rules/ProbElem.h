#pragma once
// Weighted elements of probability tables. Each keeps its full weight and a
// current weight that a pick lowers and that steps back towards the full one.

#include "game/rules/DropType.h"

#include <compare>
#include <vector>

class CProbElem {
public:
    // Starts at its full weight.
    explicit CProbElem(float weight = 0.0f, float ratio = 1.0f) : weight(weight), ratio(ratio), current(weight) {}
    virtual ~CProbElem() = default;

    // current = min(weight, current + ratio * amount), not below 0.
    virtual void Step(float amount);

    float GetWeight() const { return weight; }
    float GetRatio() const { return ratio; }
    float GetCurrent() const { return current; }
    void SetWeight(float value) { weight = value; }
    void SetRatio(float value) { ratio = value; }
    void SetCurrent(float value) { current = value; }

private:
    float weight;
    float ratio;
    float current;
};

// The drop-type key of a probability table: tables keyed by it keep one
// probability per drop type, so it orders and compares by its type alone.
// Its own elements weigh the archetypes of that type.
struct SProbDropType : public CProbElem {
    EDropType type = DROP_TYPE_NULL;
    std::vector<CProbElem> elements;

    explicit SProbDropType(EDropType type = DROP_TYPE_NULL, float weight = 0.0f) : CProbElem(weight), type(type) {}

    // Its own step, then the same step for each of its elements in order, so
    // that the archetypes of the type recover with it.
    void Step(float amount) override;

    bool operator==(const SProbDropType& other) const { return type == other.type; }
    std::strong_ordering operator<=>(const SProbDropType& other) const { return type <=> other.type; }
};
