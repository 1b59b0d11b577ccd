#include "game/components/ComponentStandins.h"

#include "core/math/Random.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/Entity.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {

IComponentCallWatcher* componentCallWatcher = nullptr;

template <typename... Args> void Tell(const IComponent& component, const char* operation, const Args&... args)
{
    if (!componentCallWatcher)
        return;
    std::ostringstream call;
    call << operation;
    ((call << ' ' << args), ...);
    componentCallWatcher->OnComponentCall(component, call.str());
}

} // namespace

bool AcquireAnimationEventResources(CArchetypeManager*, std::int32_t, std::vector<std::int32_t>&)
{
    return true;
}

void ReleaseAnimationEventResources(CArchetypeManager*, std::vector<std::int32_t>& handles)
{
    handles.clear();
}

void ListActionDefStats(const IActionDef&, std::map<EStatType, float>&, std::int32_t) {}

std::uint32_t PickRandomActionCount(std::uint32_t n, CRandom& random)
{
    if (n < 2)
        return 1;
    if (RandomRange(random, 0.0f, 1.0f) > 0.9f)
        return random.RangeInt(2, std::min(n, 3u));
    return random.RangeInt(1, std::min(n, 2u));
}

void PickRandomActionIndices(std::vector<std::uint32_t>& out, std::uint32_t n, std::uint32_t count, CRandom& random)
{
    std::vector<std::uint32_t> indices(n);
    std::iota(indices.begin(), indices.end(), 0u);
    for (std::uint32_t i = n; i > 1; --i)
        std::swap(indices[i - 1], indices[random.RangeInt(0, i - 1)]);
    out.insert(out.end(), indices.begin(), indices.begin() + std::min(n, count));
}

void SetComponentCallWatcher(IComponentCallWatcher* watcher) { componentCallWatcher = watcher; }

// No aiming timer runs until the component that keeps it lands.
bool CEntity::IsAiming() const { return false; }

void CComponentTakeDamage::Heal(std::uint32_t amount) { Tell(*this, "Heal", amount); }
void CComponentLoa::AddCharge(float amount) { Tell(*this, "AddCharge", amount); }
void CComponentGoToEntity::Restart() { Tell(*this, "Restart"); }
void CComponentLifeTime::SetWaitingForPlayer(bool on) { Tell(*this, "SetWaitingForPlayer", on); }
void CComponentLifeTime::Restart() { Tell(*this, "Restart"); }
