/*
 * Reads numbered dialogs, each a list of steps, from the definition and runs one conversation at a
 * time with a single user or all players. StartSpeaking picks a step through FindNextStep and
 * announces it; HandleMessage filters the replies and hands a confirm or decline to Answer, which
 * may run the step's actions and then closes through EndConversation. pending holds the dialogs
 * still to be told, and an IDLE one takes over once it is empty. currentStep and currentLines
 * point into the definition's dialogs, so those must outlive the conversation.
 */
#include "game/components/interaction/ComponentDialog.h"

#include "core/BitStream.h"
#include "core/defs/ParamMap.h"
#include "core/files/Resource.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/PlayerAvatars.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/rules/RuleNames.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/LevelHolder.h"
#include "game/world/MetaManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <algorithm>

namespace {

using DefinitionBlock::CDefNodeRef;

std::string Text(const char* text)
{
    return text ? text : "";
}

std::vector<SDialogLine> LoadLines(const CDefNodeRef& block)
{
    std::vector<SDialogLine> lines;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogLine line;
        line.character = Text(node.GetString("CHARACTER", ""));
        line.text = Text(node.GetString("TEXT", ""));
        line.cameraShake = node.GetBool("CAMERA_SHAKE", false);
        line.vox = Text(node.GetString("VOX", ""));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SDialogAction> LoadActions(const CDefNodeRef& block)
{
    std::vector<SDialogAction> actions;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogAction action;
        action.type = DialogActionTypeFromName(node.GetString("TYPE", "NONE"));
        action.param = Text(node.GetString("PARAM", ""));
        action.time = node.GetFloat("TIME", 0.0f);
        action.nparam = node.GetFloat("NPARAM", 0.0f);
        action.percent = node.GetBool("PERCENT", false);
        action.reqNumPlayers = node.GetUInt("REQ_NUM_PLAYERS", 0);
        action.setPlayerOwner = node.GetBool("SET_PLAYER_OWNER", false);
        action.offset.x = node.GetFloat("OFFSET_X", 0.0f);
        action.offset.y = node.GetFloat("OFFSET_Y", 0.0f);
        action.offset.z = node.GetFloat("OFFSET_Z", 0.0f);
        action.spawnFx = node.GetBool("SPAWNFX", false);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::vector<SDialogRequirement> LoadRequirements(const CDefNodeRef& block)
{
    std::vector<SDialogRequirement> requirements;
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialogRequirement requirement;
        requirement.type = DialogRequirementTypeFromName(node.GetString("TYPE", "NONE"));
        requirement.param = Text(node.GetString("PARAM", ""));
        requirement.nparam = node.GetUInt("NPARAM", 0);
        requirements.push_back(std::move(requirement));
    }
    return requirements;
}

// The number is the step's position among its siblings, counted from 0; FindNextStep relies on it
// to recognise the opening step.
SDialogStep LoadStep(const CDefNodeRef& node, std::uint32_t number)
{
    SDialogStep step;
    step.number = number;
    step.requireConfirmation = node.GetBool("REQUIRE_CONFIRMATION", false);
    step.startLines = LoadLines(node.GetChild("START_CONVERSATION"));
    step.idleLines = LoadLines(node.GetChild("IDLE_CONVERSATION"));
    step.actions = LoadActions(node.GetChild("ACTIONS"));
    step.endRequirements = LoadRequirements(node.GetChild("END_REQUIREMENT"));
    step.executeRequirements = LoadRequirements(node.GetChild("EXECUTE_REQUIREMENT"));
    return step;
}

IResourceManager* GuiManager(const CArchetypeManager* manager)
{
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    return meta ? meta->GetGUIManager() : nullptr;
}

} // namespace

// Dialogs are read even when the base Load fails, but the layout is acquired only after it
// succeeds. Having no GUI manager to ask counts as a failure too.
bool CComponentDialogDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    const CDefNodeRef block = params.GetChild("DIALOG");
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        const CDefNodeRef node = block.GetChildAt(i);
        SDialog dialog;
        // This doubles as the index into dialogs: FindNextStep and EndConversation look entries up
        // by it. That holds only when Load starts with an empty list, as Clear leaves it.
        dialog.number = i;
        dialog.tag = Text(node.GetString("TAG", ""));
        dialog.level = node.GetUInt("LEVEL", 0);
        dialog.idleAfterDialog = node.GetBool("IDLE_AFTER_DIALOG", false);
        const CDefNodeRef steps = node.GetChild("STEP");
        for (std::uint32_t s = 0; s < steps.GetChildCount(); ++s)
            dialog.steps.push_back(LoadStep(steps.GetChildAt(s), s));
        dialogs.push_back(std::move(dialog));
    }
    if (ok) {
        // Through the side's own manager: on the server this runs on the
        // server thread, where the GUI belongs to another thread.
        IResourceManager* gui = GuiManager(GetArchetypeManager());
        layoutHandle = gui ? gui->Acquire(kLayout) : -1;
        ok = layoutHandle != -1;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentDialogDef::Clear()
{
    if (layoutHandle != -1) {
        if (IResourceManager* gui = GuiManager(GetArchetypeManager()))
            gui->Release(layoutHandle);
        layoutHandle = -1;
    }
    dialogs.clear();
    IComponentDef::Clear();
}

const SDialogStep* CComponentDialogDef::FindStep(std::uint32_t dialog, std::uint32_t step) const
{
    for (const SDialog& entry : dialogs) {
        if (entry.number != dialog)
            continue;
        for (const SDialogStep& candidate : entry.steps) {
            if (candidate.number == step)
                return &candidate;
        }
        return nullptr;
    }
    return nullptr;
}

// Only OBJECT actions need an archetype. A name used by two actions is acquired and listed twice,
// which ReleaseResources matches with two releases.
bool CComponentDialogDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    acquired.clear();
    for (const SDialog& dialog : dialogs) {
        for (const SDialogStep& step : dialog.steps) {
            for (const SDialogAction& action : step.actions) {
                if (action.type != DIALOG_ACTION_OBJECT)
                    continue;
                if (!manager)
                    return false;
                acquired.push_back(action.param);
                if (!manager->AcquireArchetypeByName(action.param))
                    return false;
            }
        }
    }
    return true;
}

void CComponentDialogDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (auto it = acquired.rbegin(); manager && it != acquired.rend(); ++it)
        manager->ReleaseArchetypeByName(*it);
    acquired.clear();
}

const CComponentDialogDef* CComponentDialog::DialogDef() const
{
    return dynamic_cast<const CComponentDialogDef*>(GetDef());
}

// Queues the dialogs not tagged IDLE in definition order; FindNextStep shuffles them later.
// Without a dialog definition the queue stays empty.
bool CComponentDialog::Init()
{
    const bool ok = IComponent::Init();
    pending.clear();
    if (const CComponentDialogDef* def = DialogDef()) {
        for (const SDialog& dialog : def->GetDialogs()) {
            if (dialog.tag != "IDLE")
                pending.push_back(dialog.number);
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentDialog::Deinit()
{
    IComponent::Deinit();
    pending.clear();
    done.clear();
}

void CComponentDialog::Update(float dt)
{
    IComponent::Update(dt);
    answerCooldown = std::clamp(answerCooldown - dt, 0.0f, kNextLineInterval);
}

// Activation and deactivation both end the talk. Passing false also takes the current dialog off
// pending, even if it was cut off midway.
void CComponentDialog::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    EndConversation(false);
}

bool CComponentDialog::IsDone(std::int32_t dialog, std::int32_t step) const
{
    return std::find(done.begin(), done.end(), std::make_pair(dialog, step)) != done.end();
}

// Picks the step for a new conversation. When a dialog is drawn from pending, currentDialog is set
// even if null is returned, and StartSpeaking depends on that to retire a dialog with no step to
// offer.
const SDialogStep* CComponentDialog::FindNextStep(const CHandle<CEntity>& forUser)
{
    const CComponentDialogDef* def = DialogDef();
    if (!forUser.IsValid() || !def)
        return nullptr;
    const std::vector<SDialog>& dialogs = def->GetDialogs();
    if (pending.empty()) {
        for (const SDialog& dialog : dialogs) {
            if (dialog.tag != "IDLE")
                continue;
            if (dialog.steps.empty())
                return nullptr;
            currentDialog = static_cast<std::int32_t>(dialog.number);
            // Remembering the step it is about to return makes StartSpeaking play the idle lines
            // instead of the start lines.
            rememberedStep = static_cast<std::int32_t>(dialog.steps.front().number);
            return &dialog.steps.front();
        }
        return nullptr;
    }
    CRandom& random = ComponentRandom(GetEntity());
    // Fisher-Yates shuffle: with three entries, i runs 3 then 2, swapping the last slot using
    // RangeInt(0, 2), then the middle one using RangeInt(0, 1). A single entry draws no random
    // number.
    for (std::size_t i = pending.size(); i > 1; --i)
        std::swap(pending[i - 1], pending[random.RangeInt(0, static_cast<std::uint32_t>(i - 1))]);
    currentDialog = static_cast<std::int32_t>(pending.front());
    if (pending.front() >= dialogs.size())
        return nullptr;
    for (const SDialogStep& step : dialogs[pending.front()].steps) {
        const auto number = static_cast<std::int32_t>(step.number);
        if (IsDone(currentDialog, number))
            continue;
        if (rememberedStep == -1) {
            if (number == 0)
                return &step;
            continue;
        }
        if (number != rememberedStep || !CheckRequirements(step.endRequirements))
            return &step;
        done.emplace_back(currentDialog, number);
    }
    return nullptr;
}

// The audience follows from allPlayers and user at the moment of the call; a single user whose
// entity is gone leaves it empty.
std::vector<CEntity*> CComponentDialog::Listeners() const
{
    if (allPlayers)
        return AvatarsInGame(GetEntity());
    if (CEntity* talking = user.Get())
        return {talking};
    return {};
}

void CComponentDialog::SendSpecialState(std::int32_t eventType) const
{
    for (CEntity* listener : Listeners())
        listener->SendEntityEvent(SEntityEvent::FromTypeAndName(eventType, "SPEAKING"));
}

// Does nothing while a talk is running. A step kept by EndConversation(true) is offered again
// without a new pick, to whichever user comes next.
void CComponentDialog::StartSpeaking(const CHandle<CEntity>& newUser, bool forAllPlayers)
{
    if (state == STATE_TALKING)
        return;
    if (!currentStep)
        currentStep = FindNextStep(newUser);
    // Ending with false takes the chosen dialog off the queue: if dialog 2 has no steps, 2 leaves
    // pending and the next attempt can reach another dialog.
    if (!currentStep) {
        EndConversation(false);
        return;
    }
    allPlayers = forAllPlayers;
    user = newUser;
    state = STATE_TALKING;
    // With rememberedStep at -1, a step offered again after a decline repeats its start lines; for
    // the IDLE fallback the numbers match and the idle lines play.
    const bool again = static_cast<std::int32_t>(currentStep->number) == rememberedStep;
    currentLines = again ? &currentStep->idleLines : &currentStep->startLines;

    CEntity* self = GetEntity();
    const std::uint16_t id = self ? self->GetId() : 0xFFFF;
    // Entity id with the low byte first, dialog, step, 1 for start lines or 0 for idle lines, then
    // a zero. Entity 0x0123, dialog 2, step 0 with start lines gives 23 01 02 00 01 00 in hex.
    // Dialog and step keep only their low 8 bits.
    const std::uint8_t payload[6] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8),
                                     static_cast<std::uint8_t>(currentDialog),
                                     static_cast<std::uint8_t>(currentStep->number),
                                     static_cast<std::uint8_t>(again ? 0 : 1), 0};
    if (IServer* server = EntityServer(self)) {
        if (allPlayers)
            server->SendLogicCommand(0xFF, kCommandStart, payload, sizeof payload);
        else if (const CEntity* talking = user.Get())
            server->SendLogicCommandToOwner(talking->GetOwnerPlayerIndex(), kCommandStart, payload, sizeof payload);
    }
    SendSpecialState(ENTITY_EVENT_CHANGE_SPECIAL_STATE);
}

// A confirm whose execute requirements fail ends like a decline: no action runs and the step is
// kept for the next StartSpeaking. Without a running talk, a step and a valid user the answer is
// ignored.
void CComponentDialog::Answer(bool confirmed)
{
    if (state != STATE_TALKING || !currentStep || !user.IsValid())
        return;
    // Has to precede EndConversation, which clears the user and allPlayers that Listeners reads.
    // The actions below need both as well, so closing comes last.
    SendSpecialState(ENTITY_EVENT_REVERT_SPECIAL_STATE);
    if (confirmed && CheckRequirements(currentStep->executeRequirements)) {
        ExecuteStepActions(currentStep->actions);
        EndConversation(false);
    } else {
        EndConversation(true);
    }
}

// With keepStep the step, dialog and remembered number stay for the next StartSpeaking. Otherwise
// the current dialog leaves pending: ending dialog 1 turns {0, 1, 2} into {0, 2}, or into an empty
// queue when it has IDLE_AFTER_DIALOG, so that an IDLE dialog comes next.
void CComponentDialog::EndConversation(bool keepStep)
{
    if (!keepStep) {
        const CComponentDialogDef* def = DialogDef();
        if (def && currentDialog >= 0 && static_cast<std::size_t>(currentDialog) < def->GetDialogs().size()) {
            if (def->GetDialogs()[static_cast<std::size_t>(currentDialog)].idleAfterDialog)
                pending.clear();
            else
                std::erase(pending, static_cast<std::uint32_t>(currentDialog));
        }
        currentStep = nullptr;
        currentDialog = -1;
        rememberedStep = -1;
    }
    allPlayers = false;
    state = STATE_NONE;
    user.Reset();
    currentLines = nullptr;
}

namespace {

CComponentInventory* InventoryOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentInventory*>(entity->GetComponent(COMPONENT_INVENTORY)) : nullptr;
}

// Gold amounts are whole: the fraction is dropped, a negative one is none.
std::uint32_t WholeGold(float amount)
{
    // 12.9 gives 12; 0.5, -3 and NaN give 0. The upper bound is the largest float below 2^32 and
    // keeps the conversion in range, since converting a larger value is undefined; amounts from
    // that bound up also give 0.
    return amount >= 1.0f && amount < 4294967040.0f ? static_cast<std::uint32_t>(amount) : 0u;
}

} // namespace

// Stops at the first requirement that fails; an empty list passes. Types other than GOLD and
// OBJECT pass, and so does each one when the user has no inventory. Although const, it can send
// the player a chat message.
bool CComponentDialog::CheckRequirements(const std::vector<SDialogRequirement>& requirements) const
{
    CEntity* talking = user.Get();
    const CComponentInventory* inventory = InventoryOf(talking);
    for (const SDialogRequirement& requirement : requirements) {
        if (!inventory)
            continue;
        if (requirement.type == DIALOG_REQUIREMENT_GOLD && inventory->GetGold() < requirement.nparam) {
            IServer* server = EntityServer(GetEntity());
            const std::uint8_t owner = talking->GetOwnerPlayerIndex();
            if (server && owner < CPlayerList::kSlotCount)
                server->SendChatToClients(owner, 1, kNoGold, 0xFF);
            return false;
        }
        if (requirement.type == DIALOG_REQUIREMENT_OBJECT && !inventory->HasItemNamed(requirement.param))
            return false;
    }
    return true;
}

// The listeners are gathered once, before the first action. BUY charges only the talking entity,
// while GOLD, STAT_PERMANENT and BUFF reach each listener, so in an all-player talk one pays for
// the whole group.
void CComponentDialog::ExecuteStepActions(const std::vector<SDialogAction>& actions)
{
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    CEntity* talking = user.Get();
    const std::vector<CEntity*> players = Listeners();
    for (const SDialogAction& action : actions) {
        switch (action.type) {
        case DIALOG_ACTION_BUY:
            if (CComponentInventory* inventory = InventoryOf(talking))
                inventory->SpendGold(WholeGold(action.nparam));
            break;
        case DIALOG_ACTION_GOLD:
            for (CEntity* player : players) {
                if (CComponentInventory* inventory = InventoryOf(player))
                    inventory->AddGold(WholeGold(action.nparam));
            }
            break;
        case DIALOG_ACTION_STAT_PERMANENT: {
            const EStatType stat = StatTypeFromName(action.param.c_str());
            // PERCENT multiplies only in an all-player talk; with a single user the value is added
            // to the base either way.
            const EStatModifierOp operation =
                allPlayers && action.percent ? STAT_MODIFIER_MULTIPLY : STAT_MODIFIER_ADD;
            for (CEntity* player : players) {
                if (CComponentStats* stats = CComponentStats::Of(player))
                    stats->AddToStatBase(stat, operation, action.nparam);
            }
            break;
        }
        case DIALOG_ACTION_OBJECT: {
            const CWorld* world = EntityWorld(self);
            CPlayerList* list = world ? world->GetPlayerManager() : nullptr;
            const std::uint32_t active = list ? list->GetPlayerCount(true) : 0;
            // REQ_NUM_PLAYERS of 0 sets no minimum. With 2 asked and 1 counted, neither the effect
            // nor the object is spawned; without a player list the count is 0. Passing this test
            // also means self is not null, which the position below needs.
            if (!entities || (action.reqNumPlayers != 0 && active < action.reqNumPlayers))
                break;
            const CVector3 at = self->GetPosition() + action.offset;
            if (action.spawnFx)
                entities->SpawnEntity(0, kFxArchetype, at, CVector3(), CHandle<CEntity>(), -1, CComponentParamsMap(),
                                      0, false, 0, 0);
            const bool owned = action.setPlayerOwner && talking;
            entities->SpawnEntity(owned ? talking->GetTeam() : 0, action.param, at, CVector3(),
                                  owned ? user : CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0, 0);
            break;
        }
        case DIALOG_ACTION_BUFF: {
            const CArchetypeManager* archetypes = entities ? entities->GetArchetypeManager() : nullptr;
            const CGameInfo* gameInfo = archetypes ? archetypes->GetGameInfo() : nullptr;
            const SBuffInfo* buff = gameInfo ? gameInfo->FindBuffDef(action.param) : nullptr;
            // A buff found here implies that entities and self are not null, so self->GetId()
            // needs no check of its own.
            if (!buff)
                break;
            CParamMap params;
            params.SetFloat("MODIFIER", action.nparam);
            for (CEntity* player : players) {
                if (auto* buffs = dynamic_cast<CComponentBuffs*>(player->GetComponent(COMPONENT_BUFFS)))
                    buffs->AddBuff(buff, action.time, self->GetId(), params);
            }
            break;
        }
        case DIALOG_ACTION_SPECIAL:
            ExecuteSpecialAction(action.param, action.nparam);
            break;
        default:
            break;
        }
    }
    if (!actions.empty() && currentStep)
        rememberedStep = static_cast<std::int32_t>(currentStep->number);
}

// Each name needs the talking entity, even those that address the server or the world. An unknown
// name does nothing, and value matters only to NO_HEALING, where above 0 turns it on, and
// SET_ATTACK_RATE.
void CComponentDialog::ExecuteSpecialAction(const std::string& name, float value)
{
    CEntity* talking = user.Get();
    if (!talking)
        return;
    CEntity* self = GetEntity();
    IServer* server = EntityServer(self);
    if (name == "NO_HEALING") {
        if (auto* health = dynamic_cast<CComponentTakeDamage*>(talking->GetComponent(COMPONENT_TAKE_DAMAGE)))
            health->SetNoHealing(value > 0.0f);
    } else if (name == "SET_ATTACK_RATE") {
        if (CComponentStats* stats = CComponentStats::Of(talking))
            stats->SetStatBase(STAT_ATTACK_RATE, value);
    } else if (name == "SHAKE_CAMERA" || name == "DISABLE_MINIMAP" || name == "PLAYFXSOUND") {
        const std::uint16_t command = name == "SHAKE_CAMERA"      ? kCommandShakeCamera
                                      : name == "DISABLE_MINIMAP" ? kCommandDisableMinimap
                                                                  : kCommandSoundEffect;
        if (server)
            server->SendLogicCommand(0xFF, command, nullptr, 0);
    } else if (name == "END_LEVEL") {
        if (CWorld* world = EntityWorld(self)) {
            SLevelTransition transition;
            transition.goBack = 1;
            transition.leave = 1;
            transition.advanceRunMap = 1;
            world->RequestLevelChange(transition, false);
        }
    }
}

// The talking entity's owner may answer in either kind of talk, other slots only in an all-player
// one and while in game. Once the talking entity is gone, nobody may.
bool CComponentDialog::AcceptsAnswerFrom(std::uint8_t slot) const
{
    const CEntity* talking = user.Get();
    if (!talking)
        return false;
    if (slot == talking->GetOwnerPlayerIndex())
        return true;
    if (!allPlayers)
        return false;
    const CWorld* world = EntityWorld(GetEntity());
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    const CPlayer* player = players ? players->GetPlayerInSlot(slot) : nullptr;
    return player && player->IsInGame();
}

void CComponentDialog::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    IComponent::HandleMessage(command, playerIndex, reader);
    // The range test needs kRequestConfirm to lie between these two codes. It returns before any
    // read, so other commands leave the reader where the base call did.
    if (command < kRequestDecline || command > kRequestNextLine)
        return;
    const auto id = static_cast<std::uint16_t>(reader.ReadBits(16));
    const CEntity* self = GetEntity();
    if (reader.HasError() || !self || id != self->GetId() || state != STATE_TALKING ||
        !AcceptsAnswerFrom(playerIndex))
        return;
    if (command == kRequestNextLine) {
        // One cooldown serves all players: after a next-line request is relayed, further ones are
        // dropped without a relay until Update has run it down. Confirm and decline are not held
        // back.
        if (answerCooldown > 0.0f)
            return;
        answerCooldown = kNextLineInterval;
    } else {
        Answer(command == kRequestConfirm);
    }
    // The relay repeats the request, not its outcome: a confirm refused by CheckRequirements still
    // goes out as a confirm. It uses the id read earlier, so it does not matter that Answer may
    // have closed the conversation.
    const std::uint8_t relay[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    if (IServer* server = EntityServer(self))
        server->SendLogicCommand(0xFF, static_cast<std::uint16_t>(command), relay, sizeof relay);
}
