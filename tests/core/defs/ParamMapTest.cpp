/*
 * Pins down how a parameter value converts between kinds, who owns its string, and how the map and
 * list containers treat duplicates, copies and order. The getters of the map return converted
 * values, so the conversion table at the top also explains the results of the map tests further
 * down. Most checks pass a default that differs from the expected result, which makes an unwanted
 * fall-back visible.
 */
#include "core/defs/ParamMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sets the kind and the raw payload directly, to reach kinds such as kUInt8 that the Make
// functions used here are not shown to produce.
SParamValue Raw(std::int32_t kind, std::uint64_t payload)
{
    SParamValue value;
    value.kind = kind;
    value.raw = payload;
    return value;
}

} // namespace

// Each row is converted with the defaults -9, 9 and -9.0, so those numbers in a row mean that the
// kind has no such conversion.
TEST(ParamValue, ConversionTable)
{
    const std::string borrowed = "b";
    struct SCase {
        const char* what;
        SParamValue value;
        std::int32_t asInt;
        std::uint32_t asUInt;
        float asFloat;
        int asBool; // -1: the default
    };
    // Floating values round to the nearest integer with halves going away from zero: 2.5 gives 3,
    // -2.5 gives -3 and -0.5 gives -1. Negative ones become 0 as unsigned, and NaN becomes 0.
    // 4294967296.0 is held at 2147483647 as signed but gives 0 as unsigned. Integers keep their
    // bits instead, so 4294967295 reads as -1. A borrowed string is true when its pointer is not
    // null, whereas an owned string gives the default.
    const SCase cases[] = {
        {"none", SParamValue(), -9, 9u, -9.0f, -1},
        {"u8", Raw(SParamValue::kUInt8, 200), 200, 200u, 200.0f, 1},
        {"u16", Raw(SParamValue::kUInt16, 60000), 60000, 60000u, 60000.0f, 1},
        {"u32 max", SParamValue::MakeUInt(4294967295u), -1, 4294967295u, 4294967296.0f, 1},
        {"kind 4", Raw(SParamValue::kUInt32Alt, 5), 5, 5u, 5.0f, 1},
        {"kind 5", Raw(SParamValue::kInt32Alt, 0xFFFFFFFFu), -1, 4294967295u, -1.0f, 1},
        {"i32 -1", SParamValue::MakeInt(-1), -1, 4294967295u, -1.0f, 1},
        {"i32 0", SParamValue::MakeInt(0), 0, 0u, 0.0f, 0},
        {"float -0.5", SParamValue::MakeFloat(-0.5f), -1, 0u, -0.5f, -1},
        {"float -0.3", SParamValue::MakeFloat(-0.3f), 0, 0u, -0.3f, -1},
        {"float 2.5", SParamValue::MakeFloat(2.5f), 3, 3u, 2.5f, -1},
        {"float wraps", SParamValue::MakeFloat(4294967296.0f), 2147483647, 0u, 4294967296.0f, -1},
        {"float nan", SParamValue::MakeFloat(std::numeric_limits<float>::quiet_NaN()), 0, 0u, NAN, -1},
        {"double 3.5", SParamValue::MakeDouble(3.5), 4, 4u, 3.5f, -1},
        {"double -2.5", SParamValue::MakeDouble(-2.5), -3, 0u, -2.5f, -1},
        {"bool", SParamValue::MakeBool(true), -9, 9u, -9.0f, 1},
        {"string", SParamValue::MakeString("12"), -9, 9u, -9.0f, -1},
        {"borrowed", SParamValue::MakeStringRef(&borrowed), -9, 9u, -9.0f, 1},
        {"borrowed null", SParamValue::MakeStringRef(nullptr), -9, 9u, -9.0f, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.ToInt(-9), c.asInt);
        EXPECT_EQ(c.value.ToUInt(9u), c.asUInt);
        // NaN compares unequal to everything, itself included, so it needs its own check.
        if (std::isnan(c.asFloat))
            EXPECT_TRUE(std::isnan(c.value.ToFloat(-9.0f)));
        else
            EXPECT_FLOAT_EQ(c.value.ToFloat(-9.0f), c.asFloat);
        // A kind without a bool conversion must return whichever default it is given, so both are
        // tried.
        if (c.asBool < 0) {
            EXPECT_TRUE(c.value.ToBool(true));
            EXPECT_FALSE(c.value.ToBool(false));
        } else {
            // The default is the opposite of the expected answer: a row expecting 1 passes false,
            // so returning the default would fail.
            EXPECT_EQ(c.value.ToBool(c.asBool == 0), c.asBool == 1);
        }
    }
}

TEST(ParamValue, CopiesOwnTheirStrings)
{
    SParamValue original = SParamValue::MakeString("text");
    SParamValue copy(original);
    // Different pointers mean that the copy has its own characters, which is why it still reads
    // "text" after the original is cleared.
    EXPECT_NE(copy.string, original.string);
    const SParamValue& same = original;
    original = same; // self-assignment is harmless
    original.Clear();
    EXPECT_STREQ(copy.GetStringOr(nullptr), "text");
    const std::string borrowed = "mine";
    // A borrowed string is copied as a pointer, so the std::string must outlive each value that
    // refers to it. GetStringOr reads owned strings only and gives the default here.
    SParamValue ref = SParamValue::MakeStringRef(&borrowed);
    SParamValue refCopy = ref;
    EXPECT_EQ(refCopy.stringRef, &borrowed);
    EXPECT_EQ(refCopy.GetStringOr("d"), std::string("d"));
}

// The first value set under a name wins, even against a later one of another kind: "F" stays the
// float 1.0 after SetFloat 2.0 and SetInt 5.
TEST(ParamMap, SettingAPresentNameKeepsTheOldValue)
{
    CParamMap map;
    map.SetFloat("F", 1.0f);
    map.SetFloat("F", 2.0f);
    map.SetInt("F", 5);
    EXPECT_FLOAT_EQ(map.GetFloat("F", 0.0f), 1.0f);
    EXPECT_EQ(map.GetType("F"), SParamValue::kFloat);
    EXPECT_EQ(map.GetType("absent"), SParamValue::kNone);
    EXPECT_EQ(map.GetInt("absent", 42), 42);
    map.SetBool("B", true);
    EXPECT_EQ(map.GetInt("B", 42), 42);
    EXPECT_TRUE(map.GetBool("B", false));
    EXPECT_TRUE(map.Remove("B"));
    EXPECT_FALSE(map.Remove("B"));
}

// The return value tells only whether the name exists. An absent name leaves the output alone (99
// stays), while a present value that cannot be converted overwrites it with 0 or null, so callers
// of the string getters must still check the pointer.
TEST(ParamMap, TryGettersReportPresenceWhateverTheKind)
{
    CParamMap map;
    const std::string borrowed = "x";
    map.SetCString("S", "text");
    map.SetString("R", &borrowed);
    map.SetUInt("U", 3);
    std::int32_t i = 99;
    EXPECT_FALSE(map.TryGetInt("absent", i));
    EXPECT_EQ(i, 99);
    EXPECT_TRUE(map.TryGetInt("S", i));
    EXPECT_EQ(i, 0);
    std::uint32_t u = 0;
    EXPECT_TRUE(map.TryGetUInt("U", u));
    EXPECT_EQ(u, 3u);
    bool b = false;
    EXPECT_TRUE(map.TryGetBool("R", b));
    EXPECT_TRUE(b);
    const char* text = "unset";
    EXPECT_TRUE(map.GetCString("U", text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(map.GetCString("S", text));
    EXPECT_STREQ(text, "text");
    const std::string* object = nullptr;
    EXPECT_TRUE(map.GetString("R", object));
    EXPECT_EQ(object, &borrowed);
    EXPECT_TRUE(map.GetString("S", object));
    EXPECT_EQ(object, nullptr);
}

TEST(ParamMap, CopiesAreDeepAndMergeKeepsPresentNames)
{
    CParamMap first;
    first.SetCString("S", "owned");
    first.SetInt("I", 1);
    CParamMap copy(first);
    first.Clear();
    EXPECT_STREQ(copy.GetStringOr("S", ""), "owned");

    CParamMap other;
    other.SetInt("I", 2);
    other.SetInt("J", 3);
    // Merge adds "J" but leaves "I" at 1. Merging the map into itself changes nothing, as the
    // count of three below (S, I, J) confirms.
    copy.Merge(other);
    copy.Merge(copy);
    EXPECT_EQ(copy.GetInt("I", 0), 1);
    EXPECT_EQ(copy.GetInt("J", 0), 3);

    CParamMap assigned;
    assigned.SetInt("Z", 1);
    // Assign replaces the whole content, so "Z" disappears, and assigning the map to itself must
    // not empty it.
    assigned.Assign(copy);
    assigned.Assign(assigned);
    EXPECT_FALSE(assigned.GetType("Z"));
    EXPECT_EQ(assigned.GetCount(), 3u);

    CParamList list;
    list.values.push_back(SParamValue::MakeString("l"));
    CParamList listCopy(list);
    list.values.clear();
    EXPECT_STREQ(listCopy.values[0].GetStringOr(nullptr), "l");
}

namespace {

std::vector<std::string> EntryNames(const CParamMap& map)
{
    std::vector<std::string> names;
    for (const CParamMap::SEntry& entry : map.GetEntries())
        names.emplace_back(entry.Name());
    return names;
}

} // namespace

// The map is in name order whatever its size and however it was filled.
TEST(ParamMap, EntriesAreInNameOrder)
{
    for (const int count : {2, 3, 16, 17, 40}) {
        SCOPED_TRACE(count);
        CParamMap map;
        std::vector<std::string> names;
        // Filling from the highest number down means insertion order cannot pass for name order.
        // Names compare as text, so with 17 entries "k10" to "k16" come before "k2".
        for (int i = count - 1; i >= 0; --i) {
            // Reversed, with a prefix pair ("k1" before "k10") among them.
            const std::string name = "k" + std::to_string(i);
            names.push_back(name);
            map.SetInt(name, i);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(EntryNames(map), names);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(map.GetInt("k" + std::to_string(i), -1), i);

        // The target already holds one name that sorts before all the merged ones and one that
        // sorts after them, so Merge has to place the new entries in between.
        CParamMap merged;
        merged.SetInt("zz", 1);
        merged.SetInt("a", 1);
        merged.Merge(map);
        names.push_back("zz");
        names.push_back("a");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(EntryNames(merged), names);
    }
}
