/*
 * help.cpp: the help index, help mode, the help window and the dialog filter (see help.h).
 */
#include "shell/help/help.h"

#include <cstdio>
#include <cstring>

#include "output/draw/drawglobals.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/display/display.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/programfile.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/textedit.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "storage/files/fileinfo.h"

// Turns a help key, menu choice or click into a topic number and shows that topic's text in a
// modal window. buildHelpIndex has to run first, once the menus exist: it locates the help file
// and lays the topic ranges of menus, tools, dialogs, drags and edit modes end to end. The topic
// functions add an offset to one of those bases, and the show functions pass the sum to
// showHelpTopic, which finds the text in the file and lets runHelpWindow display it. The dialog
// filter and the tools' waits lead into the same path.
unsigned char gHelpMode = 0;
Str255 gHelpFileName;
int16_t gHelpVolume = 0;
int32_t gHelpDirId = 0;
// Indexed by menuIndexOf's result, not by menu id. The base number itself belongs to the menu as a
// whole, and item 1 is base + 1.
int32_t gHelpMenuBase[26];
int32_t gHelpGarmentTopic = 0, gHelpTableTopic = 0;
int32_t gHelpToolBase[11];
int32_t gHelpDialogBase = 0, gHelpDragBase = 0, gHelpModeBase = 0, gHelpToolModeBase = 0;
short gHelpPictureId = 0;
Rect gHelpViewRect, gHelpDestRect;
// Set before the topic is looked up, so it also holds topics that ended in an alert or a message.
short gHelpShownTopic = 0;
long gHelpShownCount = 0;
// Holds at most the first 511 characters of the shown text, heading included, and a closing zero.
char gHelpShownText[512];
long gHelpNoTextCount = 0;

namespace {

/* How long one turn of a wait for a click or key (a tool's, the help window's) may sleep when
   nothing comes: input wakes it at once, so this only bounds how often an idle wait looks round
   (tooltips, timers). */
constexpr uint32_t kToolWaitTicks = 15;

// A negative page makes dialogHelpTopic and dialogHelpTitle treat the paged dialogs 412 and 418
// like the others.
int32_t noDialogPage() {
  traceHookDefault("gHelpHooks.dialogPage");
  return -1;
}
// 0 matches no entry of toolHelpTopic's tool table, so only the edit mode can give a topic.
int32_t noTool() {
  traceHookDefault("gHelpHooks.currentTool");
  return 0;
}
// Giving the group number back means variant 0 to paletteHelpTopic, the group's first tool.
int32_t sameTool(short tool) {
  traceHookDefault("gHelpHooks.rememberedTool");
  return tool;
}
int32_t noDrag() {
  traceHookDefault("gHelpHooks.dragKind");
  return 0;
}

// Key codes name physical keys, so these comparisons do not depend on the character the key
// produces.
constexpr short kHelpKeyCode = 0x72, kF1KeyCode = 0x7A;
constexpr short kReturnKey = 0x24, kEnterKey = 0x4C, kEscapeKey = 0x35;
// The topic numbers reserved for drags. Changing it moves the edit mode and tool mode topics,
// whose numbers must agree with those in the help file.
constexpr int32_t kDragKindCount = 19;

/* Submenus: their menu id, the parent menu and item whose text heads their titles. */
struct SubmenuParent {
  short menu, parent, item;
};
// An item of menu 20, for example, is titled with the text of item 22 in menu 1006, a separator
// and its own text.
const SubmenuParent kSubmenuParents[] = {
    {16, 1007, 5},  {17, 1006, 24}, {18, 1004, 4},  {19, 1008, 15}, {20, 1006, 22}, {22, 1003, 19},
    {23, 1006, 14}, {24, 1002, 18}, {26, 1006, 28}, {27, 1006, 29}, {28, 1008, 17},
};
/* Menus with one topic, titled by an item of another menu. */
const SubmenuParent kOneTopicMenus[] = {{15, 1005, 2}, {29, 1010, 2}, {30, 1010, 7}, {31, 1010, 9}};

// A Pascal string of length 0. Passed as a title it means no heading, unless a picture's resource
// name supplies one.
const unsigned char kEmptyStr[1] = {0};
const ConstStringPtr kEmpty = kEmptyStr;

// Copies the length byte and the text, so dst needs src[0] + 1 bytes; nothing is cut.
void copyP(StringPtr dst, ConstStringPtr src) { memcpy(dst, src, static_cast<size_t>(src[0]) + 1); }

// 0 stands for no current pattern document or one without state, so callers need no check of their
// own.
int32_t currentEditMode() {
  if (!gCurPatDoc || !(*gCurPatDoc)->state) return 0;
  return (*(*gCurPatDoc)->state)->editMode;
}

// Leaves text empty when the menu id is unknown or its menu is not loaded.
void menuItemText(short menuId, short item, StringPtr text) {
  text[0] = 0;
  int k = menuIndexOf(menuId);
  if (k >= 0 && gMenus[k]) GetMenuItemText(gMenus[k], item, text);
}

// Cuts the addition where the Pascal string would pass 255 characters: with 250 in dst and 10 in
// src, only 5 are copied and the length becomes 255.
void appendP(StringPtr dst, const unsigned char *src) {
  int n = src[0];
  if (dst[0] + n > 255) n = 255 - dst[0];
  memcpy(dst + 1 + dst[0], src + 1, static_cast<size_t>(n));
  dst[0] = static_cast<unsigned char>(dst[0] + n);
}

// Builds the number byte by byte because the file is big-endian and p need not be aligned.
uint32_t be32(const uint8_t *p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A short read reported as noErr becomes eofErr, so noErr from here means that all n bytes are in
// pBuf.
OSErr readAll(int16_t refNum, void *pBuf, long n) {
  long count = n;
  OSErr err = FSRead(refNum, &count, pBuf);
  if (err == noErr && count != n) err = eofErr;
  return err;
}

/* Opens the help file; on failure it has told the user (two beeps when the file is missing). */
OSErr openHelpFile(int16_t *pRefNum) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(gHelpVolume, gHelpDirId, gHelpFileName, &spec);
  if (err == noErr) err = FSpOpenDF(&spec, fsRdPerm, pRefNum);
  if (err == fnfErr) {
    SysBeep(10);
    SysBeep(10);
  } else if (err != noErr) {
    char text[64];
    snprintf(text, sizeof text, "Open File Error: %d", err);
    internalMessageC(text);
  }
  return err;
}

// The count goes up before the alert is shown, so it also counts alerts still on the screen.
void noHelpTextAlert() {
  gHelpNoTextCount++;
  Str255 text;
  GetIndString(text, kHelpStrList, 3);
  ParamText(text, kEmpty, kEmpty, kEmpty);
  InitCursor();
  showAlertKind(kErrorAlertId, 2);
}

void helpWindowBounds(Rect *pBounds) {
  Rect screen;
  short caption = 0;
  displayDesktopArea(&screen, &caption);
  short left = static_cast<short>(screen.left + (screen.right - screen.left - kHelpWindowWidth) / 2);
  // Height left over below a 30 pixel strip at the top. A fifth of it goes above the window: with
  // 100 free, the window starts at 30 + 20 = 50 below the screen's top. With none left it starts
  // at 30.
  short free = static_cast<short>(screen.bottom - screen.top - 30 - kHelpWindowHeight);
  short top = static_cast<short>(screen.top + 30 + (free > 0 ? free / 5 : 0));
  *pBounds = Rect{top, left, static_cast<short>(top + kHelpWindowHeight),
                  static_cast<short>(left + kHelpWindowWidth)};
}

/* Shows the text in the help window until a key, a click outside or the close box ends it. */
void runHelpWindow(int16_t refNum, long offset, long length, short pictureId, ConstStringPtr title) {
  // The port is put back at the end, since the caller may be in the middle of drawing in its own
  // window.
  GrafPtr savedPort;
  GetPort(&savedPort);
  Rect bounds;
  helpWindowBounds(&bounds);
  // Created hidden and shown only once the text is ready, so a failed read leaves no empty window
  // on the screen.
  WindowPtr window = NewCWindow(nullptr, &bounds, kEmpty, false, movableDBoxProc,
                                reinterpret_cast<WindowPtr>(-1), false, 0);
  if (!window) return;
  WindowInfoRec **info = reinterpret_cast<WindowInfoRec **>(NewHandleClear(sizeof(WindowInfoRec)));
  if (info) {
    (*info)->winType = kWinHelp;
    // The record marks the window as a help window for code that looks at winType. It stays owned
    // here and is freed below.
    setWindowInfo(window, info);
  }
  SetPortWindowPort(window);
  Rect port;
  GetWindowPortBounds(window, &port);
  gHelpViewRect = Rect{static_cast<short>(port.top + 41), static_cast<short>(port.left + 16),
                       static_cast<short>(port.bottom - 1), static_cast<short>(port.right - 16)};
  gHelpDestRect = gHelpViewRect;
  gHelpDestRect.right = static_cast<short>(gHelpDestRect.right - 60);
  gHelpPictureId = pictureId;

  // The heading is the given title or, if that is empty, the picture's resource name. With
  // neither, the text starts without a heading.
  Str255 head;
  head[0] = 0;
  if (title && title[0]) copyP(head, title);
  else if (pictureId != 0) {
    Handle hPict = GetResource(FOUR_CC('P', 'I', 'C', 'T'), pictureId);
    if (hPict) {
      short id;
      ResType type;
      GetResInfo(hPict, &id, &type, head);
    }
  }
  // Bytes the heading takes with its closing return: a title of 4 characters gives t = 5, the
  // return lies at index 4 and the file's text starts at index 5.
  long t = head[0] ? head[0] + 1 : 0;
  Handle hText = NewHandle(t + length);
  TEHandle hTE = nullptr;
  if (hText) {
    if (t) {
      memcpy(*hText, head + 1, head[0]);
      (*hText)[t - 1] = '\r';
    }
    if (SetFPos(refNum, fsFromStart, offset) == noErr &&
        readAll(refNum, *hText + t, length) == noErr) {
      Rect view = gHelpViewRect, dest = gHelpDestRect;
      view.right = static_cast<short>(view.right - 20);
      dest.right = static_cast<short>(dest.right - 20);
      hTE = TEStyleNew(&dest, &view);
      if (hTE) {
        ::TextStyle body = {};
        // The body style goes over the whole text first and the heading style then over the first
        // t characters; in the other order the body style would wipe out the heading's.
        body.tsFont = gLabelFont;
        body.tsSize = 12;
        // The last byte read from the file is left out here: t = 5 and length = 100 give 104
        // characters.
        TESetText(*hText, t + length - 1, hTE);
        TESetSelect(0, t + length - 1, hTE);
        TESetStyle(doFont | doSize | doFace, &body, false, hTE);
        if (t) {
          ::TextStyle heading = body;
          heading.tsFace = bold;
          heading.tsSize = 14;
          TESetSelect(0, t, hTE);
          TESetStyle(doFont | doSize | doFace, &heading, false, hTE);
        }
        TESetSelect(0, 0, hTE);
        // Cut to the size of gHelpShownText, with one byte kept for the closing zero.
        long shown = t + length - 1;
        if (shown > static_cast<long>(sizeof gHelpShownText) - 1)
          shown = sizeof gHelpShownText - 1;
        memcpy(gHelpShownText, *hText, static_cast<size_t>(shown));
        gHelpShownText[shown] = 0;
        gHelpShownCount++;
        traceCmd("helpWindow", gHelpShownTopic, static_cast<int32_t>(t + length - 1), pictureId, 0);
      }
    }
  }
  if (hTE) {
    WindowPtr behind = nextDocWindow(FrontWindow());
    ShowWindow(window);
    SelectWindow(window);
    EraseRect(&port);
    FrameRect(&gHelpViewRect);
    TEUpdate(&gHelpViewRect, hTE);
    // A modal loop: the caller waits here until the window is closed. Clicks in the content or on
    // the title bar leave it open.
    for (bool bDone = false; !bDone;) {
      EventRecord event;
      /* Releases are taken and passed over, so that the key-up of the help key itself does not
         stay queued in front of the key that is to close the window. */
      if (!WaitNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | updateMask | activMask, &event,
                         kToolWaitTicks, nullptr)) {
        bDone = tbNoMoreEvents();  /* nobody can close it any more */
        continue;
      }
      if (event.what == keyDown) bDone = true;
      else if (event.what == mouseDown) {
        WindowPtr hit = nullptr;
        short part = FindWindow(event.where, &hit);
        if (hit != window) bDone = true;
        else if (part == inGoAway) bDone = true;
        else if (part == inContent) bDone = false;
      } else if (event.what == updateEvt) {
        WindowPtr w = GetEventWindow(&event);
        if (w == window) {
          BeginUpdate(window);
          FrameRect(&gHelpViewRect);
          TEUpdate(&gHelpViewRect, hTE);
          EndUpdate(window);
        } else if (w && getWindowInfo(w)) {
          updateWindowByType(w);
        }
      }
    }
    (void)behind;
    TEDispose(hTE);
  }
  DisposeHandle(hText);
  // The record is detached before the window goes and freed only after it, so the window does not
  // point at freed memory while it is being disposed of.
  setWindowInfo(window, nullptr);
  DisposeWindow(window);
  DisposeHandle(reinterpret_cast<Handle>(info));
  /* The document windows behind are drawn again where the help window lay: a dialog that called
     for help serves only its own updates. */
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (getWindowInfo(w) && !IsDialog(w)) updateWindowByType(w);
  SetPort(savedPort);
}

} // namespace

// Each default traces its call and gives a neutral answer, so the help code can call the hooks
// without checking for null.
HelpHooks gHelpHooks = {noDialogPage, noTool, sameTool, noDrag};

// Counts the items of the menus as they stand now, so it has to follow their creation. A menu that
// changes its item count later does not move the topics after it.
void buildHelpIndex(void) {
  /* The dialogs that filter their keys with the plain key filter reach help too. */
  gDialogHelpKeyHook = dialogHelpKey;
  /* The help file lies beside the program file; the default folder stands in only when the
     program's own path cannot be read. */
  gHelpVolume = static_cast<int16_t>(gAppVolume);
  gHelpDirId = gAppDirID;
  char zFolder[1024];
  int16_t vol = 0;
  int32_t dirId = 0;
  if (tbProgramFolderPath(zFolder, sizeof zFolder) && PathToDirID(zFolder, &vol, &dirId) == noErr) {
    gHelpVolume = vol;
    gHelpDirId = dirId;
  }
  GetIndString(gHelpFileName, kHelpStrList, 10);
  // Menu 0 has help for two items only, topics 14 and 15, which is why the next base is fixed at
  // 16 and not counted.
  gHelpMenuBase[0] = 13;
  gHelpMenuBase[1] = 16;
  auto count = [](int i) { return gMenus[i] ? CountMItems(gMenus[i]) : 0; };
  // Each menu takes one number for itself and one per item. With 8 items in menu 1, its topics run
  // from 16 to 24 and menu 2 starts at 25. A missing menu still takes one number.
  for (int i = 2; i < 26; i++) gHelpMenuBase[i] = gHelpMenuBase[i - 1] + count(i - 1) + 1;
  int32_t next = gHelpMenuBase[25] + count(25) + 1;
  gHelpGarmentTopic = next;
  gHelpTableTopic = next + 1;
  gHelpToolBase[0] = next + 2;
  // Topics per palette area: 37 for the tools in area 5, 11 for area 6, 7 for the readouts in area
  // 9 and one for each other area. From gHelpToolBase[0], area 6 therefore starts at +42 and the
  // dialogs at +63.
  auto size = [](int g) { return g == 5 ? 37 : g == 6 ? 11 : g == 9 ? 7 : 1; };
  for (int g = 1; g <= 10; g++) gHelpToolBase[g] = gHelpToolBase[g - 1] + size(g - 1);
  gHelpDialogBase = gHelpToolBase[10] + size(10);
  // The 64 dialog topics hold ids 400 to 457 at offsets 0 to 57 and six dialog pages at 58 to 63.
  gHelpDragBase = gHelpDialogBase + 64;
  gHelpModeBase = gHelpDragBase + kDragKindCount;
  gHelpToolModeBase = gHelpModeBase + 41;
}

// True for the Help key, F1 or Command-/. The character counts only with Command held, so a plain
// slash stays ordinary input.
Boolean isHelpKey(short keyCode, short ch, EventModifiers modifiers) {
  return keyCode == kHelpKeyCode || keyCode == kF1KeyCode || ((modifiers & cmdKey) && ch == '/');
}

// In edit modes 0, 49 and 50 no topic is chosen yet: only gHelpMode is raised and no window opens.
// Any other mode is explained at once.
void doHelpKey(void) {
  int32_t mode = currentEditMode();
  if (mode == 0 || mode == 49 || mode == 50) gHelpMode = 1;
  else showEditModeHelp();
}

void showHelpCursor(void) {
  CursHandle h = GetCursor(kHelpCursorId);
  if (h) SetCursor(*h);
}

long gMenuHelpCount = 0;
short gMenuHelpMenu = 0, gMenuHelpItem = 0;

// Returns 0, which showHelpTopic answers with a message, for an unknown menu and for items of menu
// 1001 other than 1 and 2. For the menus in kOneTopicMenus the item is ignored and the base itself
// is the topic.
short menuItemHelpTopic(short menuId, short item) {
  if (menuId == 1001) return (item == 1 || item == 2) ? static_cast<short>(gHelpMenuBase[0] + item) : 0;
  int k = menuIndexOf(menuId);
  if (k < 0) return 0;
  for (const auto &m : kOneTopicMenus)
    if (m.menu == menuId) return static_cast<short>(gHelpMenuBase[k]);
  return static_cast<short>(gHelpMenuBase[k] + item);
}

// One-topic menus take the parent item's text alone and submenus take parent, separator and item.
// Other menus use the item's own text.
void menuItemHelpTitle(short menuId, short item, StringPtr title) {
  title[0] = 0;
  for (const auto &m : kOneTopicMenus)
    if (m.menu == menuId) {
      menuItemText(m.parent, m.item, title);
      return;
    }
  for (const auto &s : kSubmenuParents)
    if (s.menu == menuId) {
      Str255 part;
      menuItemText(s.parent, s.item, title);
      static const unsigned char kSep[] = {5, ' ', ' ', '-', ' ', ' '};
      appendP(title, kSep);
      menuItemText(menuId, item, part);
      appendP(title, part);
      return;
    }
  menuItemText(menuId, item, title);
}

void showMenuItemHelp(short menuId, short item) {
  gMenuHelpCount++;
  gMenuHelpMenu = menuId;
  gMenuHelpItem = item;
  Str255 title;
  menuItemHelpTitle(menuId, item, title);
  showHelpTopic(menuItemHelpTopic(menuId, item), kHelpMenuPicture, title);
}

// Takes the packed result of MenuSelect or MenuKey, menu id in the high word and item in the low.
// Menu 0 means nothing was chosen. The menu title stays highlighted until the help window has
// closed.
void showMenuResultHelp(long menuResult) {
  short menu = static_cast<short>(menuResult >> 16), item = static_cast<short>(menuResult & 0xFFFF);
  if (menu == 0) {
    HiliteMenu(0);
    return;
  }
  showMenuItemHelp(menu, item);
  HiliteMenu(0);
}

// Blocks until the help window or alert is dismissed. The file starts with a big-endian two-byte
// count n, followed by n + 1 entries of 10 bytes: topic (2), offset (4) and length (4).
void showHelpTopic(short topic, short pictureId, ConstStringPtr title) {
  gHelpShownTopic = topic;
  if (topic == 0) {
    internalMessageC("No Help Available");
    gHelpMode = 0;
    return;
  }
  gHelpMode = 1;
  int16_t refNum = 0;
  if (openHelpFile(&refNum) != noErr) {
    gHelpMode = 0;
    return;
  }
  long fileLength = 0;
  uint8_t aCount[2];
  OSErr err = readAll(refNum, aCount, 2);
  if (err == noErr) err = GetEOF(refNum, &fileLength);
  long n = (aCount[0] << 8) | aCount[1];
  long offset = 0, length = 0;
  bool bRead = err == noErr;
  // A count too large for the file skips the search; offset and length stay 0 and the user gets
  // the no-text alert.
  if (bRead && n * 10 <= fileLength) {
    SetFPos(refNum, fsFromStart, 2);
    for (long i = 0; i <= n; i++) {
      uint8_t e[10];
      if (readAll(refNum, e, 10) != noErr) {
        bRead = false;
        break;
      }
      uint16_t entryTopic = static_cast<uint16_t>((e[0] << 8) | e[1]);
      // The entry for topic 0 is the fallback. It is remembered and the search goes on, so its
      // text is shown when the wanted topic is not found.
      if (entryTopic == 0) {
        offset = static_cast<long>(be32(e + 2));
        length = static_cast<long>(be32(e + 6));
      }
      if (entryTopic == static_cast<uint16_t>(topic)) {
        offset = static_cast<long>(be32(e + 2));
        length = static_cast<long>(be32(e + 6));
        break;
      }
    }
  }
  if (bRead) {
    // Offset and length come from the file, so they are checked against its size before anything
    // is allocated or read.
    if (offset > 0 && length > 0 && offset + length <= fileLength)
      runHelpWindow(refNum, offset, length, pictureId, title);
    else
      noHelpTextAlert();
  }
  FSClose(refNum);
  gHelpMode = 0;
}

void showHelpOverTool(short topic, short pictureId, ConstStringPtr title) {
  /* The screen under the help window comes back through the windows' updates. */
  InitCursor();
  showHelpTopic(topic, pictureId, title);
}

// Numbers the tools of all groups in one row. If groups 0 and 1 hold one tool each and group 2
// holds three, variant 1 of group 2 gets 1 + 1 + 1 = 3. The sum of gGroupToolCount must stay
// within the 37 numbers reserved in buildHelpIndex, or the topics run into area 6.
short toolVariantHelpTopic(short group, short variant) {
  if (group < 0 || group >= kToolGroupCount || variant < 0 || variant >= gGroupToolCount[group]) return 0;
  int32_t sum = 0;
  for (int i = 0; i < group; i++) sum += gGroupToolCount[i];
  return static_cast<short>(gHelpToolBase[5] + sum + variant);
}

// Only area 5 depends on state: its buttons are explained by the tool the group remembers. The
// other areas add the index directly, so the caller must keep it within the area's range.
short paletteHelpTopic(short area, short index) {
  if (area < 0 || area > 10) return 0;
  if (area != 5) return static_cast<short>(gHelpToolBase[area] + index);
  if (index < 0 || index > 16) return 0;
  int32_t remembered = gHelpHooks.rememberedTool(index);
  // A remembered tool is the group number itself or 100 * group + variant: 602 in group 6 gives
  // variant 2. Values 51 and 52 count as variants 1 and 2.
  int32_t v = remembered == index ? 0 : remembered - 100 * index;
  if (v == 51 || v == 52) v -= 50;
  return toolVariantHelpTopic(index, static_cast<short>(v));
}

// Dialog 405 gives offset 5. Dialogs 412 and 418 have a topic per page after those of the ids, so
// page 2 gives offset 60.
short dialogHelpTopic(void) {
  if (gCurDialogId == 0) return 0;
  int32_t page = gHelpHooks.dialogPage();
  if ((gCurDialogId == 412 || gCurDialogId == 418) && page >= 0)
    return static_cast<short>(gHelpDialogBase + 58 + page);
  return static_cast<short>(gHelpDialogBase + gCurDialogId - 400);
}

void dialogHelpTitle(StringPtr title) {
  title[0] = 0;
  if ((gCurDialogId == 412 || gCurDialogId == 418) && gHelpHooks.dialogPage() >= 0) {
    // Blank but not empty: an empty title would make runHelpWindow use the picture's resource name
    // as the heading.
    static const unsigned char kSpaces[] = {3, ' ', ' ', ' '};
    copyP(title, kSpaces);
    return;
  }
  Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), gCurDialogId);
  if (h) {
    short id;
    ResType type;
    GetResInfo(h, &id, &type, title);
  }
}

short dragHelpTopic(void) { return static_cast<short>(gHelpDragBase + gHelpHooks.dragKind()); }

// Mode 41 is offset 0, and 46 is offset 5. A mode below 41 would land in the ranges before
// gHelpModeBase, so doHelpKey sorts out mode 0 first.
short editModeHelpTopic(void) {
  int32_t mode = currentEditMode();
  return static_cast<short>(gHelpModeBase + mode - 41);
}

// The edit mode wins over the tool: mode 56 gives offset 7 whatever the tool is. Tool 602 gives
// offset 4 only when the mode is not in the first table.
short toolHelpTopic(void) {
  static const short kByMode[][2] = {{43, 6},  {44, 21}, {45, 22}, {46, 23}, {56, 7},  {60, 17},
                                     {61, 18}, {62, 19}, {64, 20}, {67, 8},  {68, 9},  {70, 10},
                                     {72, 11}, {73, 12}, {74, 13}, {75, 14}, {76, 15}, {77, 16}};
  static const short kByTool[][2] = {{9, 0}, {10, 3}, {602, 4}, {603, 5}, {901, 1}, {902, 2}};
  int32_t mode = currentEditMode();
  for (const auto &m : kByMode)
    if (m[0] == mode) return static_cast<short>(gHelpToolModeBase + m[1]);
  int32_t tool = gHelpHooks.currentTool();
  for (const auto &t : kByTool)
    if (t[0] == tool) return static_cast<short>(gHelpToolModeBase + t[1]);
  return 0;
}

short showDialogHelp(void) {
  showHelpTopic(dialogHelpTopic(), 0, kEmpty);
  return 1;
}
void showDragHelp(void) { showHelpTopic(dragHelpTopic(), 0, kEmpty); }
void showTableWindowHelp(void) { showHelpTopic(static_cast<short>(gHelpTableTopic), 0, kEmpty); }
void showGarmentWindowHelp(void) {
  showHelpTopic(static_cast<short>(gHelpGarmentTopic), 0, kEmpty);
}
void showEditModeHelp(void) {
  InitCursor();
  showHelpTopic(editModeHelpTopic(), 0, kEmpty);
}

void showWindowPartHelp(short part) {
  InitCursor();
  short topic = 0;
  switch (part) {
    case inDesk: topic = kHelpDesktop; break;
    case inSysWindow: topic = kHelpSystemWindow; break;
    case inDrag: topic = kHelpTitleBar; break;
    case inGrow: topic = kHelpGrowBox; break;
    case inGoAway: topic = kHelpCloseBox; break;
    case inZoomIn: case inZoomOut: topic = kHelpZoomBox; break;
    default: break;
  }
  Str255 title;
  title[0] = 0;
  // The titles lie three places after their topic numbers in the string list, so the topic
  // constants and the list's order must change together.
  if (topic) GetIndString(title, kHelpStrList, static_cast<short>(topic + 3));
  showHelpTopic(topic, 0, title);
}

// Goes from the most specific part to the most general: scroll bars, then palette areas, then
// rulers or the drawing area. Rectangles are compared in the window's own coordinates, hence the
// conversion first.
void showPatWindowHelp(WindowPtr window, Point where) {
  Point local = where;
  GlobalToLocalWindow(window, &local);
  ControlHandle hControl = nullptr;
  if (FindControl(local, window, &hControl) != 0 && hControl) {
    showHelpTopic(kHelpScrollBars, 0, kEmpty);
    return;
  }
  /* Area 0 is the drawing view itself: a click there is explained as the drawing area (or
     the rulers within it) below. */
  for (short g = 1; g < kPWinRectCount; g++) {
    if (!PtInRect(local, &gPWinRects[g])) continue;
    short picture = -1;
    switch (g) {
      // Picture 0 still opens help, only without a picture; -1 means that the area has no single
      // topic.
      case 3: picture = 0; break;
      case 2: picture = 4500; break;
      case 4: picture = 5005; break;
      case 10: picture = 5006; break;
      case 8: picture = 5003; break;
      default: break;
    }
    if (picture >= 0) {
      showHelpTopic(paletteHelpTopic(g, 0), picture, kEmpty);
      return;
    }
    /* The button or field under the point; between them the click falls through. */
    if (g == 5 || g == 6) {
      // gButtonRects holds the tool groups first and the snap buttons after them, so a snap
      // button's rectangle is found at kToolGroupCount + i while its topic uses i alone.
      const short first = g == 5 ? 0 : kToolGroupCount, count = g == 5 ? kToolGroupCount : kSnapButtonCount;
      for (short i = 0; i < count && first + i < kPaletteButtonCount; i++)
        if (PtInRect(local, &gButtonRects[first + i])) {
          showHelpTopic(paletteHelpTopic(g, i), g == 6 ? static_cast<short>(3103 + i) : 0, kEmpty);
          return;
        }
    } else if (g == 9) {
      // The readout rectangles count from 1 and their topics from 0, hence k - 1 below.
      for (short k = 1; k <= kReadoutFieldCount; k++)
        if (PtInRect(local, &gReadoutRects[k])) {
          showHelpTopic(paletteHelpTopic(9, static_cast<short>(k - 1)), 0, kEmpty);
          return;
        }
    }
    break;
  }
  // The rulers are a strip at heights 29 to 51 and one of less than 24 pixels just right of the
  // palette.
  bool bRuler = rulersShown(window) &&
                ((local.v >= 29 && local.v <= 51) ||
                 (local.h > gPaletteWidth && local.h < gPaletteWidth + 24));
  showHelpTopic(bRuler ? kHelpRulers : kHelpDrawingArea, 0, kEmpty);
}

// Explains what was clicked and does not carry it out: a menu choice goes to help instead of the
// command, and a window in the back is not brought forward.
void doHelpClick(const EventRecord *event) {
  WindowPtr window = nullptr;
  short part = FindWindow(event->where, &window);
  if (part == inMenuBar) {
    enableMenuBar();
    showMenuResultHelp(MenuSelect(event->where));
    return;
  }
  if (part == inContent) {
    InitCursor();
    if (window != FrontWindow()) {
      showHelpTopic(kHelpBackWindow, 0, kEmpty);
      return;
    }
    WindowInfoRec **info = getWindowInfo(window);
    int type = info ? (*info)->winType : 0;
    if (type == kWinGarment) showGarmentWindowHelp();
    else if (type == kWinPattern || type == kWinPatternAlt) showPatWindowHelp(window, event->where);
    else showHelpTopic(kHelpOtherWindow, 0, kEmpty);
    return;
  }
  showWindowPartHelp(part);
}

// A result of 1 means that the key was used up and the dialog must not handle it as well.
Boolean dialogHelpKey(DialogPtr dialog, const EventRecord *event) {
  if (event->what != keyDown) return 0;
  short keyCode = static_cast<short>((event->message & keyCodeMask) >> 8);
  short ch = static_cast<short>(event->message & charCodeMask);
  if (!isHelpKey(keyCode, ch, event->modifiers)) return 0;
  Str255 title;
  dialogHelpTitle(title);
  showHelpTopic(dialogHelpTopic(), kHelpDialogPicture, title);
  // The outline is drawn again here because runHelpWindow's closing redraw passes over dialogs.
  if (dialog) outlineDefaultButton(dialog);
  return 1;
}

// Returns 1 when the event has been dealt with. itemHit is set only for keys that stand for a
// button: Return and Enter give 1, Escape and Command-period give 2.
Boolean dialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown) {
    WindowPtr window = nullptr;
    if (FindWindow(event->where, &window) == inDrag && window == dialog) {
      DragWindow(dialog, event->where, &gDragBounds);
      return 1;
    }
    return 0;
  }
  if (event->what == keyDown) {
    short keyCode = static_cast<short>((event->message & keyCodeMask) >> 8);
    short ch = static_cast<short>(event->message & charCodeMask);
    bool bCmd = (event->modifiers & cmdKey) != 0;
    if (dialogHelpKey(dialog, event)) return 1;
    short item = 0;
    if (keyCode == kReturnKey || keyCode == kEnterKey) item = 1;
    else if (keyCode == kEscapeKey || (bCmd && ch == '.')) item = 2;
    else if (bCmd && ch == ';') {
      doBeepMessage(static_cast<short>(gBeepErrNum));
      return 1;
    }
    if (item) {
      *itemHit = item;
      if (dialog) flashButton(dialog, item);
      return 1;
    }
    return 0;
  }
  // A window behind the dialog is drawn here, yet the result stays 0, so the dialog's own handling
  // still sees the event.
  if (event->what == updateEvt) {
    WindowPtr window = GetEventWindow(event);
    if (window && window != dialog && getWindowInfo(window)) updateWindowByType(window);
  }
  return 0;
}

namespace {

enum class ToolWait { click, clickOrKey, clickOrUpdate };

// Returns 1 only for input the tool should act on. 0 covers a timeout as well as events already
// handled here, such as menu choices and help, so callers loop and ignore *event then.
Boolean toolWait(EventRecord *event, ToolWait kind) {
  /* Key releases are taken too and passed over: left queued they would stand in front of the
     input that is to end the wait (a script hands on its next line only once the queue is
     empty). */
  EventMask mask = EventMask(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask);
  if (kind == ToolWait::clickOrUpdate) mask = EventMask(mask | updateMask);
  if (!WaitNextEvent(mask, event, kToolWaitTicks, nullptr)) return 0;
  switch (event->what) {
    case mouseDown: {
      WindowPtr window = nullptr;
      if (FindWindow(event->where, &window) == inMenuBar) {
        // While a tool waits, only item 2 of the first menu can be chosen, so no other command
        // starts in the middle of its work. The same is done for Command keys below.
        disableAllMenuItems();
        EnableItem(gMenus[0], 2);
        gMenuHooks.doMenuChoice(MenuSelect(event->where), 0);
        return 0;
      }
      return 1;
    }
    case keyDown: {
      short keyCode = static_cast<short>((event->message & keyCodeMask) >> 8);
      short ch = static_cast<short>(event->message & charCodeMask);
      // Tested before the general Command branch, since Command-/ would otherwise go to MenuKey.
      if (isHelpKey(keyCode, ch, event->modifiers)) {
        showHelpOverTool(toolHelpTopic(), 0, kEmpty);
        return 0;
      }
      if (event->modifiers & cmdKey) {
        disableAllMenuItems();
        EnableItem(gMenus[0], 2);
        gMenuHooks.doMenuChoice(MenuKey(ch), 1);
        return 0;
      }
      // A key press ends both clickOrKey and clickOrUpdate waits; a repeat from a held key ends
      // only clickOrKey.
      return kind != ToolWait::click;
    }
    case autoKey: return kind == ToolWait::clickOrKey;
    case updateEvt: {
      if (kind != ToolWait::clickOrUpdate) return 0;
      WindowPtr window = GetEventWindow(event);
      if (window && getWindowInfo(window)) updateWindowByType(window);
      return 1;
    }
    default: return 0;
  }
}

} // namespace

Boolean getToolClick(EventRecord *event) { return toolWait(event, ToolWait::click); }
Boolean getToolClickOrKey(EventRecord *event) { return toolWait(event, ToolWait::clickOrKey); }
Boolean getToolClickOrUpdate(EventRecord *event) {
  return toolWait(event, ToolWait::clickOrUpdate);
}
