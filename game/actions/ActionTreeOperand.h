#pragma once
// The values an action-tree node reads from its definition: a constant, or a
// text naming a brain condition or a tree variable, evaluated when used. A
// text may carry modifiers: [-][INV_][n/d_]NAME.

#include "core/defs/DefNode.h"
#include "game/components/BrainCondition.h"

#include <string>
#include <string_view>

class IActionPerformer;

struct SOperandModifiers {
    bool negate = false;
    bool inverse = false;
    bool fraction = false;
    int numerator = 0;
    int denominator = 0;
};

// The NAME part of the text (a view into it) and the modifiers in front.
std::string_view ParseOperandName(std::string_view text, SOperandModifiers& modifiers);
// Inverse (0 for a zero value) wins over the fraction (0 for a zero
// denominator); the sign goes last.
float ApplyOperandModifiers(const SOperandModifiers& modifiers, float value);

// An operand's text parsed once: the name, its modifiers and the brain
// condition it names, if any.
struct SResolvedOperand {
    std::string text; // what was parsed
    std::string name;
    SOperandModifiers modifiers;
    SBrainCondition condition;

    void Resolve(const std::string& from);
};

struct SActionTreeOperand {
    std::string text; // empty for a constant
    float constant = 0.0f;
    // The text as read; Evaluate uses it while the text is left as it was.
    SResolvedOperand resolved;

    // A string value is the text; otherwise the number, or the default.
    void Read(const DefinitionBlock::CDefNodeRef& block, std::string_view key, float defaultValue);
    // A number is the constant; a string, or the default text when the key
    // is absent, is the text.
    void ReadNameOrValue(const DefinitionBlock::CDefNodeRef& block, std::string_view key, const char* defaultText);
    // The constant, or what the performer answers for the text (0 for an
    // unknown name: the constant is not a fallback).
    float Evaluate(IActionPerformer& performer) const;
    bool IsVariable() const { return !text.empty(); }
};
