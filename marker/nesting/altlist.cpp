/*
 * altlist.cpp: results of alternative-width markers and the master's list of them (altlist.h).
 */
#include "marker/nesting/altlist.h"

#include <stdio.h>
#include <string.h>

#include "geometry/realarrays.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/alignchoice.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestqueuecheck.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/files/fileinfo.h"

// The list exists only while the dialog runs: fillAltList makes it, runAltListDialog disposes of
// it and sets nil, which the filter and collectAltSelection test for.
ListHandle gAltList = nullptr;
int32_t gAltRowCount = 0;
// Maps a list row to its index in the marker's table. Only the first gAltRowCount entries are
// valid, and they are checked against altCount again before the chosen rows are used.
int32_t gAltOrder[kAltListRows];
// Both arrays are indexed by list row, not by table index, and collectAltSelection fills them
// alike from the one selection.
uint8_t gAltOpenRows[kAltListRows], gAltMasterRows[kAltListRows];
int32_t gAltSelCount = 0;
// These carry the user's choice out of the dialog to showAltListCmd, which acts on it once the
// dialog has ended.
uint8_t gAltOpenChosen = 0, gAltMasterChosen = 0;
Rect gAltListRect = {0, 0, 0, 0}, gAltScrollRect = {0, 0, 0, 0};

namespace {

enum { kRowHeight = 16, kScrollBarWidth = 16, kAskSaveMaster = 88 /* list 1001, ^1 the name */ };

// The result refers into the block of a handle and is no copy; makeChosenMaster therefore takes
// its own FileInfo before it opens or closes windows.
FileInfo &locationOf(MrkDoc **doc) { return (*(*doc)->patDoc)->fileInfo; }

bool isImperial(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->units != 1;
}

/* The location of the file of that name in the folder of doc's file. */
FileInfo besideMarker(MrkDoc **doc, ConstStringPtr name) {
  // The folder is taken over with the rest of the record; the file reference is cleared because it
  // belongs to doc's own file.
  FileInfo there = locationOf(doc);
  copyPStr(name, there.name);
  there.fileRef = 0;
  return there;
}

void markChanged(MrkDoc **doc) {
  if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

// The bottom and right edges are outside, so a point on the edge shared by the list and its scroll
// bar lies in one of them only.
bool inRect(Point p, const Rect &r) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// The length byte can't count past 255, so longer text is cut there.
void appendC(StringPtr s, const char *c) {
  for (; *c && s[0] < 255; c++) s[++s[0]] = (unsigned char)*c;
}
void appendBlanks(StringPtr s, int n) {
  for (; n > 0 && s[0] < 255; n--) s[++s[0]] = ' ';
}

/* The table and its settings, moved between markers. */
struct AltTableCopy {
  // The copy owns entries until putAltTable hands the block to a marker. There is no destructor,
  // so a copy that is not handed over must be disposed of by its holder.
  int32_t count = 0;
  AltWidthRec *entries = nullptr;
  uint8_t reportVariant = 0, useCounts = 0;
  double from = 0, to = 0, step = 0;
  int32_t countFrom = 0, countTo = 0;
};

/* A copy of the marker's table (its own block): false when memory is short. */
bool copyAltTable(MrkDoc **doc, AltTableCopy *out) {
  MrkParamRec *p = altParams(doc);
  *out = AltTableCopy{};
  if (!p) return false;
  if (p->altCount > 0) {
    // The count is set only after the block exists, so a failed copy keeps count 0. An empty table
    // succeeds with entries nil.
    out->entries = (AltWidthRec *)NewPtr((Size)sizeof(AltWidthRec) * p->altCount);
    if (allocFailed(out->entries)) return false;
    memcpy(out->entries, p->altTable, sizeof(AltWidthRec) * p->altCount);
  }
  out->count = p->altCount;
  out->reportVariant = p->reportVariant;
  out->useCounts = p->altUseCounts;
  out->from = p->altFromWidth;
  out->to = p->altToWidth;
  out->step = p->altStepWidth;
  out->countFrom = p->altCountFrom;
  out->countTo = p->altCountTo;
  return true;
}

/* The copy made the marker's table (the marker owns its block afterwards). */
void putAltTable(MrkDoc **doc, AltTableCopy *t) {
  MrkParamRec *p = altParams(doc);
  // The marker's old block has to go first, since the next line overwrites the only pointer to it.
  clearAltTable(doc);
  p->altTable = t->entries;
  p->altCount = t->count;
  t->entries = nullptr;
  p->reportVariant = t->reportVariant;
  p->altUseCounts = t->useCounts;
  p->altFromWidth = t->from;
  p->altToWidth = t->to;
  p->altStepWidth = t->step;
  p->altCountFrom = t->countFrom;
  p->altCountTo = t->countTo;
}

// The globals follow the window, so commands that work on the current marker act on the one just
// shown.
void showInFront(WindowPtr w) {
  if (!w) return;
  ShowWindow(w);
  SelectWindow(w);
  gMarkerWindow = w;
  gCurMarker = windowMarker(w);
}

/* The chosen rows' alternatives brought to the front, opened where no window shows them. */
void openChosenAlternatives(MrkDoc **master) {
  for (int32_t row = 0; row < gAltRowCount; row++) {
    if (!gAltOpenRows[row]) continue;
    // Fetched again for each row, because an earlier pass may have opened a marker. When several
    // rows are chosen, the last one shown ends in front.
    MrkParamRec *p = altParams(master);
    if (!p || gAltOrder[row] >= p->altCount) continue;
    Str255 name;
    copyPStr(p->altTable[gAltOrder[row]].name, name);
    FileInfo there = besideMarker(master, name);
    if (WindowPtr w = findMarkerFileWindow(&there)) {
      showInFront(w);
    } else if (openMarkerAs(name, master)) {
      showInFront(gMarkerWindow);
    } else {
      internalMessageC("cannot open marker file");
    }
  }
}

/* The chosen row's alternative made the master, keeping the old one's work. */
void makeChosenMaster(MrkDoc **master) {
  // Only the first flagged row counts; the dialog lets this command through with exactly one
  // selected row.
  int32_t row = -1;
  for (int32_t r = 0; r < gAltRowCount && row < 0; r++)
    if (gAltMasterRows[r]) row = r;
  MrkParamRec *p = altParams(master);
  if (row < 0 || !p || gAltOrder[row] >= p->altCount) return;
  WindowPtr masterWindow = findMarkerWindow(master);
  Str255 altName, masterName;
  copyPStr(p->altTable[gAltOrder[row]].name, altName);
  copyPStr(locationOf(master).name, masterName);
  const FileInfo masterInfo = locationOf(master);
  /* Unsaved changes of the master (results recorded since its last save among them) are saved
     first, or the command ends. */
  if (isMarkerDirty(master)) {
    Str255 question;
    nestTextWithName(kAskSaveMaster, masterName, question);
    if (!askText(question, 4)) return;
    // The dirty state is tested again after the save, because the master's window is later closed
    // without a question and its file must then hold everything.
    if (!saveMarkerCmd(masterWindow) || isMarkerDirty(master)) return;
  }
  FileInfo altInfo = besideMarker(master, altName);
  WindowPtr altWindow = findMarkerFileWindow(&altInfo);
  if (!altWindow) {
    if (!openMarkerAs(altName, master)) {
      // The failed open may have changed the current marker and window, so both go back to the
      // master.
      gCurMarker = master;
      gMarkerWindow = masterWindow;
      internalMessageC("cannot find alternate-width marker file");
      return;
    }
    altWindow = gMarkerWindow;
  }
  MrkDoc **alt = windowMarker(altWindow);
  /* The new master is written first, beside the old one under a temporary name: the
     alternative as it stands, with the master's table. The alternative in memory keeps its own
     fields. The old master's window holds its file, so the new one takes its place only once
     that window is closed. */
  AltTableCopy table, own;
  // Only the master's copy can hold a block here: either the first copy failed and the second was
  // never tried, or the second failed with its entries nil.
  if (!copyAltTable(master, &table) || !copyAltTable(alt, &own)) {
    DisposePtr((Ptr)table.entries);
    gCurMarker = master;
    gMarkerWindow = masterWindow;
    return;
  }
  Str255 tempName;
  copyPStr(masterName, tempName);
  // Four characters are added if they fit. A name of 253 characters gets only two of them, and the
  // length test before saveMarkerCopy then stops the write.
  for (const char *c = ".new"; *c && tempName[0] < 255; c++) tempName[++tempName[0]] = (unsigned char)*c;
  Str255 folderName;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(masterInfo, folderName, &vol, &dirID);
  // For the temporary name fnfErr is the wanted answer: the name is free and the spec is filled in
  // all the same. The master's name must belong to an existing file.
  FSSpec tempSpec, masterSpec;
  /* A file of the temporary name is never taken over. */
  const bool specs = FSMakeFSSpec(vol, (int32_t)dirID, tempName, &tempSpec) == fnfErr &&
                     FSMakeFSSpec(vol, (int32_t)dirID, masterName, &masterSpec) == noErr;
  MrkParamRec *ap = altParams(alt);
  Str255 altMaster;
  // The alternative's role and master name are kept aside with its table in own, to be put back
  // after the write.
  copyPStr(ap->masterName, altMaster);
  const uint8_t wasAlternative = ap->isAlternative;
  // The block passes to written and from there to the alternative, so table must let go of it to
  // leave a single owner.
  AltTableCopy written = table;
  table.entries = nullptr;
  putAltTable(alt, &written);
  // The file is written as a master: not an alternative, and naming no master of its own.
  ap->isAlternative = 0;
  ap->masterName[0] = 0;
  // saveMarkerCopy is given no marker, so the globals are set to the alternative first.
  gCurMarker = alt;
  gMarkerWindow = altWindow;
  const int ok = specs && tempName[0] == masterName[0] + 4 && saveMarkerCopy(&masterInfo, tempName);
  // Runs whether or not the write succeeded. It also frees the master's table that was lent to the
  // alternative.
  putAltTable(alt, &own);
  ap = altParams(alt);
  ap->isAlternative = wasAlternative;
  copyPStr(altMaster, ap->masterName);
  /* The old master's window goes without a question: everything of it is in its file. */
  bool closed = false;
  if (ok && masterWindow) {
    clearMarkerDirty(master);
    closed = closeMarkerWindow(masterWindow) != 0;
    if (!closed) setMarkerDirty(masterWindow);
  }
  // The tests run in this order on purpose: the files are exchanged only when the new one is
  // written and the old master's window no longer holds its file.
  if (!ok || !closed || FSpExchangeFiles(&tempSpec, &masterSpec) != noErr) {
    // Deleted only if the write succeeded; otherwise the name may belong to a file that was there
    // before.
    if (ok) FSpDelete(&tempSpec);
    ShowWindow(altWindow);
    if (closed) {
      /* The old master's file is as it was: it comes back in a window. */
      openMarkerInFolder(&masterInfo, masterName);
      masterWindow = gMarkerWindow;
    }
    showInFront(masterWindow);
    internalMessageC("Save error.");
    return;
  }
  // After the exchange the temporary name stands for the old master's contents, and the master's
  // name for the new ones.
  FSpDelete(&tempSpec);
  showInFront(altWindow);
  // From here on only the copies masterInfo and masterName are used, not master, whose window has
  // been closed.
  if (!openMarkerInFolder(&masterInfo, masterName)) {
    internalMessageC("cannot open marker file");
    return;
  }
  WindowPtr w = gMarkerWindow;
  showInFront(w);
  saveMarkerCmd(w);
}

}  // namespace

/* ---------------------------------------------------------------- results */

int32_t recordAltWidthResult(MrkDoc **doc) {
  // Returns 1 only when an entry was filled in. The master must already be open in a window; it is
  // looked up here but not opened, which is the work of ensureMasterMarkerOpen.
  MrkParamRec *p = altParams(doc);
  if (!p || !p->isAlternative) return 0;
  FileInfo masterInfo = besideMarker(doc, p->masterName);
  WindowPtr w = findMarkerFileWindow(&masterInfo);
  MrkDoc **master = w ? windowMarker(w) : nullptr;
  MrkParamRec *mp = altParams(master);
  if (!mp || master == doc) return 0;
  const unsigned char *name = locationOf(doc).name;
  for (int32_t i = 0; i < mp->altCount; i++) {
    AltWidthRec *e = &mp->altTable[i];
    // The length byte is compared along with the characters, so a name of two characters can't
    // match the start of one with three. Upper and lower case count as different.
    if (memcmp(e->name, name, (size_t)name[0] + 1) != 0) continue;
    double figure = 0.0;
    if (!markerConsumption(doc, &figure)) figure = 0.0;
    e->reportFigure = figure;
    e->efficiency = calcMarkerEfficiency(doc);
    // A markerLength of 1000 is stored as 200; without options the length is 0.
    e->length = (*doc)->options ? (*(*doc)->options)->markerLength / 5.0 : 0.0;
    // The count comes from the alternative's own parameters, not from the master's.
    e->count = p->countFactor;
    markChanged(master);
    return 1;
  }
  return 0;
}

int32_t ensureMasterMarkerOpen(MrkDoc **doc) {
  MrkParamRec *p = altParams(doc);
  if (!p) return 0;
  FileInfo masterInfo = besideMarker(doc, p->masterName);
  if (findMarkerFileWindow(&masterInfo)) return 1;
  // Opening the master changes the current marker and window. Both are restored even when the open
  // fails, after the new window has been read from gMarkerWindow.
  MrkDoc **keepMarker = gCurMarker;
  WindowPtr keepWindow = gMarkerWindow, front = FrontWindow();
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(masterInfo, name, &vol, &dirID);
  const int opened = openMarkerDoc(name, vol, dirID, &masterInfo);
  WindowPtr w = opened ? gMarkerWindow : nullptr;
  gCurMarker = keepMarker;
  gMarkerWindow = keepWindow;
  if (!w) return 0;
  ShowWindow(w);
  // The window that was in front goes back there, so the master opens behind it.
  if (front) SelectWindow(front);
  return 1;
}

/* ---------------------------------------------------------------- the list */

void altListRowText(int32_t e, StringPtr line) {
  MrkDoc **doc = gCurMarker;
  MrkParamRec *p = altParams(doc);
  line[0] = 0;
  if (!p || e < 0 || e >= p->altCount) return;
  AltWidthRec *a = &p->altTable[e];
  const bool imperial = isImperial(doc);
  char text[64];
  // For imperial markers a width of 152.4 is shown as 60.00.
  snprintf(text, sizeof text, "%5.2f", imperial ? a->width / 2.54 : a->width);
  appendC(line, text);
  appendBlanks(line, 10);
  snprintf(text, sizeof text, "%5.2f", imperial ? a->length / 2.54 / 12.0 : a->length);
  appendC(line, text);
  // The two forms keep the later columns in step: 12 blanks, a count of two digits and 8 blanks
  // make the same 22 characters as the gap without counts.
  if (!p->altUseCounts) {
    appendBlanks(line, 22);
  } else {
    appendBlanks(line, 12);
    snprintf(text, sizeof text, "%d", (int)a->count);
    appendC(line, text);
    appendBlanks(line, 8);
  }
  snprintf(text, sizeof text, "%6.2f", a->efficiency);
  appendC(line, text);
  appendBlanks(line, 15);
  snprintf(text, sizeof text, "%6.2f", a->reportFigure);
  appendC(line, text);
  appendBlanks(line, 12);
  // The name comes last, so a line that reaches 255 characters loses only the end of the name.
  for (int32_t k = 1; k <= a->name[0] && line[0] < 255; k++) line[++line[0]] = a->name[k];
}

void fillAltList(DialogPtr dialog) {
  MrkParamRec *p = altParams(gCurMarker);
  gAltRowCount = 0;
  short kind = 0;
  Handle h = nullptr;
  GetDialogItem(dialog, kAltListItem, &kind, &h, &gAltListRect);
  const Rect &r = gAltListRect;
  // The scroll bar lies just outside the item's right edge, so the filter needs this second
  // rectangle to pass its clicks to the list.
  gAltScrollRect = Rect{r.top, r.right, r.bottom, (short)(r.right + kScrollBarWidth)};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  TextFont(gLabelFont);
  TextSize(gLabelSizeSmall);
  // No rows and one column to begin with; the rows are added below, each cell as wide as the item.
  const Rect bounds{0, 0, 0, 1};
  gAltList = LNew(&r, &bounds, Point{kRowHeight, (short)(r.right - r.left)}, 0, dialog, true,
                  false, false, true);
  if (!gAltList || !p) {
    SetPort(saved);
    return;
  }
  // keys and gAltOrder have kAltListRows elements, so table entries beyond that are neither sorted
  // nor shown.
  const int32_t n = p->altCount < kAltListRows ? p->altCount : kAltListRows;
  /* Best first: the ascending, stable sort of the negated efficiencies keeps equal ones in
     their table order. */
  double keys[kAltListRows];
  // Efficiencies 80, 85 and 80 give keys -80, -85 and -80, and the sorted order is 1, 0, 2.
  for (int32_t i = 0; i < n; i++) {
    gAltOrder[i] = i;
    keys[i] = -p->altTable[i].efficiency;
  }
  sortRealsWithTags(keys, gAltOrder, n);
  for (int32_t i = 0; i < n; i++) {
    Str255 line;
    altListRowText(gAltOrder[i], line);
    LAddRow(1, (short)i, gAltList);
    // The list takes plain characters and a length, so the length byte is skipped.
    LSetCell(line + 1, line[0], Cell{(short)i, 0}, gAltList);
    gAltRowCount++;
  }
  SetPort(saved);
}

// Must run while the list still exists, that is before runAltListDialog disposes of it.
int32_t collectAltSelection(void) {
  memset(gAltOpenRows, 0, sizeof gAltOpenRows);
  memset(gAltMasterRows, 0, sizeof gAltMasterRows);
  gAltSelCount = 0;
  if (!gAltList) return 1;
  Cell c{0, 0};
  while (LGetSelect(true, &c, gAltList)) {
    if (c.v >= 0 && c.v < kAltListRows) {
      gAltOpenRows[c.v] = 1;
      gAltMasterRows[c.v] = 1;
      gAltSelCount++;
    }
    // LGetSelect searches from the cell it is given, so without this step it would find the same
    // row for ever. With rows 1 and 3 selected, the searches start at 0, 2 and 4.
    c.v++;
  }
  return 1;
}

Boolean altListFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  switch (event->what) {
    case mouseDown: {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      // GlobalToLocal works in the current port, so the dialog has to be that port before the
      // click is converted.
      SetPortWindowPort(dialog);
      Point pt = event->where;
      GlobalToLocal(&pt);
      if (gAltList && (inRect(pt, gAltListRect) || inRect(pt, gAltScrollRect))) {
        LClick(pt, event->modifiers, gAltList);
        SetPort(saved);
        return false;
      }
      SetPort(saved);
      return alertFilter(dialog, event, itemHit);
    }
    case keyDown:
      // This compares the key code of the message, not its character.
      if (((event->message & keyCodeMask) >> 8) == kAltListF5KeyCode) {
        copyAltListText(dialog);
        *itemHit = 0;
        // Item 0 matches no case in runAltListDialog, so the copy is made and the dialog stays
        // open.
        return true;
      }
      return alertFilter(dialog, event, itemHit);
    case updateEvt:
      if (GetEventWindow(event) == dialog && gAltList) {
        outlineDefaultButton(dialog);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(dialog);
        // The list draws in the label font; the dialog's own text settings are put back before
        // alertFilter handles the same event.
        TextState ts;
        GetPortTextState(&ts);
        TextFont(gLabelFont);
        TextSize(gLabelSizeSmall);
        LUpdate(nullptr, gAltList);
        SetPortTextState(&ts);
        SetPort(saved);
      }
      return alertFilter(dialog, event, itemHit);
    default:
      return alertFilter(dialog, event, itemHit);
  }
}

// The field has room for the longest string with both separators, 257 characters. The offset
// advances only after a successful write, so it is the length of the text so far.
int32_t appendTextField(ConstStringPtr text, uint8_t tab, uint8_t ret, Handle h, long *offset) {
  char field[260];
  long n = text[0];
  memcpy(field, text + 1, (size_t)n);
  if (tab) field[n++] = '\t';
  if (ret) field[n++] = '\r';
  if (!putTextInHandle(field, n, h, *offset)) return 0;
  *offset += n;
  return 1;
}

void copyAltListText(DialogPtr dialog) {
  MrkDoc **doc = gCurMarker;
  MrkParamRec *p = altParams(doc);
  if (!p) return;
  Handle h = NewHandleClear(kAltListTextRoom);
  if (allocFailed(h)) return;
  long at = 0;
  bool room = true;
  auto put = [&](ConstStringPtr text, bool last) {
    // After one failed write the remaining fields are skipped, and the text up to that point is
    // still copied.
    room = room && appendTextField(text, last ? 0 : 1, last ? 1 : 0, h, &at);
  };
  const bool counts = p->altUseCounts != 0;
  Str255 title;
  const short titles[] = {kAltListWidthTitle, kAltListLengthTitle, kAltListCountTitle,
                          kAltListEffTitle, kAltListReportTitle, kAltListNameTitle};
  for (short item : titles) {
    // The title is left out under the same condition as the count field of the rows, so titles and
    // fields stay in matching columns.
    if (item == kAltListCountTitle && !counts) continue;
    GetDialogItemText(dialog, item, title);
    put(title, item == kAltListNameTitle);
  }
  const bool imperial = isImperial(doc);
  for (int32_t row = 0; row < gAltRowCount && room; row++) {
    // Rows go through gAltOrder, which gives the text the order seen in the list.
    AltWidthRec *a = &p->altTable[gAltOrder[row]];
    char text[64];
    Str255 s;
    snprintf(text, sizeof text, "%5.2f", imperial ? a->width / 2.54 : a->width);
    cStrToPStr(text, s);
    put(s, false);
    snprintf(text, sizeof text, "%5.2f", imperial ? a->length / 2.54 : a->length);
    cStrToPStr(text, s);
    put(s, false);
    if (counts) {
      snprintf(text, sizeof text, "%d", (int)a->count);
      cStrToPStr(text, s);
      put(s, false);
    }
    snprintf(text, sizeof text, "%6.2f", a->efficiency);
    cStrToPStr(text, s);
    put(s, false);
    snprintf(text, sizeof text, "%6.2f", a->reportFigure);
    cStrToPStr(text, s);
    put(s, false);
    put(a->name, true);
  }
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  // The handle was made with a fixed size, so the length used is passed separately.
  copyTextToScrap(at, h);
  SetPort(saved);
  DisposeHandle(h);
}

short runAltListDialog(DialogPtr dialog) {
  fillAltList(dialog);
  SetDialogItemProc(dialog, kAltListItem, outsetFrameItemProc);
  SetDialogItemProc(dialog, kAltListFrame, frameItemProc);
  // Cleared before the dialog is shown, so that Cancel leaves both choices off.
  gAltOpenChosen = 0;
  gAltMasterChosen = 0;
  gShowDialogWithDefault(dialog);
  short result = 0;
  while (!result) {
    short item = 0;
    ModalDialog(altListFilter, &item);
    switch (item) {
      case kAltListOpen:
        collectAltSelection();
        gAltOpenChosen = 1;
        result = kAltListOpen;
        break;
      case kAltListCancel: result = kAltListCancel; break;
      case kAltListMakeMaster:
        collectAltSelection();
        // Exactly one row can become the master; with none or several the dialog beeps and stays
        // open.
        if (gAltSelCount == 1) {
          gAltMasterChosen = 1;
          result = kAltListMakeMaster;
        } else {
          SysBeep(1);
        }
        break;
      default: break;
    }
  }
  if (gAltList) LDispose(gAltList);
  gAltList = nullptr;
  return result;
}

void showAltListCmd(void) {
  // Kept in a local, because opening alternatives changes gCurMarker while the chosen rows still
  // refer to this marker's table.
  MrkDoc **master = gCurMarker;
  MrkParamRec *p = altParams(master);
  if (!p || p->altCount < 1) return;
  runDialogWithProc(kAltListDialogId, runAltListDialog);
  if (gAltOpenChosen) openChosenAlternatives(master);
  else if (gAltMasterChosen) makeChosenMaster(master);
  gAltOpenChosen = 0;
  gAltMasterChosen = 0;
  // The row arrays keep their old contents, but with a row count of 0 nothing reads them.
  gAltRowCount = 0;
}
