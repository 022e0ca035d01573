// A dialog's copied text on the X server's clipboard (run under Xvfb by the
// DialogClipboardUnderXvfb test, with the SDL display): Control-C pressed in an edit text puts
// the selected text where another program reads it, here the xclip tool. Under the headless
// run of all tests it skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/display/display.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogitems.h"
#include "services/util/tests/pstrtest.h"

namespace {

const char kResources[] = R"(
'DLOG' 952 { bounds 100 100 300 400 proc 1 items 952 title "Copy" }
'DITL' 952 {
  button 160 200 180 280 "OK"
  edit 20 20 38 280 ""
}
)";

/* What another X client finds on the clipboard. The program owns the selection, so it must go
   on handling its X events while the client asks; the client runs on its own thread. */
std::string readXClipboard() {
  std::atomic<bool> bDone{false};
  std::string text;
  std::thread reader([&] {
    if (FILE *f = popen("timeout 30 xclip -selection clipboard -o 2>/dev/null", "r")) {
      char buf[256];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      pclose(f);
    }
    bDone = true;
  });
  while (!bDone) {
    SDL_PumpEvents();
    std::this_thread::yield();
  }
  reader.join();
  return text;
}

class DialogClipboard : public uitest::UiTest {};

TEST_F(DialogClipboard, TextCopiedInADialogReachesTheSystemClipboard) {
  displayStart();
  if (std::string(displayBackendName()) != "sdl") GTEST_SKIP() << "no display; headless run";
  ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (scripts/deps.sh)";
  useResources(kResources);
  DialogPtr d = GetNewDialog(952, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(d, nullptr);
  ShowWindow(d);
  setItemText(d, 2, PStr("Seam allowance 1,5 cm").b);
  SelectDialogItemText(d, 2, 5, 14);  // "allowance"

  /* Control-C as the keyboard gives it (Control stands for Command). */
  SDL_SetModState(KMOD_LCTRL);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_C;
  key.key.keysym.sym = SDLK_c;
  key.key.keysym.mod = KMOD_LCTRL;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  EventRecord e;
  ASSERT_TRUE(EventAvail(keyDownMask, &e)) << "the key did not arrive";
  EXPECT_TRUE(e.modifiers & cmdKey);
  short hit = 0;
  ModalDialog(nullptr, &hit);  // takes the key: the copy
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(hit, 2);

  EXPECT_EQ(readXClipboard(), "allowance");
  DisposeDialog(d);
}

}  // namespace
