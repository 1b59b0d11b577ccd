/*
 * Loads a debris definition into a list of fragments, each pairing a model acquired from the
 * rasterizer's model manager with a convex shape made by the physics world. A fragment is listed
 * only when it has both, and the list then holds one reference to each. Unload gives them back,
 * and it runs before every load, after a failed one and on destruction.
 */
#include "game/world/Debris.h"

#include "core/defs/DefNode.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/Model.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <cmath>

namespace {

// A value the bodies cannot take (inf, nan) falls back to the default.
float ReadFinite(const DefinitionBlock::CDefNodeRef& block, const char* key, float fallback)
{
    const float value = block.GetFloat(key, fallback);
    // GetFloat covers a missing key; this check covers a key whose value is not finite.
    return std::isfinite(value) ? value : fallback;
}

// The file's quaternion made unit length; one without a direction is the identity.
CQuaternion ReadRotation(const DefinitionBlock::CDefNodeRef& block)
{
    CQuaternion rotation{ReadFinite(block, "ROT_X", 0.0f), ReadFinite(block, "ROT_Y", 0.0f),
                         ReadFinite(block, "ROT_Z", 0.0f), ReadFinite(block, "ROT_W", 1.0f)};
    // Finite components can still overflow when squared, so the length is checked too. A rotation
    // of (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
    const float length = std::sqrt(rotation.Dot(rotation));
    if (!std::isfinite(length) || length < 1e-6f)
        return CQuaternion::IDENTITY;
    return {rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length};
}

} // namespace

CDebris::CDebris(CPhysicWorld* world, IResourceManager* manager, std::int32_t param)
    : IManagedPhysicResource(world, manager, param)
{
}

// Fragments hold a bare index and pointer that release nothing by themselves, so the list must be
// unloaded here.
CDebris::~CDebris() { Unload(); }

Engine::CModelManager* CDebris::GetModelManager()
{
    // Null without a rasterizer, so both callers check the result.
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetModelManager() : nullptr;
}

bool CDebris::Load(const char* name)
{
    // Loading again replaces the old fragments instead of adding to them.
    Unload();
    DefinitionBlock::CDefNodeRef file;
    // A null name skips the read and counts as a failed load.
    const bool fileLoaded = name && file.LoadDefFile(name, -1, false);
    Engine::CModelManager* models = GetModelManager();
    CPhysicWorld* world = GetPhysicWorld();
    if (fileLoaded && models && world) {
        const DefinitionBlock::CDefNodeRef list = file.GetChild("FRAGMENTS");
        const std::uint32_t count = list.GetChildCount();
        fragments.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const DefinitionBlock::CDefNodeRef block = list.GetChildAt(i);
            const std::int32_t model = models->Acquire(block.GetString("MODEL", ""));
            // Nothing was acquired, so there is nothing to release.
            if (model == -1)
                continue;
            SDebrisFragment fragment;
            fragment.model = model;
            fragment.shape = world->CreateConvexShapeFromModel(models->GetModel(model), fragment.centreOffset);
            fragment.mass = ReadFinite(block, "MASS", 1.0f);
            fragment.linearDamping = ReadFinite(block, "LINEAR_DAMPING", 0.0f);
            fragment.angularDamping = ReadFinite(block, "ANGULAR_DAMPING", 0.0f);
            fragment.gravityFactor = ReadFinite(block, "GRAVITY_MOD", 1.0f);
            fragment.restitution = ReadFinite(block, "RESTITUTION", 0.0f);
            fragment.friction = ReadFinite(block, "FRICTION", 0.5f);
            fragment.transform.position = {ReadFinite(block, "POS_X", 0.0f), ReadFinite(block, "POS_Y", 0.0f),
                                           ReadFinite(block, "POS_Z", 0.0f)};
            fragment.transform.rotation = ReadRotation(block);
            fragment.transform.scale = {1.0f, 1.0f, 1.0f};
            // Unload sees only listed fragments, so a model whose shape failed must be released at
            // once. Of three blocks, one without its model and one without a shape, a single
            // fragment stays and the load still succeeds.
            if (fragment.shape)
                fragments.push_back(fragment);
            else
                models->Release(model);
        }
    }
    // Without a model manager or a world every fragment is dropped, like one
    // whose model is missing; the file still counts as loaded.
    if (!fileLoaded)
        Unload();
    loaded = fileLoaded;
    // The name is set after a failed load as well.
    SetName(name);
    return fileLoaded;
}

void CDebris::Unload()
{
    Engine::CModelManager* models = GetModelManager();
    for (SDebrisFragment& fragment : fragments) {
        // If the model manager is already gone, the index is just forgotten, while the shape below
        // is still released.
        if (fragment.model != -1 && models)
            models->Release(fragment.model);
        fragment.model = -1;
        if (fragment.shape)
            fragment.shape->Release();
        fragment.shape = nullptr;
    }
    // The empty list makes a repeated Unload release no fragment twice.
    fragments.clear();
    loaded = false;
    IManagedPhysicResource::ReleaseData();
}
