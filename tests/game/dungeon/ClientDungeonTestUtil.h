#pragma once
// The client dungeon tests' level: the server dungeon tests' data with dungeon
// templates of every kind that carry a model set and a title, a client
// physics world beside the server's, and the records the server would send.

#include "game/dungeon/ClientRandomDungeon.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"

#include <memory>
#include <string>

namespace ClientDungeonTest {

// One model per kind, each kind always drawn: the kinds of the picks follow
// the layout alone. SECRET is listed so that a pick of it would show.
constexpr const char* kModelSetText = R"(
*MODEL_SET {
    *GROUND { *PROBABILITY 1000 { *MODEL 10 *WEIGHT 1 } { *MODEL 11 *WEIGHT 3 } }
    *WALL { *PROBABILITY 1000 { *MODEL 20 } }
    *CORNER { *PROBABILITY 1000 { *MODEL 30 } }
    *CEIL_BIG { *PROBABILITY 1000 { *MODEL 40 } }
    *CEIL_SMALL { *PROBABILITY 1000 { *MODEL 41 } }
    *SECRET { *PROBABILITY 1000 { *MODEL 50 } }
}
)";

inline const char* KindName(std::int32_t kind)
{
    static constexpr const char* kNames[] = {"DUNGEON", "CAVE", "EXTERIOR", "SINGLE_ROOM", "BOSS"};
    return kind >= 0 && kind < 5 ? kNames[kind] : "";
}

// "ClientKind<k>": the kind k with the shared 48-cell generation template.
inline std::string KindTemplate(std::int32_t kind)
{
    return "ClientKind" + std::to_string(kind);
}

class ClientDungeonWorld : public ServerDungeonTest::ServerDungeonWorld {
protected:
    void SetUp() override
    {
        ServerDungeonWorld::SetUp();
        for (std::int32_t kind = 0; kind < 5; ++kind)
            scratch.Write("data/DataCommon/DungeonTemplates/" + KindTemplate(kind) + ".def",
                          std::string("*KIND \"") + KindName(kind) +
                              "\"\n*GENERATION_TEMPLATE \"TestGen\"\n*TITLE \"TEXT_TEST_LEVEL\"\n" + kModelSetText);
        scratch.Write("data/DataCommon/DungeonTemplates/ClientBare.def",
                      "*KIND \"DUNGEON\"\n*GENERATION_TEMPLATE \"TestGen\"\n");
        ASSERT_TRUE(clientPhysics.CreateWorld());
    }
    void TearDown() override
    {
        client.reset();
        clientPhysics.DestroyWorld();
        ServerDungeonWorld::TearDown();
    }

    CClientRandomDungeon& MakeClient(CArchetypeManager* archetypes = nullptr, std::uint32_t flag = 0)
    {
        client = std::make_unique<CClientRandomDungeon>(&clientPhysics, archetypes, nullptr, flag);
        return *client;
    }

    CPhysicWorld clientPhysics{false};
    std::unique_ptr<CClientRandomDungeon> client;
};

} // namespace ClientDungeonTest
