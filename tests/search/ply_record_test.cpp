// The re-search rule after a child's search, shared by a node's own move
// loop and a split-point worker.
#include <gtest/gtest.h>

#include "search/ply_record.h"

TEST(ResearchChild, NullWindowInsideOrReducedFailHigh) {
  struct Case {
    int a;
    bool scouted;
    int reduction;  // eighths of a ply
    bool again;
    int depth_after;  // child depth, 40 before
  } const cases[] = {
      {15, true, 0, true, 40},    // a null window landed inside (10, 20)
      {15, true, 16, true, 40},   // inside: the reduced depth is kept
      {15, false, 16, false, 40},  // a full-window result inside stands
      {10, true, 0, false, 40},   // at alpha: a fail low
      {20, true, 0, false, 40},   // fail high, not reduced
      {20, true, 8, true, 48},    // a reduced move failing high gets its ply back
      {25, false, 13, true, 53},  // also after a full-window search, a fractional cut too
      {5, false, 16, false, 40},
  };
  for (const Case& c : cases) {
    PlyRecord node{}, child{};
    node.alpha = 10;
    node.beta = 20;
    node.next_node_type = ALL_NODE;
    child.depth = 40;
    child.reduction = c.reduction;
    child.search_state = STATE_FULL;
    EXPECT_EQ(research_child(node, child, c.a, c.scouted), c.again) << c.a << " " << c.reduction;
    EXPECT_EQ(child.depth, c.depth_after) << c.a;
    if (!c.again) continue;
    EXPECT_EQ(child.reduction, c.a >= 20 ? 0 : c.reduction);
    EXPECT_EQ(child.alpha, -20);
    EXPECT_EQ(child.beta, -10);
    EXPECT_EQ(child.node_type, ALL_NODE);
    EXPECT_EQ(child.search_state, STATE_NULL);
  }
}
