/*
 * prefpages.cpp: the general, units, fonts, costing folder, cut file and picture preference
 * pages (see prefpages.h).
 */
#include "marker/app/prefs/prefpages.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <tuple>

#include "marker/app/palette/mrkstatus.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/prefs/bufdialog.h"
#include "marker/app/prefs/mrkprefsdlg.h"
#include "marker/app/prefs/plotpage.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrktools.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/ospaths.h"
#include "storage/files/filenames.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "storage/commands/filedialogs.h"

// Fills preference pages from the marker's record, checks what the user typed and writes it back
// on OK. A page has a load and a store function, and runPage is the modal loop they share. The
// general, units and fonts pages describe their fields in gPage.table; the costing, cut file and
// picture pages handle items directly and hold a chosen folder in gPage.folder until OK. gPage
// serves them all, so one page runs at a time and its load comes first. installMrkPrefsPages
// enters the pages in gMrkPrefsPages and hooks the preference commands.
uint8_t gPicturePageConfirmed = 0;
// A Pascal string set by storePicturePage, with a trailing .jpg or .bmp already removed.
unsigned char gPictureName[256] = {0};

namespace {

void noPictureName(StringPtr name) { name[0] = 0; }
double noCutLength(void) { return 0; }

}  // namespace

// Both hooks start with a stand-by function that gives an empty name or a length of 0. The pages
// call them without a null test, so a hook must not be set to null.
void (*gMrkPictureFileNameHook)(StringPtr name) = noPictureName;
double (*gMrkPlacedCutLengthHook)(void) = noCutLength;

namespace {

MrkPrefsRec *rec() { return *mrkPrefsH(); }

void formatWith(const char *format, double v, StringPtr text) {
  char c[64];
  snprintf(c, sizeof c, format, v);
  cStrToPStr(c, text);
}
void format21(double v, StringPtr t) { formatWith("%2.1f", v, t); }
void format32(double v, StringPtr t) { formatWith("%3.2f", v, t); }
void format52(double v, StringPtr t) { formatWith("%5.2f", v, t); }

void setItemPText(DialogPtr d, short item, ConstStringPtr t) { SetDialogItemText(d, item, t); }
void getItemPText(DialogPtr d, short item, StringPtr t) { GetDialogItemText(d, item, t); }

void setUnitLabel(DialogPtr d, short item, bool metric) {
  setItemIndString(d, item, kUnitLabelList, metric ? kUnitLabelMetric : kUnitLabelInch);
}

/* The field table with the radio choices the page loop keeps: a click on a button switches
   its group alone (the dialog manager would clear the neighbouring groups too). */
struct PageState {
  // Holds raw pointers into the record, so the describe functions build it again for the load and
  // again for the store instead of keeping it.
  PrefsFieldTable table;
  short choice[kMaxPrefsRadioGroups];  /* the item that is on per group, 0 for none */
  // Filled by the load functions of the costing, cut file and picture pages and changed by
  // chooseFolderInto. The record gets it only on OK, so Cancel needs no undo.
  unsigned char folder[256];           /* working copy of a folder path */
};
PageState gPage;

// Takes the choices from the items, so it has to follow loadFieldTable. A group with no button on
// is remembered as 0, and radioClick then leaves all its buttons off.
void rememberRadios(DialogPtr d, const PrefsFieldTable &t, short *choice) {
  for (int32_t g = 0; g < t.radioGroupCount; g++) {
    choice[g] = 0;
    for (int32_t b = 0; b < t.groups[g].buttonCount; b++)
      if (GetDialogItemValue(d, t.groups[g].buttonItems[b])) choice[g] = t.groups[g].buttonItems[b];
  }
}

/* A click on a radio button of the table: that group takes the button, every other group
   keeps its own. True when the item was a button of a group. */
bool radioClick(DialogPtr d, const PrefsFieldTable &t, short *choice, short item) {
  bool found = false;
  for (int32_t g = 0; g < t.radioGroupCount; g++)
    for (int32_t b = 0; b < t.groups[g].buttonCount; b++)
      if (t.groups[g].buttonItems[b] == item) {
        choice[g] = item;
        found = true;
      }
  if (!found) return false;
  // All groups are set again from their remembered choices, because the dialog manager may have
  // cleared buttons in a neighbouring group before the click arrived here.
  for (int32_t g = 0; g < t.radioGroupCount; g++)
    for (int32_t b = 0; b < t.groups[g].buttonCount; b++)
      SetDialogItemValue(d, t.groups[g].buttonItems[b], t.groups[g].buttonItems[b] == choice[g]);
  return true;
}

// Items and pointers are parallel arrays sharing one count. Nothing checks their size here, so a
// page must not add more fields than the table has room for.
void addCheck(PrefsFieldTable *t, short item, uint8_t *member) {
  t->checkItems[t->checkCount] = item;
  t->checkPtrs[t->checkCount++] = member;
}
void addRadio(PrefsFieldTable *t, int16_t *member, std::initializer_list<short> items,
              std::initializer_list<int16_t> values) {
  // Items and values are paired by position and must be equally long, as the value iterator is not
  // checked. For the units, {13, 12} with {1, 2} makes item 13 store 1 and item 12 store 2.
  PrefsRadioGroup &g = t->groups[t->radioGroupCount++];
  g.buttonCount = 0;
  auto v = values.begin();
  for (short item : items) {
    g.buttonItems[g.buttonCount] = item;
    g.buttonValues[g.buttonCount++] = *v++;
  }
  g.valuePtr = member;
}
// Returns the entry at the same index as the item and pointer just added, so that the caller can
// set its scale, limits or formatter.
PrefsFieldEntry &addReal(PrefsFieldTable *t, short item, double *member) {
  t->realItems[t->realCount] = item;
  t->realPtrs[t->realCount] = member;
  return t->realEntries[t->realCount++];
}
PrefsFieldEntry &addLong(PrefsFieldTable *t, short item, int32_t *member) {
  t->longItems[t->longCount] = item;
  t->longPtrs[t->longCount] = member;
  return t->longEntries[t->longCount++];
}

// Must open every description: the add functions append, so without the clearing a second load
// would list the fields twice.
void startTable(PrefsFieldTable *t) {
  clearFieldTable(t);
  initFieldEntries(t->longEntries, kMaxPrefsNumberFields);
  initFieldEntries(t->realEntries, kMaxPrefsNumberFields);
  t->lineItemProc = t->frameItemProc = nullptr;
}

/* A text item read as a number; 0 (beeped) when it is none. */
bool readNumber(DialogPtr d, short item, double *v) {
  Str255 text;
  getItemPText(d, item, text);
  char c[256];
  pStrToCStr(text, c);
  // Empty text is refused before parsing, so a blank field cannot pass as a number.
  if (text[0] == 0 || !parseNumberText(c, v)) {
    prefsBeep();
    return false;
  }
  return true;
}

// Draws in the dialog's own port and then restores both the pen and the previous port, so that a
// grey pattern does not reach later drawing.
void frameItems(DialogPtr d, std::initializer_list<short> items, bool grey) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(d);
  PenNormal();
  if (grey) {
    Pattern g;
    GetQDGlobalsGray(&g);
    PenPat(&g);
  }
  for (short item : items) drawItemFrame(d, item);
  PenNormal();
  SetPort(saved);
}

/* The modal loop of a page: OK runs store until it lets the page close, Cancel leaves. The
   dialog manager has already turned a clicked check box over and chosen a clicked radio button
   when click sees the item. */
short runPage(DialogPtr d, ModalFilterProcPtr filter, int (*store)(DialogPtr),
              void (*click)(DialogPtr, short)) {
  showDialogWindow(d);
  for (;;) {
    short hit = 0;
    ModalDialog(filter, &hit);
    if (hit == 1) {
      // A store function that returns 0 has already beeped or shown a message; the loop simply
      // goes on with the user's text still in the items.
      if (store(d)) return 1;
    } else if (hit == 2) {
      gPrefsChanged = 0;
      return 0;
    } else if (hit > 0 && click) {
      click(d, hit);
    }
  }
}

// Expects the part before the first dot, without a length byte, and ignores case. COM and LPT
// count only with one digit from 1 to 9, so "com1" is a device name while "COM0" and "COM10" are
// not.
bool isDeviceName(const unsigned char *s, int n) {
  static const char *const kNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  char base[16];
  if (n <= 0 || n >= (int)sizeof base) return false;
  for (int i = 0; i < n; i++) base[i] = (char)toupper(s[i]);
  base[n] = 0;
  for (const char *z : kNames)
    if (strcmp(base, z) == 0) return true;
  return n == 4 && (strncmp(base, "COM", 3) == 0 || strncmp(base, "LPT", 3) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

Boolean isPlainFileName(ConstStringPtr name) {
  const int n = name[0];
  // An empty name passes, which lets the extension and picture name fields stay blank. A caller
  // that needs a name has to test for that itself.
  if (n == 0) return 1;
  if (!isValidFileName(name)) return 0;
  for (int i = 1; i <= n; i++)
    if (name[i] < 32 || name[i] == 127) return 0;
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..".
  if (n >= 2 && memmem(name + 1, n, "..", 2)) return 0;
  if (n == 1 && name[1] == '.') return 0;
  /* A device name counts with any extension after it ("CON.txt"). */
  int base = 0;
  while (base < n && name[base + 1] != '.') base++;
  while (base > 0 && name[base] == ' ') base--;
  // For "CON .txt" the base first ends before the dot at length 4, and dropping the space makes it
  // 3, so the name is refused. For ".txt" the base is 0 long and no device name matches.
  return !isDeviceName(name + 1, base);
}

// The conversion works on the copy in shown. The pages keep the original path in gPage.folder and
// read the displayed text back only to see whether it is empty.
void folderPathForDisplay(ConstStringPtr path, StringPtr shown) {
  copyPStr(path, shown);
  macPathToWinPath(shown[0], shown + 1);
  translateChars(shown[0], shown + 1, kToHostChars);
}

/* ---- General ---- */

void describeGeneralPage(PrefsFieldTable *t) {
  // The table built here points straight at members of the record, so a successful storeFieldTable
  // changes the preferences themselves.
  MrkPrefsRec *r = rec();
  startTable(t);
  addRadio(t, &r->units, {13, 12}, {1, 2});
  addCheck(t, 16, &r->scrollWithoutPause);
  addCheck(t, 19, &r->generalFlagB);
  addCheck(t, 15, &r->checkOverlapWhileDragging);
  addCheck(t, 18, &r->warnUngradedGarment);
  addCheck(t, 20, &r->checkPlacementBeforeOutput);
  addCheck(t, 21, &r->warnUnplacedBeforeOutput);
  addCheck(t, 17, &r->generalFlagD);
  PrefsFieldEntry &e = addLong(t, 14, &r->autoSaveSeconds);
  e.scale = 60;
  e.formatter = format21;
  // The interval is a time, not a length, so unit conversion is switched off for it; 0 is accepted
  // as an entry.
  e.allowZero = 1;
  e.noUnitConversion = 1;
  t->lineItemProc = drawItemLine;
  t->lineItems[t->lineItemCount++] = 4;
  t->frameItemProc = drawItemFrame;
  t->frameItems[t->frameItemCount++] = 22;
}

void loadGeneralPage(DialogPtr d) {
  describeGeneralPage(&gPage.table);
  loadFieldTable(d, &gPage.table, true);
  MrkPrefsRec *r = rec();
  setItemPText(d, 24, r->plotTextLine1);
  setItemPText(d, 25, r->plotTextLine2);
  setItemPText(d, 26, r->plotTextLine3);
  setItemPText(d, 27, r->plotTextLine4);
  installItemFrames(d, &gPage.table);
  rememberRadios(d, gPage.table, gPage.choice);
  SelectDialogItemText(d, 14, 0, 32767);
}

// The field table comes first because it can refuse; the four text lines are copied only after it
// has accepted, and they are not checked.
int storeGeneralPage(DialogPtr d) {
  describeGeneralPage(&gPage.table);
  uint8_t changed = 0;
  if (!storeFieldTable(d, &gPage.table, true, &changed)) return 0;
  /* The plot text lines are kept as typed; the plot writers clean them for their devices. */
  MrkPrefsRec *r = rec();
  getItemPText(d, 24, r->plotTextLine1);
  getItemPText(d, 25, r->plotTextLine2);
  getItemPText(d, 26, r->plotTextLine3);
  getItemPText(d, 27, r->plotTextLine4);
  gPrefsChanged = 1;
  return 1;
}

namespace {
void generalClick(DialogPtr d, short item) {
  radioClick(d, gPage.table, gPage.choice, item);
}
}  // namespace

short doGeneralPage(DialogPtr d) {
  loadGeneralPage(d);
  return runPage(d, alertFilter, storeGeneralPage, generalClick);
}

/* ---- Units and new-marker defaults ---- */

void describeUnitsPage(PrefsFieldTable *t) {
  // Shared by load and store, so both sides agree on the items, scales and limits. The unit itself
  // is not in this table; both callers pass it to the table functions separately.
  MrkPrefsRec *r = rec();
  startTable(t);
  addRadio(t, &r->paramChoice, {17, 18, 19, 20}, {0, 1, 2, 3});
  addRadio(t, &r->numberAcrossSizes, {41, 42}, {0, 1});
  addRadio(t, &r->letterNumbers, {44, 45}, {0, 1});
  addReal(t, 15, &r->paramValue1).scale = 10;
  PrefsFieldEntry &v2 = addReal(t, 21, &r->paramValue2);
  v2.scale = 1000;
  v2.noUnitConversion = 1;
  // The third value of a row tells whether the number is a length that follows the unit. The rows
  // for items 23 and 25 are false and keep their number in either unit; the other five are
  // converted.
  for (auto [item, member, convert] :
       {std::tuple{short(23), &r->paramValue7, false}, {short(25), &r->paramValue8, false},
        {short(27), &r->paramValue3, true}, {short(29), &r->paramValue4, true},
        {short(31), &r->paramValue6, true}, {short(34), &r->defaultBuffer, true},
        {short(51), &r->paramValue5, true}}) {
    PrefsFieldEntry &e = addReal(t, item, member);
    e.allowZero = 1;
    e.noUnitConversion = convert ? 0 : 1;
  }
  // Runs after all the number fields are added, so it also covers items 15 and 21 from above. Item
  // 34, the default buffer, gets two decimals and the rest one.
  for (int32_t i = 0; i < t->realCount; i++)
    t->realEntries[i].formatter = t->realItems[i] == 34 ? format32 : format21;
  t->lineItemProc = drawItemLine;
  t->lineItems[t->lineItemCount++] = 4;
  t->lineItems[t->lineItemCount++] = 39;
}

void loadUnitsPage(DialogPtr d) {
  describeUnitsPage(&gPage.table);
  // This page follows the unit preference in the record, and storeUnitsPage reads the same member,
  // so the numbers are converted back by the factor they were shown with.
  const bool metric = rec()->units == 1;
  loadFieldTable(d, &gPage.table, metric);
  for (short item : {16, 28, 30, 32}) setUnitLabel(d, item, metric);
  for (short item : {36, 37, 38}) HideDialogItem(d, item);
  setPopupIndex(d, 33, rec()->paramPopupIndex);
  installItemFrames(d, &gPage.table);
  rememberRadios(d, gPage.table, gPage.choice);
  SelectDialogItemText(d, 15, 0, 32767);
}

int storeUnitsPage(DialogPtr d) {
  describeUnitsPage(&gPage.table);
  uint8_t changed = 0;
  if (!storeFieldTable(d, &gPage.table, rec()->units == 1, &changed)) return 0;
  const short index = getPopupIndex(d, 33);
  // A negative index is ignored, which keeps the stored choice when the pop-up has none to give.
  if (index >= 0 && index != rec()->paramPopupIndex) rec()->paramPopupIndex = (uint8_t)index;
  gPrefsChanged = 1;
  return 1;
}

namespace {
void unitsClick(DialogPtr d, short item) {
  /* The labels beside the numbering buttons act as the buttons. */
  if (item == 46 || item == 47) item = (short)(item - 5);
  // Labels 46 and 47 stand for buttons 41 and 42, and labels 48 and 49 for 44 and 45. The buttons
  // are not labels themselves, so an item is translated at most once.
  if (item == 48 || item == 49) item = (short)(item - 4);
  radioClick(d, gPage.table, gPage.choice, item);
}
}  // namespace

short doUnitsPage(DialogPtr d) {
  loadUnitsPage(d);
  return runPage(d, alertFilter, storeUnitsPage, unitsClick);
}

/* ---- Fonts and sizes ---- */

void describeFontsPage(PrefsFieldTable *t) {
  MrkPrefsRec *r = rec();
  startTable(t);
  // The four sizes are whole numbers without a unit, each with its own limits: 6 to 128 for the
  // labels, 20 to 200 for item 15 and 60 to 200 for item 17.
  for (auto [item, member, lo, hi] :
       {std::tuple{short(9), &r->labelSizeSmall, 6, 128}, {short(10), &r->labelSizeLarge, 6, 128},
        {short(15), &r->paneSize, 20, 200}, {short(17), &r->paletteSize, 60, 200}}) {
    PrefsFieldEntry &e = addLong(t, item, member);
    e.integerEntry = e.checkMin = e.checkMax = e.noUnitConversion = 1;
    e.minValue = lo;
    e.maxValue = hi;
  }
}

namespace {
// The index k ties an item to its font in fontMember: 7 to labelFont, 8 to screenFont and 13 to
// reportFont.
const short kFontItems[3] = {7, 8, 13};
int32_t *fontMember(int k) {
  MrkPrefsRec *r = rec();
  return k == 0 ? &r->labelFont : k == 1 ? &r->screenFont : &r->reportFont;
}
}  // namespace

void loadFontsPage(DialogPtr d) {
  describeFontsPage(&gPage.table);
  loadFieldTable(d, &gPage.table, true);
  for (int k = 0; k < 3; k++) fillFontPopup(d, kFontItems[k], (short)*fontMember(k));
  SelectDialogItemText(d, 9, 0, 32767);
}

// Changes only the items on the page. The record gets the defaults when OK is pressed, and Cancel
// still keeps the old fonts. The sizes set here lie within the limits of describeFontsPage.
void resetFontsPage(DialogPtr d) {
  static const short kFallback[3] = {3, 4, 21};
  for (int k = 0; k < 3; k++) {
    Str255 s;
    GetIndString(s, kFontDefaultsList, (short)(k + 1));
    double v = 0;
    char c[256];
    pStrToCStr(s, c);
    // The defaults come from a string list. An entry that is missing, empty or not a whole number
    // falls back to the number in kFallback, so each pop-up still gets a font.
    const short font = s[0] && isIntegerText(s, false) && parseNumberText(c, &v) ? (short)v
                                                                                 : kFallback[k];
    selectFontPopup(d, kFontItems[k], font);
  }
  setItemLong(d, 9, 10);
  setItemLong(d, 10, 12);
  setItemLong(d, 15, 40);
  setItemLong(d, 17, 80);
}

int storeFontsPage(DialogPtr d) {
  describeFontsPage(&gPage.table);
  uint8_t changed = 0;
  if (!storeFieldTable(d, &gPage.table, true, &changed)) return 0;
  for (int k = 0; k < 3; k++) {
    const short font = getFontPopup(d, kFontItems[k]);
    // A result of 0 or less is taken as no choice, and the stored font remains.
    if (font > 0 && font != *fontMember(k)) *fontMember(k) = font;
  }
  gPrefsChanged = 1;
  return 1;
}

namespace {
void fontsClick(DialogPtr d, short item) {
  if (item == 11) resetFontsPage(d);
}
}  // namespace

short doFontsPage(DialogPtr d) {
  /* The pop-ups' menus are the template's; they are filled afresh every time. */
  for (short k = 0; k < 3; k++) {
    // The menus are found only if they are in the menu list, which is why runFonts opens this page
    // through runWithMenus. They are emptied before loadFontsPage fills them.
    MenuHandle m = GetMenuHandle((short)(kFontsPageId + k));
    if (m) while (CountMItems(m) > 0) DeleteMenuItem(m, CountMItems(m));
  }
  loadFontsPage(d);
  return runPage(d, alertFilter, storeFontsPage, fontsClick);
}

/* ---- Costing export folder ---- */

void loadCostingFolderPage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  copyPStr(r->costingFolder, gPage.folder);
  Str255 shown;
  folderPathForDisplay(gPage.folder, shown);
  setItemPText(d, 5, shown);
  setItemIndString(d, 3, 1007, 25);
  // The template has more items than this page uses. Items 8 to 12 are hidden, and the check box
  // and the two buttons below them move up to close the gap.
  for (short item = 8; item <= 12; item++) HideDialogItem(d, item);
  short kind;
  Rect a, b;
  GetDialogItem(d, 8, &kind, nullptr, &a);
  GetDialogItem(d, 13, &kind, nullptr, &b);
  // Has to be computed before item 13 moves. If item 8 began at 100 and item 13 at 160, dv would
  // be -60: the three items go up by 60 and the window becomes 60 lower. Hiding an item shifts it
  // sideways only, so its top still serves.
  const short dv = (short)(a.top - b.top);
  for (short item : {13, 1, 2}) moveItemRange(d, item, item, 0, dv);
  Rect port;
  GetWindowPortBounds(d, &port);
  SizeWindow(d, (short)(port.right - port.left), (short)(port.bottom - port.top + dv), true);
  setCtlItemValue(d, 13, r->useCostingFolder ? 1 : 0);
}

// Nothing here can be refused, so this store lets the page close every time. The path comes from
// gPage.folder, not from the converted text in item 5.
int storeCostingFolderPage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  r->useCostingFolder = isCtlItemOn(d, 13) ? 1 : 0;
  copyPStr(gPage.folder, r->costingFolder);
  gPrefsChanged = 1;
  return 1;
}

Boolean costingFolderPageFilter(DialogPtr d, EventRecord *event, short *itemHit) {
  if (event->what == updateEvt) frameItems(d, {7, 8}, false);
  return alertFilter(d, event, itemHit);
}

namespace {
void chooseFolderInto(DialogPtr d, short textItem) {
  Str255 path;
  short vol = 0;
  long dir = 0;
  if (!askFileOrFolder(path, &vol, &dir, true)) return;  /* cancelled: the copy stays */
  // Replaces the working copy that the costing, cut file and picture pages share. The record keeps
  // its old folder until the page's store function runs.
  copyPStr(path, gPage.folder);
  Str255 shown;
  folderPathForDisplay(path, shown);
  setItemPText(d, textItem, shown);
}
void costingClick(DialogPtr d, short item) {
  if (item == 4) chooseFolderInto(d, 5);
}
}  // namespace

short doCostingFolderPage(DialogPtr d) {
  loadCostingFolderPage(d);
  frameItems(d, {6, 7}, false);
  return runPage(d, costingFolderPageFilter, storeCostingFolderPage, costingClick);
}

/* ---- Cut and label files ---- */

namespace {

// Position k belongs to flag k + 1 in cutFlag, so item 67 at index 10 is cutFileFlag11. Inserting
// an item in one list without the other would shift all the flags behind it.
const short kCutChecks[20] = {10, 12, 14, 15, 16, 28, 29, 30, 31, 32,
                              67, 23, 22, 64, 19, 13, 42, 48, 49, 62};
// Runs parallel to cutValue: the item at index k shows and stores cutFileValue k + 1.
const short kCutLengths[5] = {25, 17, 18, 20, 43};
struct CutRadio {
  short on, off;
};
// Runs parallel to cutChoice; the first item of a pair stores 1 and the second 0.
const CutRadio kCutRadios[4] = {{60, 61}, {41, 40}, {46, 47}, {50, 51}};

uint8_t *cutFlag(int k) {
  MrkPrefsRec *r = rec();
  uint8_t *flags[20] = {&r->cutFileFlag1,  &r->cutFileFlag2,  &r->cutFileFlag3,  &r->cutFileFlag4,
                        &r->cutFileFlag5,  &r->cutFileFlag6,  &r->cutFileFlag7,  &r->cutFileFlag8,
                        &r->cutFileFlag9,  &r->cutFileFlag10, &r->cutFileFlag11, &r->cutFileFlag12,
                        &r->cutFileFlag13, &r->cutFileFlag14, &r->cutFileFlag15, &r->cutFileFlag16,
                        &r->cutFileFlag17, &r->cutFileFlag18, &r->cutFileFlag19, &r->cutFileFlag20};
  return flags[k];
}
uint8_t *cutChoice(int k) {
  MrkPrefsRec *r = rec();
  uint8_t *c[4] = {&r->cutFileChoice1, &r->cutFileChoice2, &r->cutFileChoice3,
                   &r->cutFileChoice4};
  return c[k];
}
double *cutValue(int k) {
  MrkPrefsRec *r = rec();
  double *v[5] = {&r->cutFileValue1, &r->cutFileValue2, &r->cutFileValue3, &r->cutFileValue4,
                  &r->cutFileValue5};
  return v[k];
}

/* Metric when the open marker's pattern document is, or without a marker by the preference. */
bool cutPageMetric() {
  // The open marker's unit goes before the preference. Load and store both ask here, and they must
  // get the same answer, or typed lengths would be converted with the wrong factor.
  if (gCurMarker) return currentMarkerUnits() == kUnitsMetric;
  return rec()->units == 1;
}

bool textEmpty(DialogPtr d, short item) {
  Str255 t;
  getItemPText(d, item, t);
  return t[0] == 0;
}

}  // namespace

void loadCutFilePage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  const bool metric = cutPageMetric();
  for (int k = 0; k < 20; k++) setCtlItemValue(d, kCutChecks[k], *cutFlag(k) ? 1 : 0);
  setCtlItemValue(d, 53, r->cutFileUseFolder ? 1 : 0);
  for (int k = 0; k < 4; k++) {
    setCtlItemValue(d, kCutRadios[k].on, *cutChoice(k) == 1);
    setCtlItemValue(d, kCutRadios[k].off, *cutChoice(k) != 1);
  }
  Str255 t;
  for (int k = 0; k < 5; k++) {
    // The stored lengths are centimetres; in inches they are divided by 2.54, and storeCutFilePage
    // multiplies by it.
    format52(metric ? *cutValue(k) : *cutValue(k) / 2.54, t);
    setItemPText(d, kCutLengths[k], t);
  }
  const double cut = gMrkPlacedCutLengthHook();
  // This length is shown in metres, not centimetres: 254 cm gives 2.54, or 100.00 in inches. It is
  // only displayed and is not read back on OK.
  format52(metric ? cut / 100 : cut / 2.54, t);
  setItemPText(d, 5, t);
  setItemIndString(d, 6, kUnitLabelList, metric ? kUnitLabelMetre : kUnitLabelInch);
  for (short item : {26, 34, 36, 38, 44}) setUnitLabel(d, item, metric);
  copyPStr(r->cutFileFolder, gPage.folder);
  Str255 shown;
  folderPathForDisplay(gPage.folder, shown);
  setItemPText(d, 56, shown);
  setItemPText(d, 66, r->cutFileExtension);
  // The picture page uses the same global with its own item, so it has to be set again at each
  // load.
  gDimTextItem = 56;
  SetDialogItemProc(d, 58, drawDimmedItem);
  SelectDialogItemText(d, 25, 0, 32767);
}

// Lengths and extension are checked in local variables first. The record is written only after the
// last check, so a refused item leaves all of it unchanged.
int storeCutFilePage(DialogPtr d) {
  const bool metric = cutPageMetric();
  double lengths[5];
  for (int k = 0; k < 5; k++) {
    if (!readNumber(d, kCutLengths[k], &lengths[k])) {
      SelectDialogItemText(d, kCutLengths[k], 0, 32767);
      return 0;
    }
    if (!metric) lengths[k] *= 2.54;
  }
  Str255 ext;
  getItemPText(d, 66, ext);
  if (!isPlainFileName(ext)) {
    prefsBeep();
    doMessage(kMsgBadFileNameText);
    SelectDialogItemText(d, 66, 0, 32767);
    return 0;
  }
  MrkPrefsRec *r = rec();
  for (int k = 0; k < 5; k++) *cutValue(k) = lengths[k];
  for (int k = 0; k < 20; k++) *cutFlag(k) = isCtlItemOn(d, kCutChecks[k]) ? 1 : 0;
  r->cutFileUseFolder = isCtlItemOn(d, 53) ? 1 : 0;
  for (int k = 0; k < 4; k++) *cutChoice(k) = isCtlItemOn(d, kCutRadios[k].on) ? 1 : 0;
  copyPStr(gPage.folder, r->cutFileFolder);
  copyPStr(ext, r->cutFileExtension);
  gPrefsChanged = 1;
  return 1;
}

void cutFilePageClick(DialogPtr d, short item) {
  // The pairs are set by hand, each apart from the others, so a click on one button changes just
  // its partner.
  for (const CutRadio &c : kCutRadios)
    if (item == c.on || item == c.off) {
      setCtlItemValue(d, c.on, item == c.on);
      setCtlItemValue(d, c.off, item == c.off);
      return;
    }
  if (item == 53) {
    /* Without a folder the box cannot be switched on: the click is taken back. */
    if (textEmpty(d, 56)) {
      toggleCtlItem(d, 53);
      invalItem(d, 53);
    }
    return;
  }
  if (item == 55) {
    chooseFolderInto(d, 56);
    invalItem(d, 58);
    return;
  }
  for (short c : kCutChecks)
    if (c == item) {
      const bool on = isCtlItemOn(d, item);
      // Item 19 excludes 14 and 15, while those two may be on together. The dialog manager has
      // already turned the clicked box over, so only switching on clears the opposite boxes;
      // switching off changes no other item.
      if (on && item == 19) {
        setCtlItemValue(d, 14, 0);
        setCtlItemValue(d, 15, 0);
      } else if (on && (item == 14 || item == 15)) {
        setCtlItemValue(d, 19, 0);
      }
      return;
    }
}

void drawCutFileFrames(DialogPtr d) {
  frameItems(d, {3, 8, 11}, false);
  frameItems(d, {59, 57}, true);
}

Boolean cutFilePageFilter(DialogPtr d, EventRecord *event, short *itemHit) {
  // The frames are not drawn by the dialog's items, so they are painted again with each update;
  // the event then goes on to alertFilter.
  if (event->what == updateEvt) drawCutFileFrames(d);
  return alertFilter(d, event, itemHit);
}

short doCutFilePage(DialogPtr d) {
  loadCutFilePage(d);
  return runPage(d, cutFilePageFilter, storeCutFilePage, cutFilePageClick);
}

/* ---- Marker picture ---- */

namespace {

// The button's position within its group selects the colour number stored: position 3 stores 8 and
// position 4 stores 10.
const int32_t kPictureColors[6] = {0, 1, 2, 8, 10, 3};
// Each entry is the first of six consecutive items. The groups run downwards, so pictureColor1 has
// items 35 to 40 and pictureColor4 has 17 to 22.
const short kColorGroupFirst[4] = {35, 29, 23, 17};  /* pictureColor1 to pictureColor4 */
const short kPictureValues[4] = {61, 62, 63, 64};

int32_t *pictureColor(int k) {
  MrkPrefsRec *r = rec();
  int32_t *c[4] = {&r->pictureColor1, &r->pictureColor2, &r->pictureColor3, &r->pictureColor4};
  return c[k];
}
double *pictureValue(int k) {
  MrkPrefsRec *r = rec();
  double *v[4] = {&r->pictureValue1, &r->pictureValue2, &r->pictureValue3, &r->pictureValue4};
  return v[k];
}

/* The button chosen in each colour group. The second and fourth groups are check boxes kept
   as radio buttons, so that the four groups do not stand in one run of radio buttons. */
short gColorPosition[4];

// The items are set from gColorPosition alone, so the position must be updated before the call.
void setColorGroups(DialogPtr d) {
  for (int k = 0; k < 4; k++)
    for (short b = 0; b < 6; b++)
      setCtlItemValue(d, (short)(kColorGroupFirst[k] + b), b == gColorPosition[k]);
}

bool endsWithPictureType(ConstStringPtr s) {
  if (s[0] < 4) return false;
  char tail[5];
  // Reads the last four characters: with "a.jpg", length 5, these are positions 2 to 5. The length
  // test before it keeps the index from reaching the length byte of a shorter name.
  for (int i = 0; i < 4; i++) tail[i] = (char)toupper(s[s[0] - 3 + i]);
  tail[4] = 0;
  return strcmp(tail, ".JPG") == 0 || strcmp(tail, ".BMP") == 0;
}

}  // namespace

short pictureColorIndex(int32_t color) {
  for (short i = 0; i < 6; i++)
    if (kPictureColors[i] == color) return i;
  // A stored colour that has no button shows as the first one, and pressing OK then stores colour
  // 0.
  return 0;
}

void loadPicturePage(DialogPtr d) {
  MrkPrefsRec *r = rec();
  for (int k = 0; k < 4; k++) gColorPosition[k] = pictureColorIndex(*pictureColor(k));
  // Items 23 to 28 and 35 to 40 belong to pictureColor3 and pictureColor1. They are the check
  // boxes kept as radio buttons and need this procedure to look like the other groups.
  for (short item = 23; item <= 28; item++) SetDialogItemProc(d, item, drawRadioItem);
  for (short item = 35; item <= 40; item++) SetDialogItemProc(d, item, drawRadioItem);
  setColorGroups(d);
  setCtlItemValue(d, 42, r->pictureFlag == 1);
  setCtlItemValue(d, 43, r->pictureFlag != 1);
  Str255 t;
  format52(r->pictureSize, t);
  setItemPText(d, 44, t);
  for (int k = 0; k < 4; k++) {
    format32(*pictureValue(k), t);
    setItemPText(d, kPictureValues[k], t);
  }
  setCtlItemValue(d, 48, r->pictureUseFile ? 1 : 0);
  copyPStr(r->pictureFolder, gPage.folder);
  Str255 shown;
  folderPathForDisplay(gPage.folder, shown);
  setItemPText(d, 45, shown);
  Str255 name;
  // The name offered comes from the hook and not from the record; the record has only the folder
  // and whether a file is used.
  gMrkPictureFileNameHook(name);
  setItemPText(d, 49, name);
  if (!r->pictureUseFile) HideDialogItem(d, 49);
  gDimTextItem = 45;
  SetDialogItemProc(d, 55, drawDimmedItem);
}

// Tests the size, the four values and the name before writing anything. The size and the values
// must be greater than 0.
int storePicturePage(DialogPtr d) {
  double size, values[4];
  if (!readNumber(d, 44, &size)) return 0;
  if (size <= 0) {
    prefsBeep();
    return 0;
  }
  for (int k = 0; k < 4; k++) {
    if (!readNumber(d, kPictureValues[k], &values[k])) return 0;
    if (values[k] <= 0) {
      prefsBeep();
      return 0;
    }
  }
  Str255 name;
  getItemPText(d, 49, name);
  // Shortening the length byte removes the type: "front.jpg" becomes "front". This happens before
  // the name test, so ".jpg" alone ends as an empty name, which passes.
  if (endsWithPictureType(name)) name[0] = (unsigned char)(name[0] - 4);
  if (!isPlainFileName(name)) {
    prefsBeep();
    doMessage(kMsgBadFileNameText);
    return 0;
  }
  MrkPrefsRec *r = rec();
  for (int k = 0; k < 4; k++) {
    // If no button of a group is on, the group's stored colour remains as it was.
    for (short b = 0; b < 6; b++)
      if (isCtlItemOn(d, (short)(kColorGroupFirst[k] + b))) *pictureColor(k) = kPictureColors[b];
    *pictureValue(k) = values[k];
  }
  r->pictureFlag = isCtlItemOn(d, 42) ? 1 : 0;
  r->pictureSize = size;
  r->pictureUseFile = isCtlItemOn(d, 48) ? 1 : 0;
  copyPStr(gPage.folder, r->pictureFolder);
  copyPStr(name, gPictureName);
  // Set together with the name once everything has been accepted; Cancel does not set it, and this
  // code does not reset it.
  gPicturePageConfirmed = 1;
  gPrefsChanged = 1;
  return 1;
}

void picturePageClick(DialogPtr d, short item) {
  for (int k = 0; k < 4; k++)
    if (item >= kColorGroupFirst[k] && item < kColorGroupFirst[k] + 6) {
      // The dialog manager treats some of these items as check boxes and may have turned the
      // clicked one off again. Setting the groups from the remembered position leaves exactly one
      // button on in each.
      gColorPosition[k] = (short)(item - kColorGroupFirst[k]);
      setColorGroups(d);
      return;
    }
  if (item == 42 || item == 43) {
    setCtlItemValue(d, 42, item == 42);
    setCtlItemValue(d, 43, item == 43);
  } else if (item == 48) {
    if (textEmpty(d, 45)) {
      toggleCtlItem(d, 48);  /* without a folder the click is taken back */
      return;
    }
    // The name field is visible only while the box is on. A hidden name still goes through the
    // checks of storePicturePage.
    if (isCtlItemOn(d, 48)) ShowDialogItem(d, 49);
    else HideDialogItem(d, 49);
  } else if (item == 47) {
    chooseFolderInto(d, 45);
    invalItem(d, 55);
  }
}

void drawPictureFrames(DialogPtr d) { frameItems(d, {50, 51, 52, 53, 54}, false); }

Boolean picturePageFilter(DialogPtr d, EventRecord *event, short *itemHit) {
  if (event->what == updateEvt) drawPictureFrames(d);
  return alertFilter(d, event, itemHit);
}

short doPicturePage(DialogPtr d) {
  loadPicturePage(d);
  return runPage(d, picturePageFilter, storePicturePage, picturePageClick);
}

/* ---- Installing ---- */

void invalAllWindows(void) {
  for (WindowPtr w = FrontWindow(); w; w = GetNextWindow(w)) invalWindowPort(w);
}

namespace {

/* Runs the page with the pop-up menus its template names in the submenu list, and takes the
   menus it put there away again afterwards. */
void runWithMenus(short dialogId, DialogHandlerProcPtr handler, std::initializer_list<short> ids) {
  MenuHandle added[4] = {};
  int n = 0;
  for (short id : ids) {
    // A menu already in the list belongs to someone else: it is used as it is and not recorded in
    // added, so the clean-up does not dispose of it. The array holds four menus, enough for the
    // three font menus.
    if (GetMenuHandle(id) || n >= 4) continue;
    if (MenuHandle m = GetMenu(id)) {
      InsertMenu(m, hierMenu);
      added[n++] = m;
    }
  }
  // Returns after the page has closed, so the added menus stay available for as long as the dialog
  // needs them.
  runDialogWithProc(dialogId, handler);
  for (int k = 0; k < n; k++) DisposeMenu(added[k]);
}

void runGeneral(void) { runDialogWithProc(kGeneralPageId, doGeneralPage); }
void runUnits(void) { runWithMenus(kUnitsPageId, doUnitsPage, {kUnitsPageId}); }
void runFonts(void) {
  // The three ids are the ones doFontsPage looks up with GetMenuHandle.
  runWithMenus(kFontsPageId, doFontsPage,
               {kFontsPageId, (short)(kFontsPageId + 1), (short)(kFontsPageId + 2)});
}
void runCosting(void) { runDialogWithProc(kCostingPageId, doCostingFolderPage); }
void runCutFiles(void) { runDialogWithProc(kCutFilePageId, doCutFilePage); }
void runPicture(void) { runDialogWithProc(kPicturePageId, doPicturePage); }
// Only the configuration menu is added here; loadPlotPage fetches the device menu itself with
// GetMenu.
void runPlot(void) { runWithMenus(kPlotPageId, doPlotPage, {kPlotConfigMenuId}); }

void askMrkDbServer(void) {
  MrkPrefsRec *r = rec();
  askServerAddress(r->dbServerAddress, &r->dbServerPort);
}

void fontsChanged(void) {
  // The labels are set up anew before the windows are marked for redrawing, so the redraw finds
  // the new fonts in place.
  initStatusStripLabels();
  invalAllWindows();
}
void renumber(void) {
  if (gCurMarker) renumberAndRedraw(gCurMarker);
}

// The command handler that was installed before this one; null when there was none.
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

/* The preferences menu's items and the buffer command of the marker menu. */
long runPrefsCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "doMrkPrefsDialog") == 0) {
    doMrkPrefsDialog((short)arg);
    return 0;
  }
  if (strcmp(zName, "doBufferDialog") == 0) return doBufferDialog();
  // Names not handled here pass on to the earlier handler, or to notBuiltCmd when there is none.
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

void installMrkPrefsPages(void) {
  // Without this test a second call would save runPrefsCommand as its own predecessor, and an
  // unknown command would call itself without end.
  if (gMrkCmdHooks.run != runPrefsCommand) {
    sOtherCommands = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runPrefsCommand;
  }
  // Page numbers are shifted by 2 to get the index into gMrkPrefsPages; a page added here needs
  // the same shift.
  gMrkPrefsPages[kMrkPrefsPagePicture + 2] = runPicture;
  gMrkPrefsPages[kMrkPrefsPageCutFiles + 2] = runCutFiles;
  gMrkPrefsPages[kMrkPrefsPageGeneral + 2] = runGeneral;
  gMrkPrefsPages[kMrkPrefsPageUnits + 2] = runUnits;
  gMrkPrefsPages[kMrkPrefsPagePlot + 2] = runPlot;
  gMrkPrefsPages[kMrkPrefsPageDbServer + 2] = askMrkDbServer;
  gMrkPrefsPages[kMrkPrefsPageCosting + 2] = runCosting;
  gMrkPrefsPages[kMrkPrefsPageFonts + 2] = runFonts;
  gMrkPrefsFontsChangedHook = fontsChanged;
  gMrkPrefsRenumberHook = renumber;
}
