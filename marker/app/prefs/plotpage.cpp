/*
 * plotpage.cpp: the plot output preference page (see plotpage.h).
 */
#include "marker/app/prefs/plotpage.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <tuple>

#include "marker/app/prefs/prefpages.h"
#include "marker/app/prefs/prefsfields.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "storage/commands/filedialogs.h"

// Runs the page that edits plot options together with a working copy of the device configurations,
// and writes both to the preference record when OK is accepted. doPlotPage loads gPlotPage and the
// items, loops on ModalDialog and passes clicks to plotPageClick. Besides the items, gPlotPage
// holds the copy, the marked and the shown index, the folder and the unit, and gRadios holds the
// button that is on in each radio group. Switching configurations stores the shown fields first
// with storePlotConfigItems, then loads the others. Lengths stay in centimetres and are converted
// through unitFactor.
PlotPageState gPlotPage;

namespace {

// The two tables are inverses and must change together: position 2 holds type 23, and
// kTypePosition gives 2 for type 23. If they disagreed, loading a configuration and pressing OK
// would alter its device type.
const short kPositionType[kDeviceCount] = {1,  23, 2,  3,  4,  5,  6,  7,  8,  9,  10,
                                           25, 11, 12, 13, 14, 15, 16, 26, 27, 28, 17,
                                           18, 19, 20, 21, 22, 24, 31, 29, 30, 32};
const short kTypePosition[kDeviceCount] = {1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                           14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 27,
                                           2,  28, 12, 19, 20, 21, 30, 31, 29, 32};

MrkPrefsRec *rec() { return *mrkPrefsH(); }

struct Check {
  short item;
  uint8_t MrkPrefsRec::*member;
};
// Loading and storing both walk this table, so one row ties an item to its flag in both
// directions. Flags Q, R, M, S and T are handled apart: Q by the radio items 80 and 79, the others
// by setPair and storePair.
const Check kChecks[] = {
    {8, &MrkPrefsRec::plotFlagA},   {9, &MrkPrefsRec::plotFlagB},  {10, &MrkPrefsRec::plotFlagC},
    {6, &MrkPrefsRec::plotFlagD},   {7, &MrkPrefsRec::plotFlagE},  {5, &MrkPrefsRec::plotFlagF},
    {23, &MrkPrefsRec::plotFlagG},  {24, &MrkPrefsRec::plotFlagH}, {25, &MrkPrefsRec::plotFlagI},
    {31, &MrkPrefsRec::plotFlagJ},  {30, &MrkPrefsRec::plotFlagK}, {26, &MrkPrefsRec::plotFlagL},
    {33, &MrkPrefsRec::plotFlagN},  {34, &MrkPrefsRec::plotFlagO}, {35, &MrkPrefsRec::plotFlagP},
    {32, &MrkPrefsRec::plotFlagV},  {46, &MrkPrefsRec::plotFlagW}, {112, &MrkPrefsRec::plotFlagX},
    {95, &MrkPrefsRec::plotFlagU}};

/* A radio group of three whose label items act as its buttons. */
struct Group {
  // A button's place in the row, counted from 1, is the stored choice, so the order matters: in
  // {67, 69, 68} item 69 stands for 2. A label sits at the index of its button; 0 means there is
  // no label to click.
  short buttons[3], labels[3];
  int32_t MrkPrefsRec::*member;
};
const Group kGroups[] = {{{52, 53, 54}, {0, 0, 0}, &MrkPrefsRec::plotChoiceD},
                         {{67, 69, 68}, {55, 57, 56}, &MrkPrefsRec::plotChoiceA},
                         {{72, 70, 71}, {60, 58, 59}, &MrkPrefsRec::plotChoiceC},
                         {{75, 73, 74}, {63, 61, 62}, &MrkPrefsRec::plotChoiceB}};

/* The option lengths with their limits in centimetres. */
struct Length {
  short item;
  double MrkPrefsRec::*member;
  // A limit counts only when its flag is set; the zeros in the other rows are fillers. Limits
  // apply after conversion: with inches shown, 3.9 in item 82 is 9.906 cm and passes the limit of
  // 10, while 4 is 10.16 cm and is refused.
  bool checkMin, checkMax;
  double lo, hi;
};
const Length kLengths[] = {{17, &MrkPrefsRec::plotValueA, true, false, 0, 0},
                           {27, &MrkPrefsRec::plotValueB, false, false, 0, 0},
                           {82, &MrkPrefsRec::plotValueF, true, true, 0, 10},
                           {78, &MrkPrefsRec::plotValueG, true, true, 0, 10},
                           {77, &MrkPrefsRec::plotValueE, true, true, 0.1, 3},
                           {115, &MrkPrefsRec::plotValueH, true, false, 0, 0}};
// Index 0 belongs to outputValueA and index 1 to outputValueB; the loops that pick the member by k
// rely on this order.
const short kConfigLengths[2] = {13, 15};
constexpr double kMaxConfigLength = 21470000;
const short kFrames[] = {45, 84, 85, 86, 109, 111, 102, 103};

PopupItemRec gDevicePopup[2];

/* Every radio group of the page with the item that is on. Groups C (70 to 72) and the pair 93,
   94 are check boxes kept as radio buttons, so that no two groups stand in one run of radio
   buttons; a click sets the group again. */
struct Radios {
  short items[3];
  // Kept apart from the items because the dialog manager may already have changed button values,
  // even in another group, when the page sees the click.
  short on;
};
Radios gRadios[] = {{{18, 19, 0}, 0},  {{52, 53, 54}, 0}, {{67, 69, 68}, 0}, {{72, 70, 71}, 0},
                    {{75, 73, 74}, 0}, {{80, 79, 0}, 0},  {{94, 93, 0}, 0},  {{92, 91, 0}, 0}};

// Reads the groups back from the items, so it has to run after loadOptions has set their values. A
// group with no button on falls back to its first item; the 0 in the third place of a pair is
// skipped.
void rememberPlotRadios(DialogPtr d) {
  for (Radios &r : gRadios) {
    r.on = r.items[0];
    for (short item : r.items)
      if (item && GetDialogItemValue(d, item)) r.on = item;
  }
}
void applyPlotRadios(DialogPtr d) {
  // Every group is rewritten, not just the clicked one, which undoes whatever the click did to its
  // neighbours.
  for (const Radios &r : gRadios)
    for (short item : r.items)
      if (item) setCtlItemValue(d, item, item == r.on);
}
/* The group of a radio button: true with the group's choice moved to it. */
bool choosePlotRadio(short item) {
  for (Radios &r : gRadios)
    for (short i : r.items)
      if (i && i == item) {
        // Only the remembered choice changes here; the items follow when the caller runs
        // applyPlotRadios.
        r.on = item;
        return true;
      }
  return false;
}

void showText(DialogPtr d, short item, const char *format, double v) {
  char c[64];
  snprintf(c, sizeof c, format, v);
  Str255 t;
  cStrToPStr(c, t);
  SetDialogItemText(d, item, t);
}

/* The item's number: false (nothing beeped) when the text is none. */
bool numberOf(DialogPtr d, short item, double *v) {
  Str255 t;
  GetDialogItemText(d, item, t);
  char c[256];
  pStrToCStr(t, c);
  return t[0] != 0 && parseNumberText(c, v);
}

bool refuse(DialogPtr d, short item) {
  prefsBeep();
  SelectDialogItemText(d, item, 0, 32767);
  return false;
}

// Centimetres per shown unit: stored lengths are divided by it for display and typed ones
// multiplied by it. The result depends on gPlotPage.metric at the moment of the call, which
// matters in switchPlotUnit.
double unitFactor() { return gPlotPage.metric ? 1.0 : 2.54; }

/* Pop-up 100: the names, a separator, then "New..." and "Use This One". */
short separatorEntry() { return (short)(gPlotPage.count + 1); }

void buildConfigMenu(DialogPtr d) {
  MenuHandle m = GetDialogItemPopupMenu(d, 100);
  if (!m) return;
  while (CountMItems(m) > 0) DeleteMenuItem(m, CountMItems(m));
  // AppendMenu treats characters such as '(', '/' and ';' as commands. The item is therefore added
  // with a plain letter and gets its real text from SetMenuItemText, which takes a configuration
  // name literally.
  const unsigned char aPlaceholder[] = {1, 'a'};
  for (int32_t i = 0; i < gPlotPage.count; i++) {
    AppendMenu(m, aPlaceholder);
    SetMenuItemText(m, CountMItems(m), gPlotPage.configs[i].configName);
  }
  // The '(' disables the entry and the '-' makes it a line. With 3 names the separator is entry 4,
  // "New..." 5 and "Use This One" 6, the numbering that choosePlotConfig works with.
  const unsigned char aSeparator[] = {2, '(', '-'};
  AppendMenu(m, aSeparator);
  for (short entry : {kNewConfigEntry, kUseConfigEntry}) {
    Str255 s;
    GetIndString(s, kMrkPrefsNameList, entry);
    AppendMenu(m, aPlaceholder);
    SetMenuItemText(m, CountMItems(m), s);
  }
  SetDialogItemMaximum(d, 100, CountMItems(m));
  // The check mark follows selected, the index that OK stores, while the pop-up's value follows
  // shown. They differ while the user looks at a configuration that is not the one in use.
  for (int32_t i = 0; i < gPlotPage.count; i++)
    SetItemMark(m, (short)(i + 1), i == gPlotPage.selected ? kPopupCheckChar : 0);
  SetDialogItemValue(d, 100, (short)(gPlotPage.shown + 1));
}

// The first button wins when both flags are set; when both are 0 the second is turned on but
// hidden. This function hides and does not show, so it needs the buttons visible when the page
// loads.
void setPair(DialogPtr d, short check, short first, short second, uint8_t a, uint8_t b) {
  const bool on = a || b;
  setCtlItemValue(d, check, on);
  setCtlItemValue(d, first, a != 0);
  setCtlItemValue(d, second, a == 0);
  if (!on) {
    HideDialogItem(d, first);
    HideDialogItem(d, second);
  }
}

// With the box on exactly one of the two flags becomes 1; with it off both become 0, whatever the
// hidden buttons say.
void storePair(DialogPtr d, short check, short first, uint8_t *a, uint8_t *b) {
  if (!isCtlItemOn(d, check)) {
    *a = *b = 0;
  } else {
    *a = isCtlItemOn(d, first) ? 1 : 0;
    *b = *a ? 0 : 1;
  }
}

// gPlotPage.metric must be set before this runs, since the unit buttons and the displayed lengths
// both depend on it.
void loadOptions(DialogPtr d) {
  MrkPrefsRec *r = rec();
  for (const Check &c : kChecks) setCtlItemValue(d, c.item, r->*c.member ? 1 : 0);
  setPair(d, 43, 94, 93, r->plotFlagR, r->plotFlagM);
  setPair(d, 89, 92, 91, r->plotFlagS, r->plotFlagT);
  for (const Group &g : kGroups)
    for (int k = 0; k < 3; k++) setCtlItemValue(d, g.buttons[k], r->*g.member == k + 1);
  setCtlItemValue(d, 80, r->plotFlagQ == 1);
  setCtlItemValue(d, 79, r->plotFlagQ != 1);
  setCtlItemValue(d, 18, gPlotPage.metric);
  setCtlItemValue(d, 19, !gPlotPage.metric);
  rememberPlotRadios(d);
  for (const Length &l : kLengths) showText(d, l.item, "%2.1f", r->*l.member / unitFactor());
}

/* The check box was turned over: its pair shows with the first button on, or hides. */
void showPairOf(DialogPtr d, short check, short on, short off) {
  if (isCtlItemOn(d, check)) {
    ShowDialogItem(d, on);
    ShowDialogItem(d, off);
    // The callers pass 93 and 91 as the button to turn on, so a pair that was just switched on
    // stores plotFlagM or plotFlagT unless the user picks the other button.
    choosePlotRadio(on);
    applyPlotRadios(d);
  } else {
    HideDialogItem(d, on);
    HideDialogItem(d, off);
  }
}

// gPlotPage.folder takes the path as the chooser returned it, and item 105 only a converted copy
// for reading. The configuration itself receives the folder in storePlotConfigItems; a cancelled
// chooser changes nothing.
void chooseOutputFolder(DialogPtr d) {
  Str255 path;
  short vol = 0;
  long dir = 0;
  if (!askFileOrFolder(path, &vol, &dir, true)) return;
  copyPStr(path, gPlotPage.folder);
  Str255 shown;
  folderPathForDisplay(path, shown);
  SetDialogItemText(d, 105, shown);
  invalItem(d, 108);
}

bool folderTextEmpty(DialogPtr d) {
  Str255 t;
  GetDialogItemText(d, 105, t);
  return t[0] == 0;
}

}  // namespace

short deviceTypeOfPosition(short position) {
  return position >= 1 && position <= kDeviceCount ? kPositionType[position - 1] : 0;
}

short devicePositionOfType(short type) {
  return type >= 1 && type <= kDeviceCount ? kTypePosition[type - 1] : 0;
}

void showPlotUnitLabel(DialogPtr d) {
  setItemIndString(d, 116, kUnitLabelList, gPlotPage.metric ? kUnitLabelMetric : kUnitLabelInch);
}

// Overwrites the items and gPlotPage.folder from configs[shown], so edits worth keeping must be
// stored first. The device pop-up table has to be set up by then, because its choice is set and
// redrawn at the end.
void loadPlotConfigItems(DialogPtr d) {
  const MrkPlotConfigRec &c = gPlotPage.configs[gPlotPage.shown];
  showText(d, 13, "%3.3f", c.outputValueA / unitFactor());
  showText(d, 15, "%3.3f", c.outputValueB / unitFactor());
  // The scale is a factor in the configuration and a percentage on the page: 1.25 shows as 125.0,
  // and storing divides by 100 again.
  showText(d, 21, "%2.1f", c.outputScale * 100);
  setCtlItemValue(d, 87, c.outputFlagA ? 1 : 0);
  setCtlItemValue(d, 88, c.outputFlagB ? 1 : 0);
  showText(d, 40, "%2.1f", c.outputValueC);
  showText(d, 41, "%2.1f", c.outputValueD);
  setItemLong(d, 49, c.outputLongA);
  setItemLong(d, 50, c.outputLongB);
  setCtlItemValue(d, 96, c.outputFlagC ? 1 : 0);
  setCtlItemValue(d, 110, c.outputFlagD ? 1 : 0);
  setCtlItemValue(d, 108, c.outputFlagE ? 1 : 0);
  SetDialogItemText(d, 98, c.outputExtension);
  copyPStr(c.outputFolder, gPlotPage.folder);
  Str255 shown;
  folderPathForDisplay(gPlotPage.folder, shown);
  SetDialogItemText(d, 105, shown);
  gDevicePopup[0].choice = devicePositionOfType(c.deviceType);
  // Position 0 means a type outside 1 to 32; the pop-up then falls back to its first entry.
  if (gDevicePopup[0].choice == 0) gDevicePopup[0].choice = 1;
  redrawPopupItem(d, 28);
}

// Checks all numbers and the extension in local variables before touching the configuration, so a
// refusal leaves the copy as it was. On a bad item refuse beeps, selects its text and returns
// false, which becomes the 0 returned here.
int storePlotConfigItems(DialogPtr d) {
  double lengths[2], scale, c, dd, la, lb;
  for (int k = 0; k < 2; k++) {
    if (!numberOf(d, kConfigLengths[k], &lengths[k]) || lengths[k] < 0 ||
        lengths[k] > kMaxConfigLength)
      return refuse(d, kConfigLengths[k]);
  }
  if (!numberOf(d, 21, &scale) || scale < 0) return refuse(d, 21);
  if (!numberOf(d, 40, &c) || c < 0) return refuse(d, 40);
  if (!numberOf(d, 41, &dd) || dd < 0) return refuse(d, 41);
  if (!numberOf(d, 49, &la) || la < 0) return refuse(d, 49);
  if (!numberOf(d, 50, &lb) || lb < 0) return refuse(d, 50);
  Str255 ext;
  GetDialogItemText(d, 98, ext);
  if (!isPlainFileName(ext)) {
    refuse(d, 98);
    doMessage(kMsgBadFileNameText);
    return 0;
  }
  MrkPlotConfigRec &cfg = gPlotPage.configs[gPlotPage.shown];
  /* A length the user left as shown keeps its stored value: the text is rounded. */
  for (int k = 0; k < 2; k++) {
    double &member = k == 0 ? cfg.outputValueA : cfg.outputValueB;
    char shown[64];
    // Example in inches: a stored 10 cm shows as 3.937. Multiplying that back would give 9.99998,
    // but the typed number equals the re-parsed display text, so the 10 stays.
    snprintf(shown, sizeof shown, "%3.3f", member / unitFactor());
    double again = 0;
    parseNumberText(shown, &again);
    if (again != lengths[k]) member = lengths[k] * unitFactor();
  }
  cfg.outputScale = scale / 100;
  cfg.outputFlagA = isCtlItemOn(d, 87) ? 1 : 0;
  cfg.outputFlagB = isCtlItemOn(d, 88) ? 1 : 0;
  cfg.outputValueC = c;
  cfg.outputValueD = dd;
  // A fraction is dropped, not rounded: 2.9 is stored as 2.
  cfg.outputLongA = (int32_t)trunc(la);
  cfg.outputLongB = (int32_t)trunc(lb);
  cfg.outputFlagC = isCtlItemOn(d, 96) ? 1 : 0;
  cfg.outputFlagD = isCtlItemOn(d, 110) ? 1 : 0;
  cfg.outputFlagE = isCtlItemOn(d, 108) ? 1 : 0;
  copyPStr(ext, cfg.outputExtension);
  copyPStr(gPlotPage.folder, cfg.outputFolder);
  // A choice outside the table gives type 0, and the stored type is then left alone.
  if (short type = deviceTypeOfPosition(gDevicePopup[0].choice)) cfg.deviceType = (uint8_t)type;
  return 1;
}

// The order counts: the copy and the unit come first because the later steps read them, and the
// pop-up table is set up before loadPlotConfigItems redraws it.
void loadPlotPage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  gPlotPage.count = r->configCount;
  copyPlotConfigs(r->configs, gPlotPage.configs, r->configCount);
  gPlotPage.selected = gPlotPage.shown = r->configIndex;
  gPlotPage.metric = r->plotUnitsMetric == 1;
  // If this table is still installed from an earlier load, it is released before its entries are
  // overwritten with a new menu.
  if (gCurPopupTable == gDevicePopup) disposePopupItems();
  gDevicePopup[0] = PopupItemRec{28, kDeviceMenuId, GetMenu(kDeviceMenuId), 1};
  gDevicePopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(d, gDevicePopup);
  buildConfigMenu(d);
  loadOptions(d);
  showPlotUnitLabel(d);
  loadPlotConfigItems(d);
  SetDialogItemProc(d, 29, drawItemLine);
  // These items are check boxes in the template; the drawing procedure makes them look like the
  // radio buttons they act as.
  for (short item : {70, 71, 72, 93, 94}) SetDialogItemProc(d, item, drawRadioItem);
}

// Option lengths are checked into values, then the shown configuration is checked and stored into
// the page's copy. The record is written only after both succeed, so a refusal leaves it
// untouched.
int storePlotPage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  double values[sizeof kLengths / sizeof kLengths[0]];
  int k = 0;
  for (const Length &l : kLengths) {
    double v;
    if (!numberOf(d, l.item, &v)) return refuse(d, l.item);
    /* A length left as shown keeps its stored value, so a rounded text changes nothing. */
    char shown[64];
    snprintf(shown, sizeof shown, "%2.1f", r->*l.member / unitFactor());
    double again = 0;
    parseNumberText(shown, &again);
    const double cm = again == v ? r->*l.member : v * unitFactor();
    if ((l.checkMin && cm < l.lo) || (l.checkMax && cm > l.hi)) return refuse(d, l.item);
    values[k++] = cm;
  }
  if (!storePlotConfigItems(d)) return 0;
  k = 0;
  for (const Length &l : kLengths) r->*l.member = values[k++];
  for (const Check &c : kChecks) r->*c.member = isCtlItemOn(d, c.item) ? 1 : 0;
  storePair(d, 43, 94, &r->plotFlagR, &r->plotFlagM);
  storePair(d, 89, 92, &r->plotFlagS, &r->plotFlagT);
  for (const Group &g : kGroups)
    for (int b = 0; b < 3; b++)
      if (isCtlItemOn(d, g.buttons[b])) r->*g.member = b + 1;
  r->plotFlagQ = isCtlItemOn(d, 80) ? 1 : 0;
  r->plotUnitsMetric = gPlotPage.metric ? 1 : 0;
  copyPlotConfigs(gPlotPage.configs, r->configs, gPlotPage.count);
  r->configCount = gPlotPage.count;
  // The marked configuration is stored, not the one on view: looking at another one and pressing
  // OK does not switch to it.
  r->configIndex = gPlotPage.selected;
  gPrefsChanged = 1;
  return 1;
}

void switchPlotUnit(DialogPtr d, Boolean metric) {
  if (metric == gPlotPage.metric) return;
  MrkPrefsRec *r = rec();
  for (const Length &l : kLengths) {
    double v;
    // Text that is no number is left as typed; OK will refuse it later.
    if (!numberOf(d, l.item, &v)) continue;
    char shown[64];
    snprintf(shown, sizeof shown, "%2.1f", r->*l.member / unitFactor());
    double again = 0;
    parseNumberText(shown, &again);
    /* An untouched length is shown again from its stored value, not from its rounded text. */
    const double cm = again == v ? r->*l.member : v * unitFactor();
    // unitFactor still answers for the old unit at this point, so the new unit's divisor is
    // written out.
    showText(d, l.item, "%2.1f", metric ? cm : cm / 2.54);
  }
  const MrkPlotConfigRec &c = gPlotPage.configs[gPlotPage.shown];
  for (int k = 0; k < 2; k++) {
    double v;
    if (!numberOf(d, kConfigLengths[k], &v)) continue;
    const double stored = k == 0 ? c.outputValueA : c.outputValueB;
    char shown[64];
    snprintf(shown, sizeof shown, "%3.3f", stored / unitFactor());
    double again = 0;
    parseNumberText(shown, &again);
    const double cm = again == v ? stored : v * unitFactor();
    showText(d, kConfigLengths[k], "%3.3f", metric ? cm : cm / 2.54);
  }
  // Set only after both loops, because reading the old numbers needs the old unit.
  gPlotPage.metric = metric;
  choosePlotRadio(metric ? 18 : 19);
  applyPlotRadios(d);
  showPlotUnitLabel(d);
}

void choosePlotConfig(DialogPtr d, short entry) {
  const short sep = separatorEntry();
  if (entry >= 1 && entry < sep) {
    const int32_t chosen = entry - 1;
    if (chosen != gPlotPage.shown) {
      // The fields on view must go into their configuration before others replace them. If an item
      // is refused, the pop-up is put back on the configuration still shown.
      if (!storePlotConfigItems(d)) {
        SetDialogItemValue(d, 100, (short)(gPlotPage.shown + 1));
        return;
      }
      gPlotPage.shown = chosen;
      loadPlotConfigItems(d);
    }
  } else if (entry == sep + 1) {
    if (gPlotPage.count >= kMrkMaxPlotConfigs) {
      prefsBeep();
    } else {
      Str255 name;
      name[0] = 0;
      /* The page goes into the new configuration; the shown one keeps what it had. */
      static MrkPlotConfigRec kept;
      MrkPlotConfigRec &shown = gPlotPage.configs[gPlotPage.shown];
      copyPlotConfig(&shown, &kept);
      // The conditions run in order: a cancelled prompt or an empty name ends the attempt before
      // anything is stored. storePlotConfigItems can write only to the shown configuration, hence
      // the saved copy in kept.
      if (askForText(kConfigNamePrompt, name) && name[0] != 0 && storePlotConfigItems(d)) {
        MrkPlotConfigRec &n = gPlotPage.configs[gPlotPage.count];
        copyPlotConfig(&shown, &n);
        copyPStr(name, n.configName);
        copyPlotConfig(&kept, &shown);
        // With 3 configurations the new one takes index 3 and the count becomes 4. The items need
        // no reload, as they already show what was just stored.
        gPlotPage.shown = gPlotPage.count++;
      }
    }
  } else if (entry == sep + 2) {
    gPlotPage.selected = gPlotPage.shown;
    invalWindowPort(d);
  }
  buildConfigMenu(d);
}

// Refusing the marked configuration guarantees that selected still names an existing entry
// afterwards. Unsaved edits of the deleted one are dropped with it.
void deletePlotConfig(DialogPtr d) {
  if (gPlotPage.count <= 1 || gPlotPage.shown == gPlotPage.selected) {
    prefsBeep();
    return;
  }
  const int32_t gone = gPlotPage.shown;
  for (int32_t i = gone; i + 1 < gPlotPage.count; i++)
    copyPlotConfig(&gPlotPage.configs[i + 1], &gPlotPage.configs[i]);
  gPlotPage.count--;
  // Entries behind the gap moved down by one. With 4 configurations, shown 1 and selected 3, the
  // old entry 3 now sits at 2, so selected becomes 2 and the page returns to it.
  if (gPlotPage.selected > gone) gPlotPage.selected--;
  gPlotPage.shown = gPlotPage.selected;
  buildConfigMenu(d);
  loadPlotConfigItems(d);
}

void drawPlotFrames(DialogPtr d) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(d);
  PenNormal();
  for (short item : kFrames) drawItemFrame(d, item);
  SetPort(saved);
}

Boolean plotPageFilter(DialogPtr d, EventRecord *event, short *itemHit) {
  // Mouse clicks go to the pop-up handler first; when it takes the click, ModalDialog returns with
  // the item it reported. On updates the frames are drawn and the event still passes on to
  // alertFilter.
  if (event->what == mouseDown && popupItemClick(d, event, itemHit)) return true;
  if (event->what == updateEvt) drawPlotFrames(d);
  return alertFilter(d, event, itemHit);
}

void plotPageClick(DialogPtr d, short item) {
  /* The labels beside the buttons of three groups act as the buttons. */
  for (const Group &g : kGroups)
    for (int k = 0; k < 3; k++)
      if (g.labels[k] && item == g.labels[k]) item = g.buttons[k];
  // Must come before choosePlotRadio, which also knows 18 and 19 but would move the button without
  // converting the lengths.
  if (item == 18 || item == 19) {
    switchPlotUnit(d, item == 18);
    return;
  }
  if (choosePlotRadio(item)) {
    applyPlotRadios(d);
    return;
  }
  switch (item) {
    case 43: showPairOf(d, 43, 93, 94); break;
    case 89: showPairOf(d, 89, 91, 92); break;
    case 106: chooseOutputFolder(d); break;
    case 107:
      // Removing the folder also turns box 108 off, keeping the rule that the box cannot be on
      // without a folder.
      setCtlItemValue(d, 108, 0);
      gPlotPage.folder[0] = 0;
      SetDialogItemText(d, 105, gPlotPage.folder);
      break;
    case 108:
      /* Without a folder the box cannot be switched: the click is taken back. */
      if (folderTextEmpty(d)) toggleCtlItem(d, 108);
      break;
    case 28: drawPlotFrames(d); break;
    case 100:
      choosePlotConfig(d, GetDialogItemValue(d, 100));
      drawPlotFrames(d);
      break;
    case 101:
      deletePlotConfig(d);
      drawPlotFrames(d);
      break;
    default: break;  /* check boxes: the dialog manager turned them over */
  }
}

// Cancel needs no undo, since the edits live in the items and gPlotPage, and the record is written
// only by a successful storePlotPage. Both ways out release the pop-up table.
short doPlotPage(DialogPtr d) {
  loadPlotPage(d);
  showDialogWindow(d);
  short result = 0;
  for (;;) {
    short hit = 0;
    ModalDialog(plotPageFilter, &hit);
    if (hit == 1) {
      if (storePlotPage(d)) {
        result = 1;
        break;
      }
    } else if (hit == 2) {
      gPrefsChanged = 0;
      break;
    } else if (hit > 0) {
      plotPageClick(d, hit);
    }
  }
  disposePopupItems();
  return result;
}
