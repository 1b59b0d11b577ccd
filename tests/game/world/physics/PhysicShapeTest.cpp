/*
 * Checks the collision shapes: the names they are chosen by, the sizes handed to Bullet, and the
 * point sets and models from which hulls are built. Shapes are made through the world and then
 * read through the Bullet shape they wrap, since that is what collides. Bullet pads hulls with a
 * margin, so sizes of hulls are compared within limits, while boxes, cylinders and capsules are
 * compared directly. Shapes are reference counted, and each test either keeps them in the
 * fixture's list or releases them itself.
 */
#include "tests/game/world/physics/PhysicsTestUtil.h"

#include "tests/engine/models/ModelTestUtil.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <limits>
#include <vector>

using namespace PhysicsTest;

namespace {

// The position of each name in the list is its enum value. Because an unknown name also yields
// COLLISION_SHAPE_NULL, only the found flag tells it from the valid name "NULL". The flag starts
// with the opposite of the expected value, so a call that forgets to write it fails.
TEST(CollisionShapes, NamesMapExactly)
{
    const char* const names[] = {"NULL", "SPHERE", "BOX", "CYLINDER", "CAPSULE", "CONVEX"};
    for (int i = 0; i < 6; ++i) {
        bool found = false;
        EXPECT_EQ(CollisionShapeFromName(names[i], found), i);
        EXPECT_TRUE(found);
    }
    for (const char* name : {"sphere", "POLYGON", "", static_cast<const char*>(nullptr)}) {
        bool found = true;
        EXPECT_EQ(CollisionShapeFromName(name, found), COLLISION_SHAPE_NULL);
        EXPECT_FALSE(found);
    }
}

class PhysicShapes : public PhysicsFixture {
protected:
    // Adds the shape to the fixture's list and passes it through, so a creation call can be
    // wrapped in place. A null result is added as well, since callers check it only afterwards.
    CPhysicShape* Keep(CPhysicShape* shape)
    {
        shapes.emplace_back(shape);
        return shape;
    }
    // Size of the shape's bounding box without rotation, including any margin that Bullet adds.
    static btVector3 Extent(const CPhysicShape* shape)
    {
        btVector3 low, high;
        shape->GetLibraryShape()->getAabb(btTransform::getIdentity(), low, high);
        return high - low;
    }
};

TEST_F(PhysicShapes, PrimitivesTakeTheirSizes)
{
    CPhysicShape* box = Keep(world.CreateBoxShape({2, 4, 6}));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetType(), COLLISION_SHAPE_BOX);
    // Sizes are given in full and Bullet holds halves, stored less the margin. Asking with the
    // margin gives back the plain half: 2 becomes 1 and 6 becomes 3.
    const btVector3 half = static_cast<btBoxShape*>(box->GetLibraryShape())->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 1.0f);
    EXPECT_FLOAT_EQ(half.z(), 3.0f);

    CPhysicShape* cylinder = Keep(world.CreateCylinderShape(0.5f, 3.0f));
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->GetType(), COLLISION_SHAPE_CYLINDER);
    const btVector3 cylinderHalf = static_cast<btCylinderShape*>(cylinder->GetLibraryShape())->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(cylinderHalf.x(), 0.5f);
    EXPECT_FLOAT_EQ(cylinderHalf.y(), 1.5f);

    // The height covers the round ends, so half the straight part is height / 2 - radius: 1.5 -
    // 0.5 = 1 for the first. A height of 1 leaves a ball, and 0.4 would give -0.3, which is held
    // at 0.
    struct SCapsule {
        float radius, height, straightHalf;
    } const capsules[] = {{0.5f, 3.0f, 1.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.4f, 0.0f}};
    for (const SCapsule& c : capsules) {
        CPhysicShape* capsule = Keep(world.CreateCapsuleShape(c.radius, c.height));
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->GetType(), COLLISION_SHAPE_CAPSULE);
        const auto* library = static_cast<btCapsuleShape*>(capsule->GetLibraryShape());
        EXPECT_FLOAT_EQ(library->getHalfHeight(), c.straightHalf) << c.height;
        EXPECT_FLOAT_EQ(library->getRadius(), c.radius) << c.height;
        // Axis 1 is y, so capsules stand upright.
        EXPECT_EQ(library->getUpAxis(), 1);
    }

    CPhysicShape* sphere = Keep(world.CreateSphereShape(0.75f));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetType(), COLLISION_SHAPE_SPHERE);
    EXPECT_NEAR(Extent(sphere).y(), 1.5f, 1e-4f);
    sphere->SetUniformScale(2.0f);
    EXPECT_NEAR(Extent(sphere).y(), 3.0f, 1e-4f);
}

TEST_F(PhysicShapes, PointSetsNeedMoreThanTwoPointsAndAHull)
{
    // The value itself is finite, but its square passes the float limit of about 3.4e38, so
    // lengths and products computed from it become infinite.
    const float huge = 1e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<CVector2> line{{0, 0}, {1, 0}};
    const std::vector<CVector2> triangle{{0, 0}, {2, 0}, {0, 2}};
    const std::vector<CVector2> overflowing{{0, 0}, {huge, 0}, {0, 2}};
    EXPECT_EQ(world.CreatePolygonShape(line, 1.0f), nullptr);
    EXPECT_EQ(world.CreatePolygonShape(overflowing, 1.0f), nullptr);
    EXPECT_EQ(world.CreatePolygonShapeFromArray(nullptr, 3, 1.0f), nullptr);
    CPhysicShape* prism = Keep(world.CreatePolygonShape(triangle, 1.5f));
    ASSERT_NE(prism, nullptr);
    // A polygon ends up as a box round its prism, not as the prism itself: the triangle with legs
    // of 2 gives a box about 2 wide.
    EXPECT_EQ(prism->GetType(), COLLISION_SHAPE_BOX);
    // The library's hull is sampled and grown by its margin, twice over in the box.
    const float grown = 4.0f * prism->GetLibraryShape()->getMargin();
    EXPECT_GE(Extent(prism).y(), 1.5f);
    EXPECT_LE(Extent(prism).y(), 1.5f + grown + 0.1f);
    EXPECT_NEAR(Extent(prism).x(), 2.0f, grown + 0.1f);

    const std::vector<CVector3> two{{0, 0, 0}, {1, 1, 1}};
    const std::vector<CVector3> tetrahedron{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<CVector3> unbounded{{0, 0, 0}, {huge, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<CVector3> infinite{{0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}, {0, 0, 1}};
    const std::vector<CVector3> undefined{{0, 0, 0}, {1, 0, 0}, {0, nan, 0}, {0, 0, 1}};
    EXPECT_EQ(world.CreateConvexShape(two), nullptr);
    EXPECT_EQ(world.CreateConvexShape(unbounded), nullptr);
    EXPECT_EQ(world.CreateConvexShape(infinite), nullptr);
    EXPECT_EQ(world.CreateConvexShape(undefined), nullptr);
    CPhysicShape* solid = Keep(world.CreateConvexShape(tetrahedron));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetType(), COLLISION_SHAPE_CONVEX);
    EXPECT_GE(static_cast<btConvexHullShape*>(solid->GetLibraryShape())->getNumPoints(), 4);
    EXPECT_TRUE(solid->IsCreated());

    // A new set-up drops the old shape; a failed one leaves none.
    EXPECT_FALSE(solid->SetupConvex(unbounded.data(), 4));
    EXPECT_FALSE(solid->IsCreated());
    EXPECT_EQ(solid->GetLibraryShape(), nullptr);
    // Scaling has to tolerate a missing library shape.
    solid->SetUniformScale(2.0f);
    CPhysicBody* body = Body(true, COLLISION_GROUP_DEBRIS, solid, {0, 5, 0});
    ASSERT_NE(body, nullptr); // a shape without a library shape still makes a body
    // One reference belongs to the creator and one to the body.
    EXPECT_EQ(solid->GetRefCount(), 2);
}

// Builds on the model fixture, so it brings its own physics world, which the test itself has to
// create. The world is destroyed before the model fixture is torn down.
class PhysicModelShapes : public ModelTest::ModelFixture {
protected:
    void TearDown() override
    {
        world.DestroyWorld();
        ModelFixture::TearDown();
    }
    CPhysicWorld world{false, &MakePhysicSide<CTestOwner>()};
};

TEST_F(PhysicModelShapes, AModelHullIsCentredOnTheMeanOfItsMeshBoxes)
{
    ASSERT_TRUE(world.CreateWorld());
    // A 2-unit cube round the origin and a cylinder standing on it, 4 high:
    // box centres (0, 0, 0) and (0, 2, 0).
    const ModelTest::Bytes file = Compile("mesh\nbox 2 2 2\nmesh\ncylinder 0.5 4 8\n");
    ASSERT_FALSE(file.empty());
    WritePack({{"Models/Hull.mdl", FontTest::AsText(file)}});
    const std::int32_t handle = models->Acquire("Models/Hull.mdl");
    ASSERT_NE(handle, -1);
    const Engine::CModel* model = Model(handle);
    ASSERT_EQ(model->GetMeshCount(), 2u);

    // Starts with values that the result cannot have, so an output left unwritten is noticed. The
    // expected y is the mean of the two box centres, (0 + 2) / 2 = 1, not the middle of the whole
    // hull at 1.5.
    CVector3 centre{9, 9, 9};
    CPhysicShape* hull = world.CreateConvexShapeFromModel(model, centre);
    ASSERT_NE(hull, nullptr);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 1.0f, 1e-4f);
    btVector3 low, high;
    hull->GetLibraryShape()->getAabb(btTransform::getIdentity(), low, high);
    // Points from y -1 to 4 less the centre: -2 to 3, grown evenly by the library's margins.
    EXPECT_NEAR((low.y() + high.y()) * 0.5f, 0.5f, 1e-3f);
    EXPECT_NEAR(low.x() + high.x(), 0.0f, 1e-3f);
    EXPECT_GE(high.y() - low.y(), 5.0f);
    EXPECT_LE(high.y() - low.y(), 5.3f);
    for (std::uint32_t i = 0; i < model->GetMeshCount(); ++i)
        EXPECT_FALSE(model->GetMesh(i)->GetVertexBuffer()->IsMapped()) << i; // the dirty mark is cleared
    // This fixture keeps no list of shapes, so the creator's reference is given back by hand.
    hull->Release();

    CVector3 untouched{7, 7, 7};
    EXPECT_EQ(world.CreateConvexShapeFromModel(nullptr, untouched), nullptr);
    EXPECT_FLOAT_EQ(untouched.x, 7.0f);
    models->Release(handle);
}

} // namespace
