/*
 * curvepoints.cpp: the curve point settings dialog (see curvepoints.h).
 */
#include "design/editcmds/curvepoints.h"

#include <math.h>

#include "design/commands/cmdregister.h"
#include "design/commands/gradedrefresh.h"
#include "design/tools/selection.h"
#include "geometry/dirpoint.h"
#include "geometry/pickradius.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/resources.h"
#include "shell/help/help.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

// Edits the handle length, second length and two choices of the selected curve points together.
// These globals are the only channel between the steps: curvePointSettingsCmd has them collected
// from the selection, the dialog shows and rewrites them, and the registered command's callback
// copies them into each selected point. The callback ignores its arguments, so the values must be
// set before the command runs. gCurveDlgOK tells the command whether the dialog was confirmed.
double gCurveHandleLen = 0;
double gCurveLen2 = 0;
int32_t gCurveChoice1 = 0;
int32_t gCurveChoice2 = 0;
uint8_t gCurveDlgOK = 0;

namespace {

/* Lengths that differ by less than this are the same setting. */
constexpr double kCurveTol = 0.0001;

// The last two are string numbers in list 1005, the unit names shown beside the fields, not the
// document's unit codes.
enum {
  kItemHandle = 4, kItemHandleUnit = 5, kItemLen2 = 25, kItemLen2Unit = 26,
  kPromptStrList = 1005, kUnitCm = 2, kUnitInch = 4
};
// A button's place in its array is the value stored in the vertex: item 6 is choice 0 and item 9
// is choice 3.
const short kaChoice1[4] = {6, 7, 8, 9};
const short kaChoice2[4] = {16, 17, 18, 19};

bool isSelCurvePoint(const VertexRec *v) {
  return v->kind == kVertexCurve && isVertexSelected(v, 1);
}

// A vertex without a direction point counts as having a handle of length 0.
double handleLength(const VertexRec *v) {
  double d = 0;
  if (v->dirPoint) calcPtDistance(v->pos, *v->dirPoint, &d);
  return d;
}

/* The first selected visible vertex, then on along the walk of every pattern. */
VertexRec *firstSelCurvePoint(void) {
  for (VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex); v; v = nextVertex(v, nullptr))
    if (isSelCurvePoint(v)) return v;
  return nullptr;
}

bool isImperial(void) { return gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial; }

/* The radio item of group aItems that a click on item means (the labels beside the buttons
   count as the buttons), -1 for none. */
int choiceOfClick(short item, const short *aItems, short labelFirst) {
  // With labelFirst 11, a click on label 13 gives 2, just as a click on button 8 does.
  for (int i = 0; i < 4; i++)
    if (item == aItems[i] || item == labelFirst + i) return i;
  return -1;
}

}  // namespace

int collectCurvePointSettings(void) {
  VertexRec *first = firstSelCurvePoint();
  if (!first) return 0;
  double len = handleLength(first), len2 = first->curveParam;
  int32_t c1 = first->curveKind, c2 = first->dirMode;
  bool lenMixed = false, len2Mixed = false, c1Mixed = false, c2Mixed = false;
  for (VertexRec *v = nextVertex(first, nullptr); v && !(lenMixed && c1Mixed); v = nextVertex(v, nullptr)) {
    // applyCurvePointSettings makes the same test, so a point in a hidden pattern neither makes a
    // setting mixed here nor gets changed there.
    if (!isSelCurvePoint(v) || !isPatVisible(v->owner)) continue;
    if (fabs(handleLength(v) - len) >= kCurveTol) lenMixed = true;
    if (fabs(v->curveParam - len2) >= kCurveTol) len2Mixed = true;
    if (v->curveKind != c1) c1Mixed = true;
    if (v->dirMode != c2) c2Mixed = true;
  }
  // Mixed lengths are replaced by default lengths, so the fields hold a number; a mixed choice
  // becomes -1, which leaves its radio group with no button on.
  gCurveHandleLen = lenMixed ? gPickRadius * gHitTolerance : len;
  gCurveLen2 = len2Mixed ? gOutLenE : len2;
  gCurveChoice1 = c1Mixed ? -1 : c1;
  gCurveChoice2 = c2Mixed ? -1 : c2;
  return 1;
}

void fillCurvePointDialog(DialogPtr dialog) {
  const bool imperial = isImperial();
  // The handle is kept in model units and the second length in centimetres, hence two divisors. A
  // handle of 63.5 shows as 12.7 cm or 5 inches; a second length of 12.7 shows the same.
  const double divHandle = imperial ? kModelUnitsPerCm * 2.54 : (double)kModelUnitsPerCm;
  const double divLen2 = imperial ? 2.54 : 1.0;
  const short unit = imperial ? kUnitInch : kUnitCm;
  setItemIndString(dialog, kItemHandleUnit, kPromptStrList, unit);
  setItemIndString(dialog, kItemLen2Unit, kPromptStrList, unit);
  Str255 text;
  realToText32(gCurveHandleLen / divHandle, text);
  setItemText(dialog, kItemHandle, text);
  realToText32(gCurveLen2 / divLen2, text);
  setItemText(dialog, kItemLen2, text);
  SelectDialogItemText(dialog, kItemHandle, 0, 32767);
  if (gCurveChoice1 >= 0 && gCurveChoice1 < 4) setRadioGroup(dialog, kaChoice1[gCurveChoice1], 4, kaChoice1);
  else setRadioGroup(dialog, 0, 4, kaChoice1);
  if (gCurveChoice2 >= 0 && gCurveChoice2 < 4) setRadioGroup(dialog, kaChoice2[gCurveChoice2], 4, kaChoice2);
  else setRadioGroup(dialog, 0, 4, kaChoice2);
}

// Both texts are parsed into locals first, so an unreadable second length does not leave the new
// handle length behind in the globals.
int readCurvePointDialog(DialogPtr dialog, short *badItem) {
  double handle = 0, len2 = 0;
  if (!getItemReal(dialog, kItemHandle, parseLengthText, 0, 0, &handle)) {
    beepWithMessage(kBeepBadLength);
    *badItem = kItemHandle;
    return 0;
  }
  if (!getItemReal(dialog, kItemLen2, parseLengthText, 0, 0, &len2)) {
    beepWithMessage(kBeepBadLength);
    *badItem = kItemLen2;
    return 0;
  }
  /* parseLengthText answers centimetres in either unit system. */
  gCurveHandleLen = handle * gPickRadius;
  // Kept in centimetres without scaling, unlike the handle: 5 inches typed in both fields give
  // 12.7 here and 63.5 for the handle.
  gCurveLen2 = len2;
  const short c1 = getRadioGroupItem(dialog, 4, kaChoice1);
  const short c2 = getRadioGroupItem(dialog, 4, kaChoice2);
  for (int i = 0; i < 4; i++) {
    if (c1 == kaChoice1[i]) gCurveChoice1 = i;
    if (c2 == kaChoice2[i]) gCurveChoice2 = i;
  }
  return 1;
}

void curvePointDialogProc(DialogPtr dialog) {
  fillCurvePointDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == 1) {
      short bad = 0;
      if (readCurvePointDialog(dialog, &bad)) {
        // Set only after a successful read. Cancelling returns with the 0 that
        // curvePointSettingsCmd stored, and no command is run.
        gCurveDlgOK = 1;
        return;
      }
      SelectDialogItemText(dialog, bad, 0, 32767);
    } else if (item == 2 || item == 0) {
      return;
    } else {
      // An item in neither group, such as a click in a text field, gives -1 twice and changes
      // nothing.
      int i = choiceOfClick(item, kaChoice1, 11);
      if (i >= 0) {
        setRadioGroup(dialog, kaChoice1[i], 4, kaChoice1);
        continue;
      }
      i = choiceOfClick(item, kaChoice2, 20);
      if (i >= 0) setRadioGroup(dialog, kaChoice2[i], 4, kaChoice2);
    }
  }
}

int applyToCurvePoint(VertexRec *v) {
  if (v->kind != kVertexCurve) return 0;
  // A length of 0 or less is replaced by gHitTolerance before the direction point is set.
  const double len = gCurveHandleLen > 0 ? gCurveHandleLen : gHitTolerance;
  setDirPointDist(v, len);
  v->curveKind = gCurveChoice1;
  v->dirMode = gCurveChoice2;
  v->curveParam = gCurveLen2;
  drawVertexGradeMarks(v);
  // This only marks the pattern; the seams and graded bounds are brought up to date by
  // applyCurvePointSettings after its loop.
  if (v->owner) (*v->owner)->status |= kStatusSeamStale | kStatusGradedStale;
  return 1;
}

// The selection is walked afresh rather than taken from the collecting step, so the points changed
// are those selected when the command runs.
int32_t applyCurvePointSettings(CmdArgsRec) {
  int changed = 0;
  for (VertexRec *v = firstSelCurvePoint(); v; v = nextVertex(v, nullptr))
    if (isSelCurvePoint(v) && isPatVisible(v->owner) && applyToCurvePoint(v)) changed = 1;
  // Done once after the loop, so a pattern with several changed points is not worked through again
  // for each of them.
  applyPendingSeams();
  rebuildDocGradedBounds(gCurPatDoc);
  return changed;
}

long curvePointSettingsCmd(void) {
  traceCmd("curvePointSettingsCmd", 0, 0, 0, 0);
  // Cleared before anything can fail, so an earlier confirmed dialog cannot let this one through.
  gCurveDlgOK = 0;
  if (!collectCurvePointSettings()) {
    beepWithMessage(kBeepNoCurvePoint);
    return 0;
  }
  runModalDialog(kCurvePointDialogId, curvePointDialogProc);
  if (!gCurveDlgOK) return 0;
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  const long r = doRegisteredCmdMode(kCurvePointCmdCode, kFormUsual, 0);
  gEraseOnUpdate = 1;
  return r;
}
