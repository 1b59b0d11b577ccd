#pragma once
// Stand-in for the material types that the 2D pass begins (3 vertex colour,
// 4 vertex colour and texture, 6 glyphs on a one-channel page, 7 texture
// alpha as colour) while the material-types manager is not built: each binds
// its two shaders from the rasterizer's shader managers, acquired on first
// use and released with the stand-in. Goes when the material types arrive.

#include <cstdint>

namespace Engine {

class CRasterizer;

class C2DMaterialsStandin {
public:
    static constexpr std::uint32_t kTypeCount = 8;

    explicit C2DMaterialsStandin(CRasterizer* rasterizer) : rasterizer(rasterizer) {}
    ~C2DMaterialsStandin() { Release(); }
    C2DMaterialsStandin(const C2DMaterialsStandin&) = delete;
    C2DMaterialsStandin& operator=(const C2DMaterialsStandin&) = delete;

    void BeginMaterial(std::uint32_t index);
    void EndMaterial();
    void Release();

private:
    struct SShaders {
        bool tried = false;
        std::int32_t vertex = -1;
        std::int32_t pixel = -1;
    };

    CRasterizer* rasterizer;
    SShaders types[kTypeCount];
};

} // namespace Engine
