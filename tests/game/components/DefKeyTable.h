#pragma once
// Tables of definition keys: a row names a component, one key, how to read
// it back from the definition, its default from an empty PARAMS block, and a
// written value with what it reads as. ExpectKeyTable loads each row's
// definition without the key and with it.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ComponentDef.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace DefsTest {

using FNumber = double (*)(const IComponentDef&);
using FText = std::string (*)(const IComponentDef&);

template <typename T, auto Getter> double Number(const IComponentDef& def)
{
    return static_cast<double>((static_cast<const T&>(def).*Getter)());
}
template <typename T, auto Getter, int Axis> double Component(const IComponentDef& def)
{
    const CVector3& v = (static_cast<const T&>(def).*Getter)();
    return Axis == 0 ? v.x : Axis == 1 ? v.y : v.z;
}
template <typename T, auto Getter, int Channel> double Channel4(const IComponentDef& def)
{
    const CColor& c = (static_cast<const T&>(def).*Getter)();
    return Channel == 0 ? c.r : Channel == 1 ? c.g : Channel == 2 ? c.b : c.a;
}
template <typename T, auto Getter> std::string Text(const IComponentDef& def)
{
    return (static_cast<const T&>(def).*Getter)();
}

struct SNumberKey {
    const char* component;
    const char* key;
    FNumber read;
    double fallback;   // from an empty PARAMS block
    const char* value; // written in the block
    double written;    // what that reads as
    const char* needed = ""; // what the block needs to load at all
};
struct STextKey {
    const char* component;
    const char* key;
    FText read;
    const char* fallback;
    const char* needed = "";
};

// make (component, PARAMS text) gives the loaded definition, null when it fails.
template <typename Make>
void ExpectKeyTable(std::span<const SNumberKey> numbers, std::span<const STextKey> texts, Make&& make)
{
    for (const SNumberKey& c : numbers) {
        SCOPED_TRACE(std::string(c.component) + " " + c.key + " " + c.value);
        auto plain = make(c.component, c.needed);
        ASSERT_NE(plain, nullptr);
        EXPECT_NEAR(c.read(*plain), c.fallback, 1e-5);
        const std::string written = std::string(c.needed) + "*" + c.key + " " + c.value;
        auto def = make(c.component, written.c_str());
        ASSERT_NE(def, nullptr);
        EXPECT_NEAR(c.read(*def), c.written, 1e-5);
    }
    for (const STextKey& c : texts) {
        SCOPED_TRACE(std::string(c.component) + " " + c.key);
        auto plain = make(c.component, c.needed);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(c.read(*plain), c.fallback);
        const std::string written = std::string(c.needed) + "*" + c.key + " \"NAME_FROM_FILE\"";
        auto def = make(c.component, written.c_str());
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(c.read(*def), "NAME_FROM_FILE");
    }
}

} // namespace DefsTest
