#pragma once
// A closed convex volume kept as planar faces, each face a set of directed
// edges that know the face on their other side. Built from a frustum or a
// box, cut by planes or another volume, swept along a direction; the
// directional light's shadow culling turns the result into query planes.
// Face indices are the edges' references, so faces are never reordered: a
// face cut away entirely stays in the list with no edges, and every consumer
// skips such faces.

#include "core/math/Color.h"
#include "core/math/Plane.h"
#include "core/math/Vector3.h"

#include <vector>

class CBoundingBox;
class CFrustum;
class COrientedBox;
class IDbgDraw;

struct SConvexEdge {
    CVector3 start;
    CVector3 end;
    // The face on the other side; 0 for the side faces a sweep makes.
    int adjacentFace = 0;
};

struct SConvexFace {
    // An edge set, not a loop: the order means nothing once clipped.
    std::vector<SConvexEdge> edges;
    // Outward normal; in front means outside.
    CPlane plane;
    // Scratch for Extrude: the face looks along the sweep.
    bool facing = false;
};

class CConvexPolyhedron {
public:
    // Side of a point against a clipping plane.
    static constexpr float kClipTolerance = 0.01f;
    // Equal points, edge direction along a normal, facing, sweep length.
    static constexpr float kTolerance = 1e-5f;

    CConvexPolyhedron() = default;

    // Both replace every face.
    void Init(const CFrustum& frustum);
    void InitFromOrientedBox(const COrientedBox& box);
    void SetFromBox(const CBoundingBox& box);

    // Keeps the part behind the plane. True when an edge crossed it; when
    // nothing was behind, every face goes and nothingLeft is set. A volume
    // with nothing in front is left as it is.
    bool ClipByPlane(const CPlane& plane, bool& nothingLeft);
    // By the plane of each of the other's faces that has edges. True when a
    // plane cut and something is left.
    bool ClipBy(const CConvexPolyhedron& other);
    // Sweeps the volume by direction (normalised here) times distance. The
    // moved faces keep their old planes: callers clip them away afterwards.
    void Extrude(const CVector3& direction, float distance);

    // Each edge shaded from half the colour at its start to the colour at its
    // end, with a short tick along the face normal at the end; faces are
    // pushed out along their normals by pushOut.
    void DebugDraw(IDbgDraw& drawer, const CColor& color, const CVector3& offset, float pushOut) const;

    const std::vector<SConvexFace>& GetFaces() const { return faces; }
    bool IsEmpty() const { return faces.empty(); }

private:
    void BuildFromCorners(const CVector3 corners[8], const int (&table)[6][4]);

    std::vector<SConvexFace> faces;
};
