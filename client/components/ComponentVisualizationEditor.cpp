/*
 * Keeps one model standing where its entity stands and facing where it faces. Init builds the
 * wrapper and puts it straight into its first pose, Update pushes the smoothed position and yaw,
 * and UpdateVisuals interpolates with the frame's alpha. A teleporting snapshot sets its own
 * position at once instead. The model may be null, so the later steps test for it.
 */
#include "client/components/ComponentVisualizationEditor.h"

#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"

#include <cmath>

namespace {

// The smoothed yaw less half a turn: a yaw of PI gives 0, a null entity gives -PI. Init and Update
// share it, so the first pose agrees with those that follow.
CQuaternion FacingOf(const CClientEntity* entity)
{
    CQuaternion q;
    return q.FromEuler((entity ? entity->GetSmoothedYaw() : 0.0f) - PI, 0.0f, 0.0f);
}

} // namespace

bool CComponentVisualizationEditor::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const auto* def = dynamic_cast<const CComponentVisualizationEditorDef*>(GetDef());
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* models = rasterizer ? rasterizer->GetModelManager() : nullptr;
    if (ok && def && def->model != -1 && models) {
        model = models->CreateModelWrapper(def->model, 0);
        if (model) {
            const CClientEntity* entity = GetOwner();
            model->SetPositionImmediate(entity ? entity->GetSmoothedPosition() : CVector3());
            model->SetRotationImmediate(FacingOf(entity));
            model->SetColorImmediate({1.0f, 1.0f, 1.0f, 1.0f});
            model->SetScaleImmediate({1.0f, 1.0f, 1.0f});
            model->SetRecursive(false);
            model->RefreshNode();
        }
    }
    // Success is the base class's result alone: with no definition, model id or rasterizer the
    // component still initialises and model stays null.
    SetInitialised(ok);
    return ok;
}

void CComponentVisualizationEditor::Deinit()
{
    // The destructor comes here too; with the pointer cleared, a second call deletes null, which
    // does nothing.
    delete model;
    model = nullptr;
    IClientComponent::Deinit();
}

void CComponentVisualizationEditor::Update(float dt)
{
    IClientComponent::Update(dt);
    if (!model)
        return;
    model->Flush();
    const CClientEntity* entity = GetOwner();
    if (!entity)
        return;
    const CVector3& position = entity->GetSmoothedPosition();
    // A NaN or infinite coordinate is not pushed, so the model keeps its last position while the
    // rotation still follows.
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        model->SetPosition(position);
    model->SetRotation(FacingOf(entity));
}

void CComponentVisualizationEditor::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (model)
        model->Interpolate(dt, alpha);
}

void CComponentVisualizationEditor::Render(bool rogueLike) { IClientComponent::Render(rogueLike); }

void CComponentVisualizationEditor::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                  bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    visible = (state.flags & SNetEntityState::kFlagVisible) != 0;
    if (teleported && model)
        model->SetPositionImmediate(UnpackVector3Short(state.position));
}
