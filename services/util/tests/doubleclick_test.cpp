/*
 * doubleclick_test.cpp: the double-click detector: time window, 3-pixel slop, wrap-round.
 */
#include <gtest/gtest.h>

#include "platform/toolbox/events.h"
#include "services/util/doubleclick.h"

namespace {

EventRecord event(EventKind what, uint32_t when, short v, short h) {
  EventRecord e{};
  e.what = what;
  e.when = when;
  e.where = Point{v, h};
  return e;
}

TEST(DoubleClick, TimeAndPlaceDecide) {
  uint32_t dbl = GetDblTime();
  // Several cases put the press one tick after the release, which counts as a double click only if
  // the window is longer than one tick.
  ASSERT_GT(dbl, 1u);
  struct Case {
    uint32_t upWhen, downWhen;
    short dv, dh;
    bool want;
  } cases[] = {
      {100, 101, 0, 0, true},        {100, 100 + dbl - 1, 3, -3, true},
      {100, 100 + dbl, 0, 0, false}, {100, 101, 0, 4, false},
      {100, 101, -4, 0, false},      {0xFFFFFFFFu, 0, 1, 1, true},  /* ticks wrapped round */
  };
  // The release gives the time and place the press is measured from. A gap of dbl - 1 ticks still
  // counts and dbl does not; 3 pixels count and 4 do not. From 0xFFFFFFFF to 0 is one tick in
  // unsigned arithmetic.
  for (const Case &c : cases) {
    EventRecord up = event(mouseUp, c.upWhen, 50, 50);
    EXPECT_FALSE(isDoubleClick(&up));
    EventRecord down = event(mouseDown, c.downWhen, (short)(50 + c.dv), (short)(50 + c.dh));
    EXPECT_EQ(isDoubleClick(&down), c.want) << c.downWhen << " " << c.dv << " " << c.dh;
  }
}

}  // namespace
