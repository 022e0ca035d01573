/*
 * outputdlg.cpp: dialogs 419 and 421 (see outputdlg.h).
 */
#include "output/plot/outputdlg.h"

#include <cstring>
#include <initializer_list>

#include "output/plot/plotfile.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotrun.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "shell/views/zoom.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

// Runs two modal dialogs: one edits the plot configuration in gCurPlotConfig, the other picks the
// device, file and pages for a plot. For the first, runOutputSettings fills the items, loops over
// the hits and on OK lets readOutputSettings check the numbers and write them back. The size list
// lives in gSizeList, which the event filter, the fill and the read share, so it is disposed only
// after the loop. For the second, runPlotDeviceDialog sets the file name before the items are
// filled, and applyPlotDeviceDialog passes the choices to the plot globals.
uint8_t gSvgSettingsMode = 0;
uint8_t gOutputDlgConfirmed = 0;

namespace {

constexpr short kBeepTicks = 10;
constexpr short kListBarWidth = 16;   /* the size list's scroll bar, right of its view */
constexpr short kListRowHeight = 16;
/* Several rows at once, by click or drag; Shift extends the run from the last click. */
constexpr short kListSelFlags = lExtendDrag | lNoRect | lUseSense;
constexpr double kCmPerInch = 2.54;
constexpr double kInchPerCm = 0.393701;
constexpr short kOptionKeyCode = 58;
constexpr long kAllPagesLast = 32767;

/* Check boxes and the output option (PlotOption) each one shows. */
struct OptionItem {
  short item;
  short option;
};
// Filling and reading both walk this table, which keeps each box paired with its option. Items 8
// to 18 form the run that an option-key click sets together; 32 stands outside it.
const OptionItem kOptionItems[] = {{8, kOptGarmentLabel}, {9, kOptSizeLabel},
                                   {10, kOptPatLabel},    {11, kOptNotchShapes},
                                   {12, kOptGrainLines},  {13, kOptDashedSecond},
                                   {14, kOptInnerMarks},  {15, kOptLinkedCopies},
                                   {16, kOptDartPieces},  {17, kOptPercentLabel},
                                   {18, kOptImageFrames}, {32, kOptPageHeader}};

/* The three radio groups of three: their buttons for the choices 1, 2, 3, the labels beside
   them in the same order, and the choice a value outside 1..3 shows. */
struct ChoiceGroup {
  short radios[3];
  short labels[3];
  int32_t fallback;
};
// The order is by choice, not by item number: choice 2 is button 48 with label 36, choice 3 is
// button 47 with label 35.
const ChoiceGroup kNotchGroup = {{46, 48, 47}, {34, 36, 35}, 3};   /* choiceA */
const ChoiceGroup kOutlineGroup = {{51, 49, 50}, {39, 37, 38}, 3}; /* choiceC */
const ChoiceGroup kInnerGroup = {{54, 52, 53}, {42, 40, 41}, 3};   /* choiceB */
const short kFrameItems[] = {30, 63, 64, 65};
const short kUnitPair[] = {22, 23};
const short kAreaPair[] = {58, 59};
const short kSizesPair[] = {4, 5};
// The same numbers as kSizesPair, but these are the page range buttons of dialog 421.
const short kRangePair[] = {4, 5};

// Made by buildSizeList and null whenever dialog 419 is not up; the filter tests it before passing
// events on.
ListHandle gSizeList = nullptr;

PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }

void plainBeep(void) { SysBeep(kBeepTicks); }

/* The option key as it was at the last click in the dialog: the key map then, or the click's
   own modifiers. */
bool gOptionAtClick = false;
bool optionKeyHeld(void) { return gOptionAtClick; }
void noteOptionKey(const EventRecord *event) {
  KeyMap keys;
  GetKeys(keys);
  // Key code 58 is bit 2 of byte 7 in the key map (58 / 8 = 7, 58 % 8 = 2). The result stays until
  // the next mouse down, so it still holds after ModalDialog returns, even if the key has been let
  // go.
  gOptionAtClick = (event->modifiers & optionKey) != 0 ||
                   ((keys[kOptionKeyCode / 8] >> (kOptionKeyCode % 8)) & 1) != 0;
}

Rect itemRect(DialogPtr dialog, short item) {
  short kind;
  Handle h;
  Rect box;
  GetDialogItem(dialog, item, &kind, &h, &box);
  return box;
}

void setGroup(DialogPtr dialog, const ChoiceGroup &g, int32_t choice) {
  // A stored 0, for example, shows the fallback button, and the next OK then stores 3.
  if (choice < 1 || choice > 3) choice = g.fallback;
  for (int i = 0; i < 3; i++) setCtlItemValue(dialog, g.radios[i], i + 1 == choice ? 1 : 0);
}

// The inverse of setGroup: gives the place in the group, not the item number, so button 48 of
// kNotchGroup gives 2.
int32_t groupChoice(DialogPtr dialog, const ChoiceGroup &g) {
  for (int i = 0; i < 3; i++)
    if (isCtlItemOn(dialog, g.radios[i])) return i + 1;
  return g.fallback;
}

/* A click on a button of the group or its label: that button on, the other two off. */
bool clickInGroup(DialogPtr dialog, short item, const ChoiceGroup &g) {
  // The item loop calls this as a condition with an empty branch: setting the buttons is the work,
  // and the result only stops the search at the group that owns the item.
  for (int i = 0; i < 3; i++)
    if (item == g.radios[i] || item == g.labels[i]) {
      setGroup(dialog, g, i + 1);
      return true;
    }
  return false;
}

// Lengths are kept in centimetres whatever the unit; only the shown number changes, so a stored
// 2.54 appears as 1 inch.
void showLength(DialogPtr dialog, short item, double cm, bool metric) {
  setItemReal(dialog, item, nullptr, metric ? cm : cm * kInchPerCm);
}

/* ---- The size list ---- */

Rect sizeListView(DialogPtr dialog) {
  // Item 6 covers the list and its scroll bar. The List Manager draws the bar outside the view, so
  // the view gives up that strip, while the filter tests clicks against the whole box.
  Rect view = itemRect(dialog, 6);
  view.right = (short)(view.right - kListBarWidth);
  return view;
}

int buildSizeList(DialogPtr dialog, const PlotConfig *c) {
  Rect view = sizeListView(dialog);
  Rect bounds = {0, 0, 0, 1};
  // Starts with one column, no rows and drawing off, so nothing is painted until LDoDraw below.
  // The cell width of 0 lets the List Manager take it from the view.
  gSizeList = LNew(&view, &bounds, Point{kListRowHeight, 0}, 0, dialog, 0, 0, 0, 1);
  if (allocFailed(gSizeList)) return 0;
  SetListSelectionFlags(gSizeList, kListSelFlags);
  for (int32_t i = 0; i < c->sizeCount && i < kPlotSizeNames; i++) {
    short row = LAddRow(1, (short)i, gSizeList);
    // A missing name still gets an empty row, because readOutputSettings takes row i to be size i.
    // Both loops stop at the same kPlotSizeNames limit for that reason.
    const char *name = c->sizeNames[i] ? c->sizeNames[i] : "";
    LSetCell(name, (short)std::strlen(name), Point{row, 0}, gSizeList);
    if (c->sizeSelected && c->sizeSelected[i]) LSetSelect(1, Point{row, 0}, gSizeList);
  }
  LDoDraw(1, gSizeList);
  return 1;
}

void disposeSizeList(void) {
  if (gSizeList) LDispose(gSizeList);
  gSizeList = nullptr;
}

// Takes list clicks for itself and adds the list to the window's redrawing; other events go on to
// dialogKeyFilter.
Boolean outputSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown) noteOptionKey(event);
  if (event->what == mouseDown && gSizeList) {
    Point local = event->where;
    GlobalToLocalWindow(dialog, &local);
    Rect box = itemRect(dialog, 6);  /* the list and its scroll bar */
    if (PtInRect(local, &box)) {
      LClick(local, event->modifiers, gSizeList);
      // LClick has already tracked the mouse until its release, so the event is blanked to keep
      // the dialog from handling the same click again.
      event->what = nullEvent;
      return 0;
    }
  }
  // The update is not used up here: it goes on to the common filter after the line and list are
  // drawn. The port is put back first.
  if (event->what == updateEvt && GetEventWindow(event) == (WindowPtr)dialog) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(dialog);
    drawItemBottomLine(dialog, 3);
    if (gSizeList) LUpdate(nullptr, gSizeList);
    SetPort(saved);
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

/* A number in an edit text: 1 and its value, else 0. */
int readNumber(DialogPtr dialog, short item, double *value) {
  Str255 text;
  getItemText(dialog, item, text);
  // On 0 the value is left unset, so a caller must not use it.
  if (!isRealText(text)) return 0;
  textToReal(text, value);
  return 1;
}

}  // namespace

/* ---------------------------------------------------------------- dialog 419 */

int initOutputSettings(DialogPtr dialog) {
  PlotConfig *c = config();
  if (!c) return 0;
  for (const OptionItem &o : kOptionItems) {
    // An option for which plotOption gives no address shows as off and is skipped again when the
    // dialog is read.
    uint8_t *b = plotOption(c, o.option);
    setCtlItemValue(dialog, o.item, b && *b ? 1 : 0);
  }
  bool metric = c->unitsMetric == 1;
  showLength(dialog, 21, c->labelSize, metric);
  showLength(dialog, 33, c->headerSize, metric);
  showLength(dialog, 24, c->gapX, metric);
  showLength(dialog, 25, c->gapY, metric);
  showLength(dialog, 56, c->markSize, metric);
  showLength(dialog, 57, c->distanceC, metric);
  showLength(dialog, 61, c->distanceB, metric);
  // Scales are stored as factors: 0.5 shows as 50, and readOutputSettings divides by 100 again.
  setItemReal(dialog, 27, nullptr, c->scaleX * 100);
  setItemReal(dialog, 29, nullptr, c->scaleY * 100);
  setRadioGroup(dialog, c->sizesTogether == 1 ? 4 : 5, 2, kSizesPair);
  setGroup(dialog, kNotchGroup, c->choiceA);
  setGroup(dialog, kOutlineGroup, c->choiceC);
  setGroup(dialog, kInnerGroup, c->choiceB);
  setRadioGroup(dialog, c->choiceAFlag == 1 ? 59 : 58, 2, kAreaPair);
  setRadioGroup(dialog, metric ? 22 : 23, 2, kUnitPair);
  SelectDialogItemText(dialog, 21, 0, 32767);

  if (gSvgSettingsMode) {
    setItemIndString(dialog, 3, 1005, kSvgSettingsTitle);
    // These items were filled above even though they are hidden, because readOutputSettings still
    // reads 27, 29, 32 and 33 and would refuse an empty number. The sizes pair 4 and 5 is not read
    // in this mode.
    for (short item : {31, 32, 33, 26, 27, 28, 29, 4, 5}) HideDialogItem(dialog, item);
    Str255 name;
    name[0] = 0;
    if (gCurPatDoc) getFileInfoName((*gCurPatDoc)->fileInfo, name);
    // Drops a ".pat" ending in upper or lower case, as OR with 0x20 folds the letters. For
    // "Dress.PAT" the length is 9, tail points at character 6, the dot, and the length becomes 5.
    // A name that is only ".pat" becomes empty, and OK then waits for a typed one.
    if (name[0] >= 4) {
      const unsigned char *tail = name + name[0] - 3;
      if (tail[0] == '.' && (tail[1] | 0x20) == 'p' && (tail[2] | 0x20) == 'a' &&
          (tail[3] | 0x20) == 't')
        name[0] = (unsigned char)(name[0] - 4);
    }
    translateChars(name[0], name + 1, 2);
    setItemText(dialog, 68, name);
  } else {
    HideDialogItem(dialog, 67);
    HideDialogItem(dialog, 68);
  }

  if (!refreshPlotSizes(gCurPlotConfig, 0)) return 0;
  // The pointer is taken from the handle again, so that the list is built from the record as
  // refreshPlotSizes left it.
  c = config();
  if (!buildSizeList(dialog, c)) return 0;
  /* The frames keep their boxes to themselves, so that clicks reach the items inside. */
  frameUserItems(dialog, kFrameItems, (short)(sizeof kFrameItems / sizeof kFrameItems[0]));
  return 1;
}

// Numbers, selection and the SVG name are checked before the first field is written, so input
// refused with a beep leaves the configuration as it was. A result of 0 keeps the dialog open.
int readOutputSettings(DialogPtr dialog) {
  PlotConfig *c = config();
  if (!c) return 0;
  double label, header, gapX, gapY, mark, distC, distB, scaleX, scaleY;
  if (!readNumber(dialog, 21, &label) || !readNumber(dialog, 33, &header) ||
      !readNumber(dialog, 24, &gapX) || !readNumber(dialog, 57, &distC) ||
      !readNumber(dialog, 61, &distB) || !readNumber(dialog, 27, &scaleX) ||
      !readNumber(dialog, 29, &scaleY)) {
    plainBeep();
    return 0;
  }
  if (!getItemReal(dialog, 25, nullptr, 0, 1, &gapY) ||
      !getItemReal(dialog, 56, nullptr, 0, 0, &mark)) {
    beepWithMessage(kBeepNotPositive);
    return 0;
  }
  scaleX /= 100;
  scaleY /= 100;
  // The button decides how the typed numbers are read, not the unit stored in the configuration,
  // which is only updated further down.
  bool metric = isCtlItemOn(dialog, 22);
  // The limits below are in centimetres, so inches are converted first: a distance of 4 inches
  // becomes 10.16 and fails the limit of 10.
  if (!metric) {
    label *= kCmPerInch;
    header *= kCmPerInch;
    gapX *= kCmPerInch;
    gapY *= kCmPerInch;
    mark *= kCmPerInch;
    distB *= kCmPerInch;
    distC *= kCmPerInch;
  }
  /* A scale of 0 would make every page infinitely long: a scale must be above 0. */
  if (scaleX <= 0 || scaleY <= 0) {
    beepWithMessage(kBeepNotPositive);
    return 0;
  }
  /* A hair above 3 for the inch conversion's rounding */
  if (label < 0 || header < 0 || gapX < 0 || gapY < 0 || mark > 3.0 + 1e-9 || distC < 0 ||
      distC > 10 || distB < 0 || distB > 10) {
    plainBeep();
    return 0;
  }
  if (mark < 0.1) {
    beepWithMessage(kBeepMarkTooSmall);
    return 0;
  }
  /* The selected sizes, one byte per row */
  int32_t rows = c->sizeCount > kPlotSizeNames ? kPlotSizeNames : c->sizeCount;
  // One cleared byte per row, at least one byte long. It belongs to this function, and each early
  // return below releases it, until the configuration takes it over at the end.
  uint8_t *selected = (uint8_t *)NewPtrClear(rows > 0 ? rows : 1);
  if (allocFailed(selected)) return 0;
  bool any = false;
  for (int32_t i = 0; i < rows; i++) {
    Cell cell = {(short)i, 0};
    // The first argument 0 asks about this one cell only; 1 would search onward for the next
    // selected cell and change the cell variable.
    if (gSizeList && LGetSelect(0, &cell, gSizeList)) {
      selected[i] = 1;
      any = true;
    }
  }
  // At least one size has to be selected. A configuration without sizes also ends here.
  if (!any) {
    DisposePtr((Ptr)selected);
    plainBeep();
    return 0;
  }
  Str255 svgName;
  if (gSvgSettingsMode) {
    getItemText(dialog, 68, svgName);
    if (svgName[0] == 0) {
      DisposePtr((Ptr)selected);
      plainBeep();
      return 0;
    }
  }
  /* Every value is good: store them. */
  if (gSvgSettingsMode) copyPStr(svgName, c->configName);
  // The buttons 4 and 5 are hidden in SVG mode, so the stored value is left alone there.
  if (!gSvgSettingsMode) c->sizesTogether = isCtlItemOn(dialog, 4) ? 1 : 0;
  c->labelSize = label;
  c->headerSize = header;
  c->gapX = gapX;
  c->gapY = gapY;
  c->markSize = mark;
  c->distanceC = distC;
  c->distanceB = distB;
  c->scaleX = scaleX;
  c->scaleY = scaleY;
  c->unitsMetric = metric ? 1 : 0;
  for (const OptionItem &o : kOptionItems) {
    uint8_t *b = plotOption(c, o.option);
    if (b) *b = isCtlItemOn(dialog, o.item) ? 1 : 0;
  }
  c->choiceA = groupChoice(dialog, kNotchGroup);
  c->choiceC = groupChoice(dialog, kOutlineGroup);
  c->choiceB = groupChoice(dialog, kInnerGroup);
  c->choiceAFlag = isCtlItemOn(dialog, 59) ? 1 : 0;
  /* The size names become copies of the rows, the selection the new block. */
  int32_t base = c->baseSize;
  char *names[kPlotSizeNames] = {};
  for (int32_t i = 0; i < rows; i++) {
    char text[256];
    // On entry the room in text, on return the bytes copied. The new block gets one byte more for
    // the closing zero.
    short len = 255;
    LGetCell(text, &len, Point{(short)i, 0}, gSizeList);
    names[i] = (char *)NewPtr(len + 1);
    // Releases the copies made so far and the selection; the old names are still in place because
    // they are cleared only after this loop.
    if (allocFailed(names[i])) {
      for (int32_t k = 0; k < i; k++) DisposePtr(names[k]);
      DisposePtr((Ptr)selected);
      return 0;
    }
    std::memcpy(names[i], text, (size_t)len);
    names[i][len] = 0;
  }
  // The old sizes go before the new blocks are stored, so the clearing cannot touch the new ones.
  // From here the configuration owns the names and the selection.
  clearPlotConfigSizes(c);
  for (int32_t i = 0; i < rows; i++) c->sizeNames[i] = names[i];
  c->sizeSelected = selected;
  c->sizeCount = rows;
  c->baseSize = base;
  return 1;
}

void runOutputSettings(DialogPtr dialog) {
  gOutputDlgConfirmed = 0;
  if (!initOutputSettings(dialog)) {
    disposeSizeList();
    return;
  }
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(outputSettingsFilter, &item);
    if (item == 1) {
      // When the read fails the loop simply goes on, so the user can correct the entry.
      if (readOutputSettings(dialog)) {
        // In SVG mode the edited configuration is not the document's, so the document is not
        // marked as changed.
        if (!gSvgSettingsMode) markCurDocModified();
        gOutputDlgConfirmed = 1;
        break;
      }
    } else if (item == 2) {
      gOutputDlgConfirmed = 0;
      break;
    } else if ((item >= 8 && item <= 18) || item == 32) {
      /* The dialog manager has turned the box over. With the option key every box of 8 to
         18 takes the opposite of the value the clicked one had. */
      if (item != 32 && optionKeyHeld()) {
        short value = isCtlItemOn(dialog, item) ? 1 : 0;
        for (short k = 8; k <= 18; k++) setCtlItemValue(dialog, k, value);
      }
    } else if (item == 4 || item == 5) {
      setRadioGroup(dialog, item, 2, kSizesPair);
    } else if (item == 22 || item == 23) {
      // Only the buttons change; the typed numbers stay and count in the new unit on OK. A 2.5
      // shown as centimetres is then read as 2.5 inches and stored as 6.35.
      setRadioGroup(dialog, item, 2, kUnitPair);
    } else if (item == 58 || item == 59) {
      setRadioGroup(dialog, item, 2, kAreaPair);
    } else if (clickInGroup(dialog, item, kNotchGroup) || clickInGroup(dialog, item, kOutlineGroup) ||
               clickInGroup(dialog, item, kInnerGroup)) {
    }
  }
  disposeSizeList();
}

long doOutputSettingsCmd(void) {
  traceCmd("doOutputSettingsCmd", 0, 0, 0, 0);
  if (!gCurPatDoc || !(*gCurPatDoc)->plotConfig) return 0;
  // The dialog works on gCurPlotConfig, so the document's configuration stands in for the current
  // one while it runs and the former one is put back afterwards. SVG mode is cleared so that a
  // setting left from an export has no effect.
  PlotConfig **saved = gCurPlotConfig;
  gSvgSettingsMode = 0;
  gCurPlotConfig = (*gCurPatDoc)->plotConfig;
  runModalDialog(kOutputSettingsDialogId, runOutputSettings);
  gCurPlotConfig = saved;
  return gOutputDlgConfirmed;
}

/* ---------------------------------------------------------------- dialog 421 */

namespace {

void showNamedFileItems(DialogPtr dialog, bool on) {
  for (short item : {13, 14}) {
    if (on) ShowDialogItem(dialog, item);
    else HideDialogItem(dialog, item);
  }
}

int32_t deviceChoice(DialogPtr dialog) {
  int32_t k = getPopupIndex(dialog, 11);
  // An index outside the device list falls back to the default device.
  if (k < 0 || k >= gPlotConfigCount) k = gPlotConfigDefault;
  return k;
}

void initPlotDeviceDialog(DialogPtr dialog) {
  // Static, which keeps kMaxPlotDevices strings of 256 bytes each off the stack; the count is cut
  // to that size below.
  static Str255 names[kMaxPlotDevices];
  int32_t n = gPlotConfigs ? gPlotConfigCount : 0;
  if (n > kMaxPlotDevices) n = kMaxPlotDevices;
  for (int32_t i = 0; i < n; i++) copyPStr(gPlotConfigs[i].devName, names[i]);
  MenuHandle menu = getItemPopupMenu(dialog, 11);
  if (!menu) {
    /* The devices' pop-up menu stands among the pop-ups while the dialog is up (without it the
       pop-up shows nothing and cannot open); runPlotDeviceDialog takes it away. */
    menu = GetMenu(kPlotDeviceMenuId);
    if (menu) InsertMenu(menu, hierMenu);
  }
  // Emptied first so that no earlier row is left among the devices: the pop-up's index is used
  // directly as the index into gPlotConfigs.
  if (menu) while (CountMItems(menu) > 0) DeleteMenuItem(menu, 1);
  fillPopupMenu(dialog, 11, names, (short)n, (short)gPlotConfigDefault);
  // Menu rows count from 1 and devices from 0, hence the added 1.
  checkPopupMenuItem(dialog, 11, (short)(gPlotConfigDefault + 1));
  setRadioGroup(dialog, 4, 2, kRangePair);
  const unsigned char empty[1] = {0};
  setItemText(dialog, 6, empty);
  setItemText(dialog, 7, empty);
  setCtlItemValue(dialog, 12, gDevUseFolder ? 1 : 0);
  showNamedFileItems(dialog, gDevUseFolder != 0);
  Str255 shown;
  copyPStr(gPlotFileName, shown);
  // Only the copy is translated for display; gPlotFileName keeps its own form until
  // applyPlotDeviceDialog replaces it.
  if (gCurPatDoc && !docHasNoFile(gCurPatDoc)) translateChars(shown[0], shown + 1, 2);
  setItemText(dialog, 14, shown);
}

// Carries the outcome to runPlotDeviceDialog, since the item procedure returns nothing.
int gDeviceDialogResult = 0;

void plotDeviceItems(DialogPtr dialog) {
  initPlotDeviceDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  int32_t shownDevice = deviceChoice(dialog);
  gDeviceDialogResult = 0;
  for (;;) {
    short item = 0;
    ModalDialog(prefsPopupFilter, &item);
    if (item == 1) {
      if (applyPlotDeviceDialog(dialog)) {
        gDeviceDialogResult = 1;
        break;
      }
    } else if (item == 2) {
      break;
    } else if (item == 4) {
      // Going back to all pages clears both page fields, while a click in either field turns the
      // range button on.
      setRadioGroup(dialog, 4, 2, kRangePair);
      const unsigned char empty[1] = {0};
      setItemText(dialog, 6, empty);
      setItemText(dialog, 7, empty);
    } else if (item == 5 || item == 6 || item == 7) {
      setRadioGroup(dialog, 5, 2, kRangePair);
    } else if (item == 12) {
      showNamedFileItems(dialog, isCtlItemOn(dialog, 12));  /* turned over by the dialog */
    } else if (item == 11) {
      int32_t k = deviceChoice(dialog);
      // Choosing the same device again changes nothing, so a box 12 the user has set by hand
      // survives. A different device brings in its own named-file setting.
      if (k != shownDevice) {
        shownDevice = k;
        uint8_t named = gPlotConfigs[k].devUseNamedFile;
        setCtlItemValue(dialog, 12, named ? 1 : 0);
        showNamedFileItems(dialog, named != 0);
      }
    }
  }
}

}  // namespace

// Name and page range are both checked before a global is written, so a refused entry leaves the
// earlier plot choices in force.
int applyPlotDeviceDialog(DialogPtr dialog) {
  Str255 name;
  getItemText(dialog, 14, name);
  bool named = isCtlItemOn(dialog, 12);
  // The name is checked only when it will be used, yet it is stored below in either case.
  if (named && !isValidFileName(name)) {
    errorMessage(kErrPlotFileName, name);
    return 0;
  }
  // These values stand when all pages are wanted; the fields are read only for a range.
  long first = 1, last = kAllPagesLast;
  if (!isCtlItemOn(dialog, 4)) {
    if (!getItemLong(dialog, 6, nullptr, 0, 0, &first) ||
        !getItemLong(dialog, 7, nullptr, 0, 0, &last)) {
      beepWithMessage(kBeepPageRange);
      return 0;
    }
    // Equal numbers are allowed: 4 and 4 select one page, 5 and 3 are refused.
    if (first > last) {
      plainBeep();
      return 0;
    }
  }
  gUseNamedPlotFile = named ? 1 : 0;
  translateChars(name[0], name + 1, 1);
  copyPStr(name, gPlotFileName);
  gFirstPage = (int32_t)first;
  gLastPage = (int32_t)last;
  if (gPlotConfigs && gPlotConfigCount > 0) applyPlotDevice(&gPlotConfigs[deviceChoice(dialog)]);
  return 1;
}

int runPlotDeviceDialog(void) {
  // Has to come before the dialog, because filling item 14 reads gPlotFileName.
  currentPlotFileName(gPlotFileName);
  gDeviceDialogResult = 0;
  runModalDialog(kPlotDeviceDialogId, plotDeviceItems);
  // The handle is fetched while the menu is still in the menu list. DeleteMenu only takes it off
  // that list, so DisposeMenu must follow to release the memory.
  if (MenuHandle menu = GetMenuHandle(kPlotDeviceMenuId)) {
    DeleteMenu(kPlotDeviceMenuId);
    DisposeMenu(menu);
  }
  return gDeviceDialogResult;
}
