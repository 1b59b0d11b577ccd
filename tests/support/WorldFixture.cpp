/*
 * Carries a test world through its start, spawns, ticks and end, and gives the physics test
 * component a real body. SetUp registers the component classes before the world is initialised,
 * and TearDown clears the world before the base fixture ends. The physics component makes its body
 * in PostInit, moves it with the entity and destroys it in its destructor, so the physics world
 * has to outlive the component.
 */
#include "tests/support/WorldFixture.h"

#include "game/components/ComponentParams.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

namespace TestSupport {

namespace {

// A null at any step of the chain gives null, so the caller has a single pointer to test.
CPhysicWorld* PhysicWorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    return world ? world->GetPhysicWorld() : nullptr;
}

} // namespace

CTestPhysic::~CTestPhysic()
{
    // The body stays null when PostInit found no ready physics world or failed before creating it.
    if (body != nullptr)
        body->GetWorld()->DestroyBody(body);
}

bool CTestPhysic::PostInit()
{
    if (!CRecordingAs::PostInit())
        return false;
    CEntity* entity = GetEntity();
    CPhysicWorld* physics = PhysicWorldOf(entity);
    // Counts as success: the component then runs without a body, and moves are only logged.
    if (physics == nullptr || !physics->IsReady())
        return true;
    CPhysicShape* sphere = physics->CreateSphereShape(0.5f);
    if (sphere == nullptr)
        return false;
    body = physics->CreateBody(true, entity->GetCollisionGroup(), entity->GetTeam(), 0, sphere, entity->GetPosition(),
                               CQuaternion::IDENTITY, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, PHYSIC_BODY_SENSOR);
    // Released before the body is checked, so the failure path gives up this reference as well.
    sphere->Release();
    if (body == nullptr)
        return false;
    body->SetOwner(entity);
    return true;
}

void CTestPhysic::OnPositionChanged(const CVector3& position)
{
    // The recording base only logs. Its OnTeleported calls this override in turn, so a teleport
    // also moves the body and leaves two log entries.
    CRecordingAs::OnPositionChanged(position);
    if (body != nullptr)
        body->SetPosition(position);
}

void CTestPhysic::SetLinearVelocity(const CVector3& value)
{
    ComponentTest::Record("SetLinearVelocity", GetType(), Text(value.x, value.y, value.z));
    CComponentPhysic::SetLinearVelocity(value);
    // Kept for GetLinearVelocity, which returns this copy and does not ask the base class.
    velocity = value;
}

void CTestPhysic::RestoreCollisions()
{
    ComponentTest::Record("RestoreCollisions", GetType());
    collisions = true;
    CComponentPhysic::RestoreCollisions();
}

void CTestPhysic::DisableCollisions()
{
    ComponentTest::Record("DisableCollisions", GetType());
    collisions = false;
    CComponentPhysic::DisableCollisions();
}

void RegisterWorldTestClasses(ComponentTest::CScopedClasses& classes)
{
    for (EComponentType type : {COMPONENT_LIFE_TIME, COMPONENT_STATS, COMPONENT_ANIMATION, COMPONENT_VISUALIZATION,
                                COMPONENT_FOCUS_POINT, COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN_CHASE_ENEMY})
        classes.Component(type, &ComponentTest::MakeRecordingComponent);
    classes.Component(COMPONENT_PHYSIC, &MakeTestComponent<CTestPhysic>);
    classes.Component(COMPONENT_TAKE_DAMAGE, &MakeTestComponent<CTestTakeDamage>);
    classes.Component(COMPONENT_NAVIGATION, &MakeTestComponent<CTestNavigation>);
    classes.Component(COMPONENT_BUFFS, &MakeTestComponent<CTestBuffs>);
    classes.Component(COMPONENT_INVENTORY, &MakeTestComponent<CTestInventory>);
    classes.Component(COMPONENT_PICKUP, &MakeTestComponent<CTestPickup>);
}

void WorldFixture::SetUp()
{
    ArchetypeWorld::SetUp();
    // Has to precede Init, which already creates the player avatars from the registered classes.
    RegisterWorldTestClasses(classes);
    world.SetServer(&server);
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(world.Init(1234, nullptr));
}

void WorldFixture::TearDown()
{
    world.Clear();
    ArchetypeWorld::TearDown();
}

CHandle<CEntity> WorldFixture::Spawn(const std::string& name, const CVector3& at, const CHandle<CEntity>& parent,
                                     bool attach, std::int32_t zone)
{
    return Entities().SpawnEntityWithDefaultTeam(name, at, {}, parent, zone, CComponentParamsMap(), 0, attach, 0, 0);
}

void WorldFixture::Tick(float dt)
{
    CEntityManager& entities = Entities();
    entities.Update(dt);
    entities.PostUpdate();
    entities.RecordTick();
    // Flushed last, so entities waiting for destruction remain through the earlier passes of the
    // tick.
    entities.FlushPendingDestructions();
}

} // namespace TestSupport
