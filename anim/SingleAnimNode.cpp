/*
 * Plays one clip as a leaf of the animation graph. The definition holds a clip handle and the
 * events read from a block; Init turns that handle into a running instance, which Advance, Blend
 * and FireEvents then use. Events are matched against the instance's last step, so FireEvents
 * belongs after Advance. Without an instance the node leaves the pose alone, covers no tracks and
 * reports unfinished.
 */
#include "anim/SingleAnimNode.h"

#include "anim/AnimManager.h"
#include "anim/AnimGraph.h"

#include <cmath>

namespace Anim {

CSingleAnimNodeDef::~CSingleAnimNodeDef() { CSingleAnimNodeDef::Clear(); }

bool CSingleAnimNodeDef::ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char*,
                                        std::int32_t& nodeCounter)
{
    // Gives back a clip from an earlier read, whose handle is overwritten below and would
    // otherwise never be released.
    Clear();
    loaded = true;
    playMode = AnimPlayModeFromName(block.GetString("PLAY_MODE", nullptr), ANIM_PLAY_LOOP);
    advanceMode = AnimAdvanceModeFromName(block.GetString("ADV_MODE", nullptr), ANIM_ADVANCE_TIME);
    speed = block.GetFloat("SPEED", 1.0f);
    if (speed < 0.0f)
        speed = -speed;
    CAnimManager* clips = GetAnimManager();
    clipHandle = clips ? clips->Acquire(block.GetString("ANIM", "")) : -1;
    // Taken before the clip check, so a node whose clip is missing still uses up an index and
    // later nodes keep their numbers.
    nodeIndex = nodeCounter++;
    if (clipHandle == -1) {
        loaded = false;
        return false;
    }
    ReadAnimEventDefs(block.GetChild("EVENTS"), events);
    loaded = true;
    return true;
}

void CSingleAnimNodeDef::Clear()
{
    if (clipHandle != -1) {
        if (CAnimManager* clips = GetAnimManager())
            clips->Release(clipHandle);
        // Marks the clip as returned, so the destructor does not release it again after an
        // explicit Clear.
        clipHandle = -1;
    }
    loaded = false;
}

float CSingleAnimNodeDef::GetDuration() const
{
    if (clipHandle == -1)
        return 0.0f;
    CAnimManager* clips = GetAnimManager();
    const CAnim* clip = clips ? clips->GetResource(clipHandle) : nullptr;
    if (!clip)
        return 0.0f;
    // 60 frames at 30 per second and speed 2 last 60 / 30 / 2 = 1 second.
    return static_cast<float>(clip->GetFrameCount()) / clip->GetFramesPerSecond() / speed;
}

void CSingleAnimNodeDef::CollectEventParams(std::int32_t type, std::vector<std::string>& names) const
{
    Anim::CollectEventParams(events, type, names);
}

bool CSingleAnimNodeDef::HasEventType(std::int32_t type) const { return Anim::HasEventType(events, type); }

CSingleAnimNode::~CSingleAnimNode() { CSingleAnimNode::Release(); }

bool CSingleAnimNode::Init()
{
    Release();
    initialised = true;
    const CSingleAnimNodeDef* def = Definition();
    CAnimManager* clips = def ? def->GetAnimManager() : nullptr;
    instance = clips ? clips->CreateInstance(def->GetClipHandle(), def->GetPlayMode(), def->GetAdvanceMode(), def->GetSpeed())
                     : nullptr;
    initialised = instance != nullptr;
    return initialised;
}

void CSingleAnimNode::Release()
{
    if (instance)
        instance->Release();
    instance = nullptr;
    initialised = false;
}

void CSingleAnimNode::Advance(const SAnimAdvanceInfo& info)
{
    if (instance)
        instance->Advance(info);
}

void CSingleAnimNode::Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight)
{
    if (!instance)
        return;
    for (const SBoneWeight& entry : boneWeights)
        instance->BlendBone(pose, entry.bone, entry.weight * weight);
}

bool CSingleAnimNode::CoversTracks(std::uint32_t count) const
{
    return instance && instance->GetClip() && instance->GetClip()->GetTrackCount() >= count;
}

std::int32_t CSingleAnimNode::IsFinished() const { return instance ? instance->IsFinished() : 0; }

void CSingleAnimNode::FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state)
{
    const CSingleAnimNodeDef* def = Definition();
    if (!sender || !instance || !def)
        return;
    const float time = instance->GetTime();
    const float previous = instance->GetPreviousTime();
    if (std::fabs(time - previous) <= 0.00001f)
        return;
    const std::int32_t loops = instance->GetLoops();
    const std::int32_t previousLoops = instance->GetPreviousLoops();
    // An event fires when its frame lies in the step, old end left out and new end included, so
    // steps that meet do not fire it twice. From 4 to 6, frames 5 and 6 fire; backwards from 6 to
    // 4, 5 and 4 do. A forward wrap from 28 to 3 covers two pieces, so 29 and 2 fire but 10 does
    // not.
    for (const SAnimEventDef& event : def->GetEvents()) {
        const float frame = static_cast<float>(event.frame);
        bool fires;
        if (loops > previousLoops)
            fires = frame <= time || frame > previous;
        else if (loops < previousLoops)
            fires = frame >= time || frame < previous;
        else if (time >= previous)
            fires = previous < frame && frame <= time;
        else
            fires = time <= frame && frame < previous;
        if (!fires)
            continue;
        if (event.sendOnce) {
            if (sender->HasSentOnce(def->GetNodeIndex(), event.index))
                continue;
            // The sender keeps this mark under node and event index, so releasing this node's
            // instance does not clear it.
            sender->MarkSentOnce(def->GetNodeIndex(), event.index);
        }
        sender->SendEvent(event.channel, event.type, layer ? layer->name : "", state ? state->name : "", event.params,
                          event.params2);
    }
}

} // namespace Anim
