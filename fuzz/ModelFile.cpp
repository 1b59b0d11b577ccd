// Fuzzes the model load, the whole chain of one file: "MDEL", "MMAT", then per
// mesh "MESH", "VTXB" and "IDXB". The input is cut into chunks, each a u16
// length and that many bytes, and each chunk becomes the data of the next
// resource of the chain behind a valid header; the first byte's low bit
// instead hands the rest over as the raw file.

#include "core/StringUtils.h"
#include "core/files/MemoryFile.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "fuzz/RecordingRasterizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {


constexpr std::int32_t kChain[5] = {kResourceModel, kResourceMultiMaterial, kResourceMesh, kResourceVertexBuffer,
                                    kResourceIndexBuffer};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> file;
    if (data[0] & 1) {
        file.assign(data + 1, data + size);
    } else {
        std::size_t at = 1;
        for (int index = 0; at + 2 <= size; ++index) {
            const std::size_t length = std::min<std::size_t>(ReadLittleEndian16(data + at), size - at - 2);
            at += 2;
            // Model and material set first, then mesh, vertex and index buffers in turn.
            const std::int32_t kind = index < 2 ? kChain[index] : kChain[2 + (index - 2) % 3];
            Engine::AppendResource(file, kind, std::vector<std::uint8_t>(data + at, data + at + length));
            at += length;
        }
    }
    CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));

    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    const std::size_t buffersBefore = rasterizer->GetBufferCount();
    {
        auto* model = new Engine::CModel(rasterizer, nullptr, rasterizer->GetParticleSystemManager(), 0);
        if (model->LoadFromFile(&memory)) {
            const auto nodeCount = static_cast<std::int32_t>(model->GetNodeCount());
            for (std::uint32_t i = 0; i < model->GetMeshCount(); ++i) {
                const Engine::CMesh* mesh = model->GetMesh(i);
                // What a loaded model offers stays inside its buffers.
                for (std::uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
                    if (std::uint64_t(mesh->GetSubMesh(s)->firstIndex) + mesh->GetSubMesh(s)->indexCount >
                        mesh->GetIndexBuffer()->GetIndexCount())
                        __builtin_trap();
                for (std::uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
                    if (mesh->GetSubMesh(s)->materialIndex >= model->GetMaterialSet()->GetMaterialCount())
                        __builtin_trap();
                if (mesh->GetNodeIndex() < -1 || mesh->GetNodeIndex() >= nodeCount)
                    __builtin_trap();
            }
            // Every index the model hands out names one of its nodes.
            for (std::uint32_t n = 0; n < model->GetNodeCount(); ++n) {
                const Anim::SModelNode* node = model->GetNode(n);
                if (node->parent >= static_cast<std::int32_t>(n))
                    __builtin_trap();
                for (std::uint32_t i = 0; i < node->childCount; ++i) {
                    const std::int32_t child = model->GetChild(n, i);
                    if (child < 0 || child >= nodeCount)
                        __builtin_trap();
                }
            }
            for (std::uint32_t i = 0; i < model->GetParticleAttachmentCount(); ++i)
                if (model->GetParticleAttachment(i)->node < 0 || model->GetParticleAttachment(i)->node >= nodeCount)
                    __builtin_trap();
            for (std::uint32_t i = 0; i < model->GetLightCount(); ++i) {
                const Engine::SModelLight* light = model->GetLight(i);
                if (light->node < 0 || light->node >= nodeCount || light->type < 0 || light->type > 2)
                    __builtin_trap();
            }
            const Engine::CMultiMaterial* materials = model->GetMaterialSet();
            for (std::uint32_t m = 0; m < materials->GetMaterialCount(); ++m) {
                const Engine::SMaterialRecord* record = materials->GetMaterial(m);
                if (std::uint64_t(record->firstTextureSlot) + record->textureSlotCount > materials->GetTextureSlotCount() ||
                    std::memchr(record->name, 0, sizeof record->name) == nullptr)
                    __builtin_trap();
            }
        }
        model->Release();
    }
    // A released model leaves no buffer behind, loaded or not.
    if (rasterizer->GetBufferCount() != buffersBefore)
        __builtin_trap();
    static_cast<Platform::Gfx::CRecordingDevice*>(rasterizer->GetDevice())->ClearCalls();
    return 0;
}
