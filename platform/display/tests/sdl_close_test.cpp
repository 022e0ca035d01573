// The SDL window's close (and the end of the session, which SDL reports as a quit) asks the
// frame to close; run under Xvfb with the other SDL smoke tests.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/display/display.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"

namespace {

TEST(SdlSmoke, ClosingTheWindowAsksTheFrameToClose) {
  if (std::string(displayBackendName()) != "sdl") GTEST_SKIP() << "no display; headless run";
  FlushEvents(everyEvent, 0);
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&ev), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EventRecord e;
  int nClose = 0;
  for (int i = 0; i < 100 && nClose < 2; i++)
    if (GetNextEvent(highLevelEventMask, &e) && e.message == (uint32_t)kAECloseFrame) nClose++;
  EXPECT_EQ(nClose, 2);
}

} // namespace
