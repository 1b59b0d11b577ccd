/*
 * Takes one bit set through its whole life: empty, allocated as a 60 by 40 grid, allocated again
 * at another size, then cleared.
 */
#include "core/BitSet.h"

#include <gtest/gtest.h>

TEST(BitSetTest, BitsAndCellsReadWhatWasWrittenAndNothingOutsideTheSet)
{
    CBitSet set;
    EXPECT_FALSE(set.IsValid());
    EXPECT_FALSE(set.Test(0));
    set.Set(0, true); // no block yet: ignored

    ASSERT_TRUE(set.Allocate(60 * 40, true, 0, 0));
    EXPECT_EQ(set.GetByteSize(), 320); // AlignUp32(2400 / 8 + 1)
    set.SetRowWidth(60);
    set.SetCell(59, 39, true);
    set.Set(7, true);
    set.Set(8, true);
    set.Set(8, false);
    EXPECT_TRUE(set.Test(59 + 39 * 60));
    EXPECT_TRUE(set.TestCell(59, 39));
    EXPECT_TRUE(set.Test(7));
    EXPECT_FALSE(set.Test(8));
    // Out of range on either axis or past the end: false, and nothing written.
    for (auto [x, y] : {std::pair{60, 0}, {-1, 0}, {0, 40}, {0, -1}, {1 << 30, 1 << 30}}) {
        // If only the combined index were checked, (60, 0) would land on bit 60, which is cell (0,
        // 1), so each axis needs its own check.
        set.SetCell(x, y, true);
        EXPECT_FALSE(set.TestCell(x, y)) << x << "," << y;
    }
    // The 320 bytes have room for 2560 bits, but the limit is the 2400 asked for.
    set.Set(2400, true);
    EXPECT_FALSE(set.Test(2400));
    EXPECT_FALSE(set.Test(-1));

    ASSERT_TRUE(set.Allocate(16, true, 0xFF, 0));
    EXPECT_TRUE(set.Test(15));
    set.Clear();
    EXPECT_FALSE(set.IsValid());
    EXPECT_EQ(set.GetBitCount(), 0);
    EXPECT_FALSE(set.Allocate(-1, true, 0, 0));
}
