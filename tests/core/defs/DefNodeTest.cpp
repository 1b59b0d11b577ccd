/*
 * Parses short texts into definition trees and checks what can be read from them, how references
 * keep them alive and how one tree is merged into another. A CDefNodeRef counts as one reference
 * to its node and a parent holds another on each child, so the exact counts checked here show who
 * owns what. Raw CDefNode pointers taken out of a parsed tree hold nothing, and are used only
 * while a reference or a parent still keeps the node. The last test builds its tree node by node
 * instead of parsing it.
 */
#include "core/defs/DefNode.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using DefinitionBlock::CDefNode;
using DefinitionBlock::CDefNodeRef;

namespace {

using DefTest::Parse;

// None of these defaults appears as a converted value in the table below, so a getter that falls
// back cannot be mistaken for one that converts.
constexpr std::int32_t kIntDefault = -77;
constexpr std::uint32_t kUIntDefault = 77;
constexpr float kFloatDefault = -7.5f;
const char* const kStringDefault = "default";

struct SGetterCase {
    const char* written;
    std::int32_t asInt;
    std::uint32_t asUInt;
    float asFloat;
    int asBool; // -1: the default
    const char* asString;
};

} // namespace

// What each getter gives for each kind a file can produce.
TEST(DefNode, GetterConversionTable)
{
    // Integers keep their 32 bits between signed and unsigned: -1 reads as 4294967295 and back.
    // Floats round with halves away from zero (2.5 to 3, -2.5 to -3), and a negative one gives 0
    // as unsigned. Only integers convert to bool, and only strings to string: a quoted "7" is no
    // number.
    const SGetterCase cases[] = {
        {"7", 7, 7u, 7.0f, 1, kStringDefault},
        {"0", 0, 0u, 0.0f, 0, kStringDefault},
        {"-1", -1, 4294967295u, -1.0f, 1, kStringDefault},
        {"4294967295", -1, 4294967295u, 4294967296.0f, 1, kStringDefault},
        {"2.5", 3, 3u, 2.5f, -1, kStringDefault},
        {"-2.5", -3, 0u, -2.5f, -1, kStringDefault},
        {"0.4", 0, 0u, 0.4f, -1, kStringDefault},
        {"1.0", 1, 1u, 1.0f, -1, kStringDefault},
        {"-0.3", 0, 0u, -0.3f, -1, kStringDefault},
        {"\"7\"", kIntDefault, kUIntDefault, kFloatDefault, -1, "7"},
        {"word", kIntDefault, kUIntDefault, kFloatDefault, -1, "word"},
    };
    for (const SGetterCase& c : cases) {
        SCOPED_TRACE(c.written);
        CDefNodeRef ref = Parse(std::string("*P ") + c.written + "\n");
        EXPECT_EQ(ref.GetInt("P", kIntDefault), c.asInt);
        EXPECT_EQ(ref.GetUInt("P", kUIntDefault), c.asUInt);
        EXPECT_FLOAT_EQ(ref.GetFloat("P", kFloatDefault), c.asFloat);
        // Asking with both defaults shows that the getter hands back what it was given; a fixed
        // answer would fail one of the two.
        if (c.asBool < 0) {
            EXPECT_TRUE(ref.GetBool("P", true));
            EXPECT_FALSE(ref.GetBool("P", false));
        } else {
            // The default passed is the opposite of the expected answer, so falling back to it
            // fails.
            EXPECT_EQ(ref.GetBool("P", c.asBool == 0), c.asBool == 1);
        }
        EXPECT_STREQ(ref.GetString("P", kStringDefault), c.asString);
        const bool isString = c.written[0] == '"' || c.written[0] == 'w';
        EXPECT_TRUE(ref.HasParam("P"));
        EXPECT_EQ(ref.IsStringParam("P"), isString);
        EXPECT_EQ(ref.HasNonStringParam("P"), !isString);
    }
}

TEST(DefNode, EmptyReferencesAndMissingNamesGiveDefaults)
{
    // One reference has no node at all, the other a node that lacks the name; callers get the same
    // defaults from both.
    CDefNodeRef empty;
    CDefNodeRef ref = Parse("*p 1\n{ }\n");
    for (const CDefNodeRef* r : {&empty, &ref}) {
        const char* name = "P"; // case matters: "p" is another name
        EXPECT_EQ(r->GetInt(name, kIntDefault), kIntDefault);
        EXPECT_EQ(r->GetUInt(name, kUIntDefault), kUIntDefault);
        EXPECT_EQ(r->GetFloat(name, kFloatDefault), kFloatDefault);
        EXPECT_STREQ(r->GetString(name, kStringDefault), kStringDefault);
        EXPECT_TRUE(r->GetBool(name, true));
        EXPECT_FALSE(r->HasParam(name));
        EXPECT_FALSE(r->IsStringParam(name));
        EXPECT_FALSE(r->HasNonStringParam(name));
        EXPECT_TRUE(r->GetChild("X").IsEmpty());
    }
    EXPECT_EQ(empty.GetChildCount(), 0u);
    EXPECT_TRUE(empty.GetChildAt(0).IsEmpty());
    // The index equal to the count is one past the last block. It gives an empty reference, which
    // can itself be queried, so look-ups can be chained without a check at each step.
    CDefNodeRef past = ref.GetChildAt(ref.GetChildCount());
    EXPECT_TRUE(past.IsEmpty());
    EXPECT_EQ(past.GetUInt("p", 5), 5u);
}

TEST(DefNode, ReferencesShareAndReleaseTheTree)
{
    CDefNodeRef child;
    {
        CDefNodeRef ref = Parse("*C { *V 4 }\n");
        child = ref.GetChild("C");
        EXPECT_EQ(child.GetNode()->GetRefCount(), 2); // the parent's map and this reference
        CDefNodeRef copy(child);
        const CDefNodeRef& same = copy;
        // Taking and dropping a reference must balance here: the count of 3 below is the parent's
        // map, child and copy.
        copy = same; // self-assignment keeps it
        EXPECT_EQ(copy.GetUInt("V", 0), 4u);
        EXPECT_EQ(child.GetNode()->GetRefCount(), 3);
    }
    // The root is gone; the child lives on through its own reference.
    EXPECT_EQ(child.GetNode()->GetRefCount(), 1);
    EXPECT_EQ(child.GetUInt("V", 0), 4u);
    child.Release();
    EXPECT_TRUE(child.IsEmpty());
}

TEST(DefNode, MergeFromAddsOnlyWhatIsAbsent)
{
    CDefNodeRef target = Parse("*A 1\n*N { *Keep 1 }\n{ *I 0 }\n");
    CDefNodeRef source = Parse("*A 2\n*B 3\n*N { *Keep 2 }\n*M { *New 1 }\n{ *I 1 }\n{ *I 2 }\n");
    // Borrowed from the source without a reference, to compare identity: the merge must put this
    // very node in the target, not a copy.
    CDefNode* shared = source.GetNode()->FindChild("M");
    target.GetNode()->MergeFrom(*source.GetNode());
    EXPECT_EQ(target.GetUInt("A", 0), 1u);
    EXPECT_EQ(target.GetUInt("B", 0), 3u);
    EXPECT_EQ(target.GetChild("N").GetUInt("Keep", 0), 1u);
    EXPECT_EQ(target.GetNode()->FindChild("M"), shared);
    // One reference from each tree's map.
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(source.GetNode()->FindChild("N")->GetRefCount(), 1); // present here: no reference taken
    ASSERT_EQ(target.GetChildCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(target.GetChildAt(i).GetUInt("I", 9), i);
    source.Release();
    EXPECT_EQ(target.GetChild("M").GetUInt("New", 0), 1u);
}

// Merged children are shared, not moved: the source tree keeps its shape, and
// a child that outlives the block it names as parent names none.
TEST(DefNode, MergeFromSharesWithoutReparenting)
{
    CDefNodeRef target = Parse("*A 1\n");
    CDefNodeRef source = Parse("*M { *New 1 }\n{ *I 1 }\n");
    CDefNode* named = source.GetNode()->FindChild("M");
    CDefNode* unnamed = source.GetNode()->GetChildAt(0);
    target.GetNode()->MergeFrom(*source.GetNode());
    EXPECT_EQ(named->GetParent(), source.GetNode());
    EXPECT_EQ(unnamed->GetParent(), source.GetNode());
    // From here only the target's references keep the two blocks alive. Their parent pointer must
    // be cleared as the source root goes, or it would point at a freed node.
    source.Release();
    EXPECT_EQ(named->GetParent(), nullptr);
    EXPECT_EQ(unnamed->GetParent(), nullptr);
    EXPECT_EQ(target.GetChild("M").GetUInt("New", 0), 1u);

    // The other way round: the target goes first and the source's blocks keep their parent.
    CDefNodeRef first = Parse("*A 1\n");
    CDefNodeRef second = Parse("*M { *New 1 }\n");
    first.GetNode()->MergeFrom(*second.GetNode());
    first.Release();
    EXPECT_EQ(second.GetNode()->FindChild("M")->GetParent(), second.GetNode());
}

TEST(DefNode, ParsedParametersAreInNameOrder)
{
    // The second a is dropped, not written over the first, so a stays 2. B is a block and does not
    // show among the parameters.
    CDefNodeRef ref = Parse("*b 1\n*a 2\n*c 3\n*a 9\n*B { *y 1 *x 2 }\n");
    std::string names;
    for (const CParamMap::SEntry& entry : ref.GetNode()->GetParams().GetEntries())
        names.append(entry.Name()).append(" ");
    EXPECT_EQ(names, "a b c ");
    EXPECT_EQ(ref.GetUInt("a", 0), 2u);
    names.clear();
    for (const CParamMap::SEntry& entry : ref.GetChild("B").GetNode()->GetParams().GetEntries())
        names.append(entry.Name()).append(" ");
    EXPECT_EQ(names, "x y ");
}

TEST(DefNode, DeepTreesGoWithoutAStackFramePerLevel)
{
    // Far deeper than any parse makes, built by hand: the release takes the
    // levels apart one by one. A block shared out of the middle lives on,
    // with its own subtree, and no longer names the parent that went.
    constexpr int kLevels = 200000;
    auto* root = new DefinitionBlock::CDefNode();
    DefinitionBlock::CDefNode* at = root;
    DefinitionBlock::CDefNode* kept = nullptr;
    // Each new child's first reference passes to the parent that takes it, so the loop releases
    // nothing. Even steps add a named child and odd ones an unnamed child, so the release has to
    // flatten both kinds.
    for (int i = 0; i < kLevels; ++i) {
        auto* child = new DefinitionBlock::CDefNode(at);
        if (i % 2)
            at->AddUnnamedChild(child);
        else
            ASSERT_TRUE(at->AddNamedChild("N", child));
        // The extra reference makes this node survive the root's release; with the parent's share
        // gone, the count below is 1.
        if (i == kLevels / 2) {
            kept = child;
            kept->AddRef();
        }
        at = child;
    }
    at->GetParams().SetUInt("Bottom", 7);
    root->Release();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1);
    int depth = 0;
    // Each level has one child, either unnamed or under "N", so trying both follows the chain. The
    // kept node was made at step 100000 and the last at 199999, which makes 100000 levels; at ends
    // on the bottom one.
    for (DefinitionBlock::CDefNode* level = kept; level;
         level = level->GetChildCount() ? level->GetChildAt(0) : level->FindChild("N"))
        at = level, ++depth;
    EXPECT_EQ(depth, kLevels - kLevels / 2);
    EXPECT_EQ(at->GetUInt("Bottom", 0), 7u);
    kept->Release();
}
