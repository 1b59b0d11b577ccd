#include "engine/pipeline/lights/ConvexPolyhedron.h"

#include "core/DbgDraw.h"
#include "core/math/BoundingBox.h"
#include "core/math/Frustum.h"
#include "core/math/OrientedBox.h"

#include <utility>

namespace {

// Face k has the corners (a, b, c, d) and the edges a-b, b-c, c-d, d-a; the
// faces on the other side of those edges, in the same order.
constexpr int kAdjacentFaces[6][4] = {{4, 1, 5, 3}, {4, 2, 5, 0}, {4, 3, 5, 1},
                                      {4, 0, 5, 2}, {2, 1, 0, 3}, {0, 1, 2, 3}};

// Frustum corners: near lower-left, lower-right, upper-right, upper-left,
// then the same on the far face. Faces 0 to 5 lie in the near, right, far,
// left, upper and lower planes.
constexpr int kFrustumFaces[6][4] = {{3, 2, 1, 0}, {2, 6, 5, 1}, {6, 7, 4, 5},
                                     {7, 3, 0, 4}, {7, 6, 2, 3}, {0, 1, 5, 4}};

// Box corners in COrientedBox::GetCorners order, index = 4 (x negative) +
// 2 (y negative) + (z negative). Faces -Z, +X, +Z, -X, +Y, -Y.
constexpr int kBoxFaces[6][4] = {{5, 1, 3, 7}, {1, 0, 2, 3}, {0, 4, 6, 2},
                                 {4, 5, 7, 6}, {4, 0, 1, 5}, {7, 3, 2, 6}};

bool PointsDiffer(const CVector3& a, const CVector3& b)
{
    return !a.IsEqual(b, CConvexPolyhedron::kTolerance);
}

} // namespace

void CConvexPolyhedron::BuildFromCorners(const CVector3 corners[8], const int (&table)[6][4])
{
    faces.clear();
    faces.resize(6);
    for (int k = 0; k < 6; ++k) {
        SConvexFace& face = faces[k];
        face.edges.reserve(4);
        const CVector3& a = corners[table[k][0]];
        const CVector3& b = corners[table[k][1]];
        const CVector3& c = corners[table[k][2]];
        face.plane.FromPoints(a, b, c);
        for (int e = 0; e < 4; ++e)
            face.edges.push_back({corners[table[k][e]], corners[table[k][(e + 1) % 4]], kAdjacentFaces[k][e]});
    }
}

void CConvexPolyhedron::Init(const CFrustum& frustum)
{
    CVector3 corners[8];
    frustum.GetCorners(corners);
    BuildFromCorners(corners, kFrustumFaces);
}

void CConvexPolyhedron::InitFromOrientedBox(const COrientedBox& box)
{
    CVector3 corners[8];
    box.GetCorners(corners);
    BuildFromCorners(corners, kBoxFaces);
}

void CConvexPolyhedron::SetFromBox(const CBoundingBox& box)
{
    COrientedBox oriented;
    oriented.FromBoundingBox(box);
    InitFromOrientedBox(oriented);
}

bool CConvexPolyhedron::ClipByPlane(const CPlane& plane, bool& nothingLeft)
{
    nothingLeft = false;

    // Classification: stop at the first edge that crosses the plane.
    bool crossing = false;
    bool allOutside = true;
    for (const SConvexFace& face : faces) {
        bool faceOutside = true;
        for (const SConvexEdge& edge : face.edges) {
            const int s = plane.ClassifyPoint(edge.start, kClipTolerance);
            const int e = plane.ClassifyPoint(edge.end, kClipTolerance);
            if ((s == PLANE_FRONT && e == PLANE_BEHIND) || (s == PLANE_BEHIND && e == PLANE_FRONT)) {
                crossing = true;
                break;
            }
            if (s == PLANE_BEHIND || e == PLANE_BEHIND)
                faceOutside = false;
        }
        if (crossing)
            break;
        if (!faceOutside)
            allOutside = false;
    }
    if (!crossing) {
        if (allOutside) {
            faces.clear();
            nothingLeft = true;
        }
        return false;
    }

    SConvexFace cap;
    cap.plane = plane;
    const int capIndex = static_cast<int>(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        std::vector<SConvexEdge>& edges = faces[f].edges;
        // Where the face meets the plane: slot 1 from an edge running towards
        // the back, slot 0 from any other.
        CVector3 cut[2];
        bool recorded[2] = {false, false};
        for (std::size_t i = 0; i < edges.size();) {
            SConvexEdge& edge = edges[i];
            const int s = plane.ClassifyPoint(edge.start, kClipTolerance);
            const int e = plane.ClassifyPoint(edge.end, kClipTolerance);
            const int slot = plane.normal.Dot(edge.end - edge.start) < -kTolerance ? 1 : 0;
            bool keep = true;
            if (s == PLANE_BEHIND && e == PLANE_BEHIND) {
                // wholly kept
            } else if (s == e) { // both on the plane or both in front
                keep = false;
            } else if (s == PLANE_ON) { // to the front is dropped, to the back kept
                cut[slot] = edge.start;
                recorded[slot] = true;
                keep = e == PLANE_BEHIND;
            } else if (e == PLANE_ON) {
                cut[slot] = edge.end;
                recorded[slot] = true;
                keep = s == PLANE_BEHIND;
            } else { // one end in front, the other behind
                CVector3 point;
                if (plane.IntersectSegment(edge.start, edge.end, &point, nullptr)) {
                    if (s == PLANE_FRONT)
                        edge.start = point;
                    else
                        edge.end = point;
                    cut[slot] = point;
                    recorded[slot] = true;
                }
            }
            if (keep)
                ++i;
            else
                edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (recorded[0] && recorded[1] && PointsDiffer(cut[0], cut[1]) && !edges.empty()) {
            edges.push_back({cut[0], cut[1], capIndex});
            cap.edges.push_back({cut[1], cut[0], static_cast<int>(f)});
        }
    }
    if (cap.edges.size() > 2)
        faces.push_back(std::move(cap));
    return true;
}

bool CConvexPolyhedron::ClipBy(const CConvexPolyhedron& other)
{
    // The planes are taken first: clipping a volume by itself must not walk
    // a face list that the cuts grow.
    std::vector<CPlane> planes;
    planes.reserve(other.faces.size());
    for (const SConvexFace& face : other.faces) {
        if (!face.edges.empty())
            planes.push_back(face.plane);
    }
    bool cut = false;
    for (const CPlane& plane : planes) {
        bool nothingLeft = false;
        if (ClipByPlane(plane, nothingLeft))
            cut = true;
        if (nothingLeft)
            return false;
    }
    return cut;
}

void CConvexPolyhedron::Extrude(const CVector3& direction, float distance)
{
    const float length = direction.Length();
    if (!(length > kTolerance))
        return;
    const CVector3 n = direction / length;
    const CVector3 offset = n * distance;

    for (SConvexFace& face : faces)
        face.facing = face.plane.normal.Dot(n) >= -kTolerance;

    const int count = static_cast<int>(faces.size());
    std::vector<SConvexFace> sides;
    for (SConvexFace& face : faces) {
        if (!face.facing)
            continue;
        for (SConvexEdge& edge : face.edges) {
            const int j = edge.adjacentFace;
            if (j >= 0 && j < count && !faces[j].facing) {
                // A silhouette edge: the side face joins it to where it goes.
                const CVector3 a = edge.start;
                const CVector3 b = edge.end;
                SConvexFace side;
                side.edges.reserve(4);
                side.edges.push_back({a, b, 0});
                side.edges.push_back({b, b + offset, 0});
                side.edges.push_back({b + offset, a + offset, 0});
                side.edges.push_back({a + offset, a, 0});
                side.plane.FromPoints(a, b, b + offset);
                if (side.plane.normal.Dot(faces[j].plane.normal + face.plane.normal) < -kTolerance)
                    side.plane.Negate();
                sides.push_back(std::move(side));
            }
            edge.start += offset;
            edge.end += offset;
        }
    }
    for (SConvexFace& side : sides)
        faces.push_back(std::move(side));
}

void CConvexPolyhedron::DebugDraw(IDbgDraw& drawer, const CColor& color, const CVector3& offset, float pushOut) const
{
    const CColor startColor = color.Modulate({0.5f, 0.5f, 0.5f, 1.0f});
    for (const SConvexFace& face : faces) {
        if (face.edges.empty())
            continue;
        const CVector3 faceOffset = offset + face.plane.normal * pushOut;
        for (const SConvexEdge& edge : face.edges) {
            const CVector3 end = edge.end + faceOffset;
            drawer.DrawLineGradient(edge.start + faceOffset, end, startColor, color);
            drawer.DrawLine(end, end + face.plane.normal * 0.1f, color);
        }
    }
}
