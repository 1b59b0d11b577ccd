// Trees parsed into one arena per file: lifetimes across sharing, name lookups
// on both sides of the linear/sorted switch, growth after the parse, and the
// short-decimal fast path against the general scanner.
#include "core/defs/DefArena.h"
#include "core/defs/DefNode.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using DefinitionBlock::CDefArena;
using DefinitionBlock::CDefNode;
using DefinitionBlock::CDefNodeRef;

namespace {

using DefTest::Parse;

std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }

} // namespace

TEST(DefArena, AllocatesAlignedUntilSealed)
{
    CDefArena* arena = CDefArena::Create(0);
    ASSERT_NE(arena, nullptr);
    void* small = arena->Allocate(3, 1);
    void* aligned = arena->Allocate(8, 16);
    void* large = arena->Allocate(std::size_t{1} << 20, 8); // past the first chunk
    ASSERT_NE(small, nullptr);
    ASSERT_NE(aligned, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 16, 0u);
    std::memset(large, 0xAB, std::size_t{1} << 20);
    arena->AddRef();
    EXPECT_EQ(arena->GetRefCount(), 2);
    arena->Seal();
    EXPECT_EQ(arena->GetRefCount(), 2);
    EXPECT_EQ(arena->Allocate(1, 1), nullptr);
    arena->Release();
    arena->Release();
}

// Blocks shared into another tree keep their file's arena alive after its root goes.
TEST(DefArena, SharedBlocksOutliveTheirRoot)
{
    CDefNodeRef target = Parse("*Own 1\n");
    CDefNodeRef held;
    {
        CDefNodeRef source = Parse("*S \"source text\"\n*Named { *Text \"kept\" { *Deep \"deeper\" } }\n{ *U \"unnamed\" }\n");
        held = source.GetChild("Named").GetChildAt(0);
        target.GetNode()->MergeFrom(*source.GetNode());
    }
    EXPECT_STREQ(target.GetString("S", ""), "source text"); // copied
    EXPECT_STREQ(target.GetChild("Named").GetString("Text", ""), "kept");
    EXPECT_STREQ(target.GetChildAt(0).GetString("U", ""), "unnamed");
    target.Release();
    EXPECT_STREQ(held.GetString("Deep", ""), "deeper");
    EXPECT_EQ(held.GetNode()->GetRefCount(), 1);
}

// First wins however many names a block holds, and look-ups agree either side
// of the switch from arrival order to sorted order.
TEST(DefArena, ManyNamesFirstWins)
{
    // Short names, and names alike in far more than their first sixteen bytes.
    for (const std::string stem : {"", "Shared_by_every_name_here_"}) {
        const std::string p = stem + "P";
        const std::string b = stem + "B";
        for (int count : {1, 15, 16, 17, 40, 300}) {
            SCOPED_TRACE(stem + std::to_string(count));
            std::string text;
            // Descending names with every third repeated later with another value.
            for (int i = count - 1; i >= 0; --i)
                text += "*" + Name(p.c_str(), i) + " " + std::to_string(i) + "\n*" + Name(b.c_str(), i) + " { *V " +
                        std::to_string(i) + " }\n";
            for (int i = 0; i < count; i += 3)
                text += "*" + Name(p.c_str(), i) + " 999999\n*" + Name(b.c_str(), i) + " { *V 999999 }\n";
            CDefNodeRef ref = Parse(text);
            EXPECT_EQ(ref.GetNode()->GetParams().GetCount(), static_cast<std::size_t>(count));
            EXPECT_EQ(ref.GetNode()->GetNamedChildCount(), static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(ref.GetInt(Name(p.c_str(), i), -1), i);
                EXPECT_EQ(ref.GetChild(Name(b.c_str(), i)).GetInt("V", -1), i);
            }
            EXPECT_FALSE(ref.HasParam(p));
            EXPECT_FALSE(ref.HasParam(Name(p.c_str(), count)));
            EXPECT_TRUE(ref.GetChild(Name(b.c_str(), count)).IsEmpty());
        }
    }
}

// Parsed blocks still take new values, children and merges once the parse is
// over; the growth goes to the heap and everything stays readable.
TEST(DefArena, ParsedBlocksGrowAfterTheParse)
{
    std::string text;
    for (int i = 0; i < 14; ++i)
        text += "*" + Name("P", i) + " \"" + Name("v", i) + "\"\n";
    CDefNodeRef ref = Parse(text);
    CParamMap& params = ref.GetNode()->GetParams();
    for (int i = 10; i < 30; ++i)
        params.SetCString(Name("P", i), Name("w", i).c_str());
    EXPECT_TRUE(params.Remove("P3"));
    EXPECT_FALSE(params.Remove("P3"));
    EXPECT_EQ(params.GetCount(), 29u);
    for (int i = 0; i < 30; ++i) {
        if (i == 3)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(ref.GetString(Name("P", i), ""), Name(i < 14 ? "v" : "w", i));
    }
    CParamMap copy(params);
    ref.Release();
    EXPECT_STREQ(copy.GetStringOr("P0", ""), "v0");
    EXPECT_STREQ(copy.GetStringOr("P29", ""), "w29");

    CDefNodeRef other = Parse("*A { *X 1 }\n");
    for (int i = 0; i < 20; ++i) {
        CDefNode* child = new CDefNode(other.GetNode());
        child->GetParams().SetInt("I", i);
        EXPECT_TRUE(other.GetNode()->AddNamedChild(Name("C", i), child));
    }
    CDefNode* again = new CDefNode(other.GetNode());
    EXPECT_FALSE(other.GetNode()->AddNamedChild("C5", again));
    again->Release();
    EXPECT_EQ(other.GetChild("A").GetUInt("X", 0), 1u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(other.GetChild(Name("C", i)).GetInt("I", -1), i);
}

// An expanded block gets its children from a new arena; they outlive the tree.
TEST(DefArena, ExpandedBlocksOutliveTheirTree)
{
    CDefNodeRef inner;
    {
        CDefNodeRef ref = Parse("*A { *S \"outer\" *B { *S \"inner\" } }\n", 0);
        CDefNodeRef a = ref.GetChild("A");
        ASSERT_TRUE(a.ExpandNode(-1));
        ASSERT_TRUE(a.ExpandNode(-1)); // again, dropping the first expansion
        EXPECT_STREQ(a.GetString("S", ""), "outer");
        inner = a.GetChild("B");
    }
    EXPECT_STREQ(inner.GetString("S", ""), "inner");
}

using DefArenaIncludes = DataFolderTest;

// Before the include wins over the included file, which wins over what follows,
// with blocks large enough to be kept sorted.
TEST_F(DefArenaIncludes, IncludeOrderWithManyNames)
{
    std::string part;
    for (int i = 0; i < 30; ++i)
        part += "*" + Name("P", i) + " 2\n*" + Name("B", i) + " { *V 2 }\n";
    std::string main = "*Block {\n";
    for (int i = 0; i < 10; ++i)
        main += "*" + Name("P", i) + " 1\n*" + Name("B", i) + " { *V 1 }\n";
    main += "@defs/part.def\n";
    for (int i = 0; i < 40; ++i)
        main += "*" + Name("P", i) + " 3\n*" + Name("B", i) + " { *V 3 }\n";
    main += "}\n";
    WritePack({{"defs/part.def", part}, {"defs/main.def", main}});
    CDefNodeRef block;
    {
        CDefNodeRef ref;
        ASSERT_TRUE(ref.LoadDefFile("defs/main.def", -1, false));
        block = ref.GetChild("Block");
    }
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t expected = i < 10 ? 1u : (i < 30 ? 2u : 3u);
        EXPECT_EQ(block.GetUInt(Name("P", i), 0), expected);
        EXPECT_EQ(block.GetChild(Name("B", i)).GetUInt("V", 0), expected);
    }
}

// Short decimals take a shortcut; it must round exactly as the general scan.
TEST(DefArena, ShortDecimalsRoundLikeTheGeneralScan)
{
    std::vector<std::string> texts = {"0.1", "0.3", "1.", ".5", "-0.0", "9999999.", "999999.9", "0.0000001",
                                      "1234567.", "16777217.0", "0.00000001", "-3.4028235", "+2.5"};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::string digits = std::to_string(seed % 10000000u);
        const std::size_t point = (seed >> 24) % (digits.size() + 1);
        texts.push_back(digits.substr(0, point) + "." + digits.substr(point));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CDefNodeRef ref = Parse("*F " + text + "\n");
        const SParamValue* value = ref.GetNode()->GetParams().Find("F");
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->kind, SParamValue::kFloat);
        const float expected = std::strtof(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&value->f32, &expected, sizeof expected), 0) << value->f32 << " vs " << expected;
    }
}
