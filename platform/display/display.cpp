/*
 * display.cpp: the choice of display backend (see display.h).
 *
 * The choice is made once, at start, before the first event is read, and kept for the run. The
 * table lists the backends in order of preference: SDL, taken when a display is there, then
 * headless.
 */
#include "platform/display/display.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/backends.h"
#include "platform/display/headless.h"
#include "platform/toolbox/codetables.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"

namespace {

std::deque<long> gaMenuChoice;  /* script menu choices not yet taken, oldest first */

const DisplayBackend *const kaBackend[] = {&kSdlBackend, &kHeadlessBackend};

/* SIGTERM asks the frame to close, as the session's end does; the handler only notes it
   (events.h), and the next pump of input queues the close on the program's thread. A modal
   dialog that is up ends on that close, and the program, seeing the request still noted,
   ends without asking its save questions. */
void onTerm(int) { tbNoteTerminationSignal(); }

void installTermHandler() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onTerm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
}

/* ---- The event script ---- */

struct ScriptLine {
  int iLine;          /* line number in the file, for messages */
  std::string text;
};

std::deque<ScriptLine> gaScript;  /* lines not yet fed */
bool gbScriptStarted = false;     /* the program is ready for its input */
bool gbScriptWaiting = false;     /* the front line is a wait that has not been met */
uint32_t gWaitStart = 0;          /* ticks when that wait began */
constexpr uint32_t kWaitLimitTicks = 30 * 60;
DisplayConditionProcPtr gpCondition = nullptr;
long gnInputWaits = 0;            /* times the program waited for input with time to wait */
long gnWaitsAtWaitStart = 0;      /* that count when the front wait began */

void loadScript(const char *zPath) {
  if (!zPath || !*zPath) return;
  std::ifstream in(zPath);
  if (!in) {
    std::fprintf(stderr, "event script %s: cannot be read\n", zPath);
    return;
  }
  std::string line;
  int iLine = 0;
  while (std::getline(in, line)) {
    iLine++;
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    size_t e = line.find_last_not_of(" \t\r");
    gaScript.push_back(ScriptLine{iLine, line.substr(b, e - b + 1)});
  }
}

void scriptFault(const ScriptLine &line, const char *zWhat) {
  std::fprintf(stderr, "event script line %d: %s: %s\n", line.iLine, zWhat, line.text.c_str());
}

std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> a;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
    size_t b = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') i++;
    if (i > b) a.push_back(text.substr(b, i - b));
  }
  return a;
}

/* The modifier keys held by keydown lines (shift, option, cmd) until their keyup: every event
   posted meanwhile carries them, as a real keyboard's would. */
EventModifiers gHeldModifiers = 0;

EventModifiers modifierOfKey(uint8_t code) {
  switch (code) {
    case 0x37: return cmdKey;
    case 0x38: return shiftKey;
    case 0x3A: return optionKey;
    default: return 0;
  }
}

/* The modifier words after the first nFirst words, with the keys held; false for an unknown
   word. */
bool modifiersOf(const std::vector<std::string> &aWord, size_t nFirst, EventModifiers &mods) {
  mods = gHeldModifiers;
  for (size_t i = nFirst; i < aWord.size(); i++) {
    if (aWord[i] == "cmd") mods |= cmdKey;
    else if (aWord[i] == "shift") mods |= shiftKey;
    else if (aWord[i] == "option") mods |= optionKey;
    else return false;
  }
  return true;
}

bool parseShort(const std::string &s, short &v) {
  char *pEnd = nullptr;
  long n = std::strtol(s.c_str(), &pEnd, 10);
  if (pEnd == s.c_str() || *pEnd || n < -32768 || n > 32767) return false;
  v = static_cast<short>(n);
  return true;
}

/* Key code and character of a key name or a single character; false for one we do not know. */
bool keyOf(const std::string &name, uint8_t &code, uint8_t &ch) {
  struct Named {
    const char *zName;
    uint8_t code, ch;
  };
  static const Named kaNamed[] = {
      {"return", 0x24, 0x0D}, {"enter", 0x4C, 0x03}, {"escape", 0x35, 0x1B}, {"tab", 0x30, 0x09},
      {"space", 0x31, ' '},   {"delete", 0x33, 0x08}, {"left", 0x7B, 0x1C},  {"right", 0x7C, 0x1D},
      {"up", 0x7E, 0x1E},     {"down", 0x7D, 0x1F},   {"f6", 0x61, 0x10},    {"f7", 0x62, 0x10},
      {"f1", 0x7A, 0x10},     {"help", 0x72, 0x05},   {"shift", 0x38, 0},    {"option", 0x3A, 0},
      {"cmd", 0x37, 0},
  };
  for (const Named &n : kaNamed) {
    if (name == n.zName) {
      code = n.code;
      ch = n.ch;
      return true;
    }
  }
  if (name.size() != 1 || static_cast<unsigned char>(name[0]) < 0x20 || name[0] == 0x7F) return false;
  /* The classic key codes of the letters and digits; other characters go as code 0x7F, which
     no handler reads as a key of its own. */
  static const char kzLetters[] = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.";
  const char *p = std::strchr(kzLetters, std::tolower(static_cast<unsigned char>(name[0])));
  code = p && *p != '?' ? static_cast<uint8_t>(p - kzLetters) : 0x7F;
  ch = static_cast<uint8_t>(name[0]);
  return true;
}

void postKey(uint8_t code, uint8_t ch, EventModifiers mods) {
  Point where = displayBackend()->xMouseLocation();
  uint32_t message = (static_cast<uint32_t>(code) << 8) | ch;
  headlessPostEvent(keyDown, message, where, mods);
  headlessPostEvent(keyUp, message, where, mods);
}

void writeShot(const ScriptLine &line, const std::string &path) {
  short width = 0, height = 0;
  displayPresent();  /* the screen shows the frame surface as it is now */
  uint32_t probe = 0;
  displayReadScreen(&probe, 0, &width, &height);  /* the size only */
  std::vector<uint32_t> aPixel(static_cast<size_t>(std::max<short>(width, 1)) * std::max<short>(height, 1));
  long n = displayReadScreen(aPixel.data(), static_cast<long>(aPixel.size()), &width, &height);
  if (n <= 0 || n != static_cast<long>(width) * height || width * 4 > rowBytesMask) {
    scriptFault(line, "the screen cannot be read");
    return;
  }
  PixMap pm{};
  pm.baseAddr = reinterpret_cast<Ptr>(aPixel.data());
  pm.rowBytes = static_cast<short>((width * 4) | pixMapFlag);
  pm.bounds = Rect{0, 0, height, width};
  pm.pixelSize = 32;
  pm.hRes = pm.vRes = 72;
  if (tbWritePixMapPNG(reinterpret_cast<const BitMap *>(&pm), path.c_str()) != noErr)
    scriptFault(line, "the picture cannot be written");
}

/* Runs the front line; false when it is a wait that is not met yet (it stays in front). */
bool runScriptLine(const ScriptLine &line) {
  std::vector<std::string> aWord = words(line.text);
  const std::string &verb = aWord[0];
  std::string rest = line.text.substr(verb.size());
  rest.erase(0, rest.find_first_not_of(" \t"));
  EventModifiers mods = 0;
  if (verb == "click") {
    Point where;
    if (aWord.size() < 3 || !parseShort(aWord[1], where.h) || !parseShort(aWord[2], where.v) ||
        !modifiersOf(aWord, 3, mods)) {
      scriptFault(line, "expected click H V [cmd] [shift] [option]");
      return true;
    }
    headlessPostEvent(mouseDown, 0, where, mods);
    headlessPostEvent(mouseUp, 0, where, mods);
  } else if (verb == "press" || verb == "release" || verb == "move") {
    Point where;
    if (aWord.size() < 3 || !parseShort(aWord[1], where.h) || !parseShort(aWord[2], where.v) ||
        !modifiersOf(aWord, 3, mods)) {
      scriptFault(line, ("expected " + verb + " H V [cmd] [shift] [option]").c_str());
      return true;
    }
    if (verb == "press") headlessPostEvent(mouseDown, 0, where, mods);
    else if (verb == "release") headlessPostEvent(mouseUp, 0, where, mods);
    else headlessPostEvent(osEvt, 0xFAu << 24, where, mods);
  } else if (verb == "key") {
    uint8_t code = 0, ch = 0;
    if (aWord.size() < 2 || !keyOf(aWord[1], code, ch) || !modifiersOf(aWord, 2, mods)) {
      scriptFault(line, "expected key NAME [cmd] [shift] [option]");
      return true;
    }
    postKey(code, ch, mods);
  } else if (verb == "keydown" || verb == "keyup") {
    uint8_t code = 0, ch = 0;
    if (aWord.size() < 2 || !keyOf(aWord[1], code, ch) || !modifiersOf(aWord, 2, mods)) {
      scriptFault(line, ("expected " + verb + " NAME [cmd] [shift] [option]").c_str());
      return true;
    }
    if (EventModifiers held = modifierOfKey(code)) {
      if (verb == "keydown") gHeldModifiers = static_cast<EventModifiers>(gHeldModifiers | held);
      else gHeldModifiers = static_cast<EventModifiers>(gHeldModifiers & ~held);
      mods = verb == "keydown" ? static_cast<EventModifiers>(mods | held)
                               : static_cast<EventModifiers>(mods & ~held);
    }
    uint32_t message = (static_cast<uint32_t>(code) << 8) | ch;
    headlessPostEvent(verb == "keydown" ? keyDown : keyUp, message, displayBackend()->xMouseLocation(), mods);
  } else if (verb == "wheel") {
    Point where;
    short delta = 0;
    if (aWord.size() != 4 || !parseShort(aWord[1], where.h) || !parseShort(aWord[2], where.v) ||
        !parseShort(aWord[3], delta)) {
      scriptFault(line, "expected wheel H V DELTA");
      return true;
    }
    headlessPostWheel(where, delta);
  } else if (verb == "middle") {
    Point where;
    if (aWord.size() != 3 || !parseShort(aWord[1], where.h) || !parseShort(aWord[2], where.v)) {
      scriptFault(line, "expected middle H V");
      return true;
    }
    headlessPostMiddle(where);
  } else if (verb == "text") {
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
      scriptFault(line, "expected text \"...\"");
      return true;
    }
    /* The script is UTF-8, as a keyboard's text comes: a character beyond ASCII is typed as
       the program's character set has it (no key of its own), one the set lacks is refused
       with a beep as a typed one is. */
    for (size_t i = 1; i + 1 < rest.size();) {
      const auto c = static_cast<unsigned char>(rest[i]);
      size_t k = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      if (i + k > rest.size() - 1) k = rest.size() - 1 - i;
      uint8_t code = 0, ch = 0;
      if (k == 1) {
        if (keyOf(std::string(1, rest[i]), code, ch)) postKey(code, ch, 0);
      } else {
        tbUtf8ToMac(rest.data() + i, static_cast<long>(k), &ch, 1);
        if (ch == '?') SysBeep(1);
        else postKey(0x7F, ch, 0);
      }
      i += k;
    }
  } else if (verb == "wait") {
    if (rest.empty()) {
      scriptFault(line, "expected wait CONDITION");
      return true;
    }
    if (aWord.size() >= 2 && aWord[1] == "seconds") {
      /* Idle time passes on the test clock at once; nothing sleeps. */
      short nSeconds = 0;
      if (aWord.size() != 3 || !parseShort(aWord[2], nSeconds) || nSeconds < 0) {
        scriptFault(line, "expected wait seconds N");
        return true;
      }
      tbAdvanceTestClock(static_cast<uint32_t>(nSeconds));
      return true;
    }
    if (!gbScriptWaiting) {
      gbScriptWaiting = true;
      gWaitStart = TickCount();
      gnWaitsAtWaitStart = gnInputWaits;
    }
    /* "asleep": the program, with nothing to do, has waited for input since the line came. */
    const bool bMet = rest == "asleep" ? gnInputWaits > gnWaitsAtWaitStart
                                       : gpCondition && gpCondition(rest.c_str());
    if (bMet) {
      gbScriptWaiting = false;
      return true;
    }
    if (TickCount() - gWaitStart > kWaitLimitTicks) {
      gbScriptWaiting = false;
      scriptFault(line, "the condition was not met within 30 seconds");
      return true;
    }
    return false;
  } else if (verb == "drop") {
    if (rest.empty()) {
      scriptFault(line, "expected drop PATH");
      return true;
    }
    displayFileDropped(rest.c_str());
  } else if (verb == "menu") {
    short menuId = 0, item = 0;
    if (aWord.size() != 3 || !parseShort(aWord[1], menuId) || !parseShort(aWord[2], item) || menuId <= 0 ||
        item <= 0) {
      scriptFault(line, "expected menu ID ITEM");
      return true;
    }
    displayMenuChosen(menuId, item);
  } else if (verb == "close") {
    displayPostFrameClose();
  } else if (verb == "shot") {
    if (rest.empty()) {
      scriptFault(line, "expected shot PATH");
      return true;
    }
    writeShot(line, rest);
  } else {
    scriptFault(line, "unknown line");
  }
  return true;
}

} // namespace

void displayPumpCommon(void) {
  if (tbTakeTerminationSignal()) displayPostFrameClose();
  if (!gbScriptStarted || gaScript.empty() || !tbInputIdle()) return;
  ScriptLine line = gaScript.front();
  if (runScriptLine(line)) gaScript.pop_front();
}

void displayNoteInputWait(void) {
  gnInputWaits++;
  /* On a screen a question asked during start-up waits for its answer before the program is
     ready for input; the script is that answer, so it begins there. Headless there is no input
     before the script: such a question answers itself at once and never waits. */
  if (!gbScriptStarted && !gaScript.empty() && displayBackend()->bLiveInput) gbScriptStarted = true;
}

bool displayScriptActive(void) { return gbScriptStarted && !gaScript.empty(); }

void displayStartScript(void) { gbScriptStarted = true; }

void displayRunScript(const char *zPath) {
  gaScript.clear();
  gbScriptWaiting = false;
  gHeldModifiers = 0;
  loadScript(zPath);
  gbScriptStarted = true;
}

void displaySetScriptCondition(DisplayConditionProcPtr proc) { gpCondition = proc; }

void displayPostFrameClose(void) {
  EventRecord e{kHighLevelEvent, static_cast<uint32_t>(kAECloseFrame), TickCount(),
                displayBackend()->xMouseLocation(), displayBackend()->xModifiers()};
  tbQueueEvent(&e);
}

void displayDropFiles(int nFile, const char *const *azPath) {
  if (nFile <= 0 || !azPath) return;
  for (int i = 0; i < nFile; i++) displayQueueDroppedFile(azPath[i] ? azPath[i] : "");
  EventRecord e{kHighLevelEvent, static_cast<uint32_t>(kAEOpenDocuments), TickCount(),
                displayBackend()->xMouseLocation(), displayBackend()->xModifiers()};
  tbQueueEvent(&e);
}

void displayFileDropped(const char *zPath) {
  displayQueueDroppedFile(zPath ? zPath : "");
  EventRecord e{kHighLevelEvent, static_cast<uint32_t>(kDropFilesMsg), TickCount(),
                displayBackend()->xMouseLocation(), displayBackend()->xModifiers()};
  tbQueueEvent(&e);
}

void displayMenuChosen(short menuId, short item) {
  gaMenuChoice.push_back((static_cast<long>(menuId) << 16) | static_cast<uint16_t>(item));
  EventRecord e{kHighLevelEvent, static_cast<uint32_t>(kMenuChoiceMsg), TickCount(),
                displayBackend()->xMouseLocation(), displayBackend()->xModifiers()};
  tbQueueEvent(&e);
}

long displayNextMenuChoice(void) {
  if (gaMenuChoice.empty()) return 0;
  long choice = gaMenuChoice.front();
  gaMenuChoice.pop_front();
  return choice;
}

void displayDesktopArea(Rect *pArea, short *pCaptionHeight) {
  Rect area{0, 0, 0, 0};
  short caption = 0;
  displayBackend()->xDesktopArea(&area, &caption);
  if (pArea) *pArea = area;
  if (pCaptionHeight) *pCaptionHeight = caption;
}

void displayPlaceFrame(const Rect *pBounds, Boolean bMaximized) {
  displayBackend()->xPlaceFrame(pBounds, bMaximized != 0);
}

void displayFramePlacement(Rect *pBounds, Boolean *pMaximized) {
  Rect bounds{0, 0, 0, 0};
  bool bMax = false;
  displayBackend()->xFramePlacement(&bounds, &bMax);
  if (pBounds) *pBounds = bounds;
  if (pMaximized) *pMaximized = bMax;
}

namespace {

/* The backend VESTAMO_DISPLAY names when it starts, else the first of the table that starts.
 * A name we do not have, or a backend that cannot start here, falls back the same way: a
 * program that cannot show its screen should still run. Headless always starts. */
const DisplayBackend *chooseBackend() {
  const char *zWanted = std::getenv("VESTAMO_DISPLAY");
  for (const DisplayBackend *pBackend : kaBackend) {
    if (zWanted && std::strcmp(pBackend->zName, zWanted) == 0 && pBackend->xStart()) return pBackend;
  }
  for (const DisplayBackend *pBackend : kaBackend)
    if (pBackend->xStart()) return pBackend;
  return &kHeadlessBackend;
}

std::deque<std::string> gaDropped;  /* dropped paths not yet taken, oldest first */

} // namespace

void displayStart(void) {
  static const DisplayBackend *pChosen = nullptr;
  /* The documents of an open request are the files waiting in the dropped-file list. */
  gAENextDocumentPath = displayNextDroppedFile;
  if (!pChosen) {
    installTermHandler();
    pChosen = chooseBackend();
    loadScript(std::getenv("VESTAMO_EVENT_SCRIPT"));
  }
  installDisplayBackend(pChosen);
}

const char *displayBackendName(void) { return displayBackend()->zName; }

void displayPresent(void) { displayBackend()->xPresent(true); }

long displayReadScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight) {
  return displayBackend()->xReadScreen(aPixel, nCap, pWidth, pHeight);
}

long displayCopyRows(const void *pBase, long rowBytes, int width, int height, uint32_t *aPixel,
                     long nCap, short *pWidth, short *pHeight) {
  *pWidth = static_cast<short>(width);
  *pHeight = static_cast<short>(height);
  long n = 0;
  for (int y = 0; y < height; y++) {
    const uint8_t *pRow = static_cast<const uint8_t *>(pBase) + y * rowBytes;
    for (int x = 0; x < width && n < nCap; x++, n++) std::memcpy(&aPixel[n], pRow + 4 * x, 4);
  }
  return n;
}

void displayQueueDroppedFile(const char *zPath) { gaDropped.emplace_back(zPath); }

long displayDroppedFileCount(void) { return static_cast<long>(gaDropped.size()); }

Boolean displayNextDroppedFile(char *zPath, size_t nCap) {
  if (gaDropped.empty() || nCap == 0) return 0;
  size_t n = std::min(nCap - 1, gaDropped.front().size());
  std::memcpy(zPath, gaDropped.front().data(), n);
  zPath[n] = 0;
  gaDropped.pop_front();
  return 1;
}
