/*
 * Turns the operand texts of action-tree nodes into numbers. Reading fills either the constant or
 * the text, and parses the text once into name, modifiers and brain condition. Evaluate later asks
 * the performer for the value; it does not apply the modifiers itself but hands them over inside
 * the resolved operand.
 */
#include "game/actions/ActionTreeOperand.h"

#include "core/math/MathUtils.h"
#include "game/actions/ActionPerformer.h"
#include "game/components/ComponentBrain.h"

namespace {

int DigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

// Prefixes are taken in a fixed order, so a minus after INV_ stays in the name. "-1/2_HP" gives
// negate, 1 over 2 and the name HP. Only single digits fit: "10/2_HP" is all name.
std::string_view ParseOperandName(std::string_view text, SOperandModifiers& modifiers)
{
    modifiers = SOperandModifiers();
    if (!text.empty() && text.front() == '-') {
        modifiers.negate = true;
        text.remove_prefix(1);
    }
    if (text.starts_with("INV_")) {
        modifiers.inverse = true;
        text.remove_prefix(4);
    }
    // A text shorter than the fraction's four characters has none.
    if (text.size() >= 4 && text[1] == '/' && text[3] == '_') {
        modifiers.fraction = true;
        modifiers.numerator = DigitValue(text[0]);
        modifiers.denominator = DigitValue(text[2]);
        text.remove_prefix(4);
    }
    return text;
}

float ApplyOperandModifiers(const SOperandModifiers& modifiers, float value)
{
    if (modifiers.inverse) {
        value = CompareFloats(value, 0.0f, GetEpsilon()) == 0 ? 0.0f : 1.0f / value;
    } else if (modifiers.fraction) {
        value = modifiers.denominator == 0
                    ? 0.0f
                    : value * static_cast<float>(modifiers.numerator) / static_cast<float>(modifiers.denominator);
    }
    return modifiers.negate ? -value : value;
}

void SResolvedOperand::Resolve(const std::string& from)
{
    text = from;
    name = std::string(ParseOperandName(text, modifiers));
    condition = CComponentBrain::ResolveCondition(name);
}

void SActionTreeOperand::Read(const DefinitionBlock::CDefNodeRef& block, std::string_view key, float defaultValue)
{
    text.clear();
    constant = defaultValue;
    if (block.IsStringParam(key)) {
        const char* value = block.GetString(key, "");
        text = value ? value : "";
    } else {
        constant = block.GetFloat(key, defaultValue);
    }
    resolved.Resolve(text);
}

void SActionTreeOperand::ReadNameOrValue(const DefinitionBlock::CDefNodeRef& block, std::string_view key,
                                         const char* defaultText)
{
    text.clear();
    constant = 0.0f;
    if (block.HasNonStringParam(key)) {
        // The resolved part keeps its former content here; Evaluate does not reach it while the
        // text is empty.
        constant = block.GetFloat(key, 0.0f);
        return;
    }
    const char* value = block.GetString(key, defaultText);
    text = value ? value : "";
    resolved.Resolve(text);
}

float SActionTreeOperand::Evaluate(IActionPerformer& performer) const
{
    if (text.empty())
        return constant;
    bool found = false;
    // The text may have been changed since it was read, and the parsed form would then answer for
    // the old name.
    if (resolved.text == text)
        return performer.GetResolvedOperandValue(resolved, found);
    return performer.GetOperandValue(text, found);
}
