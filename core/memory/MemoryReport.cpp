/*
 * Draws the memory report as lines of text: one row per pool, the pools' combined size, one row
 * per category, then the category total. It draws nothing until the report is enabled and the
 * pools are ready. Pool figures are copied out under the manager's lock, and the text is drawn
 * from the copies.
 */
#include "core/memory/MemoryManager.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"

namespace {
constexpr float kFirstLineY = 82.0f;
constexpr float kLineStep = 16.0f;
const CColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const CColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
} // namespace

void CMemoryManager::DrawReport(IDbgDraw& draw)
{
    if (!reportEnabled || !poolsReady)
        return;
    float y = kFirstLineY;
    std::uint64_t poolBytes = 0;
    for (int i = 0; i < kPoolCount; ++i) {
        std::uint32_t used;
        std::uint32_t capacity;
        std::uint32_t highWater;
        std::uint32_t itemSize;
        {
            // The guard ends with this block, so the spin lock is not held while text is drawn.
            // Each pool is sampled on its own, so rows can show slightly different moments.
            CSpinGuard guard(lock);
            used = pools[i]->GetUsed();
            capacity = pools[i]->GetCapacity();
            highWater = pools[i]->GetHighWaterMark();
            itemSize = pools[i]->GetStride();
            poolBytes += pools[i]->GetBlockBytes();
        }
        // Keeps the percentages finite for a capacity of zero. For example, 262144 used of 1048576
        // gives 25.00 %.
        const double divisor = capacity != 0 ? static_cast<double>(capacity) : 1.0;
        const CColor& colour = used < capacity ? kGreen : kRed;
        draw.DrawText(CVector2(30.0f, y), 1.0f, colour, 0, "POOL %03d bytes ( %d / %d ) %.2f %%", static_cast<int>(itemSize),
                      static_cast<int>(used), static_cast<int>(capacity), 100.0 * used / divisor);
        draw.DrawText(CVector2(480.0f, y), 1.0f, colour, 0, "MAX: %0.2f %%", 100.0 * highWater / divisor);
        y += kLineStep;
    }
    y += kLineStep;
    draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "POOLS");
    draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", static_cast<unsigned>(poolBytes / 1024));
    y += kLineStep;
    std::uint64_t total = 0;
    for (std::int32_t category = 0; category < MEMCAT_COUNT; ++category) {
        const SMemoryUsage record = GetUsage(category);
        total += record.current;
        draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "[%s] %s", GetMemoryBankName(GetMemoryCategoryBank(category)),
                      GetMemoryCategoryName(category));
        draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", record.current / 1024);
        draw.DrawText(CVector2(480.0f, y), 1.0f, kGreen, 0, "MAX: %u KB", record.peak / 1024);
        y += kLineStep;
    }
    y += kLineStep;
    draw.DrawText(CVector2(30.0f, y), 1.0f, kGreen, 0, "TOTAL:");
    // Bytes are summed before dividing, so this can exceed the sum of the rows: two categories of
    // 1023 bytes each show 0 KB, but total 1 KB. Pool blocks are not added here.
    draw.DrawText(CVector2(230.0f, y), 1.0f, kGreen, 0, "%u KB", static_cast<unsigned>(total / 1024));
}
