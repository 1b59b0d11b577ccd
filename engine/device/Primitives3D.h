#pragma once
// The per-frame queue of coloured 3D debug lines: boxes, spheres, circles,
// arrows and axes are queued as lines, drawn once after the scene and
// forgotten at the end of the frame.

#include "core/math/Vector3.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

class CColor;
class CBoundingBox;
class COrientedBox;
class CQuaternion;
class CSphere;
class CTransform;
class CMatrix44;

namespace Engine {

class CRasterizerStateCache;
class CVertexDeclaration;

struct SQueuedLine {
    CVector3 start;
    CVector3 end;
    std::uint32_t startColor;
    std::uint32_t endColor;
};

class CPrimitives3D : public IEngineManaged {
public:
    static constexpr std::uint32_t kMaxLines = 16384;
    static constexpr std::uint32_t kLineFormat = 0x82; // position, colour 0
    static constexpr std::uint32_t kNoOverflow = 0xFFFFFFFFu;

    CPrimitives3D(CRasterizer* rasterizer, CRasterizerStateCache* cache);
    ~CPrimitives3D() override;
    CPrimitives3D(const CPrimitives3D&) = delete;
    CPrimitives3D& operator=(const CPrimitives3D&) = delete;

    bool Init();
    void Release();
    bool IsReady() const { return ready; }

    void AddLineGradient(const CVector3& start, const CVector3& end, const CColor& startColor, const CColor& endColor);
    void AddLine(const CVector3& start, const CVector3& end, const CColor& color);
    void AddAxes(const CVector3& position, const CVector3& lengths, const CQuaternion& rotation);
    void AddBox(const CBoundingBox& box, const CColor& color);
    void AddOrientedBox(const COrientedBox& box, const CColor& color);
    void AddOrientedBoxSize(const CVector3& centre, const CVector3& size, const CQuaternion& rotation,
                            const CColor& color);
    void AddWireEllipsoid(const CVector3& position, const CVector3& radii, const CColor& color);
    void AddWireSphere(const CVector3& position, float radius, const CColor& color);
    void AddBoundingSphere(const CSphere& sphere, const CColor& color);
    void AddTransformedCircleXZ(const CTransform& transform, float radius, const CColor& color);
    void AddTransformedCircleXY(const CTransform& transform, float radius, const CColor& color);
    void AddArrowX(const CMatrix44& matrix, const CColor& color);
    void AddArrowY(const CMatrix44& matrix, const CColor& color);
    void AddArrowZ(const CMatrix44& matrix, const CColor& color);

    // One line-list draw per queued line, with the world matrix at identity.
    void Flush();
    // The end-of-frame reset.
    void Clear();

    std::uint32_t GetLineCount() const { return lineCount; }
    const SQueuedLine* GetLines() const { return lines; }
    // The frame in which lines were last dropped: the rasterizer's frame
    // index, or without a rasterizer the count of end-of-frame resets.
    std::uint32_t GetOverflowFrame() const { return overflowFrame; }

private:
    void AddPacked(const CVector3& start, const CVector3& end, std::uint32_t startColor, std::uint32_t endColor);
    void AddCircle(const CVector3* table, const CVector3& scale, const CQuaternion* rotation, const CVector3& position,
                   std::uint32_t color);
    void AddPolyline(const CVector3* points, std::uint32_t count, const CMatrix44& matrix, const CColor& color);

    CRasterizerStateCache* cache;
    bool ready = false;
    SQueuedLine* lines = nullptr;
    std::uint32_t lineCount = 0;
    std::uint32_t overflowFrame = kNoOverflow;
    std::uint32_t frame = 0;
    CVertexDeclaration* declaration = nullptr;
};

} // namespace Engine
