// The stencil bits, registers and stages the passes and the shaders share:
// Common.glsl defines every name of the engine's table with the same value,
// and nothing under those prefixes that the table lacks; the light shader
// reads its registers and stages by those names only.

#include "engine/pipeline/ShaderSlots.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kShaders = std::filesystem::path(FJT_SOURCE_DIR) / "data" / "Shaders";

// "#define NAME VALUE" lines whose name has one of the table's prefixes.
std::map<std::string, std::string> SlotDefines(const std::string& source)
{
    std::map<std::string, std::string> defines;
    std::istringstream lines(source);
    std::string line;
    const std::regex define(R"(^\s*#define\s+((?:REG|STAGE|STENCIL)_[A-Z0-9_]+)\s+(\S+)\s*$)");
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_match(line, match, define))
            defines[match[1]] = match[2];
    return defines;
}

} // namespace

TEST(ShaderSlotsTest, CommonGlslDefinesTheTableAndNothingElse)
{
    const std::string common = TestSupport::ReadFile(kShaders / "Common.glsl");
    ASSERT_FALSE(common.empty());
    const std::map<std::string, std::string> defines = SlotDefines(common);
    std::set<std::string> names;
    for (const Engine::SShaderSlot& slot : Engine::kShaderSlots) {
        SCOPED_TRACE(slot.name);
        EXPECT_TRUE(names.insert(slot.name).second) << "listed twice";
        const auto found = defines.find(slot.name);
        ASSERT_NE(found, defines.end()) << "not in Common.glsl";
        const std::string expected = (slot.kind == Engine::EShaderSlotKind::SAMPLER ? "s" : "") +
                                     std::to_string(slot.value);
        EXPECT_EQ(found->second, expected);
    }
    for (const auto& [name, value] : defines)
        EXPECT_TRUE(names.count(name)) << name << " " << value << " is in Common.glsl only";
}

TEST(ShaderSlotsTest, TheLightShaderNamesItsRegistersAndStages)
{
    const std::string source = TestSupport::ReadFile(kShaders / "DeferredComposeLight.ps");
    ASSERT_FALSE(source.empty());
    std::smatch match;
    EXPECT_FALSE(std::regex_search(source, match, std::regex(R"(pc\[\s*[0-9])"))) << match.str();
    EXPECT_FALSE(std::regex_search(source, match, std::regex(R"(\bs[0-9]\b)"))) << match.str();
}
