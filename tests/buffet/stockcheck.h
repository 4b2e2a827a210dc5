#pragma once

// The stock invariant, checked from the document lines with statements of its own (not the
// recalculation's): for every store and product, the stock row equals
//     goods receipt lines (receipts, their reversals, stocktaking corrections), each read as a whole
//         number with an exact half to the even neighbour
//   - buffet sale lines (reversing lines are negative and add back)
//   - lines of closed transfers out of the store + lines of closed transfers into it.
// A pair with document lines must have a stock row; a row without documents must hold 0. Tests of
// every operation that moves stock call ExpectStockConsistent() after the operation.

#include <gtest/gtest.h>

// The check on a connection of its own to the test database; the failure lists every pair that is
// off (store, product, stock held, stock the documents give).
::testing::AssertionResult StockConsistent();
// EXPECT_TRUE(StockConsistent()).
void ExpectStockConsistent();
