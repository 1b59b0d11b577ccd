#pragma once
// A small world of droppable archetypes on disk, an archetype manager over
// them and drop tables written by each test.

#include "game/rules/DropManagerDef.h"
#include "tests/game/world/ArchetypeTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DropTest {

// COIN, GEM, SWORD, AXE, RING and BROKEN, whose acquisition always fails.
class DropWorld : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        classes.Component(COMPONENT_PHYSIC, &TestSupport::MakeTestComponent<CComponentPhysic>);
        ASSERT_TRUE(LoadArchetypes(Names()));
    }
    void TearDown() override
    {
        defs.Clear();
        ArchetypeWorld::TearDown();
    }

    // Writes one archetype file per name (BROKEN fails its acquisition) and
    // an index of them, and loads them.
    bool LoadArchetypes(const std::vector<std::string>& names)
    {
        std::string index;
        for (const std::string& name : names) {
            const std::string params = name == "BROKEN" ? "*FAIL_ACQUIRE 1" : "*SPEED 1";
            Rewrite("Archetypes/Drops/" + name + ".def",
                    "*NAME \"" + name + "\"\n*ENTITY_PROFILE \"DEBRIS\"\n*COMPONENTS\n{\n    { *COMPONENT \"PHYSIC\" "
                    "*PARAMS { " + params + " } }\n}\n");
            index += "{ *FILE \"Archetypes/Drops/" + name + ".def\" }\n";
        }
        Rewrite("Archetypes/Index.def", index);
        return manager.LoadArchetypes();
    }

    static std::vector<std::string> Names() { return {"COIN", "GEM", "SWORD", "AXE", "RING", "BROKEN"}; }

    // Writes the table and loads it; gives what went to stderr.
    std::string LoadTable(const std::string& text)
    {
        Rewrite(CDropManagerDef::kFile, text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(defs.Load(&manager));
        return testing::internal::GetCapturedStderr();
    }

    std::uint16_t Id(const std::string& name) const { return Get(name)->GetId(); }
    std::uint32_t Count(const std::string& name) const { return Get(name)->GetAcquireCount(); }

    CDropManagerDef defs;
};

// One block of the table file.
inline std::string TypeBlock(const std::string& type, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "{ *TYPE \"" + type + "\" *ENTRIES {\n";
    for (const auto& [name, weight] : entries)
        text += "    { *ARCHETYPE \"" + name + "\"" + (weight.empty() ? "" : " *WEIGHT " + weight) + " }\n";
    return text + "} }\n";
}

} // namespace DropTest
