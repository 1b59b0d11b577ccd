/*
 * Answers the components' questions about the world by walking from an entity to its world, and
 * from there to the client or match manager. Each step is checked, and a missing link ends in a
 * neutral answer such as null, false, 0 or one player, so components can ask before the world is
 * complete.
 */
#include "client/components/ClientWorldAccess.h"

#include "client/components/ComponentAudio.h"
#include "engine/scene/nodes/Camera.h"
#include "game/rules/ClientMatchManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientServices.h"

namespace ClientWorldAccess {

namespace {

CClientWorld* WorldOf(const CClientEntity* owner) { return owner ? owner->GetWorld() : nullptr; }

CClient* ClientOf(const CClientEntity* owner)
{
    CClientWorld* world = WorldOf(owner);
    // The world's client is held under another type; if it is not a CClient the cast gives null,
    // and callers treat that as having no client.
    return world ? dynamic_cast<CClient*>(world->GetWorldClient()) : nullptr;
}

} // namespace

CClientEntity* LocalPlayer(const CClientEntity* owner)
{
    CClientWorld* world = WorldOf(owner);
    return world ? world->GetLocalPlayerEntity() : nullptr;
}

bool ProjectToScreen(const CVector3& point, std::int32_t out[2])
{
    Engine::CCamera* camera = Engine::GetActiveCamera();
    return camera && camera->WorldToScreen(point, out);
}

void PlaySound(const CClientEntity* owner, const char* name)
{
    // An empty name counts as no sound, so a definition's unset name can be passed straight in.
    if (!owner || !name || !*name)
        return;
    if (auto* audio = dynamic_cast<CComponentAudio*>(owner->GetComponent(COMPONENT_AUDIO)))
        audio->PlaySound(name);
}

bool SendCommand(const CClientEntity* owner, std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    CClient* client = ClientOf(owner);
    return client && client->SendLogicCommand(commandId, payload, size);
}

void ConsoleLine(const CClientEntity* owner, std::int32_t style, const char* line)
{
    CClient* client = ClientOf(owner);
    if (!client || !line)
        return;
    if (IClientConsole* console = client->GetConsole())
        console->PrintLine(style, line);
    else
        client->PrintToConsole(line);
}

bool IsRogueLike(const CClientEntity* owner)
{
    CClientWorld* world = WorldOf(owner);
    return world && world->IsRogueLike();
}

int PlayerCount(const CClientEntity* owner)
{
    CClientWorld* world = WorldOf(owner);
    CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    return match ? match->GetPlayerCount() : 1;
}

std::uint32_t RoundTripTime(const CClientEntity* owner)
{
    CClient* client = ClientOf(owner);
    return client ? client->GetRoundTripTime() : 0;
}

bool IsWithin(const CClientEntity* a, const CClientEntity* b, float limit)
{
    if (!a || !b)
        return false;
    const CVector3 d = a->GetPosition() - b->GetPosition();
    // Compares squares to avoid a root. The limit itself is outside: an offset of (3, 0, 4) gives
    // 25, which is not within a limit of 5.
    return d.x * d.x + d.y * d.y + d.z * d.z < limit * limit;
}

} // namespace ClientWorldAccess
