// Event manager over the headless backend: order, masks, flushing, waiting that never sleeps,
// the mouse button, and the bounded queue.
#include "platform/toolbox/events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/backend.h"
#include "platform/toolbox/tbtime.h"

namespace {

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FlushEvents(everyEvent, 0);
    displayStart();
    headlessReset();
  }
  void TearDown() override { FlushEvents(everyEvent, 0); }

  static void post(EventKind what, uint32_t message = 0, Point where = {0, 0},
                   EventModifiers mods = 0) {
    ASSERT_EQ(headlessPostEvent(what, message, where, mods), noErr);
  }

  // The kinds GetNextEvent gives for mask until it gives a null event.
  static std::vector<EventKind> drain(EventMask mask) {
    std::vector<EventKind> aKind;
    EventRecord event;
    while (GetNextEvent(mask, &event)) aKind.push_back(event.what);
    EXPECT_EQ(event.what, nullEvent);
    return aKind;
  }
};

TEST_F(EventTest, EventsComeOutInOrderWithTheirFields) {
  EXPECT_STREQ(displayBackendName(), "headless");
  post(mouseDown, 0, Point{10, 20}, shiftKey);
  post(keyDown, (0x24u << 8) | '\r', Point{10, 20}, cmdKey | optionKey);
  post(mouseUp, 0, Point{11, 21});
  post(updateEvt, 0x1234);
  EventRecord event;
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, mouseDown);
  EXPECT_EQ(event.where.v, 10);
  EXPECT_EQ(event.where.h, 20);
  EXPECT_EQ(event.modifiers, shiftKey);
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, keyDown);
  EXPECT_EQ((event.message & keyCodeMask) >> 8, 0x24u);
  EXPECT_EQ(event.message & charCodeMask, static_cast<uint32_t>('\r'));
  EXPECT_EQ(event.modifiers, cmdKey | optionKey);
  EXPECT_EQ(drain(everyEvent), (std::vector<EventKind>{mouseUp, updateEvt}));
}

TEST_F(EventTest, MaskTakesOnlyItsKindsAndLeavesTheRestInOrder) {
  post(mouseDown);
  post(keyDown);
  post(mouseUp);
  post(autoKey);
  post(kHighLevelEvent);
  EventRecord event;
  ASSERT_TRUE(EventAvail(keyDownMask | autoKeyMask, &event));
  EXPECT_EQ(event.what, keyDown);
  EXPECT_EQ(drain(keyDownMask | autoKeyMask), (std::vector<EventKind>{keyDown, autoKey}));
  EXPECT_EQ(drain(highLevelEventMask), (std::vector<EventKind>{kHighLevelEvent}));
  EXPECT_EQ(drain(everyEvent), (std::vector<EventKind>{mouseDown, mouseUp}));
}

TEST_F(EventTest, FlushRemovesOnlyTheMaskedKindsBeforeTheStopKind) {
  struct Case {
    EventMask which, stop;
    std::vector<EventKind> aLeft;
  } aCase[] = {
      {mDownMask | mUpMask, 0, {keyDown, updateEvt, keyDown}},
      {keyDownMask, 0, {mouseDown, mouseUp, updateEvt, mouseDown}},
      {everyEvent, 0, {}},
      {everyEvent, updateMask, {updateEvt, keyDown, mouseDown}},
      {mDownMask, updateMask, {mouseUp, keyDown, updateEvt, keyDown, mouseDown}},
      {0, 0, {mouseDown, mouseUp, keyDown, updateEvt, keyDown, mouseDown}},
  };
  for (const Case &c : aCase) {
    for (EventKind what : {mouseDown, mouseUp, keyDown, updateEvt, keyDown, mouseDown}) post(what);
    FlushEvents(c.which, c.stop);
    EXPECT_EQ(drain(everyEvent), c.aLeft) << "which " << c.which << " stop " << c.stop;
  }
}

TEST_F(EventTest, WaitNextEventNeverSleepsHeadless) {
  post(keyDown, 'a');
  EventRecord event;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 600, nullptr)); // ten seconds, were it to sleep
  EXPECT_EQ(event.what, keyDown);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 600, nullptr));
  EXPECT_EQ(event.what, nullEvent);
  EXPECT_TRUE(tbNoMoreEvents());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

/* The waits the backend was asked for, in ticks. */
std::vector<uint32_t> gaWaited;
void recordWait(uint32_t nTicks) { gaWaited.push_back(nTicks); }

/* A wait for input ends by the earliest deadline idle work asked for, and lasts a tick when
   that deadline has come; without one it lasts as long as the caller allows. A caller that
   may not wait is not made to. */
TEST_F(EventTest, AWaitLastsUntilTheEarliestDeadlineAskedFor) {
  DisplayBackend recording = *displayBackend();
  recording.xWaitForInput = recordWait;
  installDisplayBackend(&recording);
  EventRecord event;
  const struct {
    int nAsked[2];  /* ticks from now of two requests; -1 none */
    uint32_t sleep;
    uint32_t most, least;
  } kaCase[] = {
      {{-1, -1}, 60, 60, 60},
      {{10, -1}, 60, 10, 9},
      {{30, 10}, 60, 10, 9},   /* the earlier of two */
      {{10, 30}, 60, 10, 9},
      {{100, -1}, 60, 60, 60}, /* later than the caller's own limit */
      {{0, -1}, 60, 1, 1},     /* due now: the shortest wait */
      {{10, -1}, 0, 0, 0},     /* a poll stays a poll */
  };
  for (const auto &c : kaCase) {
    gaWaited.clear();
    for (int n : c.nAsked)
      if (n >= 0) tbWakeIn((uint32_t)n);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, c.sleep, nullptr));
    if (c.most == 0) {
      EXPECT_TRUE(gaWaited.empty());
    } else {
      ASSERT_EQ(gaWaited.size(), 1u);
      EXPECT_LE(gaWaited[0], c.most);
      EXPECT_GE(gaWaited[0], c.least);
    }
    /* A request holds until its time; one due now brings that time for all of them. */
    tbWakeBy(TickCount());
    WaitNextEvent(everyEvent, &event, 1, nullptr);
  }
  installDisplayBackend(nullptr);
  displayStart();
}

TEST_F(EventTest, NullEventCarriesTheMouseAndTheTime) {
  post(mouseDown, 0, Point{30, 40}, shiftKey);
  EventRecord down, idle;
  ASSERT_TRUE(GetNextEvent(everyEvent, &down));
  EXPECT_FALSE(GetNextEvent(everyEvent, &idle));
  EXPECT_EQ(idle.where.v, 30);
  EXPECT_EQ(idle.where.h, 40);
  EXPECT_EQ(idle.modifiers, shiftKey);
  EXPECT_GE(idle.when, down.when);
}

TEST_F(EventTest, StillDownFollowsThePressUntilItsMouseUp) {
  post(mouseDown, 0, Point{5, 5});
  EXPECT_TRUE(Button());
  EXPECT_FALSE(StillDown()) << "the mouse-down itself is still waiting";
  EventRecord event;
  ASSERT_TRUE(GetNextEvent(mDownMask, &event));
  EXPECT_TRUE(StillDown());
  EXPECT_TRUE(WaitMouseUp());
  post(mouseUp, 0, Point{6, 6});
  EXPECT_FALSE(Button());
  EXPECT_FALSE(StillDown());
  post(keyDown);
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_EQ(drain(everyEvent), (std::vector<EventKind>{keyDown}))
      << "WaitMouseUp took the mouse-up only";
}

TEST_F(EventTest, FullQueueDropsTheOldestAndBadKindsAreRefused) {
  for (uint32_t i = 0; i < 300; i++) ASSERT_EQ(PostEvent(keyDown, i), noErr);
  EventRecord event;
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.message, 300u - 256u);
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(PostEvent(30, 0), paramErr);
  EXPECT_EQ(headlessPostEvent(99, 0, Point{0, 0}, 0), paramErr);
  EXPECT_FALSE(EventAvail(everyEvent, &event));
}

} // namespace
