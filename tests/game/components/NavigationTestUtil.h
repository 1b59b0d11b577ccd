#pragma once
// The damage world with the game's navigation, shoot, attack and brain
// classes, the buff records the brain hands out, and a level drawn by hand
// ("DungeonLayouts/Navigation.txt": two rooms, a corridor, a wall inside the
// first room and a pit in the second) as the world's dungeon, with its wall
// bodies and path finder.

#include "game/components/ComponentBrain.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace NavigationTest {

// The layout picture: '#' wall, ' ' no floor, '=' corridor, 'O' a pit, a
// digit the floor of that room.
inline SDungeonLayout ReadLayout(const std::string& path)
{
    SDungeonLayout layout;
    std::ifstream in(path);
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty())
            continue;
        layout.width = static_cast<std::int32_t>(row.size());
        ++layout.height;
        for (const char c : row) {
            SDungeonCell cell;
            if (c == '#')
                cell.flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
            else if (c == ' ')
                cell.flags = SDungeonCell::kNoFloor;
            else if (c == '=')
                cell.flags = SDungeonCell::kCorridor;
            else if (c == 'O')
                cell.flags = SDungeonCell::kPit;
            else
                cell.roomId = c - '0';
            layout.cells.push_back(cell);
        }
    }
    return layout;
}

// A server dungeon built from a drawn layout instead of a generated one.
class CDrawnDungeon : public CServerRandomDungeon {
public:
    using CServerRandomDungeon::CServerRandomDungeon;
    bool Build(const SDungeonLayout& drawn, const char* templatePath)
    {
        layout = drawn;
        generated = true;
        kind = DUNGEON_KIND_DUNGEON;
        return templates.dungeon.LoadFromFile(templatePath) && Activate();
    }
};

class NavigationWorld : public DamageTest::DamageWorld {
protected:
    static constexpr EComponentType kRealTypes[] = {COMPONENT_NAVIGATION, COMPONENT_SHOOT, COMPONENT_ATTACK,
                                                    COMPONENT_BRAIN};

    NavigationWorld()
    {
        for (const EComponentType type : kRealTypes) {
            realDefs.push_back(GetComponentDefConstructor(type));
            realClasses.push_back(GetComponentConstructor(type));
        }
    }
    void RegisterMoreClasses() override
    {
        for (std::size_t i = 0; i < std::size(kRealTypes); ++i) {
            scopedDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(kRealTypes[i], realDefs[i]));
            scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(kRealTypes[i], realClasses[i]));
        }
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
        CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
        for (const char* buff : {"DAMAGE_UP", "SPEED_UP", "THORNS"})
            info->AddBuff(buff);
        dungeon = std::make_unique<CDrawnDungeon>(world.GetPhysicWorld(), &Entities(), world.GetArchetypeManager(),
                                                  SDungeonServices());
        const SDungeonLayout layout =
            ReadLayout(std::string(FJT_SOURCE_DIR) + "/tests/game/data/DataCommon/DungeonLayouts/Navigation.txt");
        ASSERT_EQ(layout.width, 16);
        ASSERT_TRUE(dungeon->Build(layout, "DungeonTemplates/Test/Navigation.def"));
        world.dungeon = dungeon.get();
    }
    void TearDown() override
    {
        // The level's bodies and path finder leave before the physics world.
        dungeon->Clear();
        world.dungeon = nullptr;
        world.Clear();
        dungeon.reset();
        DamageWorld::TearDown();
    }

    CDungeonPathFinding& Finder() { return *dungeon->GetPathFinding(); }
    static CComponentNavigation* Navigation(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentNavigation*>(entity.Get()->GetComponent(COMPONENT_NAVIGATION));
    }
    static CComponentBrain* Brain(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentBrain*>(entity.Get()->GetComponent(COMPONENT_BRAIN));
    }
    static CComponentPhysic* Physic(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentPhysic*>(entity.Get()->GetComponent(COMPONENT_PHYSIC));
    }
    static CVector3 Velocity(const CHandle<CEntity>& entity) { return Physic(entity)->GetLinearVelocity(); }

    std::vector<FComponentDefConstructor> realDefs;
    std::vector<FComponentConstructor> realClasses;
    std::unique_ptr<CDrawnDungeon> dungeon;
};

} // namespace NavigationTest
