// Operand texts: the modifiers in front of a name, what they do to a value,
// and how operand keys read from a block.

#include "game/actions/ActionTreeOperand.h"
#include "tests/game/actions/ActionTreeTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ActionTreeOperand, ParseSplitsTheModifiersFromTheName)
{
    struct SCase {
        const char* text;
        const char* name;
        bool negate;
        bool inverse;
        bool fraction;
        int numerator;
        int denominator;
    };
    // The longest case, "-INV_3/4_SPEED", loses "-", then "INV_", then the four characters "3/4_",
    // so SPEED is left with 3 and 4 as its fraction. A modifier out of turn stays part of the
    // name.
    const SCase cases[] = {
        {"SPEED", "SPEED", false, false, false, 0, 0},
        {"-SPEED", "SPEED", true, false, false, 0, 0},
        {"INV_SPEED", "SPEED", false, true, false, 0, 0},
        {"1/2_SPEED", "SPEED", false, false, true, 1, 2},
        {"-INV_3/4_SPEED", "SPEED", true, true, true, 3, 4},
        // A non-digit reads as 0.
        {"x/y_SPEED", "SPEED", false, false, true, 0, 0},
        // The prefixes only in their order.
        {"INV_-SPEED", "-SPEED", false, true, false, 0, 0},
        // Shorter than a fraction: never read past the end.
        {"1/2", "1/2", false, false, false, 0, 0},
        {"-1/", "1/", true, false, false, 0, 0},
        {"1/2_", "", false, false, true, 1, 2},
        {"", "", false, false, false, 0, 0},
        {"-", "", true, false, false, 0, 0},
        {"INV", "INV", false, false, false, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy without a terminator past the text, so a read beyond it shows.
        const std::string text(c.text);
        SOperandModifiers modifiers;
        modifiers.negate = !c.negate; // stale values are reset
        EXPECT_EQ(ParseOperandName(std::string_view(text.data(), text.size()), modifiers), c.name);
        EXPECT_EQ(modifiers.negate, c.negate);
        EXPECT_EQ(modifiers.inverse, c.inverse);
        EXPECT_EQ(modifiers.fraction, c.fraction);
        // Without a fraction the two numbers carry no meaning, so the zeros in those rows are only
        // fillers and are not compared.
        if (c.fraction) {
            EXPECT_EQ(modifiers.numerator, c.numerator);
            EXPECT_EQ(modifiers.denominator, c.denominator);
        }
    }
}

TEST(ActionTreeOperand, ModifiersChangeTheValue)
{
    struct SCase {
        const char* text;
        float value;
        float expected;
    };
    // The sign is applied last: "-1/2_SPEED" at 8 gives 8 * 1/2 = 4, then -4. Where a division by
    // zero threatens, in the inverse or in the denominator of "1/0_", the result is 0 and not
    // infinity. For "INV_1/2_SPEED" the half is dropped, leaving 1/8.
    const SCase cases[] = {
        {"SPEED", 8.0f, 8.0f},
        {"INV_SPEED", 50.0f, 0.02f},
        {"INV_SPEED", 0.0f, 0.0f},
        // Zero within the tolerance.
        {"INV_SPEED", 0.000001f, 0.0f},
        {"-INV_SPEED", 4.0f, -0.25f},
        {"-1/2_SPEED", 8.0f, -4.0f},
        {"3/4_SPEED", 8.0f, 6.0f},
        {"1/0_SPEED", 8.0f, 0.0f},
        // The inverse wins over the fraction.
        {"INV_1/2_SPEED", 8.0f, 0.125f},
        {"-SPEED", -3.0f, 3.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        SOperandModifiers modifiers;
        ParseOperandName(c.text, modifiers);
        EXPECT_FLOAT_EQ(ApplyOperandModifiers(modifiers, c.value), c.expected);
    }
}

TEST(ActionTreeOperand, ReadKeepsANumberAsTheConstantAndATextAsTheName)
{
    // Whether the value is quoted decides between text and number. WHOLE has no decimal point, to
    // show that an integer is accepted as a constant too.
    const DefinitionBlock::CDefNodeRef block =
        ActionTreeTest::Parse("*NUMBER 2.5 *TEXT \"-SPEED\" *WHOLE 3 *EMPTY \"\"");
    struct SCase {
        const char* key;
        const char* text;
        float constant;
    };
    // The 7 in the rows is the default handed to Read. TEXT keeps it as well: a name sets the
    // text, and the constant still takes the default instead of staying unset.
    const SCase cases[] = {
        {"NUMBER", "", 2.5f}, {"TEXT", "-SPEED", 7.0f}, {"WHOLE", "", 3.0f}, {"ABSENT", "", 7.0f}, {"EMPTY", "", 7.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.key);
        SActionTreeOperand operand;
        // No row expects this text, so a Read that left the old one in place would fail for each
        // key.
        operand.text = "STALE";
        operand.Read(block, c.key, 7.0f);
        EXPECT_EQ(operand.text, c.text);
        EXPECT_FLOAT_EQ(operand.constant, c.constant);
    }
}

TEST(ActionTreeOperand, ReadNameOrValueDefaultsToTheText)
{
    const DefinitionBlock::CDefNodeRef block = ActionTreeTest::Parse("*NUMBER 2 *TEXT \"LOW_GRAVITY\"");
    struct SCase {
        const char* key;
        const char* text;
        float constant;
    };
    // Only a number suppresses the default name. The constant starts at 5 and must end at 0 for
    // TEXT and ABSENT, so a name cannot carry a leftover constant along.
    const SCase cases[] = {{"NUMBER", "", 2.0f}, {"TEXT", "LOW_GRAVITY", 0.0f}, {"ABSENT", "GRAVITY_MOD", 0.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.key);
        SActionTreeOperand operand;
        operand.constant = 5.0f;
        operand.ReadNameOrValue(block, c.key, "GRAVITY_MOD");
        EXPECT_EQ(operand.text, c.text);
        EXPECT_FLOAT_EQ(operand.constant, c.constant);
    }
}

TEST(ActionTreeOperand, EvaluateAsksThePerformerOnlyForATextAndNeverFallsBackToTheConstant)
{
    TestSupport::CFakeActionPerformer performer;
    performer.conditions["HEALTH"] = 40.0f;
    performer.variables["COUNT"] = 3.0f;
    struct SCase {
        const char* text;
        float constant;
        float expected;
    };
    // With HEALTH at 40, "-1/2_HEALTH" is 40 * 1/2 = 20, negated to -20. UNKNOWN is in neither map
    // and reads as 0 although its constant is 6: once there is a text, the constant plays no part.
    const SCase cases[] = {
        {"", 6.0f, 6.0f},        {"HEALTH", 6.0f, 40.0f}, {"-1/2_HEALTH", 0.0f, -20.0f},
        {"COUNT", 6.0f, 3.0f},   {"INV_COUNT", 0.0f, 1.0f / 3.0f},
        {"UNKNOWN", 6.0f, 0.0f}, {"-UNKNOWN", 6.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        SActionTreeOperand operand;
        operand.text = c.text;
        operand.constant = c.constant;
        EXPECT_FLOAT_EQ(operand.Evaluate(performer), c.expected);
    }
    // The performer is shared by the whole loop, so this count covers each row: the one without a
    // text must have answered from its constant alone.
    EXPECT_EQ(performer.Reads(""), 0);
}

// The tree file with the modifiers, run once.
TEST(ActionTreeOperand, AFilesOperandTextsApplyTheirModifiers)
{
    ActionTreeTest::STree tree(ActionTreeTest::AiFile("Operands.def"));
    // STree leaves its root null when the text does not build, and Step uses the root unchecked,
    // so the test has to stop here.
    ASSERT_NE(tree.root, nullptr);
    tree.performer.conditions["SPEED"] = 8.0f;
    // One step is enough, since Step starts the idle root and updates it in the same call. The
    // condition must be set before it, as the tree reads SPEED while it runs: 8 becomes -8, 1/8 =
    // 0.125 and -(8 / 2) = -4.
    tree.Step();
    EXPECT_FLOAT_EQ(tree.performer.Var("NEGATED"), -8.0f);
    EXPECT_FLOAT_EQ(tree.performer.Var("INVERTED"), 0.125f);
    EXPECT_FLOAT_EQ(tree.performer.Var("HALVED"), -4.0f);
    EXPECT_FLOAT_EQ(tree.performer.Var("BOTH"), 0.125f);
}

} // namespace
