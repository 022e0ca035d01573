/*
 * altwidth.cpp: alternative-width markers (altwidth.h).
 */
#include "marker/nesting/altwidth.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "marker/app/dialogs/placeadjust.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/alignchoice.h"
#include "marker/model/guidedialog.h"
#include "marker/model/mgarment.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestqueuecheck.h"
#include "marker/nesting/nestrun.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "storage/commands/cmdmessages.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

// The first two are distances from the marker's own fabric width: a 150 cm marker without a table
// of alternatives is offered 146 to 154 in steps of 2.
double gAltBelow = 4.0, gAltAbove = 4.0, gAltStep = 2.0;
uint8_t gAltUseCounts = 0;
int32_t gAltCountFrom = 1, gAltCountTo = 1;
int32_t gAltAfterMaking = 3;
int32_t gAltReportChoice = 1;
// These carry the accepted range from readAltWidthDialog to makeAltWidthMarkersCmd. The dialog is
// not filled from them but from the marker's record or from gAltBelow and gAltAbove.
double gAltFromWidth = 0.0, gAltToWidth = 0.0;

namespace {

enum {
  kAskReplaceUnrelated = 83,    /* list 1001, ^1 the file name */
  kMsgAltNameTooLong = 84,      /* list 1001 */
  kMsgAltNotMade = 85           /* list 1001, ^1 the file name */
};
// The order matters: gAltAfterMaking - 1 is the index into this array, so 1, 2 and 3 must stay
// make, queue and start.
const short kAfterRadios[] = {kAltMakeOnly, kAltMakeAndQueue, kAltMakeAndStart};
const short kReportRadios[] = {kAltReport1, kAltReport2};

bool isImperial(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->units != 1;
}

// The reference points into the block behind the patDoc handle, so callers here copy the record
// before they call anything that could move memory. Both doc and its patDoc must exist.
FileInfo &locationOf(MrkDoc **doc) { return (*(*doc)->patDoc)->fileInfo; }

void showListMessage(short n, ConstStringPtr name) { showCmdMessage(n, name, 4); }

// The length byte s[0] grows with each character, and text beyond 255 bytes is dropped without
// notice.
void appendC(StringPtr s, const char *c) {
  for (; *c && s[0] < 255; c++) s[++s[0]] = (unsigned char)*c;
}

// The length byte makes the last character name[name[0]], so a name of 10 bytes is compared at
// indexes 7 to 10. Only ASCII letters are folded to upper case.
bool endsWithMrk(ConstStringPtr name) {
  if (name[0] < 4) return false;
  const char *want = ".MRK";
  for (int i = 0; i < 4; i++) {
    unsigned char c = name[name[0] - 3 + i];
    if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
    if (c != (unsigned char)want[i]) return false;
  }
  return true;
}

// The small addition keeps a quotient such as 59.99999, which stands for 60 inches, from being
// truncated to 59.
int32_t wholeWidth(double w, bool imperial) {
  return (int32_t)((imperial ? w / 2.54 : w) + 0.0001);
}

/* The master's table holds an entry of that name. */
bool inAltTable(MrkParamRec *p, ConstStringPtr name) {
  // The comparison starts at the length byte, so names of different lengths differ at once and a
  // name never matches as the beginning of a longer one. Letter case counts.
  for (int32_t i = 0; p && i < p->altCount; i++)
    if (memcmp(p->altTable[i].name, name, (size_t)name[0] + 1) == 0) return true;
  return false;
}

void markChanged(MrkDoc **doc) {
  if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

/* The copy just opened made into the alternative. */
void makeIntoAlternative(MrkDoc **copy, const AltWidthPlan &a, ConstStringPtr masterName,
                         int32_t reportChoice) {
  MrkParamRec *p = altParams(copy);
  // The old width is taken before it is overwritten, because fitPlacementToWidth needs it to move
  // the placed pieces from the old width to the new one.
  const double oldWidth = p->fabricWidth;
  // The record holds millimetres and the plan centimetres: 150 cm becomes 1500. halfWidth must
  // follow every change of fabricWidth.
  p->fabricWidth = a.width * 10.0;
  p->halfWidth = p->fabricWidth / 2.0;
  calcMarkerScale(copy);
  if (fabs(p->fabricWidth - oldWidth) >= 0.0001) {
    MrkCursor c = nullptr;
    if (getFirstVisPatInstance(kOrderLeft, copy, &c)) fitPlacementToWidth(oldWidth, 0, 0.0);
  }
  if (a.count != 1) multiplyGarmentCounts(a.count);
  // The record lies behind a handle and the calls above may have moved it, so the pointer is
  // fetched again before it is written through.
  p = altParams(copy);
  p->countFactor = a.count;
  copyPStr(masterName, p->masterName);
  p->isAlternative = 1;
  nestSaveWhenDone(*copy) = 1;
  p->reportVariant = reportChoice == 2 ? 1 : 0;
  // A table that came over with the copy belongs to the master. The alternative starts without
  // one.
  clearAltTable(copy);
}

}  // namespace

// The result is a plain pointer into a handle's block. Fetch it again after calls that may move
// memory instead of keeping it, as the loop in makeAltWidthMarkers does.
MrkParamRec *altParams(MrkDoc **doc) {
  return doc && (*doc)->params ? *(*doc)->params : nullptr;
}

bool isAltWidthMarker(MrkDoc **doc) {
  MrkParamRec *p = altParams(doc);
  return p && p->isAlternative != 0;
}

// saveMarkerCopy is not told which marker to write, so gCurMarker is switched for the call and put
// back whether or not the writing succeeded.
int32_t writeMarkerAs(MrkDoc **marker, ConstStringPtr name) {
  MrkDoc **previous = gCurMarker;
  gCurMarker = marker;
  const FileInfo there = locationOf(marker);
  const int ok = saveMarkerCopy(&there, name);
  gCurMarker = previous;
  return ok;
}

int openMarkerAs(ConstStringPtr name, MrkDoc **marker) {
  const FileInfo there = locationOf(marker);
  return openMarkerInFolder(&there, name) != 0;
}

void clearAltTable(MrkDoc **doc) {
  MrkParamRec *p = altParams(doc);
  if (!p) return;
  // Pointer and count are reset together, because loops such as the one in inAltTable trust
  // altCount alone before they read the table.
  DisposePtr((Ptr)p->altTable);
  p->altTable = nullptr;
  p->altCount = 0;
}

// Works in two passes: the first only counts the widths and checks the limit, the second builds
// names and entries. No entry can therefore land beyond the room in plan.
int32_t planAltWidths(ConstStringPtr masterName, bool imperial, double from, double to,
                      double step, int32_t countFrom, int32_t countTo, AltWidthPlan *plan) {
  Str255 base;
  copyPStr(masterName, base);
  const bool extension = endsWithMrk(base);
  if (extension) base[0] = (unsigned char)(base[0] - 4);
  const int32_t counts = countTo >= countFrom ? countTo - countFrom + 1 : 0;
  /* The widths are counted first, so that a step of 0 ends as too many. */
  int32_t widths = 0;
  // From 146 to 154 by 2 this counts 5 widths, the last being 154. From 146 to 151 by 2 it counts
  // 4, so the last one, 152, passes the upper end by less than a step. The 0.0001 keeps rounding
  // from adding a width.
  while (from + widths * step < to + step - 0.0001) {
    // The product is formed in 64 bits because a count range typed with nine digits would overflow
    // 32. Five widths with 40 counts make 200 and pass; with 41 counts they make 205 and are
    // refused.
    if ((int64_t)(widths + 1) * counts > kMaxAltWidths) return kAltPlanTooMany;
    widths++;
  }
  int32_t n = 0, repeat = 1, previous = 0;
  for (int32_t i = 0; i < widths; i++) {
    // Each width is computed from its index, not by repeated adding, so rounding errors do not
    // build up and the widths agree with those counted above.
    const double w = from + i * step;
    const int32_t whole = wholeWidth(w, imperial);
    char part[48];
    snprintf(part, sizeof part, "-%d", (int)whole);
    // Widths 150, 150.5, 151 and 151.5 give "-150", "-150-1", "-151" and "-151-1". Testing i > 0
    // keeps a first width below 1, whose whole number equals the initial previous, from being
    // taken for a repeat.
    if (i > 0 && whole == previous) {
      char more[16];
      snprintf(more, sizeof more, "-%d", (int)repeat);
      strncat(part, more, sizeof part - strlen(part) - 1);
      repeat++;
    } else if (i > 0) {
      repeat = 1;
    }
    previous = whole;
    for (int32_t c = countFrom; c <= countTo; c++) {
      char name[300];
      snprintf(name, sizeof name, "%.*s%s", (int)base[0], (const char *)base + 1, part);
      // The count appears in the name only when there are several to tell apart: counts 2 to 3
      // give "-(x2)" and "-(x3)", while 3 to 3 adds nothing.
      if (countFrom < countTo) {
        char countPart[24];
        snprintf(countPart, sizeof countPart, "-(x%d)", (int)c);
        strncat(name, countPart, sizeof name - strlen(name) - 1);
      }
      // The ending is written in capitals even when the master's name had it in small letters.
      if (extension) strncat(name, ".MRK", sizeof name - strlen(name) - 1);
      // The buffer is larger than 255 bytes so that a name that is too long can still be built and
      // measured here, before it is put into a Str255.
      if (strlen(name) > 255) return kAltPlanNameTooLong;
      AltWidthPlan &a = plan[n++];
      cStrToPStr(name, a.name);
      a.width = w;
      a.count = c;
    }
  }
  return n;
}

/* ---------------------------------------------------------------- making them */

int32_t makeAltWidthMarkers(double from, double to, double step, uint8_t useCounts,
                            int32_t countFrom, int32_t countTo, int32_t reportChoice,
                            int32_t afterMaking) {
  // The master is remembered because opening each copy makes that copy the current marker.
  MrkDoc **master = gCurMarker;
  if (!master) return 0;
  // An untitled marker has no file yet, and so neither a folder to put the alternatives in nor a
  // name to derive theirs from.
  if (isMarkerUntitled(master)) {
    internalMessageC("Must save master marker first");
    return 0;
  }
  if (!useCounts) countFrom = countTo = 1;
  // The plan takes more than 50,000 bytes, so it is allocated rather than kept on the stack. Each
  // return from here on must free it.
  AltWidthPlan *plan = (AltWidthPlan *)NewPtrClear((Size)sizeof(AltWidthPlan) * kMaxAltWidths);
  if (allocFailed(plan)) return 0;
  const FileInfo masterInfo = locationOf(master);
  Str255 masterName;
  copyPStr(masterInfo.name, masterName);
  const int32_t n = planAltWidths(masterName, isImperial(master), from, to, step, countFrom,
                                  countTo, plan);
  if (n == kAltPlanTooMany || n == kAltPlanNameTooLong) {
    if (n == kAltPlanTooMany) internalMessageC("Too many alternatives, max 200 allowed");
    else showListMessage(kMsgAltNameTooLong, masterName);
    DisposePtr((Ptr)plan);
    return 0;
  }
  /* Nothing is written while any name is open in a window, or names an unrelated file that the
     user does not want replaced. */
  Str255 folderName;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(masterInfo, folderName, &vol, &dirID);
  // All names are checked against the open windows before the first replace question, so the user
  // is not asked about files for a run that cannot proceed.
  for (int32_t i = 0; i < n; i++) {
    FileInfo there = masterInfo;
    copyPStr(plan[i].name, there.name);
    there.fileRef = 0;
    if (findMarkerFileWindow(&there)) {
      Str255 text;
      cStrToPStr("A file with the name: ", text);
      for (int32_t k = 1; k <= plan[i].name[0] && text[0] < 255; k++) text[++text[0]] = plan[i].name[k];
      appendC(text, " is already open. Close all alternate width files in order to proceed.");
      internalMessage(text);
      DisposePtr((Ptr)plan);
      return 0;
    }
  }
  // This pass looks names up in the master's old table, so it must run before clearAltTable below.
  // Files listed there are replaced without a question.
  for (int32_t i = 0; i < n; i++) {
    if (fileExists(plan[i].name, vol, dirID) != noErr || inAltTable(altParams(master), plan[i].name))
      continue;
    Str255 question;
    nestTextWithName(kAskReplaceUnrelated, plan[i].name, question);
    if (!askText(question, 4)) {
      DisposePtr((Ptr)plan);
      return 0;
    }
  }
  /* The master's new table, filled as the alternatives are made. */
  AltWidthRec *table = nullptr;
  if (n > 0) {
    table = (AltWidthRec *)NewPtrClear((Size)sizeof(AltWidthRec) * n);
    if (allocFailed(table)) {
      DisposePtr((Ptr)plan);
      return 0;
    }
  }
  // The old table is given up only after the checks, the questions and the allocation have
  // succeeded; an earlier return leaves it intact.
  clearAltTable(master);
  MrkParamRec *mp = altParams(master);
  mp->altTable = table;
  // The block has room for n entries, but altCount grows only as alternatives are made. After a
  // run that stops early, it still counts just the filled entries.
  mp->altCount = 0;
  mp->reportVariant = reportChoice == 2 ? 1 : 0;
  markChanged(master);
  WindowPtr masterWindow = findMarkerWindow(master);
  int32_t made = 0;
  for (int32_t i = 0; i < n; i++) {
    const AltWidthPlan &a = plan[i];
    gCurMarker = master;
    gMarkerWindow = masterWindow;
    // The file is written first and then opened as a separate document, so the changes that follow
    // touch the copy and not the master. A failure of either step ends the loop, and the
    // alternatives already made stay.
    if (!writeMarkerAs(master, a.name) || !openMarkerAs(a.name, master)) {
      gCurMarker = master;
      gMarkerWindow = masterWindow;
      showListMessage(kMsgAltNotMade, a.name);
      break;
    }
    // openMarkerAs has made the copy current; its document and window are noted here for the steps
    // below.
    MrkDoc **copy = gCurMarker;
    WindowPtr copyWindow = gMarkerWindow;
    makeIntoAlternative(copy, a, masterName, reportChoice);
    /* The entry exists before the job does, so that the job's result has its place. */
    mp = altParams(master);
    AltWidthRec &e = mp->altTable[mp->altCount++];
    copyPStr(a.name, e.name);
    e.width = a.width;
    e.count = a.count;
    made++;
    /* The checks before queueing may correct settings of the marker: the save after them
       keeps those too. */
    if (afterMaking != 1) queueCurrentMarker(0);
    saveMarkerCmd(copyWindow);
    closeMarkerWindow(copyWindow);
    gCurMarker = master;
    gMarkerWindow = masterWindow;
  }
  DisposePtr((Ptr)plan);
  gCurMarker = master;
  gMarkerWindow = masterWindow;
  if (masterWindow) SelectWindow(masterWindow);
  // The queue is set running only after the loop, and only when at least one alternative was made.
  if (afterMaking == 3 && made > 0) gNestQueueRunning = 1;
  return made;
}

void multiplyGarmentCounts(int32_t factor) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    for (int32_t s = 0; s < kMrkMaxSizes; s++) {
      // The old quantity is kept in q, because the number of placed pieces below must be worked
      // out from it after sizeQty has been multiplied.
      const int32_t q = (*g)->sizeQty[s];
      (*g)->sizeQty[s] = q * factor;
      for (int32_t k = 0; k < (*g)->pieceCount && k < kMrkMaxPieces; k++) {
        MPieceRec **e = (*g)->entries[k][s];
        if (!e || (*e)->remaining == 0) continue;
        const int32_t per = (*e)->perGarment;
        // What is already placed stays placed. With 3 garments of 2 pieces and 4 remaining, 2 are
        // placed; a factor of 2 asks for 12 pieces, so 10 remain. A factor of 0 would give a
        // negative number, which is stored as 0.
        const int32_t placed = q * per - (*e)->remaining;
        const int32_t left = q * factor * per - placed;
        (*e)->remaining = left > 0 ? left : 0;
      }
    }
  }
  if (WindowPtr w = findMarkerWindow(doc)) invalMarkerContent(w);
  refreshMarkerPieces();
}

/* ---------------------------------------------------------------- the dialog */

namespace {

void setCmText(DialogPtr dialog, short item, double cm) {
  Str255 text;
  inchesToText(cm, text, 31);
  setItemText(dialog, item, text);
}

/* The item's text as a length in centimetres: false unless a number of at least 0. */
bool readCm(DialogPtr dialog, short item, double *cm) {
  Str255 text;
  getItemText(dialog, item, text);
  double v = 0.0;
  // The text is checked as a number before it is parsed, and *cm is written only on success, so
  // the caller's value survives a refused entry.
  if (!isRealText(text) || !parseLengthText(text, &v) || !isfinite(v) || v < 0.0) return false;
  *cm = v;
  return true;
}

bool readWhole(DialogPtr dialog, short item, int32_t *n) {
  Str255 text;
  getItemText(dialog, item, text);
  // Nine digits at most keep the value within 32 bits, and the text within the digits buffer,
  // which is needed because strtol wants a terminating zero that a length-prefixed string lacks.
  if (!isLongText(text) || text[0] > 9) return false;
  char digits[16];
  memcpy(digits, text + 1, text[0]);
  digits[text[0]] = 0;
  const long v = strtol(digits, nullptr, 10);
  if (v < 0) return false;
  *n = (int32_t)v;
  return true;
}

// The items are filled before the dialog is shown. OK with values that readAltWidthDialog refuses
// keeps the loop going, so the user can correct them.
short altWidthDialog(DialogPtr dialog) {
  initAltWidthDialog(dialog);
  gShowDialogWithDefault(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(alertFilter, &item);
    switch (item) {
      case kAltOK:
        if (readAltWidthDialog(dialog)) return kAltOK;
        break;
      case kAltCancel: return kAltCancel;
      case kAltMakeOnly: case kAltMakeAndQueue: case kAltMakeAndStart:
        setRadioGroup(dialog, item, 3, kAfterRadios);
        break;
      case kAltReport1: case kAltReport2: setRadioGroup(dialog, item, 2, kReportRadios); break;
      default: break;   /* the check box is switched by the dialog manager */
    }
  }
}

}  // namespace

void initAltWidthDialog(DialogPtr dialog) {
  MrkDoc **doc = gCurMarker;
  MrkParamRec *p = altParams(doc);
  if (!p) return;
  const short unit = isImperial(doc) ? kUnitLabelIn : kUnitLabelCm;
  for (short item : {kAltUnitFrom, kAltUnitTo, kAltUnitStep}) setItemIndString(dialog, item, kUnitLabelList, unit);
  // A marker that already has alternatives gets back the range they were made with. Otherwise the
  // range is laid around its present width.
  if (p->altCount > 0 && fabs(p->altFromWidth) >= 0.0001) {
    setCmText(dialog, kAltFromItem, p->altFromWidth);
    setCmText(dialog, kAltToItem, p->altToWidth);
    setCmText(dialog, kAltStepItem, p->altStepWidth);
  } else {
    const double w = p->fabricWidth / 10.0;
    setCmText(dialog, kAltFromItem, w - gAltBelow);
    setCmText(dialog, kAltToItem, w + gAltAbove);
    setCmText(dialog, kAltStepItem, gAltStep);
  }
  setCtlItemValue(dialog, kAltCountsBox, gAltUseCounts ? 1 : 0);
  setItemLong(dialog, kAltCountFromItem, gAltCountFrom);
  setItemLong(dialog, kAltCountToItem, gAltCountTo);
  setRadioGroup(dialog, p->reportVariant ? kAltReport2 : kAltReport1, 2, kReportRadios);
  // A stored choice outside 1 to 3 falls back to 3, which keeps the index into kAfterRadios valid.
  const int32_t after = gAltAfterMaking >= 1 && gAltAfterMaking <= 3 ? gAltAfterMaking : 3;
  setRadioGroup(dialog, kAfterRadios[after - 1], 3, kAfterRadios);
  SelectDialogItemText(dialog, kAltFromItem, 0, 32767);
}

int32_t readAltWidthDialog(DialogPtr dialog) {
  MrkParamRec *p = altParams(gCurMarker);
  double from = 0, to = 0, step = 0;
  int32_t cFrom = 1, cTo = 1;
  const bool counts = isCtlItemOn(dialog, kAltCountsBox);
  bool ok = p && readCm(dialog, kAltFromItem, &from) && readCm(dialog, kAltToItem, &to) &&
            readCm(dialog, kAltStepItem, &step);
  // The count fields are read only when the box is on, so bad text in them does not block a run
  // without counts.
  if (ok && counts)
    ok = readWhole(dialog, kAltCountFromItem, &cFrom) && readWhole(dialog, kAltCountToItem, &cTo) &&
         cFrom <= cTo;
  // Without counts the range must span at least one step: 150 to 154 by 5 is refused. With counts,
  // equal ends are accepted, since one width can still give several alternatives.
  if (ok && !counts) ok = to > from && to - from >= step;
  // Nothing has been stored up to this point, so refused input leaves both the settings and the
  // marker's record as they were.
  if (!ok) {
    SysBeep(1);
    return 0;
  }
  const short after = getRadioGroupItem(dialog, 3, kAfterRadios);
  gAltAfterMaking = after == kAltMakeOnly ? 1 : after == kAltMakeAndQueue ? 2 : 3;
  gAltReportChoice = getRadioGroupItem(dialog, 2, kReportRadios) == kAltReport2 ? 2 : 1;
  gAltFromWidth = from;
  gAltToWidth = to;
  gAltStep = step;
  p->altFromWidth = from;
  p->altToWidth = to;
  p->altStepWidth = step;
  const double w = p->fabricWidth / 10.0;
  // The distances are kept only when the marker's width lies inside the range; outside it one of
  // them would be negative. At 150 cm, a range of 140 to 156 stores 10 and 6.
  if (w >= from && w <= to) {
    gAltBelow = w - from;
    gAltAbove = to - w;
  }
  if (counts) {
    gAltCountFrom = cFrom;
    gAltCountTo = cTo;
    gAltUseCounts = 1;
    p->altCountFrom = cFrom;
    p->altCountTo = cTo;
    p->altUseCounts = 1;
  } else {
    // Only the switch is cleared. The last count range stays and is shown again the next time the
    // dialog opens.
    gAltUseCounts = 0;
    p->altUseCounts = 0;
  }
  return 1;
}

int32_t runAltWidthDialog(void) {
  /* The runner places the template before it makes the dialog. */
  return runDialogWithProc(kAltWidthDialogId, altWidthDialog) == kAltOK ? 1 : 0;
}

int32_t makeAltWidthMarkersCmd(void) {
  if (!gCurMarker) return 0;
  if (!runAltWidthDialog()) return 0;
  // With the box off the stored count range may still hold old numbers, so 1 to 1 is passed in its
  // place.
  const bool counts = gAltUseCounts != 0;
  return makeAltWidthMarkers(gAltFromWidth, gAltToWidth, gAltStep, counts ? 1 : 0,
                             counts ? gAltCountFrom : 1, counts ? gAltCountTo : 1,
                             gAltReportChoice, gAltAfterMaking);
}
