/*
 * dartplace.cpp: the define-dart and insert-dart tools, dialogs 428 and 429 (see
 * dartplace.h). The picks after the first are collected with the tools' modal wait
 * (rubberband.h: waitToolClick).
 *
 * The kernel routines go by their kernel names: defineDartGeom is addDartAtLegs (makeDartCap
 * on a new dart), adjustForDart is trueDartLeg, insertDart3Geom and insertDart4Geom are
 * openDartByWidth and openDartBothSides, errorCodeAlert is errorNumberAlert.
 */
#include "design/tools/dartplace.h"

#include "design/commands/undocmd.h"
#include "design/commands/editmodes.h"
#include "design/tools/toolsInt.h"
#include "design/tools/rubberband.h"
#include "design/tools/seldrag.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "geometry/dartgeom.h"
#include "geometry/dartopen.h"
#include "geometry/dirpoint.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

double gDartLength1 = 5.0;
double gDartLength2 = 10.0;
int32_t gDartChoice = 1;
uint8_t gDartOption = 0;

namespace {

enum { kUnitList = 1005, kUnitCm = 2, kUnitIn = 4, kNoLengthText = 17 };
/* The apex the insert-dart tool makes lies this many times the second length inside A. */
constexpr double kApexFactor = 5.0;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

void setMode(int32_t mode) {
  if (DocStateRec *st = curState()) st->editMode = mode;
}

/* A refusal of a tool: highlights off, the mode left, the beep. A pattern whose cut line does
   not follow its outline is told with the message of that name instead. */
long refuse(DartPicks *picks, short beep) {
  picks->clear();
  setMode(0);
  if (beep == kMsgDartNotEligible) doMessage(beep);
  else beepWithMessage(beep);
  return 0;
}

/* ---- Dialog 428 ---- */

struct DartDialogState {
  int askLen1, askLen2;
  Str255 shown1, shown2;  /* the texts the fields started with */
  double len1, len2;
  int32_t choice;
  uint8_t option;
  int ok;
};
DartDialogState gDialog;

bool sameText(ConstStringPtr a, ConstStringPtr b) {
  for (int i = 0; i <= a[0]; i++)
    if (a[i] != b[i]) return false;
  return true;
}

void setChoice(DialogPtr dialog, int32_t choice) {
  SetDialogItemValue(dialog, kDartItemChoice1, choice == 1);
  SetDialogItemValue(dialog, kDartItemChoice2, choice == 2);
}

/* Reads the shown length fields; 1 when every shown value was read and none is negative. */
int readDartLengths(DialogPtr dialog, double *len1, double *len2) {
  Str255 text;
  *len1 = gDartLength1;
  *len2 = gDartLength2;
  /* A field left as it was shown keeps the remembered value exactly: the inch text of a
     centimetre value is rounded to 1/32. */
  if (gDialog.askLen1) {
    getItemText(dialog, kDartItemLen1, text);
    if (!sameText(text, gDialog.shown1) && (!parseLengthText(text, len1) || *len1 < 0.0))
      return 0;
  }
  if (gDialog.askLen2) {
    getItemText(dialog, kDartItemLen2, text);
    if (!sameText(text, gDialog.shown2) && (!parseLengthText(text, len2) || *len2 < 0.0))
      return 0;
  }
  return 1;
}

void dartDialogProc(DialogPtr dialog) {
  gCurDialogId = kDartLengthsDialogId;
  const short unit = curPatDocUnits() == kUnitsImperial ? kUnitIn : kUnitCm;
  setChoice(dialog, gDialog.choice);
  inchesToText(gDartLength1, gDialog.shown1, 0);
  setItemText(dialog, kDartItemLen1, gDialog.shown1);
  inchesToText(gDartLength2, gDialog.shown2, 0);
  setItemText(dialog, kDartItemLen2, gDialog.shown2);
  setItemIndString(dialog, kDartItemUnit1, kUnitList, unit);
  setItemIndString(dialog, kDartItemUnit2, kUnitList, unit);
  if (!gDialog.askLen1) {
    setItemIndString(dialog, kDartItemText, kUnitList, kNoLengthText);
    for (short i = kDartItemLabel1; i <= kDartItemUnit1; i++) HideDialogItem(dialog, i);
  }
  if (!gDialog.askLen2)
    for (short i = kDartItemLabel2; i <= kDartItemUnit2; i++) HideDialogItem(dialog, i);
  SetDialogItemValue(dialog, kDartItemOption, gDialog.option ? 1 : 0);
  if (gDialog.askLen1) SelectDialogItemText(dialog, kDartItemLen1, 0, 32767);
  else if (gDialog.askLen2) SelectDialogItemText(dialog, kDartItemLen2, 0, 32767);
  showDialogWindow(dialog);
  for (;;) {
    if (tbNoMoreEvents()) {
      gDialog.ok = 0;  /* nobody can answer: as Cancel */
      break;
    }
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kDartItemOK) {
      double l1, l2;
      if (!readDartLengths(dialog, &l1, &l2)) {
        beepWithMessage(kBeepDartNegative);
        continue;
      }
      gDialog.len1 = l1;
      gDialog.len2 = l2;
      gDialog.choice = GetDialogItemValue(dialog, kDartItemChoice2) ? 2 : 1;
      gDialog.option = GetDialogItemValue(dialog, kDartItemOption) ? 1 : 0;
      gDialog.ok = 1;
      break;
    }
    if (item == kDartItemCancel) {
      gDialog.ok = 0;
      break;
    }
    if (item == kDartItemChoice1Text || item == kDartItemChoice1) setChoice(dialog, 1);
    else if (item == kDartItemChoice2Text || item == kDartItemChoice2) setChoice(dialog, 2);
    /* The option box: the dialog manager switches a clicked box itself. */
  }
  gCurDialogId = 0;
}

void dartAdjustProc(DialogPtr dialog) {
  gCurDialogId = kDartAdjustDialogId;
  showDialogWindow(dialog);
  gDialog.ok = 0;
  for (;;) {
    if (tbNoMoreEvents()) break;
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1 || item == 2) {
      gDialog.ok = item == 1;
      break;
    }
  }
  gCurDialogId = 0;
}

/* The window's origin from its scroll bars again, after a dialog. */
void resetWindowOrigin(void) {
  if (!gCurPatWindow) return;
  SetPortWindowPort(gCurPatWindow);
  setOriginFromScroll(gCurPatWindow);
}

}  // namespace

/* ---- Shared ---- */

int checkDartPattern(const VertexRec *v, short *message) {
  PatRec **pat = v ? v->owner : nullptr;
  *message = 0;
  if (!pat) *message = kBeepDartNoVertex;
  else if ((*pat)->attrs & kAttrLocked) *message = kBeepDartLocked;
  else if ((*pat)->attrs & kAttrOpen) *message = kBeepDartOpen;
  else if (!((*pat)->seamMode & kSeamFollows)) *message = kMsgDartNotEligible;
  else if (patHasSplit(pat)) *message = kBeepDartSplit;
  return *message == 0;
}

void refreshDartPat(PatRec **pat) {
  if (!pat) return;
  updatePatAfterEdit(pat);
  calcPatGrainLine(gCurPatDoc, pat);
  invalPat(pat);
  deselectAttachmentsOfSel();
}

void reportDartCode(int code) {
  if (code == kDartCapAtFarEnd) doMessage(kMsgDartCapAtEnd);
  else if (code == kDartCapMissesEdge) doMessage(kMsgDartCapMissed);
  else errorNumberAlert(code);
}

int runDartDialog(double *len1, double *len2, int32_t *choice, int askLen1, int askLen2) {
  gDialog = DartDialogState{};
  gDialog.askLen1 = askLen1;
  gDialog.askLen2 = askLen2;
  gDialog.len1 = gDartLength1;
  gDialog.len2 = gDartLength2;
  gDialog.choice = gDartChoice == 2 ? 2 : 1;
  gDialog.option = gDartOption;
  runModalDialog(kDartLengthsDialogId, dartDialogProc);
  resetWindowOrigin();
  if (!gDialog.ok) return 0;
  /* Remembered as typed, in centimetres, so that the next opening shows the same value. */
  if (askLen1) gDartLength1 = gDialog.len1;
  if (askLen2) gDartLength2 = gDialog.len2;
  gDartChoice = gDialog.choice;
  gDartOption = gDialog.option;
  *len1 = gDialog.len1;
  *len2 = gDialog.len2;
  *choice = gDialog.choice;
  return 1;
}

int askDartAdjust(void) {
  runModalDialog(kDartAdjustDialogId, dartAdjustProc);
  resetWindowOrigin();
  return gDialog.ok;
}

/* ---- Define dart ---- */

void enterDefineDartMode(void) { setEditMode(kModeDefineDart, 1); }
void clearDartEditMode(void) { clearEditModeInPlace(); }

long defineDartClick(DPoint p) {
  DartPicks picks;
  VertexRec *apex = findInnerPointAtPt(p);
  if (!apex || apex->kind != kVertexInner) return refuse(&picks, kBeepDartNoInnerPt);
  PatRec **pat = apex->owner;
  /* These three leave the mode on, so that another inner point can be clicked. */
  if ((*pat)->attrs & kAttrLocked) {
    beepWithMessage(kBeepDartLocked);
    return 0;
  }
  if ((*pat)->attrs & kAttrOpen) {
    beepWithMessage(kBeepDartOpen);
    return 0;
  }
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgDartNotEligible);
    return 0;
  }
  picks.add(apex);
  DPoint q;
  VertexRec *a = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
  if (!a) return refuse(&picks, kBeepDartNoVertex);
  if (a->owner != pat) return refuse(&picks, kBeepDartOtherPat);
  picks.add(a);
  VertexRec *b = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
  if (!b || b == a) return refuse(&picks, kBeepDartNoSecond);
  if (b->owner != pat) return refuse(&picks, kBeepDartOtherPat);
  if (b != a->next && b != a->prev) return refuse(&picks, kBeepDartNotNeighbours);
  picks.clear();
  FlushEvents(mUpMask, 0);
  selectPat(pat, 1);
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = p;
  args.ref1 = (intptr_t)apex;
  args.ref2 = (intptr_t)a;
  args.ref3 = (intptr_t)b;
  return gToolEntries.doRegisteredCmd(kCodeDefineDart, 0, args);
}

int32_t defineDartCmd(VertexRec *apex, VertexRec *a, VertexRec *b) {
  EdgeRec *edge = b == a->prev ? a->inEdge : a->outEdge;
  PatRec **pat = a->owner;
  const int ok = defineDartThroughPoint(apex, a, b, edge);
  clearDartEditMode();
  /* The geometry disposes of the edge that the cap replaced. */
  if (!ok) deselectPat(pat, 1);
  return ok;
}

int defineDartThroughPoint(VertexRec *apex, VertexRec *a, VertexRec *b, EdgeRec *) {
  PatRec **pat = a->owner;
  int code = kDartNothing;
  int made = addDartAtLegs(apex, a, b, 0, &code) != nullptr;
  if (!made) {
    if (code == kDartCapAtFarEnd) {
      doMessage(kMsgDartCapAtEnd);
    } else if (code == kDartCapMissesEdge) {
      doMessage(kMsgDartCapMissed);
    } else if (code == kDartLegsDiffer) {
      DPoint delta = {0, 0};
      if (askDartAdjust()) {
        if (!trueDartLeg(apex, a, b, &delta)) {
          doMessage(kMsgDartAdjustFailed);
        } else {
          made = addDartAtLegs(apex, a, b, 0, &code) != nullptr;
          if (!made) {
            /* The outline goes back to where it was before the adjustment. */
            moveVertexWithSplineEnds(b, -delta.x, -delta.y);
            if (code == kDartCapMissesEdge) doMessage(kMsgDartCapMissed);
            else if (code == kDartLegsDiffer) doMessage(kMsgDartAdjustFailed);
            else errorNumberAlert(code);
          }
        }
      }
    } else {
      errorNumberAlert(code);
    }
  }
  refreshDartPat(pat);
  gEraseOnUpdate = 1;
  return made;
}

/* ---- Insert dart ---- */

void enterInsertDartMode(void) { setEditMode(kModeInsertDart, 1); }
void endInsertDartMode(void) { clearEditModeInPlace(); }

long insertDartClick(DPoint p) {
  DartPicks picks;
  short message = 0;
  VertexRec *apex = findInnerPointAtPt(p);
  VertexRec *a = nullptr;
  DPoint q;
  if (apex) {
    if (!checkDartPattern(apex, &message)) return refuse(&picks, message);
    picks.add(apex);
    a = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
    if (!a) return refuse(&picks, kBeepDartNoVertex);
    if (a->owner != apex->owner) return refuse(&picks, kBeepDartOtherPat);
  } else {
    a = findBoundVertexAtPt(p);
    if (!a) return refuse(&picks, kBeepDartNoSecond);
    /* The pattern must take a dart on this path as well. */
    if (!checkDartPattern(a, &message)) return refuse(&picks, message);
  }
  picks.add(a);
  VertexRec *b = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
  if (!b || b == a) return refuse(&picks, kBeepDartNoSecond);
  if (b->owner != a->owner) return refuse(&picks, kBeepDartOtherPat);
  if (b == a->prev || b == a->next) return refuse(&picks, kBeepDartNeighbours);
  picks.add(b);
  VertexRec *c = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
  if (c) {
    if (c == b) return refuse(&picks, kBeepDartNoSecond);
    if (c->owner != b->owner) return refuse(&picks, kBeepDartOtherPat);
    picks.add(c);
  }
  FlushEvents(mUpMask, 0);
  if (apex) selectVertex(apex, 1);
  selectVertex(a, 1);
  selectVertex(b, 1);
  if (c) selectVertex(c, 1);
  double len1 = 0, len2 = 0;
  int32_t choice = 1;
  if (!runDartDialog(&len1, &len2, &choice, 1, apex == nullptr)) {
    setMode(0);
    for (int i = 0; i < picks.n; i++) deselectVertex(picks.v[i], 1);
    picks.clear();
    return 0;
  }
  picks.clear();
  selectPat(a->owner, 1);
  if (gEraseBeforeEdit) invalPat(a->owner);
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = p;
  args.ref1 = (intptr_t)apex;
  args.ref2 = (intptr_t)a;
  args.ref3 = (intptr_t)b;
  args.ref4 = (intptr_t)c;
  args.pt3 = makeDPt(len1, len2);
  args.param = choice;
  return gToolEntries.doRegisteredCmd(kCodeInsertDart, 0, args);
}

int32_t insertDartCmd(VertexRec *apex, VertexRec *a, VertexRec *b, VertexRec *c, double len1,
                      double len2, int32_t choice) {
  PatRec **pat = a->owner;
  int result = kDartNothing;
  bool failed = false;
  if (!apex) {
    /* The apex goes 5 x the second length from A along the normal of A's outgoing edge, on
       its left (the inside of a counter-clockwise outline). */
    const DPoint off = (*pat)->pendingOffset;
    const DPoint at = makeDPt(a->pos.x + off.x, a->pos.y + off.y);
    double la = 0, lb = 0, lc = 0, x = at.x, y = at.y;
    if (edgePerpLineAt(at, a->outEdge, &la, &lb, &lc, 1))
      ptAlongLineEq(at, la, lb, -kApexFactor * len2, &x, &y);
    if (!hitTestPat(x, y, pat)) {
      doMessage(kMsgDartApexOutside);
      failed = true;
    } else {
      apex = addPatPoint(x - off.x, y - off.y, pat);
      if (!apex) failed = true;
    }
  }
  if (!failed) {
    result = c ? openDartBothSides(a, apex, b, c, len1, gDartOption, 1)
               : openDartByWidth(apex, a, b, len1, choice == 2 ? kRunSideBefore : kRunSideAfter,
                                 gDartOption);
    if (result == kDartOK) refreshDartPat(pat);
    else if (result == kDartZeroLeg) doMessage(kMsgDartInsertFailed);
    else reportDartCode(result);
  }
  endInsertDartMode();
  gEraseOnUpdate = 1;
  return result == kDartOK;
}
