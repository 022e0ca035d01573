// The SDL backend in a real window (run under Xvfb by the SdlSmokeUnderXvfb test): the frame
// surface shows up on the screen with a window's frame and title, a click pushed through SDL's
// own queue arrives as a mouse-down at its point, and clipboard text makes the round trip.
// Under the headless run of all tests it skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/display/backends.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

namespace {

TEST(SdlSmoke, WindowOnScreenTakesAClickAndShowsItsFrameAndTitle) {
  displayStart();
  if (std::string(displayBackendName()) != "sdl") GTEST_SKIP() << "no display; headless run";
  Rect r{100, 100, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStringPtr>("\x0BMarker plan"), 1,
                           zoomDocProc, kWindowInFront, 1, 0);
  ASSERT_NE(w, nullptr);
  EventRecord e;
  while (GetNextEvent(everyEvent & ~mDownMask, &e)) {
    if (e.what != updateEvt) continue;
    BeginUpdate(GetEventWindow(&e));
    EndUpdate(GetEventWindow(&e));
  }

  /* A click as the person's mouse would give it. */
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.x = 250;
  click.button.y = 200;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  click.type = SDL_MOUSEBUTTONUP;
  click.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(e.where.h, 250);
  EXPECT_EQ(e.where.v, 200);
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(e.where, &hit), inContent);
  EXPECT_EQ(hit, w);
  ASSERT_TRUE(GetNextEvent(mUpMask, &e));

  displayPresent();
  short width = 0, height = 0;
  std::vector<uint32_t> aPixel(1024 * 768);
  long n = displayReadScreen(aPixel.data(), static_cast<long>(aPixel.size()), &width, &height);
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);
  ASSERT_EQ(n, 1024L * 768);
  auto at = [&](int h, int v) { return aPixel[static_cast<size_t>(v) * width + h] & 0xFFFFFF; };
  EXPECT_EQ(at(99, 200), 0x000000u);   /* the frame's left edge */
  EXPECT_EQ(at(120, 90), 0xC8D0DCu);   /* the active title bar */
  EXPECT_EQ(at(5, 700), 0x808080u);    /* the desk */
  int nDark = 0;                       /* the title's strokes, centred in the bar */
  for (int v = 84; v < 98; v++)
    for (int h = 200; h < 300; h++) nDark += at(h, v) < 0x404040;
  EXPECT_GT(nDark, 20);

  const char kText[] = "Marker 12: 3.20 m";
  displayBackend()->xPutClipboardText(kText, std::strlen(kText));
  char buf[64] = {0};
  EXPECT_EQ(displayBackend()->xGetClipboardText(buf, sizeof buf), std::strlen(kText));
  EXPECT_STREQ(buf, kText);
  DisposeWindow(w);
}

/* Posted input (the event script) speaks for the pointer: a press holds the button and a move
   takes the pointer along, for every reader of the mouse state, until a release. Without this a
   scripted drag under a real display ends at once: the trackers ask the X server's button. */
TEST(SdlSmoke, APostedPressHoldsTheButtonAndAPostedMoveCarriesThePointer) {
  displayStart();
  if (std::string(displayBackendName()) != "sdl") GTEST_SKIP() << "no display; headless run";
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(headlessPostEvent(mouseDown, 0, Point{200, 250}, 0), noErr);
  EXPECT_TRUE(Button());
  ASSERT_EQ(headlessPostEvent(osEvt, 0xFAu << 24, Point{220, 310}, 0), noErr);
  Point where = displayBackend()->xMouseLocation();
  EXPECT_EQ(where.h, 310);
  EXPECT_EQ(where.v, 220);
  EXPECT_TRUE(Button());
  ASSERT_EQ(headlessPostEvent(mouseUp, 0, Point{220, 310}, 0), noErr);
  EXPECT_FALSE(Button());
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(e.where.h, 250);
  FlushEvents(everyEvent, 0);
}

/* Typing as the keyboard and the input method deliver it: a key's SDL key event and then its
   text event. The characters arrive once each, in the program's (Mac) character set: a German
   layout's "ä" key, a plain letter, an "é" composed from a dead key (text only), a key without
   a text event (its own character), a shortcut (its key), and a character the set lacks
   (refused: nothing arrives). */
TEST(SdlSmoke, TypedTextArrivesInTheProgramsCharacterSet) {
  displayStart();
  if (std::string(displayBackendName()) != "sdl") GTEST_SKIP() << "no display; headless run";
  FlushEvents(everyEvent, 0);
  auto key = [](SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  auto text = [](const char *z) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, z, sizeof e.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  key(SDL_SCANCODE_APOSTROPHE, 0xE4, 0);  /* the layout's "ä" */
  text("\xC3\xA4");
  key(SDL_SCANCODE_E, SDLK_e, KMOD_LSHIFT);
  text("E");
  text("\xC3\xA9");                      /* dead acute, then e */
  text("\xC3\x9F\xE2\x82\xAC");           /* an input method's run: "ß€" */
  key(SDL_SCANCODE_X, SDLK_x, 0);         /* no text event for it */
  key(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL);
  text("\xD0\x96");                      /* Cyrillic Zhe: not in the set */
  std::vector<uint32_t> got;
  EventRecord e;
  while (GetNextEvent(keyDownMask, &e)) got.push_back(e.message & 0xFFFF);
  const std::vector<uint32_t> want = {0x278A, 0x0E45, 0x008E, 0x00A7, 0x00DB, 0x0778, 0x0173};
  EXPECT_EQ(got, want);
  FlushEvents(everyEvent, 0);
}

} // namespace
