#include "engine/scene/models/ModelStandins.h"

#include "engine/scene/models/ModelInstance.h"

namespace Engine {

// The model's particle systems and lights come with the attachments; until
// then an instance gets none and its binding goes on.
bool CModelInstance::CreateParticleAttachments() { return true; }

bool CModelInstance::CreateLightAttachments() { return true; }

void CModelInstance::ReleaseParticleAttachments() { particleAttachments = nullptr; }

void CModelInstance::ReleaseLightAttachments() { lightAttachments = nullptr; }

} // namespace Engine
