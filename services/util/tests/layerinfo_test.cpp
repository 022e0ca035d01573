// Which classic routine numbers the layer provides: the toolbox numbers beyond the table stand
// for the unimplemented routine, the operating-system numbers are asked as they are.
#include "services/util/layerinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(LayerInfo, RoutineNumbersAreReducedToTheToolboxTable) {
  EXPECT_EQ(numLayerRoutines(), 0x200);  // neither 0xAA6E nor 0xA86E is provided
  struct {
    unsigned short n;
    int toolbox;
    Boolean available;
  } cases[] = {{0xA860, 1, 1},   // the waiting call
               {0xA1AD, 0, 1},   // the capability query, an operating-system number
               {0xAA60, 1, 0},   // low bits 0x260: beyond the table of 0x200
               {0xA89F, 1, 0},   // the unimplemented routine itself
               {0xA000, 0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(isToolboxRoutineNumber(c.n), c.toolbox) << std::hex << c.n;
    EXPECT_EQ(layerRoutineAvailable(c.n), c.available) << std::hex << c.n;
  }
}

}  // namespace
