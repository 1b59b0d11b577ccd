/*
 * Checks the world's small lookup tables and vector helpers: team masks, names, the four
 * directions, stick input, length limits, turning and pushes. Most tests walk an array of cases,
 * pass each row to one function and compare its return value and out parameters, with the row's
 * inputs as the failure label. The tests share no state. Yaw is measured from +z towards +x, so 0
 * faces +z and HALF_PI faces +x.
 */
#include "game/world/GameDefs.h"

#include "core/math/MathUtils.h"
#include "game/session/PlayerInput.h"
#include "game/world/physics/CollisionGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kTolerance = 1e-5f;

// Failures are reported at these lines whichever row caused them, so the caller's label is what
// identifies the case.
void ExpectVector(const CVector3& actual, const CVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Equal as headings: 2pi - tiny counts as 0.
void ExpectHeading(float actual, float expected, const std::string& what)
{
    // The raw angle is printed because the difference alone would not show which heading came
    // back.
    EXPECT_NEAR(AngleDifference(actual, expected), 0.0f, 1e-4f) << what << ": " << actual;
}

SPlayerInput MoveInput(float degrees, std::uint8_t amount)
{
    SPlayerInput input;
    // A half keeps 11 significant bits, so the angles used here, such as 90, 180 and 135.5,
    // survive the conversion exactly.
    input.moveAngle = FloatToHalf(degrees);
    input.moveAmount = amount;
    return input;
}

} // namespace

TEST(GameDefs, TeamMasks)
{
    struct SCase {
        std::uint8_t team;
        bool allPlayers;
        std::uint32_t mask;
    };
    // The low digit picks the kind and the high digit the team. With low digit 1, team n gets bit
    // n + 2: 0x31 gives bit 5 (0x20) and 0xF1 gives bit 17. Low digit 2 gets bit 0, and the other
    // low digits listed give no bits. The allPlayers flag widens only low digit 1, to every bit
    // except bit 0.
    const SCase cases[] = {
        {0x31, false, 0x20},       {0x01, false, 0x04},  {0xF1, false, 1u << 17}, {0x31, true, 0xFFFFFFFEu},
        {0x02, false, 0x01},       {0x02, true, 0x01},   {0x00, false, 0x00},     {0x03, false, 0x00},
        {0x00, true, 0x00},        {0x45, false, 0x00},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GetTeamMask(c.team, c.allPlayers), c.mask) << int(c.team) << " " << c.allPlayers;
        // The opposing mask is the plain complement, so a team value with mask 0 opposes all 32
        // bits.
        EXPECT_EQ(GetOpposingTeamMask(c.team, c.allPlayers), ~c.mask) << int(c.team);
    }
    EXPECT_EQ(GetOpposingTeamMask(0x02, false), 0xFFFFFFFEu);
}

TEST(GameDefs, NameTablesAreExactAndCaseSensitive)
{
    // A failed lookup returns 0, which is also the value of each table's first name. Only the flag
    // tells them apart: "ALL" gives 0 and true, "same" gives 0 and false.
    struct SCase {
        int table; // 0 relation, 1 faction, 2 extrapolation
        const char* name;
        std::int32_t value;
        bool found;
    };
    const SCase cases[] = {
        {0, "ALL", 0, true},        {0, "SAME", 1, true},          {0, "OPPOSITE", 2, true},
        {0, "same", 0, false},      {1, "NEUTRAL", 0, true},       {1, "PLAYERS", 1, true},
        {1, "ENEMIES", 2, true},    {1, "enemies", 0, false},      {1, "ENEMIES ", 0, false},
        {1, "", 0, false},          {2, "NORMAL", 0, true},        {2, "ROTATIVE", 1, true},
        {2, "NORMAL_ROTATIVE", 2, true}, {2, "PROJECTILE", 3, true}, {2, "PROJECTILE_NO_COLLISION", 4, true},
        {2, "RAY", 5, true},        {2, "PROJECTILE_NO", 0, false}, {2, nullptr, 0, false},
    };
    for (const SCase& c : cases) {
        // Starts as the opposite of the expected flag, so a lookup that forgets to write it fails
        // the row.
        bool found = !c.found;
        std::int32_t value = -1;
        if (c.table == 0)
            value = TeamRelationFromName(c.name, found);
        else if (c.table == 1)
            value = FactionFromName(c.name, found);
        else
            value = ProjectileKindFromName(c.name, found);
        // A std::string must not be built from a null pointer, and the last row passes one.
        const std::string what = c.name ? c.name : "null";
        EXPECT_EQ(value, c.value) << what;
        EXPECT_EQ(found, c.found) << what;
    }
}

TEST(GameDefs, DirectionTables)
{
    const CVector3 vectors[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    const CIntVector3 intVectors[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    // Each yaw matches its vector as (sin yaw, 0, cos yaw): index 2 has -HALF_PI, which gives (-1,
    // 0, 0).
    const float yaws[] = {PI, 0.0f, -HALF_PI, HALF_PI};
    // The three arrays above hold four entries each. If kDirectionCount grows, they must grow with
    // it or this loop reads past their ends.
    for (std::int32_t i = 0; i < kDirectionCount; ++i) {
        ExpectVector(GetDirectionVector(i), vectors[i], "vector " + std::to_string(i));
        EXPECT_EQ(GetDirectionIntVector(i), intVectors[i]) << i;
        EXPECT_FLOAT_EQ(GetDirectionYaw(i), yaws[i]) << i;
    }
    // The rotations are their own table: index 0 is the identity although its
    // yaw is pi, and index 1 turns by pi although its yaw is 0.
    EXPECT_TRUE(GetDirectionRotation(0).IsEqual(CQuaternion::IDENTITY, kTolerance));
    ExpectVector(GetDirectionRotation(1).Rotate(CVector3::UNIT_Z), {0, 0, -1}, "rotation 1");
    // Each rotation turns +z to the opposite of the direction vector with the same index: here to
    // +x, while vector 2 is -x. Put the other way, it turns -z onto that vector.
    ExpectVector(GetDirectionRotation(2).Rotate(CVector3::UNIT_Z), {1, 0, 0}, "rotation 2");
    ExpectVector(GetDirectionRotation(3).Rotate(CVector3::UNIT_Z), {-1, 0, 0}, "rotation 3");
}

TEST(GameDefs, DirectionIndicesOutsideTheTablesReadAsTheFirst)
{
    // Indices arrive from the network state byte and from spawn parameters.
    for (std::int32_t index : {-1, 4, kDirectionNone, 255, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
        // Comparing addresses proves that a bad index yields the table's first entry itself and
        // not an equal copy. The list covers both ends of the 32-bit range, so a check of the
        // upper bound alone would not do.
        EXPECT_EQ(&GetDirectionVector(index), &GetDirectionVector(0)) << index;
        EXPECT_EQ(&GetDirectionIntVector(index), &GetDirectionIntVector(0)) << index;
        EXPECT_EQ(&GetDirectionRotation(index), &GetDirectionRotation(0)) << index;
        EXPECT_EQ(GetDirectionYaw(index), GetDirectionYaw(0)) << index;
    }
}

TEST(GameDefs, DominantDirection)
{
    struct SCase {
        CVector3 v;
        std::int32_t direction;
    };
    // Height is ignored, as {2, 5, 1} shows. The x axis wins only if |x| is strictly greater than
    // |z|, so {1, 0, 1} goes to +z, index 1, and {1, 0, -1} to -z, index 0. Without any horizontal
    // part the answer is index 0.
    const SCase cases[] = {
        {{1, 0, 1}, 1},  {{-1, 0, 1}, 1}, {{-2, 0, 1}, 2}, {{0, 0, 0}, 0},   {{2, 5, 1}, 3},
        {{0, 0, -3}, 0}, {{1, 0, -1}, 0}, {{0.5f, 0, 0}, 3}, {{0, 9, 0}, 0}, {{-0.1f, 0, -0.2f}, 0},
    };
    for (const SCase& c : cases) {
        const std::string what = std::to_string(c.v.x) + "," + std::to_string(c.v.z);
        EXPECT_EQ(GetDominantDirection(c.v), c.direction) << what;
        EXPECT_EQ(&GetDominantDirectionVector(c.v), &GetDirectionVector(c.direction)) << what;
    }
    EXPECT_FLOAT_EQ(GetOneConstant(), 1.0f);
    EXPECT_FLOAT_EQ(GetYawBlendTime(), 0.3f);
}

TEST(GameDefs, MoveDirectionAndThreshold)
{
    std::int32_t index = -1;
    float yaw = 0.0f;
    CVector3 velocity;
    // The input snaps to direction 3, and the velocity is that direction's vector times the speed:
    // (1, 0, 0) * 3.
    ComputeMoveDirection({1, 0, 0}, 3.0f, index, yaw, velocity);
    EXPECT_EQ(index, 3);
    EXPECT_FLOAT_EQ(yaw, HALF_PI);
    ExpectVector(velocity, {3, 0, 0}, "velocity");

    CVector3 out;
    // The difference (0, 0, 3) is longer than 2, so the result is its unit vector.
    EXPECT_TRUE(DirectionIfBeyond({1, 0, 1}, {1, 0, 4}, 2.0f, out));
    ExpectVector(out, {0, 0, 1}, "beyond");
    // Within the tolerance of the threshold, or short of it: the raw difference.
    EXPECT_FALSE(DirectionIfBeyond({0, 0, 0}, {0, 2, 0}, 2.0f, out));
    // On false the output is still written, but at its full length of 2. It can be used as a unit
    // direction only after a true return.
    ExpectVector(out, {0, 2, 0}, "at");
    EXPECT_FALSE(DirectionIfBeyond({0, 0, 0}, {0, 0, 0}, 0.0f, out));
    ExpectVector(out, {0, 0, 0}, "zero");
}

TEST(GameDefs, StickToWorldDirectionBeyondTheDeadZone)
{
    struct SCase {
        float degrees;
        std::uint8_t amount;
        bool moved;
        float yaw;
        CVector3 vector; // base (1, 0, 1)
    };
    const float amount64 = 64.0f / 255.0f;
    // Below the dead zone the yaw is the 2.0 passed in and the vector is the base. Beyond it, the
    // heading scaled by amount / 255 is added to the base. The amount is not rescaled to start
    // from zero at the edge: 64 adds 64/255, about 0.251, at once.
    const SCase cases[] = {
        // 63/255 and 64/255 lie on either side of the 0.25 dead zone.
        {90.0f, 63, false, 2.0f, {1, 0, 1}},
        {90.0f, 64, true, HALF_PI, {1 + amount64, 0, 1}},
        {0.0f, 255, true, 0.0f, {1, 0, 2}},
        {180.0f, 255, true, PI, {1, 0, 0}},
        {-90.0f, 255, true, -HALF_PI, {0, 0, 1}},
        {0.0f, 0, false, 2.0f, {1, 0, 1}},
    };
    for (const SCase& c : cases) {
        const std::string what = std::to_string(c.degrees) + " " + std::to_string(c.amount);
        // A value no row expects, so the function has to write the yaw even when it reports no
        // movement.
        float yaw = -9.0f;
        CVector3 vector;
        EXPECT_EQ(StickToWorldDirection(MoveInput(c.degrees, c.amount), {1, 0, 1}, 2.0f, yaw, vector), c.moved)
            << what;
        ExpectHeading(yaw, c.yaw, what);
        ExpectVector(vector, c.vector, what);
    }
}

TEST(GameDefs, MoveAngleIsTheHalfAfterTheFirstFourBytes)
{
    const SPlayerInput written = MoveInput(135.5f, 200);
    std::uint8_t bytes[SPlayerInput::kSize];
    written.Write(bytes);
    SPlayerInput read;
    ASSERT_TRUE(read.Read(bytes, sizeof(bytes)));
    // Putting the two bytes together by hand, low byte first, pins the layout itself. A round trip
    // alone would miss the same mistake made in both Write and Read.
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), FloatToHalf(135.5f));
    EXPECT_FLOAT_EQ(read.GetMoveAngle(), 135.5f);
}

TEST(GameDefs, LimitVectorLength)
{
    // The result is base + delta, shortened to the larger of the base's length and the minimum
    // when it exceeds both. In the third row the sum is 4 long, the base 1 and the minimum 2, so
    // it ends at length 2.
    struct SCase {
        CVector3 delta;
        CVector3 base;
        float minimum;
        CVector3 out;
    };
    const SCase cases[] = {
        // Longer than both: back to the base's length.
        {{0, 0, 3}, {0, 0, 2}, 1.0f, {0, 0, 2}},
        // Longer than the base but not the minimum: unchanged.
        {{0, 0, 1}, {0, 0, 2}, 5.0f, {0, 0, 3}},
        // Longer than both, minimum above the base: to the minimum.
        {{3, 0, 0}, {1, 0, 0}, 2.0f, {2, 0, 0}},
        // Shorter than the base: unchanged, never lengthened.
        {{0, 0, -1}, {0, 0, 2}, 0.0f, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0, 0}},
    };
    for (const SCase& c : cases) {
        CVector3 out{9, 9, 9};
        LimitVectorLength(out, c.delta, c.base, c.minimum);
        ExpectVector(out, c.out, "limit " + std::to_string(c.minimum));
        // Limiting may take the sum back to the base's length but no further, so the result is at
        // least as long as the shorter of the two.
        EXPECT_GE(out.Length() + kTolerance, MinFloat(c.base.Length(), (c.base + c.delta).Length()));
    }
}

TEST(GameDefs, TurnAngleTowardsTakesTheShorterArc)
{
    struct SCase {
        float target;
        float current;
        float fraction;
        float result;
    };
    // The fraction is the largest step as a share of a full turn, not of the gap: 1/36 allows 10
    // degrees, so 350 towards 10 stops at 0. A half allows 180 degrees, yet 10 towards 350 needs
    // only 20 and stops on the target.
    const SCase cases[] = {
        // Across 0: up through 360 degrees, not down through 180.
        {10.0f, 350.0f, 1.0f, 10.0f},
        {10.0f, 350.0f, 1.0f / 36.0f, 0.0f},
        {350.0f, 10.0f, 1.0f / 36.0f, 0.0f},
        {350.0f, 10.0f, 0.5f, 350.0f},
        {90.0f, 0.0f, 1.0f / 36.0f, 10.0f},
        {0.0f, 90.0f, 1.0f / 36.0f, 80.0f},
        {45.0f, 45.0f, 0.0f, 45.0f},
        {-90.0f, 720.0f, 1.0f, 270.0f},
    };
    for (const SCase& c : cases) {
        const float result = TurnAngleTowards(DegToRad(c.target), DegToRad(c.current), c.fraction);
        // ExpectHeading accepts angles a full turn apart, so the range from 0 up to but excluding
        // TWO_PI needs its own check. The last row starts at 720 degrees and must end at 270.
        EXPECT_GE(result, 0.0f);
        EXPECT_LT(result, TWO_PI);
        ExpectHeading(result, DegToRad(c.result), std::to_string(c.current) + " to " + std::to_string(c.target));
    }
}

TEST(GameDefs, PushesMoveOnlyMovableGroups)
{
    CVector3 out;
    // Height is dropped first: (3, 0, 4) has length 5, and scaling it to 2 gives (1.2, 0, 1.6).
    EXPECT_TRUE(ComputeHorizontalPush({3, 5, 4}, {0, 0, 0}, 2.0f, COLLISION_GROUP_CHARACTERS, out));
    ExpectVector(out, {1.2f, 0, 1.6f}, "horizontal");
    // The points differ only in height, which leaves no horizontal direction to push along.
    EXPECT_FALSE(ComputeHorizontalPush({0, 5, 0}, {0, 0, 0}, 2.0f, COLLISION_GROUP_CHARACTERS, out));
    EXPECT_FALSE(ComputeHorizontalPush({3, 0, 4}, {0, 0, 0}, 2.0f, COLLISION_GROUP_STATIC_WALL, out));

    EXPECT_TRUE(ComputePushAlongYaw(HALF_PI, 3.0f, COLLISION_GROUP_CHARACTERS, out));
    ExpectVector(out, {3, 0, 0}, "along yaw");
    EXPECT_FALSE(ComputePushAlongYaw(0.0f, 3.0f, COLLISION_GROUP_STATIC, out));
}

TEST(GameDefs, ConePullsTargetsInsideTheCone)
{
    // The cone is the full opening angle, half of it on each side of the facing. With HALF_PI,
    // target {1, 0, 2} lies about 27 degrees off and passes, while {3, 0, 2} lies about 56 degrees
    // off and does not. Zero or a negative cone accepts targets all around, but a target at the
    // source's own position still gives no pull.
    struct SCase {
        CVector3 target;
        float cone;
        bool pulled;
    };
    // The source at the origin faces +z.
    const SCase cases[] = {
        {{0, 0, -5}, 0.0f, true},     {{5, 0, 0}, 0.0f, true},      {{0, 0, 5}, HALF_PI, true},
        {{1, 0, 2}, HALF_PI, true},   {{3, 0, 2}, HALF_PI, false},  {{5, 0, 0}, HALF_PI, false},
        {{0, 0, -5}, HALF_PI, false}, {{0, 0, -5}, -1.0f, true},    {{0, 0, 0}, 0.0f, false},
    };
    for (const SCase& c : cases) {
        CVector3 out{9, 9, 9};
        const std::string what = std::to_string(c.target.x) + "," + std::to_string(c.target.z) + " " +
                                 std::to_string(c.cone);
        EXPECT_EQ(ComputeConePush(c.target, {0, 0, 0}, 0.0f, 2.0f, c.cone, COLLISION_GROUP_CHARACTERS, out), c.pulled)
            << what;
        // The pull points from the target back to the source, hence the negative factor. The
        // output is compared only for rows that report a pull.
        if (c.pulled)
            ExpectVector(out, c.target.GetNormalized() * -2.0f, what);
    }
    CVector3 out;
    // A cone of 0 would accept this target, so the refusal comes from the collision group.
    EXPECT_FALSE(ComputeConePush({0, 0, 5}, {0, 0, 0}, 0.0f, 2.0f, 0.0f, COLLISION_GROUP_STATIC_WALL, out));
    // Exactly on the cone's edge (45 degrees) passes.
    EXPECT_TRUE(ComputeConePush({1, 0, 1}, {0, 0, 0}, 0.0f, 2.0f, HALF_PI, COLLISION_GROUP_CHARACTERS, out));
}
