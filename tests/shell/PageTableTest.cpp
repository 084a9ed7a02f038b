/*
 * Pins the size of the page table's name list at 63.
 */
#include "PageTable.h"
#include <gtest/gtest.h>
TEST(PageTable, Placeholder) { EXPECT_EQ(pagetable::Names().size(), 63); }
