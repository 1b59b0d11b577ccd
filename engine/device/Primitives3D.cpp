/*
 * Turns debug shapes into coloured line segments and keeps them in one fixed array until the end
 * of the frame. Boxes, ellipsoids, circles, arrows and axes all end in AddPacked, which stores two
 * points and two packed colours. Flush draws the stored lines through the state cache but leaves
 * them queued; Clear empties the queue. Init must succeed first: without the array the add methods
 * drop their lines, and without the declaration Flush draws nothing.
 */
#include "engine/device/Primitives3D.h"

#include "core/files/FileSystem.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/OrientedBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"

namespace Engine {

namespace {

constexpr std::int32_t kPrimitiveBuffersCategory = 15;
constexpr std::uint32_t kLineList = 168;
constexpr std::uint32_t kCirclePoints = 23;
constexpr float kSin60 = 0.866f;

// c0, then c1 to c11 each twice: 23 lines drawn round the table make the
// twelve chords and eleven lines of zero length.
constexpr CVector3 MakeTablePoint(int table, int index)
{
    constexpr float kCircle[12][2] = {{0, 1},  {0.5f, kSin60},  {kSin60, 0.5f},  {1, 0},  {kSin60, -0.5f},  {0.5f, -kSin60},
                                      {0, -1}, {-0.5f, -kSin60}, {-kSin60, -0.5f}, {-1, 0}, {-kSin60, 0.5f}, {-0.5f, kSin60}};
    // Index 0 gives corner 0, 1 and 2 give corner 1, and so on until 21 and 22 give corner 11, so
    // the last index stays inside the twelve entries.
    const int c = (index + 1) / 2;
    const float a = kCircle[c][0], b = kCircle[c][1];
    return table == 0 ? CVector3(a, 0, b) : table == 1 ? CVector3(a, b, 0) : CVector3(0, a, b);
}

template <int Table> struct SCircleTable {
    CVector3 points[kCirclePoints];
    constexpr SCircleTable() : points()
    {
        for (int i = 0; i < static_cast<int>(kCirclePoints); ++i)
            points[i] = MakeTablePoint(Table, i);
    }
};

constexpr SCircleTable<0> kCircleXZ;
constexpr SCircleTable<1> kCircleXY;
constexpr SCircleTable<2> kCircleYZ;

// Each arrow is one open polyline: shaft to the tip, tip to one barb, across to the other barb and
// back to the tip. Five points make four lines, one unit long before the matrix is applied.
constexpr CVector3 kArrowX[5] = {{0, 0, 0}, {1, 0, 0}, {0.8f, 0, -0.2f}, {0.8f, 0, 0.2f}, {1, 0, 0}};
constexpr CVector3 kArrowY[5] = {{0, 0, 0}, {0, 1, 0}, {-0.2f, 0.8f, 0}, {0.2f, 0.8f, 0}, {0, 1, 0}};
constexpr CVector3 kArrowZ[5] = {{0, 0, 0}, {0, 0, 1}, {-0.2f, 0, 0.8f}, {0.2f, 0, 0.8f}, {0, 0, 1}};

// Handed to DrawUP as raw memory, so the field order must match kLineFormat: position first, then
// the packed colour.
struct SLineVertex {
    float x, y, z;
    std::uint32_t color;
};

} // namespace

CPrimitives3D::CPrimitives3D(CRasterizer* rasterizer, CRasterizerStateCache* cache)
    : IEngineManaged(rasterizer), cache(cache)
{
}

CPrimitives3D::~CPrimitives3D() { Release(); }

bool CPrimitives3D::Init()
{
    // Dropping the old buffer first lets Init be called again without leaking it.
    Release();
    lines = static_cast<SQueuedLine*>(FileAlloc(std::uint64_t(kMaxLines) * sizeof(SQueuedLine), kPrimitiveBuffersCategory));
    declaration = cache ? cache->GetVertexDeclaration(kLineFormat, 0, false) : nullptr;
    ready = lines && declaration;
    // A half-made state is undone, so a failed Init leaves no buffer and the add methods ignore
    // their lines.
    if (!ready)
        Release();
    return ready;
}

void CPrimitives3D::Release()
{
    FileFree(lines);
    lines = nullptr;
    lineCount = 0;
    declaration = nullptr; // the cache keeps it
    ready = false;
}

void CPrimitives3D::AddPacked(const CVector3& start, const CVector3& end, std::uint32_t startColor,
                              std::uint32_t endColor)
{
    if (!lines)
        return;
    // A full queue keeps the lines it has and drops the new one; only the frame of the latest drop
    // is remembered.
    if (lineCount >= kMaxLines) {
        overflowFrame = rasterizer ? rasterizer->GetFrameIndex() : frame;
        return;
    }
    lines[lineCount++] = SQueuedLine{start, end, startColor, endColor};
}

void CPrimitives3D::AddLineGradient(const CVector3& start, const CVector3& end, const CColor& startColor,
                                    const CColor& endColor)
{
    AddPacked(start, end, startColor.ToARGB(), endColor.ToARGB());
}

void CPrimitives3D::AddLine(const CVector3& start, const CVector3& end, const CColor& color)
{
    const std::uint32_t packed = color.ToARGB();
    AddPacked(start, end, packed, packed);
}

void CPrimitives3D::AddAxes(const CVector3& position, const CVector3& lengths, const CQuaternion& rotation)
{
    AddLine(position, position + rotation.Rotate(CVector3(lengths.x, 0, 0)), CColor(1, 0, 0, 1));
    AddLine(position, position + rotation.Rotate(CVector3(0, lengths.y, 0)), CColor(0, 1, 0, 1));
    AddLine(position, position + rotation.Rotate(CVector3(0, 0, lengths.z)), CColor(0, 0, 1, 1));
}

void CPrimitives3D::AddBox(const CBoundingBox& box, const CColor& color)
{
    COrientedBox oriented;
    oriented.FromBoundingBox(box);
    AddOrientedBox(oriented, color);
}

void CPrimitives3D::AddOrientedBox(const COrientedBox& box, const CColor& color)
{
    CVector3 c[8];
    box.GetCorners(c);
    // Corners 0-3 lie on the +a face, 4-7 on the -a face, in the same order.
    constexpr int kFace[4] = {0, 1, 3, 2};
    // Each pass draws one edge on both faces and the edge that joins them, so four passes give the
    // twelve edges. The rim is walked as 0, 1, 3, 2; plain index order would draw diagonals across
    // the faces.
    for (int i = 0; i < 4; ++i) {
        const int from = kFace[i], to = kFace[(i + 1) % 4];
        AddLine(c[from], c[to], color);
        AddLine(c[from + 4], c[to + 4], color);
        AddLine(c[from], c[from + 4], color);
    }
}

void CPrimitives3D::AddOrientedBoxSize(const CVector3& centre, const CVector3& size, const CQuaternion& q,
                                       const CColor& color)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    COrientedBox box;
    // The three axes are the unit vectors rotated by q, which must have unit length. For a quarter
    // turn about z (z = w = 0.7071) the first axis becomes (0, 1, 0). The box takes half extents,
    // hence half the size.
    box.Set(centre, CVector3(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)),
            CVector3(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)),
            CVector3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)), size * 0.5f);
    AddOrientedBox(box, color);
}

void CPrimitives3D::AddCircle(const CVector3* table, const CVector3& scale, const CQuaternion* rotation,
                              const CVector3& position, std::uint32_t color)
{
    CVector3 points[kCirclePoints];
    for (std::uint32_t i = 0; i < kCirclePoints; ++i) {
        // Scaling comes before rotation so that the radii stay on the shape's own axes; the
        // position is added last and is not rotated.
        const CVector3 scaled = table[i] * scale;
        points[i] = (rotation ? rotation->Rotate(scaled) : scaled) + position;
    }
    // The modulo joins the last point to the first, which closes the circle.
    for (std::uint32_t i = 0; i < kCirclePoints; ++i)
        AddPacked(points[i], points[(i + 1) % kCirclePoints], color, color);
}

// Queues three circles of 23 lines, so each ellipsoid or sphere takes 69 places and 237 of them
// nearly fill the queue.
void CPrimitives3D::AddWireEllipsoid(const CVector3& position, const CVector3& radii, const CColor& color)
{
    const std::uint32_t packed = color.ToARGB();
    AddCircle(kCircleXZ.points, radii, nullptr, position, packed);
    AddCircle(kCircleYZ.points, radii, nullptr, position, packed);
    AddCircle(kCircleXY.points, radii, nullptr, position, packed);
}

void CPrimitives3D::AddWireSphere(const CVector3& position, float radius, const CColor& color)
{
    AddWireEllipsoid(position, CVector3(radius, radius, radius), color);
}

void CPrimitives3D::AddBoundingSphere(const CSphere& sphere, const CColor& color)
{
    AddWireSphere(sphere.centre, sphere.radius, color);
}

void CPrimitives3D::AddTransformedCircleXZ(const CTransform& transform, float radius, const CColor& color)
{
    AddCircle(kCircleXZ.points, transform.scale * radius, &transform.rotation, transform.position, color.ToARGB());
}

void CPrimitives3D::AddTransformedCircleXY(const CTransform& transform, float radius, const CColor& color)
{
    AddCircle(kCircleXY.points, transform.scale * radius, &transform.rotation, transform.position, color.ToARGB());
}

void CPrimitives3D::AddPolyline(const CVector3* points, std::uint32_t count, const CMatrix44& matrix,
                                const CColor& color)
{
    // Written as i + 1 < count because count is unsigned: count - 1 would wrap for an empty list.
    // Zero or one point adds no line.
    for (std::uint32_t i = 0; i + 1 < count; ++i)
        AddLine(matrix.TransformPoint(points[i]), matrix.TransformPoint(points[i + 1]), color);
}

void CPrimitives3D::AddArrowX(const CMatrix44& matrix, const CColor& color) { AddPolyline(kArrowX, 5, matrix, color); }
void CPrimitives3D::AddArrowY(const CMatrix44& matrix, const CColor& color) { AddPolyline(kArrowY, 5, matrix, color); }
void CPrimitives3D::AddArrowZ(const CMatrix44& matrix, const CColor& color) { AddPolyline(kArrowZ, 5, matrix, color); }

void CPrimitives3D::Flush()
{
    if (!ready || !cache || lineCount == 0)
        return;
    // Queued points are already in world space, so the world matrix is set aside for the draws and
    // put back afterwards for whatever is drawn next.
    const CMatrix44 savedWorld = cache->GetWorldMatrix();
    cache->SetWorldMatrix(CMatrix44());
    // The material type the lines draw with changes no render state; the
    // render pipeline begins and ends it around this.
    cache->SetVertexDeclaration(declaration);
    CBlendState blend(cache);
    blend.Apply();
    for (std::uint32_t i = 0; i < lineCount; ++i) {
        const SQueuedLine& line = lines[i];
        const SLineVertex vertices[2] = {{line.start.x, line.start.y, line.start.z, line.startColor},
                                         {line.end.x, line.end.y, line.end.z, line.endColor}};
        cache->DrawUP(kLineList, vertices, 2);
    }
    blend.Restore();
    cache->SetWorldMatrix(savedWorld);
}

void CPrimitives3D::Clear()
{
    // Only the count is reset; the buffer stays allocated for the next frame. The frame counter
    // dates overflows when there is no rasterizer.
    lineCount = 0;
    ++frame;
}

} // namespace Engine
