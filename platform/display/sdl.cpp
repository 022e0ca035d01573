/*
 * sdl.cpp: the SDL2 display backend: the frame surface shown in a real window, and the
 * person's input turned into classic events.
 *
 * Screen. The window is as large as the frame and resizable; a resize sets the frame's size
 * (SetFrameSize), which refits the surface and repaints the chrome. The surface is copied into a
 * streaming texture and shown when the program pumps input, at most once per kPresentTicks
 * unless forced, so a program that polls in a tight loop does not spend its time copying.
 *
 * Input. Posted input (the event script) speaks for the pointer until the person's next
 * pointer event: a scripted press holds the button and a scripted move moves the pointer for
 * every reader of the mouse state, as the headless backend does. Mouse buttons give mouse-down and mouse-up at the pointer (frame pixels, as the window
 * is not scaled); moving with a button held gives mouse-moved operating-system events, which
 * the trackers follow. Keys give key-down (auto-key when repeated) and key-up with the classic
 * virtual key code in bits 8-15 and the character in bits 0-7; Ctrl is the command key, Alt
 * the option key. The wheel, the middle button, a left press with the space bar held and the
 * space bar's press go to the program's raw input procedure (events.h). Dropped files queue an 'odoc' high-level event (display.h). The clipboard
 * holds text through SDL's own calls; the cursor and the key map go through SDL too.
 *
 * The choice of backend is display.cpp's; the event queue is the toolbox's (backend.h).
 */
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/backends.h"
#include "platform/display/display.h"
#include "platform/toolbox/codetables.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"

namespace {

constexpr uint32_t kPresentTicks = 1;        /* at most one refresh per tick (60 a second) */
constexpr uint32_t kMouseMovedMessage = 0xFAu << 24;

struct SdlState {
  bool bTried = false;        /* xStart ran */
  bool bOpen = false;         /* it succeeded */
  SDL_Window *pWindow = nullptr;
  SDL_Renderer *pRenderer = nullptr;
  SDL_Texture *pTexture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  uint32_t lastPresent = 0;   /* ticks of the last refresh */
  std::vector<uint32_t> aShown;  /* the frame's pixels as last shown, rows of shownWidth */
  int shownWidth = 0, shownHeight = 0;
  bool bExposed = true;       /* the window must be drawn again whatever the frame holds */
  bool bButton = false;       /* left button held */
  uint16_t mods = 0;          /* modifiers as of the last key event translated */
  /* A key that gives text waits for SDL's text event, which carries what the keyboard layout
     and the input method made of it (accents, dead keys, composed characters). */
  bool bHeld = false;
  EventKind heldWhat = keyDown;
  uint8_t heldCode = 0, heldChar = 0;
  int heldX = 0, heldY = 0;
};
SdlState gSdl;

/* Classic virtual key codes by SDL scancode; 0xFF for keys the classic keyboard lacks. */
uint8_t macKeyCode(SDL_Scancode sc) {
  struct Pair {
    SDL_Scancode sc;
    uint8_t code;
  };
  static const Pair kaPair[] = {
      {SDL_SCANCODE_A, 0x00}, {SDL_SCANCODE_S, 0x01}, {SDL_SCANCODE_D, 0x02}, {SDL_SCANCODE_F, 0x03},
      {SDL_SCANCODE_H, 0x04}, {SDL_SCANCODE_G, 0x05}, {SDL_SCANCODE_Z, 0x06}, {SDL_SCANCODE_X, 0x07},
      {SDL_SCANCODE_C, 0x08}, {SDL_SCANCODE_V, 0x09}, {SDL_SCANCODE_B, 0x0B}, {SDL_SCANCODE_Q, 0x0C},
      {SDL_SCANCODE_W, 0x0D}, {SDL_SCANCODE_E, 0x0E}, {SDL_SCANCODE_R, 0x0F}, {SDL_SCANCODE_Y, 0x10},
      {SDL_SCANCODE_T, 0x11}, {SDL_SCANCODE_1, 0x12}, {SDL_SCANCODE_2, 0x13}, {SDL_SCANCODE_3, 0x14},
      {SDL_SCANCODE_4, 0x15}, {SDL_SCANCODE_6, 0x16}, {SDL_SCANCODE_5, 0x17}, {SDL_SCANCODE_EQUALS, 0x18},
      {SDL_SCANCODE_9, 0x19}, {SDL_SCANCODE_7, 0x1A}, {SDL_SCANCODE_MINUS, 0x1B}, {SDL_SCANCODE_8, 0x1C},
      {SDL_SCANCODE_0, 0x1D}, {SDL_SCANCODE_RIGHTBRACKET, 0x1E}, {SDL_SCANCODE_O, 0x1F},
      {SDL_SCANCODE_U, 0x20}, {SDL_SCANCODE_LEFTBRACKET, 0x21}, {SDL_SCANCODE_I, 0x22},
      {SDL_SCANCODE_P, 0x23}, {SDL_SCANCODE_RETURN, 0x24}, {SDL_SCANCODE_L, 0x25}, {SDL_SCANCODE_J, 0x26},
      {SDL_SCANCODE_APOSTROPHE, 0x27}, {SDL_SCANCODE_K, 0x28}, {SDL_SCANCODE_SEMICOLON, 0x29},
      {SDL_SCANCODE_BACKSLASH, 0x2A}, {SDL_SCANCODE_COMMA, 0x2B}, {SDL_SCANCODE_SLASH, 0x2C},
      {SDL_SCANCODE_N, 0x2D}, {SDL_SCANCODE_M, 0x2E}, {SDL_SCANCODE_PERIOD, 0x2F}, {SDL_SCANCODE_TAB, 0x30},
      {SDL_SCANCODE_SPACE, 0x31}, {SDL_SCANCODE_GRAVE, 0x32}, {SDL_SCANCODE_BACKSPACE, 0x33},
      {SDL_SCANCODE_ESCAPE, 0x35}, {SDL_SCANCODE_LCTRL, 0x37}, {SDL_SCANCODE_RCTRL, 0x37},
      {SDL_SCANCODE_LSHIFT, 0x38}, {SDL_SCANCODE_RSHIFT, 0x38}, {SDL_SCANCODE_CAPSLOCK, 0x39},
      {SDL_SCANCODE_LALT, 0x3A}, {SDL_SCANCODE_RALT, 0x3A}, {SDL_SCANCODE_KP_PERIOD, 0x41},
      {SDL_SCANCODE_KP_MULTIPLY, 0x43}, {SDL_SCANCODE_KP_PLUS, 0x45}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x47},
      {SDL_SCANCODE_KP_DIVIDE, 0x4B}, {SDL_SCANCODE_KP_ENTER, 0x4C}, {SDL_SCANCODE_KP_MINUS, 0x4E},
      {SDL_SCANCODE_KP_EQUALS, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_1, 0x53},
      {SDL_SCANCODE_KP_2, 0x54}, {SDL_SCANCODE_KP_3, 0x55}, {SDL_SCANCODE_KP_4, 0x56},
      {SDL_SCANCODE_KP_5, 0x57}, {SDL_SCANCODE_KP_6, 0x58}, {SDL_SCANCODE_KP_7, 0x59},
      {SDL_SCANCODE_KP_8, 0x5B}, {SDL_SCANCODE_KP_9, 0x5C}, {SDL_SCANCODE_F5, 0x60},
      {SDL_SCANCODE_F6, 0x61}, {SDL_SCANCODE_F7, 0x62}, {SDL_SCANCODE_F3, 0x63}, {SDL_SCANCODE_F8, 0x64},
      {SDL_SCANCODE_F9, 0x65}, {SDL_SCANCODE_F11, 0x67}, {SDL_SCANCODE_F13, 0x69},
      {SDL_SCANCODE_F10, 0x6D}, {SDL_SCANCODE_F12, 0x6F}, {SDL_SCANCODE_INSERT, 0x72},
      {SDL_SCANCODE_HELP, 0x72}, {SDL_SCANCODE_HOME, 0x73}, {SDL_SCANCODE_PAGEUP, 0x74},
      {SDL_SCANCODE_DELETE, 0x75}, {SDL_SCANCODE_F4, 0x76}, {SDL_SCANCODE_END, 0x77},
      {SDL_SCANCODE_F2, 0x78}, {SDL_SCANCODE_PAGEDOWN, 0x79}, {SDL_SCANCODE_F1, 0x7A},
      {SDL_SCANCODE_LEFT, 0x7B}, {SDL_SCANCODE_RIGHT, 0x7C}, {SDL_SCANCODE_DOWN, 0x7D},
      {SDL_SCANCODE_UP, 0x7E},
  };
  for (const Pair &p : kaPair)
    if (p.sc == sc) return p.code;
  return 0xFF;
}

/* The character a key gives, as the classic keyboard did: letters and symbols from the layout
   (upper case with Shift), control characters for the editing keys. 0 for modifier keys. */
uint8_t keyChar(const SDL_Keysym &k) {
  bool bShift = (k.mod & KMOD_SHIFT) != 0;
  switch (k.sym) {
    case SDLK_RETURN: return 0x0D;
    case SDLK_KP_ENTER: return 0x03;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_TAB: return 0x09;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_DELETE: return 0x7F;
    case SDLK_LEFT: return 0x1C;
    case SDLK_RIGHT: return 0x1D;
    case SDLK_UP: return 0x1E;
    case SDLK_DOWN: return 0x1F;
    case SDLK_HOME: return 0x01;
    case SDLK_END: return 0x04;
    case SDLK_PAGEUP: return 0x0B;
    case SDLK_PAGEDOWN: return 0x0C;
    case SDLK_HELP: return 0x05;
    default: break;
  }
  if (k.sym >= 'a' && k.sym <= 'z') return static_cast<uint8_t>(bShift ? k.sym - 32 : k.sym);
  if (k.sym >= SDLK_KP_1 && k.sym <= SDLK_KP_9) return static_cast<uint8_t>('1' + (k.sym - SDLK_KP_1));
  if (k.sym == SDLK_KP_0) return '0';
  if (k.sym >= 0x20 && k.sym < 0x7F) {
    static const char kzPlain[] = "1234567890-=[];'\\,./`";
    static const char kzShift[] = "!@#$%^&*()_+{}:\"|<>?~";
    const char *p = bShift ? std::strchr(kzPlain, static_cast<int>(k.sym)) : nullptr;
    return static_cast<uint8_t>(p ? kzShift[p - kzPlain] : k.sym);
  }
  return 0;
}

bool isModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_MODE:
      return true;
    default: return false;
  }
}

uint16_t modifiersOf(SDL_Keymod mod) {
  uint16_t m = 0;
  if (mod & KMOD_CTRL) m |= cmdKey;
  if (mod & KMOD_SHIFT) m |= shiftKey;
  if (mod & KMOD_ALT) m |= optionKey;
  return m;
}

/* Every event carries the modifiers held when it happened: a key event its own, others those of
   the last key event before them. SDL_GetModState() would give the state after every event SDL
   has already read, so a quick Ctrl+S read in one batch with the Ctrl's release would lose it. */
void queue(EventKind what, uint32_t message, int x, int y) {
  EventRecord e{what, message, TickCount(), Point{static_cast<short>(y), static_cast<short>(x)},
                gSdl.mods};
  tbQueueEvent(&e);
}

/* The held key with the character its key gives, when no text event came for it (a layout
   without text for it); a key with no character of its own (a dead key) gives nothing. */
void flushHeldKey() {
  if (!gSdl.bHeld) return;
  gSdl.bHeld = false;
  if (gSdl.heldChar != 0)
    queue(gSdl.heldWhat, (uint32_t(gSdl.heldCode) << 8) | gSdl.heldChar, gSdl.heldX, gSdl.heldY);
}

/* Typed text as key events in the program's character set: the first character with the held
   key's code and kind, the rest of a composed run with code 0. A character the set lacks is
   refused with a beep. */
void queueText(const char *zText) {
  const size_t n = std::strlen(zText);
  EventKind what = keyDown;
  if (gSdl.bHeld) what = gSdl.heldWhat;
  uint8_t code = gSdl.bHeld ? gSdl.heldCode : 0;
  int x, y;
  SDL_GetMouseState(&x, &y);
  if (gSdl.bHeld) x = gSdl.heldX, y = gSdl.heldY;
  gSdl.bHeld = false;
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<uint8_t>(zText[i]);
    size_t k = tbUtf8SequenceLength(c);
    if (k == 0) k = 1;
    if (i + k > n) k = n - i;
    uint8_t ch = 0;
    tbUtf8ToMac(zText + i, static_cast<long>(k), &ch, 1);
    if (ch == '?' && !(k == 1 && c == '?')) {
      SysBeep(1);
    } else if (ch >= 0x20 && ch != 0x7F) {
      queue(what, (uint32_t(code) << 8) | ch, x, y);
      code = 0;
    }
    i += k;
  }
}

void translate(const SDL_Event &ev) {
  if (ev.type != SDL_TEXTINPUT) flushHeldKey();
  /* The person's pointer speaks again over what posted input left once no script runs (while
     one runs, the X server's own motion, as the frame is mapped under a still pointer, must not
     take a scripted press back). */
  if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_MOUSEMOTION) &&
      !displayScriptActive())
    displayForgetPostedPointer();
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Point where{static_cast<short>(ev.button.y), static_cast<short>(ev.button.x)};
      if (ev.button.button == SDL_BUTTON_MIDDLE) {
        if (ev.type == SDL_MOUSEBUTTONDOWN) tbRawInput(kRawMiddleDown, where, 0);
        break;
      }
      if (ev.button.button != SDL_BUTTON_LEFT) break;
      gSdl.bButton = ev.type == SDL_MOUSEBUTTONDOWN;
      /* A press with the space bar held may be taken as the hand pan's; its mouse-up still
         comes, and ends the pan. */
      if (gSdl.bButton && SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_SPACE] &&
          tbRawInput(kRawSpaceClick, where, 0))
        break;
      queue(gSdl.bButton ? mouseDown : mouseUp, 0, ev.button.x, ev.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int x, y;
      SDL_GetMouseState(&x, &y);
      int delta = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      if (delta != 0)
        tbRawInput(kRawWheel, Point{static_cast<short>(y), static_cast<short>(x)},
                   static_cast<short>(std::clamp(delta, -32767, 32767)));
      break;
    }
    case SDL_MOUSEMOTION:
      /* Only a held button needs every step; otherwise the position is read when asked. */
      if (gSdl.bButton) queue(osEvt, kMouseMovedMessage, ev.motion.x, ev.motion.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      gSdl.mods = modifiersOf(static_cast<SDL_Keymod>(ev.key.keysym.mod));
      uint8_t code = macKeyCode(ev.key.keysym.scancode);
      if (code == 0xFF) break;
      EventKind what = ev.type == SDL_KEYUP ? keyUp : (ev.key.repeat ? autoKey : keyDown);
      int x, y;
      SDL_GetMouseState(&x, &y);
      if (what == keyDown && ev.key.keysym.scancode == SDL_SCANCODE_SPACE)
        tbRawInput(kRawSpaceDown, Point{static_cast<short>(y), static_cast<short>(x)}, 0);
      const uint8_t ch = keyChar(ev.key.keysym);
      /* A key that types (no Ctrl: shortcuts keep their key) waits for its text event. */
      if (what != keyUp && SDL_IsTextInputActive() && !(gSdl.mods & cmdKey) &&
          (ch == 0 || (ch >= 0x20 && ch < 0x7F)) && !isModifierKey(ev.key.keysym.sym)) {
        gSdl.bHeld = true;
        gSdl.heldWhat = what;
        gSdl.heldCode = code;
        gSdl.heldChar = ch;
        gSdl.heldX = x;
        gSdl.heldY = y;
        break;
      }
      queue(what, (uint32_t(code) << 8) | ch, x, y);
      break;
    }
    case SDL_TEXTINPUT:
      queueText(ev.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        SetFrameSize(static_cast<short>(ev.window.data1), static_cast<short>(ev.window.data2));
      else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        gSdl.mods = modifiersOf(SDL_GetModState());  /* keys held while the focus was away */
      else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
        gSdl.bExposed = true;
      else if (ev.window.event == SDL_WINDOWEVENT_CLOSE)
        displayPostFrameClose();
      break;
    case SDL_QUIT:  /* the last window's close, or the session ends */
      displayPostFrameClose();
      break;
    case SDL_DROPFILE:
      if (ev.drop.file) {
        displayFileDropped(ev.drop.file);
        SDL_free(ev.drop.file);
      }
      break;
    default: break;
  }
}

/* Compares the frame with what was last shown and keeps the rows that changed; gives the band
   of rows to show again (*pFirst to *pEnd), empty when nothing changed. Showing costs far more
   than comparing, so a program that waits with nothing new drawn shows nothing. */
void changedRows(const PixMap *pm, int width, int height, int *pFirst, int *pEnd) {
  const long rowBytes = pm->rowBytes & rowBytesMask;
  const auto *pBase = static_cast<const uint8_t *>(static_cast<const void *>(pm->baseAddr));
  if (width != gSdl.shownWidth || height != gSdl.shownHeight) {
    gSdl.aShown.assign(static_cast<size_t>(width) * height, 0);
    gSdl.shownWidth = width;
    gSdl.shownHeight = height;
    gSdl.bExposed = true;
  }
  *pFirst = height;
  *pEnd = 0;
  const size_t nRowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; y++) {
    const uint8_t *pRow = pBase + static_cast<size_t>(y) * rowBytes;
    uint32_t *pShown = gSdl.aShown.data() + static_cast<size_t>(y) * width;
    if (!gSdl.bExposed && std::memcmp(pRow, pShown, nRowBytes) == 0) continue;
    std::memcpy(pShown, pRow, nRowBytes);
    *pFirst = std::min(*pFirst, y);
    *pEnd = y + 1;
  }
  if (gSdl.bExposed) {
    *pFirst = 0;
    *pEnd = height;
  }
}

void present(bool bForce) {
  if (!gSdl.bOpen) return;
  uint32_t now = TickCount();
  if (!bForce && now - gSdl.lastPresent < kPresentTicks) return;
  gSdl.lastPresent = now;
  const PixMap *pm = *tbGetFramePixMap();
  int width = pm->bounds.right - pm->bounds.left, height = pm->bounds.bottom - pm->bounds.top;
  if (width <= 0 || height <= 0) return;
  int first = 0, end = 0;
  changedRows(pm, width, height, &first, &end);
  if (first >= end && gSdl.pTexture && width == gSdl.textureWidth && height == gSdl.textureHeight)
    return;
  if (!gSdl.pTexture || width != gSdl.textureWidth || height != gSdl.textureHeight) {
    if (gSdl.pTexture) SDL_DestroyTexture(gSdl.pTexture);
    gSdl.pTexture = SDL_CreateTexture(gSdl.pRenderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    gSdl.textureWidth = width;
    gSdl.textureHeight = height;
    if (!gSdl.pTexture) return;
  }
  if (first >= end) {  /* a new texture: all of it */
    first = 0;
    end = height;
  }
  SDL_Rect band{0, first, width, end - first};
  SDL_UpdateTexture(gSdl.pTexture, &band, gSdl.aShown.data() + static_cast<size_t>(first) * width,
                    width * 4);
  gSdl.bExposed = false;
  SDL_Rect dst{0, 0, width, height};  /* unscaled: window pixels are frame pixels */
  SDL_RenderClear(gSdl.pRenderer);
  SDL_RenderCopy(gSdl.pRenderer, gSdl.pTexture, nullptr, &dst);
  SDL_RenderPresent(gSdl.pRenderer);
}

void pumpInput() {
  if (gSdl.bOpen) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) translate(ev);
    flushHeldKey();
    present(false);
  }
  displayPumpCommon();
}

void waitForInput(uint32_t nTicks) {
  if (nTicks > 0) displayNoteInputWait();
  if (!gSdl.bOpen) return;
  present(true);
  SDL_Event ev;
  /* Ticks are 1/60 s; SDL waits in milliseconds. */
  if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<uint32_t>(nTicks, 600) * 1000 / 60)))
    translate(ev);
  /* A typing key's text event comes with it. */
  while (gSdl.bHeld && SDL_PollEvent(&ev)) translate(ev);
  flushHeldKey();
}

Point mouseLocation() {
  Point posted;
  bool bDown;
  if (displayPostedPointer(&posted, &bDown)) return posted;
  int x = 0, y = 0;
  if (gSdl.bOpen) SDL_GetMouseState(&x, &y);
  return Point{static_cast<short>(y), static_cast<short>(x)};
}

bool buttonIsDown() {
  Point posted;
  bool bDown;
  if (displayPostedPointer(&posted, &bDown)) return bDown;
  return gSdl.bOpen && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
}

uint16_t modifiers() { return gSdl.bOpen ? modifiersOf(SDL_GetModState()) : 0; }

bool start() {
  if (gSdl.bTried) return gSdl.bOpen;
  gSdl.bTried = true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  Rect frame;
  GetFrameBounds(&frame);
  gSdl.pWindow = SDL_CreateWindow("Vestamo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  frame.right, frame.bottom, SDL_WINDOW_RESIZABLE);
  if (gSdl.pWindow) gSdl.pRenderer = SDL_CreateRenderer(gSdl.pWindow, -1, 0);
  if (gSdl.pWindow && !gSdl.pRenderer)
    gSdl.pRenderer = SDL_CreateRenderer(gSdl.pWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!gSdl.pRenderer) {
    if (gSdl.pWindow) SDL_DestroyWindow(gSdl.pWindow);
    gSdl.pWindow = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  gSdl.bOpen = true;
  return true;
}

void putClipboardText(const char *pText, size_t nText) {
  if (!gSdl.bOpen) return;
  std::string text(pText, nText);  /* SDL takes zero-terminated text */
  SDL_SetClipboardText(text.c_str());
}

size_t getClipboardText(char *pBuf, size_t nCap) {
  if (!gSdl.bOpen || !SDL_HasClipboardText()) return 0;
  char *z = SDL_GetClipboardText();
  if (!z) return 0;
  size_t n = std::strlen(z);
  if (pBuf && nCap) std::memcpy(pBuf, z, std::min(n, nCap));
  SDL_free(z);
  return n;
}

/* What the window shows, read back from the renderer. */
long readScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight) {
  *pWidth = *pHeight = 0;
  if (!gSdl.bOpen) return 0;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(gSdl.pRenderer, &width, &height) != 0) return 0;
  std::vector<uint32_t> aRow(static_cast<size_t>(width) * height);
  if (SDL_RenderReadPixels(gSdl.pRenderer, nullptr, SDL_PIXELFORMAT_RGB888, aRow.data(), width * 4) != 0)
    return 0;
  return displayCopyRows(aRow.data(), width * 4L, width, height, aPixel, nCap, pWidth, pHeight);
}

void keyMap(uint8_t aMap[16]) {
  std::memset(aMap, 0, 16);
  if (!gSdl.bOpen) return;
  int n = 0;
  const Uint8 *aState = SDL_GetKeyboardState(&n);
  for (int sc = 0; sc < n; sc++) {
    uint8_t code = aState[sc] ? macKeyCode(static_cast<SDL_Scancode>(sc)) : 0xFF;
    if (code < 128) aMap[code / 8] |= static_cast<uint8_t>(1u << (code % 8));
  }
}

SDL_Cursor *gpCursor = nullptr;  /* the shape shown; replaced by every SetCursor */

/* SDL reads cursor bits as the classic layout does: data and mask, 1/1 black, 0/1 white,
   0/0 clear, 1/0 inverted; rows of two bytes, most significant bit leftmost. */
void setCursor(const uint16_t aData[16], const uint16_t aMask[16], Point hotSpot, bool bVisible) {
  if (!gSdl.bOpen) return;
  Uint8 data[32], mask[32];
  for (int i = 0; i < 16; i++) {
    data[2 * i] = static_cast<Uint8>(aData[i] >> 8);
    data[2 * i + 1] = static_cast<Uint8>(aData[i]);
    mask[2 * i] = static_cast<Uint8>(aMask[i] >> 8);
    mask[2 * i + 1] = static_cast<Uint8>(aMask[i]);
  }
  SDL_Cursor *pNew = SDL_CreateCursor(data, mask, 16, 16, std::clamp<int>(hotSpot.h, 0, 15),
                                      std::clamp<int>(hotSpot.v, 0, 15));
  if (pNew) {
    SDL_SetCursor(pNew);
    if (gpCursor) SDL_FreeCursor(gpCursor);
    gpCursor = pNew;
  }
  SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE);
}

void desktopArea(Rect *pArea, short *pCaption) {
  *pArea = Rect{0, 0, 768, 1024};
  *pCaption = 0;
  if (!gSdl.bOpen) return;
  int display = std::max(0, SDL_GetWindowDisplayIndex(gSdl.pWindow));
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) == 0)
    *pArea = Rect{static_cast<short>(r.y), static_cast<short>(r.x), static_cast<short>(r.y + r.h),
                  static_cast<short>(r.x + r.w)};
  int top = 0;
  if (SDL_GetWindowBordersSize(gSdl.pWindow, &top, nullptr, nullptr, nullptr) == 0)
    *pCaption = static_cast<short>(top);
}

void placeFrame(const Rect *pBounds, bool bMaximized) {
  if (!gSdl.bOpen) return;
  if (pBounds && pBounds->right > pBounds->left && pBounds->bottom > pBounds->top) {
    int width = pBounds->right - pBounds->left, height = pBounds->bottom - pBounds->top;
    SDL_SetWindowPosition(gSdl.pWindow, pBounds->left, pBounds->top);
    SDL_SetWindowSize(gSdl.pWindow, width, height);
    SetFrameSize(static_cast<short>(width), static_cast<short>(height));
  } else {
    SDL_SetWindowPosition(gSdl.pWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (bMaximized) SDL_MaximizeWindow(gSdl.pWindow);
  SDL_ShowWindow(gSdl.pWindow);
}

void framePlacement(Rect *pBounds, bool *pMaximized) {
  *pBounds = Rect{0, 0, 0, 0};
  *pMaximized = false;
  if (!gSdl.bOpen) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(gSdl.pWindow, &x, &y);
  SDL_GetWindowSize(gSdl.pWindow, &width, &height);
  *pBounds = Rect{static_cast<short>(y), static_cast<short>(x), static_cast<short>(y + height),
                  static_cast<short>(x + width)};
  *pMaximized = (SDL_GetWindowFlags(gSdl.pWindow) & SDL_WINDOW_MAXIMIZED) != 0;
}

/* Standard error goes to /dev/null while it lives. */
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved = dup(2);
    if (saved >= 0) dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }
};

/* The beep: a short square wave on the default audio device, opened at the first beep. Without
   a device (or without audio at all) it stays silent; the toolbox has counted it already. */
struct SdlAudio {
  bool bTried = false;
  SDL_AudioDeviceID device = 0;
  int rate = 22050;
};
SdlAudio gAudio;

void beep(short nTicks) {
  if (!gAudio.bTried) {
    gAudio.bTried = true;
    /* A machine without a sound card makes the audio libraries write their complaints on
       standard error; the beep falls back to silence without them. */
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = gAudio.rate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      gAudio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (gAudio.device) gAudio.rate = have.freq;
      else SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!gAudio.device) return;
  int nTick = std::clamp<int>(nTicks, 1, 60);
  std::vector<int16_t> aSample(static_cast<size_t>(gAudio.rate) * nTick / 60);
  int period = std::max(2, gAudio.rate / 880);
  for (size_t i = 0; i < aSample.size(); i++)
    aSample[i] = static_cast<int16_t>((i % period) < static_cast<size_t>(period / 2) ? 6000 : -6000);
  SDL_QueueAudio(gAudio.device, aSample.data(), static_cast<Uint32>(aSample.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(gAudio.device, 0);
}

} // namespace

const DisplayBackend kSdlBackend = {
    "sdl", true, pumpInput, waitForInput, mouseLocation, buttonIsDown, modifiers,
    start, present, putClipboardText, getClipboardText, readScreen, keyMap, setCursor,
    desktopArea, placeFrame, framePlacement, beep, displayScriptActive,
};
