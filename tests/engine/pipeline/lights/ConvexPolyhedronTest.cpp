/*
 * Exercises a convex volume stored as faces with directed edges: it is built from boxes and a
 * frustum, cut by planes and by other volumes, swept along a direction and drawn as debug lines.
 * The shared helpers check what must hold after such steps, namely that edges pair up between
 * neighbouring faces, that points lie in their face's plane and that nothing sticks out in front
 * of a plane. Face numbers are part of what is tested: a face that is cut away keeps its place
 * with no edges, and new faces are appended, so the tests can name faces by index.
 */
#include "engine/pipeline/lights/ConvexPolyhedron.h"

#include "core/math/BoundingBox.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix44.h"
#include "core/math/OrientedBox.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Slack for comparing points and plane distances, since clipping and rotation leave rounding
// errors.
constexpr float kNear = 1e-4f;

// Centred on the origin with side 1, so each face plane has d = 0.5 and a cut through the origin
// halves the box.
CConvexPolyhedron UnitBox()
{
    CConvexPolyhedron volume;
    volume.SetFromBox({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    return volume;
}

bool Same(const CVector3& a, const CVector3& b)
{
    return a.IsEqual(b, kNear);
}

// Every edge has its reverse in the face it names, pointing back: the
// volume is closed.
void ExpectClosed(const CConvexPolyhedron& volume)
{
    const std::vector<SConvexFace>& faces = volume.GetFaces();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (const SConvexEdge& edge : faces[f].edges) {
            // Both range checks are ASSERTs because the index is used just below. They leave only
            // this helper, and the calling test goes on.
            ASSERT_GE(edge.adjacentFace, 0);
            ASSERT_LT(static_cast<std::size_t>(edge.adjacentFace), faces.size());
            bool found = false;
            for (const SConvexEdge& other : faces[edge.adjacentFace].edges) {
                // The neighbour must hold the same edge with its ends swapped and must name face f
                // in return; a match on position alone is not enough.
                if (Same(other.start, edge.end) && Same(other.end, edge.start) &&
                    other.adjacentFace == static_cast<int>(f))
                    found = true;
            }
            EXPECT_TRUE(found) << "face " << f << " edge to face " << edge.adjacentFace;
        }
    }
}

// Every point of every edge lies behind or on every face plane that has edges.
void ExpectConvexAndOutward(const CConvexPolyhedron& volume)
{
    for (const SConvexFace& face : volume.GetFaces()) {
        // A face without edges no longer bounds the volume and its plane may cut through it. After
        // the sweep test, the +Z face is left with d = 0.5 while the volume reaches z = 2.
        if (face.edges.empty())
            continue;
        for (const SConvexFace& other : volume.GetFaces()) {
            for (const SConvexEdge& edge : other.edges) {
                // A face's own edges are at distance 0, so the limit has to allow for rounding
                // above it.
                EXPECT_LE(face.plane.SignedDistance(edge.start), kNear);
                EXPECT_LE(face.plane.SignedDistance(edge.end), kNear);
            }
        }
    }
}

// Does not hold straight after a sweep, where the moved faces keep their old planes: the +Z face
// then lies at z = 3.5 with d = 0.5.
void ExpectEdgesLieInPlanes(const CConvexPolyhedron& volume)
{
    for (const SConvexFace& face : volume.GetFaces()) {
        for (const SConvexEdge& edge : face.edges) {
            EXPECT_NEAR(face.plane.SignedDistance(edge.start), 0.0f, kNear);
            EXPECT_NEAR(face.plane.SignedDistance(edge.end), 0.0f, kNear);
        }
    }
}

// Compares by position in the lists, so the same shape with its faces or edges in another order
// counts as different. That makes it a test for a volume left untouched, neighbours included.
bool SameFaces(const CConvexPolyhedron& a, const CConvexPolyhedron& b)
{
    // The counts are compared first because the loops index both volumes with the same number.
    if (a.GetFaces().size() != b.GetFaces().size())
        return false;
    for (std::size_t f = 0; f < a.GetFaces().size(); ++f) {
        const SConvexFace& fa = a.GetFaces()[f];
        const SConvexFace& fb = b.GetFaces()[f];
        if (fa.edges.size() != fb.edges.size() || !Same(fa.plane.normal, fb.plane.normal) ||
            std::fabs(fa.plane.d - fb.plane.d) > kNear)
            return false;
        for (std::size_t e = 0; e < fa.edges.size(); ++e) {
            if (!Same(fa.edges[e].start, fb.edges[e].start) || !Same(fa.edges[e].end, fb.edges[e].end) ||
                fa.edges[e].adjacentFace != fb.edges[e].adjacentFace)
                return false;
        }
    }
    return true;
}

TEST(ConvexPolyhedronTest, BoxFacesFollowTheTableWithOutwardPlanes)
{
    const CConvexPolyhedron box = UnitBox();
    ASSERT_EQ(box.GetFaces().size(), 6u);
    // The face order is -Z, +X, +Z, -X, +Y, -Y; the literal face indices in the tests below depend
    // on it.
    const CVector3 normals[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        const SConvexFace& face = box.GetFaces()[f];
        EXPECT_EQ(face.edges.size(), 4u);
        EXPECT_TRUE(Same(face.plane.normal, normals[f])) << "face " << f;
        EXPECT_NEAR(face.plane.d, 0.5f, kNear) << "face " << f;
    }
    ExpectClosed(box);
    ExpectEdgesLieInPlanes(box);
}

TEST(ConvexPolyhedronTest, RotatedBoxKeepsOutwardPlanes)
{
    COrientedBox oriented;
    const float c = std::sqrt(0.5f);
    // The axes are turned by 45 degrees about y, and the last vector holds half extents. The
    // smallest is 0.5, so the centre lies at least 0.5 behind each face, which the limit of -0.4
    // below checks with some room.
    oriented.Set({3.0f, 1.0f, -2.0f}, {c, 0.0f, c}, {0.0f, 1.0f, 0.0f}, {-c, 0.0f, c}, {1.0f, 2.0f, 0.5f});
    CConvexPolyhedron volume;
    volume.InitFromOrientedBox(oriented);
    ExpectClosed(volume);
    ExpectEdgesLieInPlanes(volume);
    ExpectConvexAndOutward(volume);
    // The centre is behind every face.
    for (const SConvexFace& face : volume.GetFaces())
        EXPECT_LT(face.plane.SignedDistance(oriented.centre), -0.4f);
}

TEST(ConvexPolyhedronTest, FrustumFacesLieInTheFrustumPlanes)
{
    const CMatrix44 placement = CMatrix44::MakeTranslation({1.0f, 2.0f, 3.0f});
    CFrustum frustum;
    frustum.SetPerspective(placement, 1.0f, 1.5f, 0.5f, 20.0f);
    CConvexPolyhedron volume;
    volume.Init(frustum);
    ASSERT_EQ(volume.GetFaces().size(), 6u);
    // Frustum volumes use the same face slots as boxes, with near in the place of -Z and far in
    // the place of +Z.
    const int framePlane[6] = {CFrustum::PLANE_NEAR, CFrustum::PLANE_RIGHT, CFrustum::PLANE_FAR,
                               CFrustum::PLANE_LEFT, CFrustum::PLANE_UPPER, CFrustum::PLANE_LOWER};
    for (int f = 0; f < 6; ++f) {
        const CPlane& expected = frustum.planes[framePlane[f]];
        const CPlane& plane = volume.GetFaces()[f].plane;
        // The normal and d are both divided by the normal's length, which leaves the plane where
        // it is and makes it comparable with the volume's unit normals.
        EXPECT_TRUE(Same(plane.normal, expected.normal.GetNormalized())) << "face " << f;
        EXPECT_NEAR(plane.d, expected.d / expected.normal.Length(), 1e-3f) << "face " << f;
    }
    ExpectClosed(volume);
}

TEST(ConvexPolyhedronTest, CutThroughTheMiddleKeepsTheBackHalfAndAddsACap)
{
    CConvexPolyhedron box = UnitBox();
    // Starts as the opposite of the expected answer, so the check fails if the call does not write
    // it.
    bool nothingLeft = true;
    // Planes measure n.p - d, and the part with negative distance is kept, here x below 0.
    EXPECT_TRUE(box.ClipByPlane(CPlane({1.0f, 0.0f, 0.0f}, 0.0f), nothingLeft));
    EXPECT_FALSE(nothingLeft);

    const std::vector<SConvexFace>& faces = box.GetFaces();
    ASSERT_EQ(faces.size(), 7u);
    EXPECT_TRUE(faces[1].edges.empty()) << "the +X face stays, empty";
    EXPECT_EQ(faces[3].edges.size(), 4u) << "the -X face is untouched";
    // The four faces that cross the plane lose two corners and gain two new ones, so each still
    // has four edges.
    for (int f : {0, 2, 4, 5}) {
        EXPECT_EQ(faces[f].edges.size(), 4u) << "face " << f;
        for (const SConvexEdge& edge : faces[f].edges) {
            EXPECT_LE(edge.start.x, kNear);
            EXPECT_LE(edge.end.x, kNear);
        }
    }
    // The cap is appended after the six old faces. It takes the cutting plane as its own, and that
    // normal already points away from the part that is kept.
    const SConvexFace& cap = faces[6];
    EXPECT_EQ(cap.edges.size(), 4u);
    EXPECT_TRUE(Same(cap.plane.normal, {1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(cap.plane.d, 0.0f);
    for (const SConvexEdge& edge : cap.edges) {
        EXPECT_NEAR(edge.start.x, 0.0f, kNear);
        EXPECT_NEAR(edge.end.x, 0.0f, kNear);
    }
    ExpectClosed(box);
    ExpectEdgesLieInPlanes(box);
}

TEST(ConvexPolyhedronTest, PlanesThatDoNotCutLeaveTheBoxOrRemoveIt)
{
    // The plane with normal (s, s, 0) and d = s holds the whole edge x = y = 0.5, since 0.5 s +
    // 0.5 s = s. It touches the box without cutting it.
    const float s = std::sqrt(0.5f);
    struct SCase {
        const char* name;
        CPlane plane;
        bool emptied;
    } cases[] = {
        {"box wholly behind", {{1.0f, 0.0f, 0.0f}, 2.0f}, false},
        {"box wholly in front", {{1.0f, 0.0f, 0.0f}, -2.0f}, true},
        {"touching a face from outside", {{1.0f, 0.0f, 0.0f}, 0.5f}, false},
        {"in front, one face on the plane", {{-1.0f, 0.0f, 0.0f}, -0.5f}, true},
        {"along one edge at 45 degrees", {{s, s, 0.0f}, s}, false},
        {"within the clip tolerance of a face", {{1.0f, 0.0f, 0.0f}, 0.495f}, false},
    };
    for (const SCase& c : cases) {
        CConvexPolyhedron box = UnitBox();
        // Set to the wrong answer beforehand, so each case proves that the call writes it.
        bool nothingLeft = !c.emptied;
        // False means only that no cut was made. It is the answer both for an untouched box and
        // for one removed entirely, and nothingLeft tells the two apart.
        EXPECT_FALSE(box.ClipByPlane(c.plane, nothingLeft)) << c.name;
        EXPECT_EQ(nothingLeft, c.emptied) << c.name;
        if (c.emptied)
            EXPECT_TRUE(box.IsEmpty()) << c.name;
        else
            EXPECT_TRUE(SameFaces(box, UnitBox())) << c.name;
    }
}

TEST(ConvexPolyhedronTest, CornerCutMakesATriangularCap)
{
    CConvexPolyhedron box = UnitBox();
    // Here d is 1.25 / sqrt(3), about 0.72, and the corner lies at 1.5 / sqrt(3), about 0.87, so
    // that corner alone is in front of the plane.
    const CVector3 n = CVector3{1.0f, 1.0f, 1.0f}.GetNormalized();
    bool nothingLeft = false;
    // Through the points 0.25 in from the (+,+,+) corner along its edges.
    ASSERT_TRUE(box.ClipByPlane(CPlane(n, n.Dot({0.25f, 0.5f, 0.5f})), nothingLeft));
    ASSERT_EQ(box.GetFaces().size(), 7u);
    EXPECT_EQ(box.GetFaces()[6].edges.size(), 3u);
    // The +X, +Z and +Y faces meet at the cut corner. Each loses one corner and gains two, which
    // makes 4 - 1 + 2 = 5 edges.
    for (int f : {1, 2, 4})
        EXPECT_EQ(box.GetFaces()[f].edges.size(), 5u) << "face " << f;
    ExpectClosed(box);
    ExpectEdgesLieInPlanes(box);
    ExpectConvexAndOutward(box);
}

TEST(ConvexPolyhedronTest, ClipByAnotherVolume)
{
    struct SCase {
        const char* name;
        CBoundingBox other;
        bool result;
        bool empty;
    } cases[] = {
        {"overlapping", {{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}}, true, false},
        {"disjoint", {{2.0f, 2.0f, 2.0f}, {3.0f, 3.0f, 3.0f}}, false, true},
        {"enclosing", {{-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}}, false, false},
    };
    for (const SCase& c : cases) {
        CConvexPolyhedron box = UnitBox();
        CConvexPolyhedron other;
        other.SetFromBox(c.other);
        // As with a single plane, false covers both no change and nothing left, so IsEmpty has to
        // be checked too.
        EXPECT_EQ(box.ClipBy(other), c.result) << c.name;
        EXPECT_EQ(box.IsEmpty(), c.empty) << c.name;
    }

    // The overlap is the box from the origin to (0.5, 0.5, 0.5).
    CConvexPolyhedron box = UnitBox();
    CConvexPolyhedron other;
    other.SetFromBox({{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}});
    ASSERT_TRUE(box.ClipBy(other));
    // Counts only faces that still have edges: the old +X, +Y and +Z faces and the three caps at
    // 0. The old faces at -0.5 are cut away but stay in the list.
    std::size_t withEdges = 0;
    for (const SConvexFace& face : box.GetFaces()) {
        withEdges += face.edges.empty() ? 0 : 1;
        for (const SConvexEdge& edge : face.edges) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(edge.start[axis], -kNear);
                EXPECT_LE(edge.start[axis], 0.5f + kNear);
            }
        }
    }
    EXPECT_EQ(withEdges, 6u);
    ExpectClosed(box);
}

TEST(ConvexPolyhedronTest, ClipByItselfChangesNothing)
{
    CConvexPolyhedron box = UnitBox();
    // The volume is both the one being cut and the source of the planes. Each plane lies on one of
    // its own faces, which does not count as a cut, so the face list must stay as it was.
    EXPECT_FALSE(box.ClipBy(box));
    EXPECT_TRUE(SameFaces(box, UnitBox()));
}

TEST(ConvexPolyhedronTest, SweepAddsSideFacesAndTheBoundsCutTheMovedFacesAway)
{
    CConvexPolyhedron volume = UnitBox();
    const CConvexPolyhedron original = UnitBox();
    volume.Extrude({0.0f, 0.0f, 1.0f}, 3.0f);

    // A reference to the volume's own list, so the checks after ClipBy below see the clipped faces
    // through it.
    const std::vector<SConvexFace>& faces = volume.GetFaces();
    ASSERT_EQ(faces.size(), 10u);
    // The -Z face stays; the +Z face and the side faces move by 3 and keep
    // their planes.
    for (int f = 0; f < 6; ++f) {
        const SConvexFace& before = original.GetFaces()[f];
        // Only the face looking against the sweep stays in place. The side faces, at right angles
        // to the direction, count as facing and move along with +Z.
        const CVector3 shift = f == 0 ? CVector3::ZERO : CVector3{0.0f, 0.0f, 3.0f};
        ASSERT_EQ(faces[f].edges.size(), 4u);
        EXPECT_EQ(faces[f].facing, f != 0);
        EXPECT_TRUE(Same(faces[f].plane.normal, before.plane.normal));
        EXPECT_FLOAT_EQ(faces[f].plane.d, before.plane.d);
        for (int e = 0; e < 4; ++e) {
            EXPECT_TRUE(Same(faces[f].edges[e].start, before.edges[e].start + shift)) << "face " << f;
            EXPECT_TRUE(Same(faces[f].edges[e].end, before.edges[e].end + shift)) << "face " << f;
        }
    }
    // Four side faces from the -Z face's edges to z = 2.5, each outward.
    for (int f = 6; f < 10; ++f) {
        const SConvexFace& side = faces[f];
        ASSERT_EQ(side.edges.size(), 4u);
        EXPECT_NEAR(side.plane.normal.z, 0.0f, kNear);
        EXPECT_NEAR(side.plane.d, 0.5f, kNear);
        // The point (0, 0, 1) is above the original box but inside the swept volume, so an inward
        // normal would show up here.
        EXPECT_LT(side.plane.SignedDistance({0.0f, 0.0f, 1.0f}), 0.0f);
        // Both start outside the range of the volume, so the first edge replaces them.
        float lowest = 10.0f, highest = -10.0f;
        for (const SConvexEdge& edge : side.edges) {
            // All four edges of a side face name face 0, including those that do not touch it. The
            // pairing that ExpectClosed asks for does not hold here, so it is not called in this
            // test.
            EXPECT_EQ(edge.adjacentFace, 0);
            lowest = std::fmin(lowest, std::fmin(edge.start.z, edge.end.z));
            highest = std::fmax(highest, std::fmax(edge.start.z, edge.end.z));
        }
        EXPECT_NEAR(lowest, -0.5f, kNear);
        EXPECT_NEAR(highest, 2.5f, kNear);
    }

    CConvexPolyhedron bounds;
    // The top at z = 2 is below 2.5, where the moved faces begin, so these fall wholly in front of
    // that plane. The other five planes coincide with faces of the volume and cut nothing.
    bounds.SetFromBox({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 2.0f}});
    EXPECT_TRUE(volume.ClipBy(bounds));
    // Six original faces, four from the sweep and one cap at z = 2.
    ASSERT_EQ(faces.size(), 11u);
    for (int f = 1; f < 6; ++f)
        EXPECT_TRUE(faces[f].edges.empty()) << "moved face " << f;
    EXPECT_EQ(faces[0].edges.size(), 4u);
    const SConvexFace& cap = faces[10];
    EXPECT_EQ(cap.edges.size(), 4u);
    EXPECT_TRUE(Same(cap.plane.normal, {0.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(cap.plane.d, 2.0f, kNear);
    ExpectConvexAndOutward(volume);
}

TEST(ConvexPolyhedronTest, TooShortASweepDoesNothing)
{
    CConvexPolyhedron volume = UnitBox();
    // The length of the direction decides, not the distance: 1e-6 is treated like a zero vector
    // even with a distance of 3.
    volume.Extrude({0.0f, 1e-6f, 0.0f}, 3.0f);
    EXPECT_TRUE(SameFaces(volume, UnitBox()));
    volume.Extrude({0.0f, 0.0f, 0.0f}, 3.0f);
    EXPECT_TRUE(SameFaces(volume, UnitBox()));
}

// Keeps the lines in the order they are drawn, which the test relies on when it picks them by
// index.
class CLineRecorder : public TestSupport::CNullDbgDraw {
public:
    struct SLine {
        CVector3 start, end;
        CColor startColor, endColor;
        bool gradient;
    };
    void DrawLineGradient(const CVector3& a, const CVector3& b, const CColor& ca, const CColor& cb) override
    {
        lines.push_back({a, b, ca, cb, true});
    }
    // A plain line stores its one colour at both ends; the flag tells which of the two calls was
    // made.
    void DrawLine(const CVector3& a, const CVector3& b, const CColor& c) override { lines.push_back({a, b, c, c, false}); }
    std::vector<SLine> lines;
};

TEST(ConvexPolyhedronTest, DebugDrawPushesFacesOutAndSkipsEmptyOnes)
{
    CConvexPolyhedron box = UnitBox();
    bool nothingLeft = false;
    // The cut leaves seven faces, one of them without edges, so the drawing has an empty face to
    // skip.
    ASSERT_TRUE(box.ClipByPlane(CPlane({1.0f, 0.0f, 0.0f}, 0.0f), nothingLeft));
    CLineRecorder recorder;
    const CColor colour{1.0f, 0.5f, 0.25f, 0.75f};
    box.DebugDraw(recorder, colour, {0.0f, 10.0f, 0.0f}, 0.2f);
    // Six faces with four edges each (the emptied +X face draws nothing),
    // every edge followed by its tick.
    ASSERT_EQ(recorder.lines.size(), 48u);
    const SConvexFace& first = box.GetFaces()[0];
    // The caller's offset and a push of 0.2 along the normal add up: for the -Z face that is (0,
    // 10, -0.2).
    const CVector3 faceOffset = CVector3{0.0f, 10.0f, 0.0f} + first.plane.normal * 0.2f;
    const CLineRecorder::SLine& edge = recorder.lines[0];
    EXPECT_TRUE(edge.gradient);
    EXPECT_TRUE(Same(edge.start, first.edges[0].start + faceOffset));
    EXPECT_TRUE(Same(edge.end, first.edges[0].end + faceOffset));
    // The start has half the red, green and blue of the colour and the full alpha, and the end has
    // the full colour, so the fade shows which way an edge runs.
    EXPECT_FLOAT_EQ(edge.startColor.r, 0.5f);
    EXPECT_FLOAT_EQ(edge.startColor.b, 0.125f);
    EXPECT_FLOAT_EQ(edge.startColor.a, 0.75f);
    EXPECT_FLOAT_EQ(edge.endColor.g, 0.5f);
    const CLineRecorder::SLine& tick = recorder.lines[1];
    EXPECT_FALSE(tick.gradient);
    // The tick leaves from the edge's end, already pushed out, and runs 0.1 along the normal to
    // show which side is outward.
    EXPECT_TRUE(Same(tick.start, edge.end));
    EXPECT_TRUE(Same(tick.end, edge.end + first.plane.normal * 0.1f));
}

} // namespace
