// modelc: writes a compiled model (".mdl") from a small text description:
// the "MDEL" resource, its "MMAT" material set, then per mesh "MESH", "VTXB"
// and "IDXB". Vertices carry position, normal and texture coordinate 0; the
// vertices of a skinned mesh also carry up to four bone weights with their
// bone indices, a tangent and a binormal, and are written ordered by their
// number of bones (1, 2, 3, then 4) with the four ranges in the mesh.
//
// Description lines (blank lines and '#' comments skipped):
//   node NAME PARENT X Y Z [EX EY EZ]  a node, or bone (PARENT -1 for a root), placed at X Y Z
//                                   ("NAME" in double quotes when it holds spaces)
//                                   from its parent and turned by EX EY EZ degrees about X, Y
//                                   and Z (composed as the engine's CQuaternion::SetEuler (Y, X, Z))
//   material NAME [TEXTURE] [KEY ...]  a material, with the texture of its slot of usage 1;
//                                   keys: specular S, gloss G (0..1; the highlight's
//                                   tightness), emissive E, rim R (scale of the rim glow in
//                                   color2), color R G B A, color2 R G B A, reflection,
//                                   twosided, type N (material type), normalmap PATH,
//                                   specularmap PATH, emissivemap PATH, detailmap PATH
//   mesh [NODE] [FLAG ...]          starts a mesh, optionally hanging from a node index (-1 for
//                                   none); flags: skinned, fullskin (always every influence),
//                                   noshadow, vertexanim (with height and radius), billboard,
//                                   vertexanim1, vertexanim2
//   weights BONE W [BONE W ...]     up to four bones (names or indices) and weights for the
//                                   vertices that follow in a skinned mesh (default: bone 0)
//   offset X Y Z                    moves the primitives that follow (reset by mesh)
//   usemtl NAME                     the material of the faces and primitives that follow
//   v X Y Z / vt U V / vn X Y Z     OBJ vertex data (indices count from 1 over the file)
//   f V[/T[/N]] ...                 an OBJ face, a polygon cut into a fan of triangles
//   box SX SY SZ                    a box of that full size around the mesh origin
//   sphere RADIUS [SEGMENTS]        a UV sphere
//   cylinder RADIUS HEIGHT [SEGMENTS]  a capped cylinder standing on the origin
//   plane SX SZ                     a quad in the XZ plane facing up
//   particle NODE PATH [PLACEMENT]  a particle system fixed to a node
//   light NODE TYPE R G B RANGE [TEXTURE] [SETTING ...]  a light (0 point, 1 spot, 2 directional),
//                                   on and steady unless told; settings: PLACEMENT, color2 R G B,
//                                   falloff DEGREES, intensity I, off, shadows, flicker,
//                                   texture PATH (a projected texture)
//   PLACEMENT (after particle and light): at X Y Z, turn EX EY EZ (degrees, as for nodes), scale S

#include "core/files/Resource.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/RecordIo.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Engine::CRecordWriter;

constexpr std::uint32_t kVertexMask = 0x112; // position, normal, texture coordinate 0
// Position, blend weights and indices, normal, tangent, binormal, texture coordinate 0.
constexpr std::uint32_t kSkinnedVertexMask = 0x17E;
// Position 12, weights 16, bone indices 4, normal 12, tangent and binormal 24, texture coordinate
// 8: 76 in all. AppendMesh writes these fields one by one, so a change there must be made here and
// in the mask too.
constexpr std::uint32_t kSkinnedVertexBytes = 76;
// Sizes the arrays in SInfluences and the table of vertex ranges in AppendMesh.
constexpr std::uint32_t kMaxInfluences = 4;
constexpr std::uint32_t kTriangleList = 144;
constexpr float kPi = 3.14159265358979f;

struct SVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Bones and weights of one vertex. count runs from 1 to 4; the first count entries are in use and
// their weights add up to 1, the others stay 0. The default, bone 0 at full weight, holds until a
// weights line replaces it.
struct SInfluences {
    std::uint32_t count = 1;
    std::uint8_t bones[kMaxInfluences] = {};
    float weights[kMaxInfluences] = {1.0f, 0.0f, 0.0f, 0.0f};
};

// Normal and texture coordinate stay zero when an OBJ face leaves them out.
struct SVertex {
    SVec3 position;
    SVec3 normal;
    float u = 0.0f, v = 0.0f;
};

// parent is -1 or the index of an earlier node, which lets Parse work out bind while it reads.
// local is relative to the parent; bind combines the parent's bind with local, and equals local
// for a root.
struct SNode {
    std::string name;
    std::int32_t parent = -1;
    CTransform local;
    CTransform bind;
};

// Texture slot keys, in the order the material types pack their stages.
constexpr std::uint32_t kSlotDiffuse = 0x1;
constexpr std::uint32_t kSlotNormal = 0x2;
constexpr std::uint32_t kSlotSpecular = 0x4;
constexpr std::uint32_t kSlotEmissive = 0x10;
constexpr std::uint32_t kSlotDetail = 0x20;

// Material flags the material types read.
constexpr std::uint32_t kMaterialReflection = 0x1;
constexpr std::uint32_t kMaterialEmissive = 0x2;
constexpr std::uint32_t kMaterialRim = 0x4;
constexpr std::uint32_t kMaterialTwoSided = 0x8;

struct SMaterial {
    std::string name;
    // Slot textures by key; written in key order, as the shaders expect them.
    std::map<std::uint32_t, std::string> textures;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float secondColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float specular = 0.0f;
    float gloss = 0.0f;
    float emissive = 0.0f;
    float rim = 0.0f;
};

// vertices and influences run in parallel, also in a mesh without skinning, and the indices in
// groups point into both. Triangles share no vertices, as AddTriangle stores three new ones each
// time.
struct SMesh {
    std::int32_t node = -1;
    std::uint32_t flags = 0;
    std::vector<SVertex> vertices;
    std::vector<SInfluences> influences; // one per vertex
    // Triangles per material index, in the order the materials were first used.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> groups;
};

struct SParticle {
    std::int32_t node = -1;
    CTransform local = CTransform::IDENTITY;
    std::string path;
};

constexpr std::uint32_t kLightOn = 0x1;
constexpr std::uint32_t kLightShadows = 0x2;
constexpr std::uint32_t kLightSteady = 0x4;
// Not set while parsing: BuildModelData adds it when the light has a texture.
constexpr std::uint32_t kLightProjected = 0x8;

struct SLight {
    std::int32_t node = -1;
    CTransform local = CTransform::IDENTITY;
    std::int32_t type = 0;
    float color[3] = {1.0f, 1.0f, 1.0f};
    // The fourth value is 0 until a color2 setting makes it 1.
    float secondColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float range = 1.0f;
    // Kept in degrees as the description gives it; BuildModelData converts it to radians.
    float falloffDegrees = 45.0f;
    float intensity = 1.0f;
    std::uint32_t flags = kLightOn | kLightSteady;
    std::string texture;
};

// Everything refers to everything else by index: node parents, the nodes of meshes, particles and
// lights, and the material of a triangle group. Reordering or removing entries breaks these links.
struct SModel {
    std::vector<SNode> nodes;
    std::vector<SMaterial> materials;
    std::vector<SMesh> meshes;
    std::vector<SParticle> particles;
    std::vector<SLight> lights;
};

// Reads a description line by line into an SModel. Its members hold what earlier lines leave for
// later ones: the current material, offset and influences, and the OBJ data. Parse does not reset
// them when it starts, so each description needs a new parser.
class CParser {
public:
    bool Parse(std::istream& in, SModel& model, std::string& error);

private:
    // Returns false so that a check can be written as ok = test || Fail(text). A failure ends the
    // loop in Parse, so line still counts the line that caused it.
    bool Fail(const std::string& message)
    {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    // Geometry above the first mesh line goes into a mesh made here with default values: no node
    // and no flags. The reference holds only until another mesh is added.
    SMesh& CurrentMesh()
    {
        if (model->meshes.empty())
            model->meshes.emplace_back();
        return model->meshes.back();
    }
    std::vector<std::uint32_t>& CurrentGroup();
    void AddTriangle(const SVertex& a, const SVertex& b, const SVertex& c);
    bool ParseFace(std::istringstream& words);
    bool ParseFaceVertex(const std::string& word, SVertex& vertex);
    void AddBox(float sx, float sy, float sz);
    void AddSphere(float radius, std::uint32_t segments);
    void AddCylinder(float radius, float height, std::uint32_t segments);
    void AddPlane(float sx, float sz);
    void AddQuad(const SVec3 corners[4], const SVec3& normal);

    bool ParseWeights(std::istringstream& words);
    bool ParseLight(std::istringstream& words);
    bool ParseMaterial(std::istringstream& words);
    // The offset is added as a vertex is stored, so it moves OBJ faces as well as the built-in
    // shapes. A shift leaves normals as they are.
    SVertex Placed(SVertex vertex) const
    {
        vertex.position = {vertex.position.x + offset.x, vertex.position.y + offset.y, vertex.position.z + offset.z};
        return vertex;
    }

    SModel* model = nullptr;
    std::string error;
    std::uint32_t line = 0;
    // Index into model->materials. It carries over from mesh to mesh; geometry above the first
    // usemtl takes material 0, which is the fallback from Parse if the description has none.
    std::uint32_t material = 0;
    SVec3 offset;
    SInfluences influences;
    // OBJ indices count over the whole description, so a mesh line does not clear these lists.
    std::vector<SVec3> positions, normals;
    std::vector<std::pair<float, float>> texcoords;
};

// Finds the triangle list of the current material in the current mesh, or appends an empty one.
// Going back to an earlier material extends its old group, so a mesh has at most one group per
// material. The reference can dangle once another group is added, as the vector may move.
std::vector<std::uint32_t>& CParser::CurrentGroup()
{
    SMesh& mesh = CurrentMesh();
    for (auto& group : mesh.groups)
        if (group.first == material)
            return group.second;
    mesh.groups.emplace_back(material, std::vector<std::uint32_t>());
    return mesh.groups.back().second;
}

// Faces and built-in shapes all end here. Each vertex gets the next free index, the offset and the
// current influences. a, b and c must not refer into mesh.vertices, which may move as it grows.
void CParser::AddTriangle(const SVertex& a, const SVertex& b, const SVertex& c)
{
    SMesh& mesh = CurrentMesh();
    std::vector<std::uint32_t>& group = CurrentGroup();
    for (const SVertex* vertex : {&a, &b, &c}) {
        group.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
        mesh.vertices.push_back(Placed(*vertex));
        mesh.influences.push_back(influences);
    }
}

// Splits V/T/N at the slashes: "3//7" gives 3, 0 and 7, where 0 stands for a part left out. That
// is why a written 0 is refused. A missing position fails in resolve; the other two are optional.
bool CParser::ParseFaceVertex(const std::string& word, SVertex& vertex)
{
    long indices[3] = {0, 0, 0};
    std::size_t start = 0;
    // After a trailing slash start equals the length, and substr gives an empty part; a larger
    // start would make it throw.
    for (int part = 0; part < 3 && start <= word.size(); ++part) {
        const std::size_t slash = word.find('/', start);
        const std::string text = word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!text.empty()) {
            char* end = nullptr;
            indices[part] = std::strtol(text.c_str(), &end, 10);
            if (*end != '\0' || indices[part] == 0)
                return false;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // OBJ counts from 1; negative indices count back from the latest.
    auto resolve = [](long index, std::size_t count, std::size_t& out) {
        // With 8 entries read so far, 1 becomes 0 and -1 becomes 7, while 9 and -9 fall outside
        // and fail. A face can therefore only use data from lines above it.
        const long resolved = index < 0 ? static_cast<long>(count) + index : index - 1;
        if (resolved < 0 || static_cast<std::size_t>(resolved) >= count)
            return false;
        out = static_cast<std::size_t>(resolved);
        return true;
    };
    std::size_t at = 0;
    if (!resolve(indices[0], positions.size(), at))
        return false;
    vertex.position = positions[at];
    if (indices[1] != 0) {
        if (!resolve(indices[1], texcoords.size(), at))
            return false;
        vertex.u = texcoords[at].first;
        vertex.v = texcoords[at].second;
    }
    if (indices[2] != 0) {
        if (!resolve(indices[2], normals.size(), at))
            return false;
        vertex.normal = normals[at];
    }
    return true;
}

// The whole line is read before a triangle is added, so a bad vertex leaves no part of the face
// behind. The winding stays as written, unlike for AddQuad.
bool CParser::ParseFace(std::istringstream& words)
{
    std::vector<SVertex> polygon;
    std::string word;
    while (words >> word) {
        SVertex vertex;
        if (!ParseFaceVertex(word, vertex))
            return Fail("bad face vertex " + word);
        polygon.push_back(vertex);
    }
    if (polygon.size() < 3)
        return Fail("a face needs three vertices");
    // A fan around vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). It matches the
    // outline only when the polygon is convex.
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        AddTriangle(polygon[0], polygon[i], polygon[i + 1]);
    return true;
}

// The first corner gets texture coordinate (0, 1) and the third (1, 0), so v is 0 along the edge
// between the third and fourth corners. Callers must pass the corners in the order described
// below, or the quad faces the wrong way.
void CParser::AddQuad(const SVec3 corners[4], const SVec3& normal)
{
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float vs[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    SVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i], normal, us[i], vs[i]};
    // Corners come counter-clockwise seen from outside; front faces are clockwise.
    AddTriangle(quad[0], quad[2], quad[1]);
    AddTriangle(quad[0], quad[3], quad[2]);
}

// Each side has its own corners and a flat normal, so edges stay hard and every side shows the
// whole texture. Six quads of two triangles make 36 vertices. Sizes are halved: 2 4 6 reaches from
// (-1, -2, -3) to (1, 2, 3) before the offset.
void CParser::AddBox(float sx, float sy, float sz)
{
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    // Corners counter-clockwise seen from outside (left-handed, y up).
    const SVec3 faces[6][4] = {
        {{x, -y, -z}, {x, -y, z}, {x, y, z}, {x, y, -z}},     // +x
        {{-x, -y, z}, {-x, -y, -z}, {-x, y, -z}, {-x, y, z}}, // -x
        {{-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}},     // +y
        {{-x, -y, z}, {x, -y, z}, {x, -y, -z}, {-x, -y, -z}}, // -y
        {{x, -y, z}, {-x, -y, z}, {-x, y, z}, {x, y, z}},     // +z
        {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}}, // -z
    };
    const SVec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
        AddQuad(faces[face], normals[face]);
}

// The corners run in the same order as for the +y side of AddBox, so the front faces up.
void CParser::AddPlane(float sx, float sz)
{
    const float x = sx / 2, z = sz / 2;
    const SVec3 corners[4] = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}};
    AddQuad(corners, {0, 1, 0});
}

// Rings run from the top pole down, segments around the y axis. 16 segments give 8 rings and 16 *
// (8 * 2 - 2) = 224 triangles. segments must be even and at least 4, which Parse checks before the
// call.
void CParser::AddSphere(float radius, std::uint32_t segments)
{
    const std::uint32_t rings = segments / 2;
    // The normal is the unit direction from the centre, and the position is that direction times
    // the radius. Column segment == segments lies on column 0 but has u 1 instead of 0, so the
    // texture does not run backwards across the seam.
    auto at = [&](std::uint32_t ring, std::uint32_t segment) {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * kPi * static_cast<float>(segment) / static_cast<float>(segments);
        SVertex vertex;
        vertex.normal = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        vertex.position = {vertex.normal.x * radius, vertex.normal.y * radius, vertex.normal.z * radius};
        vertex.u = static_cast<float>(segment) / static_cast<float>(segments);
        vertex.v = static_cast<float>(ring) / static_cast<float>(rings);
        return vertex;
    };
    for (std::uint32_t ring = 0; ring < rings; ++ring) {
        for (std::uint32_t segment = 0; segment < segments; ++segment) {
            const SVertex a = at(ring, segment), b = at(ring, segment + 1);
            const SVertex c = at(ring + 1, segment + 1), d = at(ring + 1, segment);
            // In the top ring a and b meet at the pole, in the bottom ring c and d do. The
            // triangle that would have no area is left out there.
            if (ring != 0)
                AddTriangle(a, b, d);
            if (ring + 1 != rings)
                AddTriangle(b, c, d);
        }
    }
}

// Each segment adds two triangles for the side and one for each cap, so 16 segments make 64.
// Normals on the side point away from the axis, which smooths it across segments.
void CParser::AddCylinder(float radius, float height, std::uint32_t segments)
{
    for (std::uint32_t segment = 0; segment < segments; ++segment) {
        const float phi0 = 2 * kPi * static_cast<float>(segment) / static_cast<float>(segments);
        const float phi1 = 2 * kPi * static_cast<float>(segment + 1) / static_cast<float>(segments);
        const SVec3 n0{std::cos(phi0), 0, std::sin(phi0)}, n1{std::cos(phi1), 0, std::sin(phi1)};
        const float u0 = static_cast<float>(segment) / static_cast<float>(segments);
        const float u1 = static_cast<float>(segment + 1) / static_cast<float>(segments);
        const SVertex bottom0{{n0.x * radius, 0, n0.z * radius}, n0, u0, 1};
        const SVertex bottom1{{n1.x * radius, 0, n1.z * radius}, n1, u1, 1};
        const SVertex top0{{n0.x * radius, height, n0.z * radius}, n0, u0, 0};
        const SVertex top1{{n1.x * radius, height, n1.z * radius}, n1, u1, 0};
        AddTriangle(bottom0, top0, top1);
        AddTriangle(bottom0, top1, bottom1);
        // Caps: fans around the axis.
        const SVertex topCentre{{0, height, 0}, {0, 1, 0}, 0.5f, 0.5f};
        const SVertex bottomCentre{{0, 0, 0}, {0, -1, 0}, 0.5f, 0.5f};
        // The rims are copied because a cap needs normals straight up or down where the side's
        // point outwards; shared ones would shade the edge as if it were round. The copies keep
        // the side's texture coordinates.
        SVertex capTop0 = top0, capTop1 = top1, capBottom0 = bottom0, capBottom1 = bottom1;
        capTop0.normal = capTop1.normal = {0, 1, 0};
        capBottom0.normal = capBottom1.normal = {0, -1, 0};
        // The two caps go round the axis in opposite directions so that each one faces outwards.
        AddTriangle(topCentre, capTop1, capTop0);
        AddTriangle(bottomCentre, capBottom0, capBottom1);
    }
}

// Collects the line in read and replaces influences only when all of it is good. The result
// applies to the vertices added from here on; those already stored keep theirs.
bool CParser::ParseWeights(std::istringstream& words)
{
    SInfluences read;
    read.count = 0;
    std::string bone;
    float total = 0.0f;
    while (words >> bone) {
        float weight = 0.0f;
        // Weights above 0 also keep total from being 0 in the division at the end.
        if (!(words >> weight) || !std::isfinite(weight) || weight <= 0.0f)
            return Fail("weights BONE W [BONE W ...] with weights above 0");
        if (read.count == kMaxInfluences)
            return Fail("at most four bones per vertex");
        // Names win over indices: if some node is named "2", the word 2 means that node and not
        // node 2. Of several nodes with the same name the first is taken.
        std::int32_t index = -1;
        for (std::size_t i = 0; i < model->nodes.size(); ++i)
            if (model->nodes[i].name == bone) {
                index = static_cast<std::int32_t>(i);
                break;
            }
        if (index < 0) {
            char* end = nullptr;
            const long value = std::strtol(bone.c_str(), &end, 10);
            if (*end == '\0' && !bone.empty() && value >= 0 && value < static_cast<long>(model->nodes.size()))
                index = static_cast<std::int32_t>(value);
        }
        // SInfluences and the vertex format keep a bone index in one byte, so nodes past 255
        // cannot carry weights.
        if (index < 0 || index > 255)
            return Fail("no bone " + bone);
        read.bones[read.count] = static_cast<std::uint8_t>(index);
        read.weights[read.count] = weight;
        total += weight;
        ++read.count;
    }
    if (read.count == 0)
        return Fail("weights BONE W [BONE W ...]");
    // Scales the weights to add up to 1: 3 and 1 become 0.75 and 0.25.
    for (std::uint32_t i = 0; i < read.count; ++i)
        read.weights[i] /= total;
    influences = read;
    return true;
}

// Stops at the first value that is missing, malformed or not finite; the values before it have
// been stored by then.
bool ReadFloats(std::istringstream& words, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(words >> values[i]) || !std::isfinite(values[i]))
            return false;
    return true;
}

// "at X Y Z", "turn EX EY EZ" or "scale S" of an attachment; false for another word or bad numbers.
bool ReadPlacement(const std::string& setting, std::istringstream& words, CTransform& local)
{
    // A setting replaces its own part of local and leaves the others, so their order does not
    // matter and the later of two equal settings counts. Bad numbers fall through to the final
    // return, like an unknown word.
    float values[3] = {};
    if (setting == "at" && ReadFloats(words, values, 3)) {
        local.position = CVector3(values[0], values[1], values[2]);
        return true;
    }
    if (setting == "turn" && ReadFloats(words, values, 3)) {
        constexpr float kRadians = kPi / 180.0f;
        // SetEuler is given the angles as Y, X, Z, so the second number of the description goes
        // first.
        local.rotation.SetEuler(values[1] * kRadians, values[0] * kRadians, values[2] * kRadians);
        return true;
    }
    // One factor serves all three axes; 0 and below are refused.
    if (setting == "scale" && ReadFloats(words, values, 1) && values[0] > 0.0f) {
        local.scale = CVector3(values[0], values[0], values[0]);
        return true;
    }
    return false;
}

// The fixed values come first, then settings in any order. NODE and TYPE are only read here; Parse
// checks them after the last line, so a light may stand above the node it hangs from.
bool CParser::ParseLight(std::istringstream& words)
{
    SLight light;
    if (!(words >> light.node >> light.type && ReadFloats(words, light.color, 3) && words >> light.range) ||
        !std::isfinite(light.range))
        return Fail("light NODE TYPE R G B RANGE [TEXTURE] [SETTING ...]");
    // True only for the word right after the range. A setting name there is read as that setting
    // and any other word as the texture path; further on, an unknown word is an error.
    bool first = true;
    for (std::string setting; words >> setting; first = false) {
        bool ok = true;
        if (setting == "color2") {
            ok = ReadFloats(words, light.secondColor, 3);
            light.secondColor[3] = 1.0f;
        }
        else if (setting == "falloff")
            ok = ReadFloats(words, &light.falloffDegrees, 1);
        else if (setting == "intensity")
            ok = ReadFloats(words, &light.intensity, 1);
        else if (setting == "off")
            light.flags &= ~kLightOn;
        else if (setting == "shadows")
            light.flags |= kLightShadows;
        else if (setting == "flicker")
            light.flags &= ~kLightSteady;
        else if (setting == "texture")
            ok = static_cast<bool>(words >> light.texture);
        else if (setting == "at" || setting == "turn" || setting == "scale")
            ok = ReadPlacement(setting, words, light.local);
        else if (first)
            light.texture = setting; // the older form: the texture right after the range
        else
            return Fail("unknown light setting " + setting);
        if (!ok)
            return Fail("bad value for the light setting " + setting);
    }
    // The path goes into a field of 64 bytes, and the limit leaves one for the terminating zero.
    if (light.texture.size() > 63)
        return Fail("paths have at most 63 characters");
    model->lights.push_back(light);
    return true;
}

// Gathers the material in entry and appends it only when the whole line is good. Its place in the
// list is the index that triangle groups store. If two materials share a name, usemtl finds the
// first.
bool CParser::ParseMaterial(std::istringstream& words)
{
    SMaterial entry;
    if (!(words >> entry.name))
        return Fail("material NAME [TEXTURE] [KEY ...]");
    // These tables lead from a key to its texture slot or, through a pointer to member, to the
    // number it sets. A new key of either kind needs only an entry here, unless it also raises a
    // flag.
    static const std::map<std::string, std::uint32_t> kMaps = {{"normalmap", kSlotNormal},
                                                                {"specularmap", kSlotSpecular},
                                                                {"emissivemap", kSlotEmissive},
                                                                {"detailmap", kSlotDetail}};
    static const std::map<std::string, float SMaterial::*> kScalars = {
        {"specular", &SMaterial::specular}, {"gloss", &SMaterial::gloss}, {"emissive", &SMaterial::emissive},
        {"rim", &SMaterial::rim}};
    bool first = true;
    std::string key;
    while (words >> key) {
        bool ok = true;
        if (const auto map = kMaps.find(key); map != kMaps.end()) {
            std::string path;
            ok = static_cast<bool>(words >> path);
            // textures is keyed by slot, so naming the same map twice keeps the later path.
            entry.textures[map->second] = path;
        } else if (const auto scalar = kScalars.find(key); scalar != kScalars.end()) {
            float& value = entry.*(scalar->second);
            ok = ReadFloats(words, &value, 1) && value >= 0.0f;
            // The key itself raises the flag, so "emissive 0" sets it as well.
            if (key == "emissive")
                entry.flags |= kMaterialEmissive;
            else if (key == "rim")
                entry.flags |= kMaterialRim;
        } else if (key == "color" || key == "color2") {
            float* color = key == "color" ? entry.color : entry.secondColor;
            ok = ReadFloats(words, color, 4);
        } else if (key == "reflection") {
            entry.flags |= kMaterialReflection;
        } else if (key == "twosided") {
            entry.flags |= kMaterialTwoSided;
        } else if (key == "type") {
            // Only the opaque types a model's parts can be drawn with.
            ok = (words >> entry.type) && (entry.type == 0 || entry.type == 10);
        } else if (first) {
            // Only the word right after the name may be a bare path, and a word that matches a key
            // has been taken as that key above.
            entry.textures[kSlotDiffuse] = key;
        } else {
            return Fail("unknown material key " + key);
        }
        if (!ok)
            return Fail("bad value for the material key " + key);
        first = false;
    }
    if (entry.name.size() > 63)
        return Fail("names have at most 63 characters");
    for (const auto& [slot, path] : entry.textures)
        if (path.size() > 63)
            return Fail("names have at most 63 characters");
    model->materials.push_back(entry);
    return true;
}

// Hands each line to the branch of its keyword until one fails, then runs the checks that need the
// whole model. Some branches store their entry even after a failure, so on false the caller must
// drop the model, as main does.
bool CParser::Parse(std::istream& in, SModel& target, std::string& errorOut)
{
    model = &target;
    std::string text;
    bool ok = true;
    while (ok && std::getline(in, text)) {
        ++line;
        std::istringstream words(text);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        float values[6] = {};
        if (keyword == "v" || keyword == "vn") {
            // Further numbers on the line are ignored, such as the fourth coordinate that OBJ
            // allows for v.
            ok = ReadFloats(words, values, 3) || Fail("needs three numbers");
            (keyword == "v" ? positions : normals).push_back({values[0], values[1], values[2]});
        } else if (keyword == "vt") {
            ok = ReadFloats(words, values, 2) || Fail("needs two numbers");
            texcoords.emplace_back(values[0], values[1]);
        } else if (keyword == "f") {
            ok = ParseFace(words);
        } else if (keyword == "node") {
            SNode node;
            // A name with spaces is written in double quotes.
            ok = (words >> std::quoted(node.name) >> node.parent && ReadFloats(words, values, 3)) ||
                 Fail("node NAME PARENT X Y Z [EX EY EZ]");
            float angles[3] = {0.0f, 0.0f, 0.0f};
            std::string rest;
            // The turn is optional, so one word is tried first. If there is one, it is put back in
            // front of the rest of the line: for "90 0 0" rest is 90 and again holds all three
            // numbers.
            if (ok && (words >> rest)) {
                std::istringstream again(rest + " " + std::string(std::istreambuf_iterator<char>(words), {}));
                ok = ReadFloats(again, angles, 3) || Fail("a node's turn needs three angles");
            }
            if (ok && node.name.size() > 64)
                ok = Fail("node names have at most 64 characters");
            // The node is not in the list yet, so its own index is refused too, which rules out
            // cycles. It also means that the parent's bind is finished when it is used below.
            if (ok && (node.parent < -1 || node.parent >= static_cast<std::int32_t>(model->nodes.size())))
                ok = Fail("a node's parent must come before it");
            constexpr float kRadians = kPi / 180.0f;
            node.local = CTransform::IDENTITY;
            node.local.position = CVector3(values[0], values[1], values[2]);
            node.local.rotation.SetEuler(angles[1] * kRadians, angles[0] * kRadians, angles[2] * kRadians);
            // This is already the result for a root; for a child, the parent's bind is then
            // combined with local into node.bind.
            node.bind = node.local;
            if (ok && node.parent >= 0)
                model->nodes[static_cast<std::size_t>(node.parent)].bind.Combine(node.bind, node.local);
            model->nodes.push_back(node);
        } else if (keyword == "material") {
            ok = ParseMaterial(words);
        } else if (keyword == "usemtl") {
            std::string name;
            words >> name;
            // Only the materials read so far are searched, so a material must stand above its
            // usemtl.
            ok = false;
            for (std::size_t i = 0; i < model->materials.size(); ++i)
                if (model->materials[i].name == name) {
                    material = static_cast<std::uint32_t>(i);
                    ok = true;
                    break;
                }
            ok = ok || Fail("no material " + name);
        } else if (keyword == "mesh") {
            SMesh mesh;
            std::string word;
            static const std::map<std::string, std::uint32_t> kFlags = {
                {"skinned", 0x1}, {"fullskin", 0x2}, {"noshadow", 0x4}, {"vertexanim", 0x8},
                {"billboard", 0x10}, {"vertexanim1", 0x20}, {"vertexanim2", 0x40}};
            bool first = true;
            // The node index may only be the first word, while flags may stand anywhere: "mesh 2
            // skinned" works, "mesh skinned 2" fails on the 2.
            while (ok && words >> word) {
                const auto flag = kFlags.find(word);
                if (flag != kFlags.end()) {
                    mesh.flags |= flag->second;
                } else if (first) {
                    char* end = nullptr;
                    const long value = std::strtol(word.c_str(), &end, 10);
                    ok = *end == '\0' || Fail("mesh [NODE] [FLAG ...]: no flag " + word);
                    mesh.node = static_cast<std::int32_t>(value);
                } else {
                    ok = Fail("no mesh flag " + word);
                }
                first = false;
            }
            // Only nodes above the mesh line count here, unlike for particles and lights, which
            // are checked after the loop.
            if (ok && (mesh.node < -1 || mesh.node >= static_cast<std::int32_t>(model->nodes.size())))
                ok = Fail("no node " + std::to_string(mesh.node));
            // Vertices without a weights line hang from bone 0, so at least one node has to exist.
            if (ok && (mesh.flags & 0x1) && model->nodes.empty())
                ok = Fail("a skinned mesh needs bones");
            // Offset and influences start afresh with each mesh; the current material does not.
            offset = {};
            influences = SInfluences();
            model->meshes.push_back(mesh);
        } else if (keyword == "weights") {
            // The last mesh is the one that receives new vertices, so its flags decide.
            ok = (!model->meshes.empty() && (model->meshes.back().flags & 0x1)) || Fail("weights belong to a skinned mesh");
            ok = ok && ParseWeights(words);
        } else if (keyword == "offset") {
            ok = ReadFloats(words, values, 3) || Fail("offset X Y Z");
            // Replaces the former offset; offsets do not add up.
            offset = {values[0], values[1], values[2]};
        } else if (keyword == "box") {
            ok = ReadFloats(words, values, 3) || Fail("box SX SY SZ");
            AddBox(values[0], values[1], values[2]);
        } else if (keyword == "plane") {
            ok = ReadFloats(words, values, 2) || Fail("plane SX SZ");
            AddPlane(values[0], values[1]);
        } else if (keyword == "sphere" || keyword == "cylinder") {
            const int count = keyword == "sphere" ? 1 : 2;
            ok = ReadFloats(words, values, count) || Fail(keyword + " needs its sizes");
            // With nothing left on the line, segments keeps 16. A word that is not a number turns
            // it into 0, which the range check refuses.
            std::uint32_t segments = 16;
            words >> segments;
            // AddSphere halves the number to get its rings: even keeps that exact, and 4 gives the
            // two rings it needs, one at each pole.
            if (ok && (segments < 4 || segments > 256 || segments % 2 != 0))
                ok = Fail("segments must be even, from 4 to 256");
            if (ok && count == 1)
                AddSphere(values[0], segments);
            else if (ok)
                AddCylinder(values[0], values[1], segments);
        } else if (keyword == "particle") {
            SParticle particle;
            ok = (words >> particle.node >> particle.path) || Fail("particle NODE PATH [PLACEMENT]");
            if (ok && particle.path.size() > 63)
                ok = Fail("paths have at most 63 characters");
            // Leaves the loop at the first word that ReadPlacement does not accept, be it unknown
            // or followed by bad numbers.
            for (std::string setting; ok && words >> setting;)
                ok = ReadPlacement(setting, words, particle.local) || Fail("unknown particle setting " + setting);
            model->particles.push_back(particle);
        } else if (keyword == "light") {
            ok = ParseLight(words);
        } else {
            ok = Fail("unknown keyword " + keyword);
        }
    }
    // Keeps material index 0 valid for geometry without a usemtl.
    if (ok && model->materials.empty()) {
        SMaterial fallback;
        fallback.name = "default";
        model->materials.push_back(fallback);
    }
    // AppendMesh relies on this, because without vertices its bounds would keep their starting
    // values. From here on Fail reports the number of the last line read, as these checks belong
    // to no single line.
    for (std::size_t i = 0; ok && i < model->meshes.size(); ++i)
        if (model->meshes[i].vertices.empty())
            ok = Fail("mesh " + std::to_string(i) + " has no geometry");
    // The game refuses a model whose attachments hang from nodes it does not have.
    const auto isNode = [&](std::int32_t node) {
        return node >= 0 && static_cast<std::size_t>(node) < model->nodes.size();
    };
    for (std::size_t i = 0; ok && i < model->particles.size(); ++i)
        if (!isNode(model->particles[i].node))
            ok = Fail("particle " + std::to_string(i) + " hangs from no node " +
                      std::to_string(model->particles[i].node));
    for (std::size_t i = 0; ok && i < model->lights.size(); ++i) {
        if (!isNode(model->lights[i].node))
            ok = Fail("light " + std::to_string(i) + " hangs from no node " + std::to_string(model->lights[i].node));
        else if (model->lights[i].type < 0 || model->lights[i].type > 2)
            ok = Fail("light " + std::to_string(i) + " has type " + std::to_string(model->lights[i].type) +
                      ", not 0, 1 or 2");
    }
    errorOut = error;
    return ok;
}

// Ten floats in a fixed order. Nodes, particles and lights all use it, so a change here changes
// all three kinds of record.
void WriteTransform(CRecordWriter& writer, const CTransform& transform)
{
    for (float value : {transform.position.x, transform.position.y, transform.position.z, transform.rotation.x,
                        transform.rotation.y, transform.rotation.z, transform.rotation.w, transform.scale.x,
                        transform.scale.y, transform.scale.z})
        writer.F32(value);
}

// Any unit vector at right angles to the normal, and the third axis.
void TangentFrame(const SVec3& n, SVec3& tangent, SVec3& binormal)
{
    // A cross product with an axis close to the normal would be nearly zero, so x takes over from
    // y once |n.y| reaches 0.9. For the normal (0, 1, 0) the tangent is (0, 0, 1) and the binormal
    // (1, 0, 0).
    const SVec3 axis = std::fabs(n.y) < 0.9f ? SVec3{0, 1, 0} : SVec3{1, 0, 0};
    SVec3 t{axis.y * n.z - axis.z * n.y, axis.z * n.x - axis.x * n.z, axis.x * n.y - axis.y * n.x};
    const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    // A zero normal, as an OBJ face without vn leaves it, gives length 0. The tangent is then the
    // x axis, without a division by zero, and the binormal comes out zero.
    t = length > 0.0f ? SVec3{t.x / length, t.y / length, t.z / length} : SVec3{1, 0, 0};
    tangent = t;
    binormal = {n.y * t.z - n.z * t.y, n.z * t.x - n.x * t.z, n.x * t.y - n.y * t.x};
}

// The counts come first and the blocks follow in the same order: nodes, child indices, meshes,
// particles, lights. Adding a block means changing both places alike.
Bytes BuildModelData(const SModel& model)
{
    // Children listed parent by parent, in node order.
    std::vector<std::vector<std::uint32_t>> children(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent >= 0)
            children[static_cast<std::size_t>(model.nodes[i].parent)].push_back(static_cast<std::uint32_t>(i));
    // Joins the lists into one array with a start per node. If nodes 1 and 2 hang from 0 and node
    // 3 from 1, childIndices is 1, 2, 3 and firstChild is 0, 2, 3, 3. A node without children
    // still gets a start, with a count of 0. Roots appear in no list.
    std::vector<std::uint32_t> childIndices, firstChild;
    for (const auto& list : children) {
        firstChild.push_back(static_cast<std::uint32_t>(childIndices.size()));
        childIndices.insert(childIndices.end(), list.begin(), list.end());
    }

    Bytes data;
    CRecordWriter writer(data);
    writer.U32(0);
    for (std::size_t count : {model.nodes.size(), childIndices.size(), model.meshes.size(), model.particles.size(),
                              model.lights.size()})
        writer.U32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const SNode& node = model.nodes[i];
        writer.Text(node.name.c_str(), 64);
        writer.U32(0);
        WriteTransform(writer, node.local);
        WriteTransform(writer, node.bind);
        writer.S32(node.parent);
        writer.U32(firstChild[i]);
        writer.U32(static_cast<std::uint32_t>(children[i].size()));
    }
    for (std::uint32_t index : childIndices)
        writer.U32(index);
    // The meshes have no records here; main appends them to the file as resources of their own.
    writer.Zero(4 * model.meshes.size());
    for (const SParticle& particle : model.particles) {
        writer.S32(particle.node);
        WriteTransform(writer, particle.local);
        writer.Text(particle.path.c_str(), 64);
        writer.S32(-1);
    }
    for (const SLight& light : model.lights) {
        writer.S32(light.node);
        WriteTransform(writer, light.local);
        writer.S32(light.type);
        writer.Text(light.texture.c_str(), 64);
        // The description gives three colour values, so the fourth is fixed at 1.
        for (float value : {light.color[0], light.color[1], light.color[2], 1.0f})
            writer.F32(value);
        for (float value : light.secondColor)
            writer.F32(value);
        writer.F32(light.range);
        // The default of 45 degrees is written as about 0.785.
        writer.F32(light.falloffDegrees * kPi / 180.0f);
        writer.F32(light.intensity);
        writer.U32(light.flags | (light.texture.empty() ? 0 : kLightProjected));
        writer.S32(-1);
    }
    return data;
}

// The material records come first, then one list of texture slots shared by all of them, into
// which a record points with a first index and a count. slots is filled along the way and written
// last, because its size is known only after the final material.
Bytes BuildMaterialData(const SModel& model, const std::string& name)
{
    Bytes data;
    CRecordWriter writer(data);
    writer.Text(name.c_str(), 64);
    writer.U32(static_cast<std::uint32_t>(model.materials.size()));
    std::vector<Engine::STextureSlot> slots;
    unsigned char record[Engine::kMaterialRecordBytes];
    for (const SMaterial& material : model.materials) {
        Engine::SMaterialRecord entry;
        // Must come before the assignments below, which set only some of the fields.
        Engine::ResetMaterialRecord(entry);
        // snprintf cuts at the field's size and always writes the terminating zero, whatever the
        // length of the name.
        std::snprintf(entry.name, sizeof entry.name, "%s", material.name.c_str());
        entry.materialType = material.type;
        entry.flags = material.flags;
        entry.color = CColor(material.color[0], material.color[1], material.color[2], material.color[3]).ToARGB();
        // The alpha from the description does not go into the packed colour, which gets 1;
        // params[3] carries it.
        entry.secondColor =
            CColor(material.secondColor[0], material.secondColor[1], material.secondColor[2], 1.0f).ToARGB();
        // The material types read (specular, gloss, emissive, rim) from the first
        // four parameters as (0, 1, 4, 2), and the second colour's alpha from 3.
        entry.params[0] = material.specular;
        entry.params[1] = material.gloss;
        entry.params[2] = material.rim;
        entry.params[3] = material.secondColor[3];
        entry.params[4] = material.emissive;
        // Two textures on the first material and one on the second give first slots 0 and 2, with
        // counts 2 and 1.
        entry.firstTextureSlot = static_cast<std::uint32_t>(slots.size());
        for (const auto& [key, path] : material.textures) {
            // The map yields its keys in ascending order, so the slots follow the bits of
            // textureMask whatever order the description used. Each key occurs once, so the count
            // equals the number of bits set.
            entry.textureMask |= key;
            ++entry.textureSlotCount;
            Engine::STextureSlot slot;
            Engine::ResetTextureSlot(slot);
            std::snprintf(slot.name, sizeof slot.name, "%s", path.c_str());
            slot.animationKind = 9; // no animation
            slot.usage = key;
            slots.push_back(slot);
        }
        if (entry.textureSlotCount == 0)
            entry.firstTextureSlot = 0;
        Engine::WriteMaterialRecord(entry, record);
        writer.Bytes(record, sizeof record);
    }
    writer.U32(static_cast<std::uint32_t>(slots.size()));
    unsigned char slotBytes[Engine::kTextureSlotBytes];
    for (const Engine::STextureSlot& slot : slots) {
        Engine::WriteTextureSlot(slot, slotBytes);
        writer.Bytes(slotBytes, sizeof slotBytes);
    }
    return data;
}

// Reorders a copy of the mesh if it is skinned, then appends the mesh record, the vertices and the
// indices. The mesh must have at least one vertex, and its influences must be as many as its
// vertices.
void AppendMesh(Bytes& file, const SMesh& source)
{
    const bool skinned = (source.flags & 0x1) != 0;
    // A skinned mesh's vertices go by their number of bones; the triangles follow them.
    SMesh mesh = source;
    std::uint32_t ranges[kMaxInfluences][2] = {};
    if (skinned) {
        // order lists old indices by new place, remap gives the new place of an old index.
        // Influence counts of 2, 1, 2, 4 give order 1, 0, 2, 3 and, as start and length, the
        // ranges (0, 1), (1, 2), (3, 0) and (3, 1).
        std::vector<std::uint32_t> order, remap(mesh.vertices.size());
        // One pass per count, so vertices with equal counts keep their order. Counts lie between 1
        // and 4, so each vertex is met once and no entry of remap is left unset.
        for (std::uint32_t count = 1; count <= kMaxInfluences; ++count) {
            ranges[count - 1][0] = static_cast<std::uint32_t>(order.size());
            for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i)
                if (source.influences[i].count == count) {
                    remap[i] = static_cast<std::uint32_t>(order.size());
                    order.push_back(i);
                }
            ranges[count - 1][1] = static_cast<std::uint32_t>(order.size()) - ranges[count - 1][0];
        }
        // Reads from source, because mesh is being overwritten in the same loop.
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            mesh.vertices[i] = source.vertices[order[i]];
            mesh.influences[i] = source.influences[order[i]];
        }
        // The triangles still hold old indices, which after the move would pick the wrong
        // vertices.
        for (auto& group : mesh.groups)
            for (std::uint32_t& index : group.second)
                index = remap[index];
    }
    // The corners start at opposite extremes, so the first vertex sets both. The box is in the
    // mesh's own space: offsets are included, the node's transform is not.
    SVec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    SVec3 high{-low.x, -low.y, -low.z};
    for (const SVertex& vertex : mesh.vertices) {
        low = {std::min(low.x, vertex.position.x), std::min(low.y, vertex.position.y), std::min(low.z, vertex.position.z)};
        high = {std::max(high.x, vertex.position.x), std::max(high.y, vertex.position.y),
                std::max(high.z, vertex.position.z)};
    }
    std::vector<std::uint32_t> indices;
    Bytes data;
    CRecordWriter writer(data);
    writer.S32(mesh.node);
    writer.U32(mesh.flags);
    for (float value : {low.x, low.y, low.z, high.x, high.y, high.z})
        writer.F32(value);
    // These eight numbers are present only in a skinned mesh, so a reader has to look at the
    // flags, written before, to know where the groups start.
    if (skinned)
        for (const auto& range : ranges) {
            writer.U32(range[0]);
            writer.U32(range[1]);
        }
    writer.U32(static_cast<std::uint32_t>(mesh.groups.size()));
    // Joins the groups into one index list and writes where each one starts: groups of 36 and 6
    // indices get the starts 0 and 36. The same list fills the index resource below, so both keep
    // the same group order.
    for (const auto& [materialIndex, triangles] : mesh.groups) {
        writer.U32(materialIndex);
        writer.U32(static_cast<std::uint32_t>(indices.size()));
        writer.U32(static_cast<std::uint32_t>(triangles.size()));
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    Engine::AppendResource(file, kResourceMesh, data);

    // Without skinning, 3 + 3 + 2 floats make 32 bytes. stride is used only for the size field, so
    // it must agree with what the loop below writes.
    const std::uint32_t stride = skinned ? kSkinnedVertexBytes : 32;
    Bytes vertices;
    CRecordWriter vertexWriter(vertices);
    vertexWriter.U32(skinned ? kSkinnedVertexMask : kVertexMask);
    vertexWriter.U32(static_cast<std::uint32_t>(mesh.vertices.size()));
    vertexWriter.U32(static_cast<std::uint32_t>(mesh.vertices.size() * stride));
    vertexWriter.PadTo32(0);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const SVertex& vertex = mesh.vertices[i];
        for (float value : {vertex.position.x, vertex.position.y, vertex.position.z})
            vertexWriter.F32(value);
        if (skinned) {
            // All four weights and bone bytes are written whatever the count, with the unused ones
            // 0, so every vertex has the same size.
            for (float weight : mesh.influences[i].weights)
                vertexWriter.F32(weight);
            vertexWriter.Bytes(mesh.influences[i].bones, kMaxInfluences);
        }
        for (float value : {vertex.normal.x, vertex.normal.y, vertex.normal.z})
            vertexWriter.F32(value);
        if (skinned) {
            SVec3 tangent, binormal;
            // Derived from the normal alone, so the axes do not follow the direction of the
            // texture coordinates.
            TangentFrame(vertex.normal, tangent, binormal);
            for (float value : {tangent.x, tangent.y, tangent.z, binormal.x, binormal.y, binormal.z})
                vertexWriter.F32(value);
        }
        vertexWriter.F32(vertex.u);
        vertexWriter.F32(vertex.v);
    }
    Engine::AppendResource(file, kResourceVertexBuffer, vertices);

    // Up to 65535 vertices the highest index is 65534 and fits 16 bits; from 65536 on, indices
    // take 32. The choice is made per mesh, as each one has its own vertices.
    const bool wide = mesh.vertices.size() > 0xFFFF;
    Bytes indexData;
    CRecordWriter indexWriter(indexData);
    indexWriter.U32(wide ? 2 : 1);
    indexWriter.U32(kTriangleList);
    indexWriter.U32(static_cast<std::uint32_t>(indices.size()));
    indexWriter.U32(static_cast<std::uint32_t>(indices.size() * (wide ? 4 : 2)));
    indexWriter.PadTo32(0);
    for (std::uint32_t index : indices)
        wide ? indexWriter.U32(index) : indexWriter.U16(static_cast<std::uint16_t>(index));
    Engine::AppendResource(file, kResourceIndexBuffer, indexData);
}

int Error(const std::string& message)
{
    std::fprintf(stderr, "modelc: %s\n", message.c_str());
    return 1;
}

} // namespace

// Parses the whole description before building anything and writes the file in one call at the
// end, so a bad description leaves an existing output untouched.
int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: modelc <description.txt> <output.mdl>\n"
                             "The description's lines are listed at the top of tools/modelc/ModelC.cpp.\n");
        return argc == 2 ? 0 : 1;
    }
    std::ifstream in(argv[1]);
    if (!in)
        return Error(std::string("cannot open ") + argv[1]);
    SModel model;
    CParser parser;
    std::string error;
    if (!parser.Parse(in, model, error))
        return Error(std::string(argv[1]) + ": " + error);
    Bytes file;
    Engine::AppendResource(file, kResourceModel, BuildModelData(model));
    // The material set is named after the output file without its directory: out/tank.mdl gives
    // tank.mdl.
    std::string name = argv[2];
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    Engine::AppendResource(file, kResourceMultiMaterial, BuildMaterialData(model, name));
    // Meshes follow in the order of the description, after the model and its materials; their
    // number stands in the model resource.
    for (const SMesh& mesh : model.meshes)
        AppendMesh(file, mesh);
    if (!Engine::WriteWholeFile(argv[2], file))
        return Error(std::string("cannot write ") + argv[2]);
    return 0;
}
