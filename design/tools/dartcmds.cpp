/*
 * dartcmds.cpp: rotating, closing, turning and removing darts, and the dart-leg operation (see
 * dartcmds.h).
 *
 * The kernel routines go by their kernel names: rotateDartStep is rotateDart, closeDartGeom
 * closeDart, rebuildDartSwapped flipDartCap, removeDartFromOutline openDartIntoOutline,
 * findDartOfVertex a walk of the pattern's darts, dartLegGeom gradeDartPoint.
 */
#include "design/tools/dartcmds.h"

#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/dartplace.h"
#include "design/tools/entryfields.h"
#include "design/tools/rubberband.h"
#include "design/tools/seldrag.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolsInt.h"
#include "geometry/dartgeom.h"
#include "geometry/dartgrade.h"
#include "geometry/dartopen.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "geometry/dartpiece.h"
#include "patmodel/darts.h"
#include "patmodel/grainline.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/tracking.h"
#include "platform/toolbox/events.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"

// Survives between rotations, so the next setup offers the last accepted share again; the initial
// 1.0 is shown as 100.
double gRotateDartFraction = 1.0;

namespace {

constexpr double kMinSeamWidth = 0.0001;  /* cm: below this there is no default seam width */
// Converts centimetre settings to model units: a seam width of 1.5 cm becomes 7.5.
constexpr double kModelPerCm = 5.0;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

void setMode(int32_t mode) {
  if (DocStateRec *st = curState()) st->editMode = mode;
}

DartRec *firstSelDart(void) { return (DartRec *)getFirstSelVisObj(kKindDart); }

// A dart is tied to its pattern through its middle vertex; null if the dart or that vertex is
// missing.
PatRec **dartPat(const DartRec *d) { return d && d->mid ? d->mid->owner : nullptr; }

/* The pattern must take dart operations (the seam follows the outline). */
bool dartPatEligible(const DartRec *d) {
  // A dart without a pattern is refused with the same message.
  PatRec **pat = dartPat(d);
  if (pat && ((*pat)->seamMode & kSeamFollows)) return true;
  doMessage(kMsgDartNotEligible);
  return false;
}

/* The vertex is two steps from the dart's middle vertex along the ring. */
bool twoFromMid(const VertexRec *v, const DartRec *d) {
  return v == d->mid->next->next || v == d->mid->prev->prev;
}

/* A vertex for closing: 0 when usable, else the beep explanation. */
short closeVertexRefusal(const VertexRec *v, const DartRec *d) {
  // The order matters: the null test protects the later ones, and the owner test ensures the ring
  // comparison in twoFromMid is made within one pattern.
  if (!v) return kBeepDartNoVertex;
  if (v->owner != dartPat(d)) return kBeepRotateOtherPat;
  if (isVertexSelected(v, 1)) return kBeepDartNoSecond;
  if (twoFromMid(v, d)) return kBeepCloseNextToMid;
  return 0;
}

}  // namespace

int isInPtrList(const void *p, void *const *list, int n) {
  for (int i = 0; i < n; i++)
    if (list[i] == p) return 1;
  return 0;
}

/* ---- Rotation ---- */

long setupRotateDart(void) {
  DartRec *d = firstSelDart();
  if (!d) {
    internalMessageC("setupRotateDart: nodart to rotate");
    return 0;
  }
  if (!dartPatEligible(d)) return 0;
  setEditModeInPlace(kModeRotateDart);
  // The value field works in percent while the stored share runs from 0 to 1.
  showEntryValue(gRotateDartFraction * 100.0, 1);
  return 1;
}

void endRotateDart(void) {
  clearEditModeInPlace();
  showEntryValue(0.0, 0);
}

int readRotateDartPercent(void) {
  // Typing still in progress is committed first; otherwise the check would read the previous
  // value.
  if (gEntryTyping) commitEntryField();
  const double p = gEntryValues[kEntryValue] / 100.0;
  if (p < 0.0 || p > 1.0) {
    doMessage(kMsgRotatePercent);
    // Shows the nearest limit, so 130 becomes 100 and -5 becomes 0, while gRotateDartFraction
    // keeps its old value.
    showEntryValue(p < 0.0 ? 0.0 : 100.0, 1);
    return 0;
  }
  gRotateDartFraction = p;
  return 1;
}

int32_t rotateDartClick(DPoint p, DartRec *dart) {
  // A bad percentage returns with the edit mode still on, so the user can correct it and click
  // again; a refused vertex below ends the mode.
  if (!readRotateDartPercent()) return 0;
  PatRec **pat = dartPat(dart);
  VertexRec *v0 = findBoundVertexAtPt(p);
  short refusal = 0;
  if (!v0) refusal = kBeepDartNoVertex;
  else if (v0->owner != pat) refusal = kBeepRotateOtherPat;
  else if (isVertexSelected(v0, 1)) refusal = kBeepDartNoSecond;
  if (refusal) {
    endRotateDart();
    beepWithMessage(refusal);
    return 0;
  }
  VertexRec *list[kMaxRotateVertices];
  int n = 0;
  hiliteVertex(v0);
  list[n++] = v0;
  setMode(kModeRotateCollect);
  // Collects until no click comes or one misses the pattern's vertices; that last click merely
  // ends the list.
  for (;;) {
    DPoint q;
    if (!waitToolClick(&q, nullptr)) break;
    VertexRec *v = findBoundVertexAtPt(q);
    if (!v || v->owner != pat) break;
    // Skipping repeats matters because every list entry receives a share, and a vertex listed
    // twice would receive two.
    if (isInPtrList(v, (void *const *)list, n) || isVertexSelected(v, 1)) continue;
    if (n >= kMaxRotateVertices) {
      beepWithMessage(kBeepRotateListFull);
      continue;
    }
    hiliteVertex(v);
    list[n++] = v;
  }
  // Drops mouse-up events left over from the clicks, so they do not reach the main event handling.
  FlushEvents(mUpMask, 0);
  // A second hiliteVertex call removes the first one's mark, so this must run once per listed
  // vertex and before the redraw.
  for (int i = 0; i < n; i++) hiliteVertex(list[i]);
  drawPatDoc();
  invalPat(pat);
  /* Each vertex takes the share f / n of the dart as it was: t is that share relative to what
     is left of the dart before the step. */
  const double f = gRotateDartFraction, s = f / n, r = 1.0 - f;
  DartRec *d = dart;
  int code = kDartOK;
  for (int i = 0; i < n && d; i++) {
    // With f = 0.6 and three vertices, s = 0.2 and r = 0.4, so t is 0.2, 0.25 and 1/3, each moving
    // 0.2 of the original dart. The divisor never falls below s + r, which is above zero.
    const double t = s / ((n - i) * s + r);
    // The returned dart carries the next step; a null with code kDartOK ends the loop and counts
    // as success.
    d = rotateDart(d, list[i], t, &code);
    if (code != kDartOK) break;
  }
  if (code != kDartOK) {
    reportDartCode(code);
    if ((*gCurPatDoc)->firstPat) deselectPat((*gCurPatDoc)->firstPat, 1);
    endRotateDart();
    gEraseOnUpdate = 1;
    return 0;
  }
  (*pat)->outline = v0;
  // The first clicked vertex has just become the outline's starting point, so the refresh works
  // from it.
  refreshDartPat(pat);
  selectPat(pat, 1);
  endRotateDart();
  gEraseOnUpdate = 1;
  return 1;
}

long rotateDartModeClick(Point where, DPoint p, int16_t modifiers) {
  return runModeClickCmd(kCodeRotateDart, where, p, modifiers);
}

/* ---- Closing ---- */

long setupCloseDart(void) {
  DartRec *d = firstSelDart();
  if (!d) {
    internalMessageC("setupCloseDart: no dart to close");
    return 0;
  }
  if (!dartPatEligible(d)) return 0;
  setEditModeInPlace(kModeCloseDart);
  return 1;
}

void endCloseDart(void) { clearEditModeInPlace(); }

int32_t closeDartClick(DPoint p, DartRec *dart) {
  PatRec **pat = dartPat(dart);
  VertexRec *v1 = findBoundVertexAtPt(p), *v2 = nullptr;
  short refusal = closeVertexRefusal(v1, dart);
  bool lit1 = false, lit2 = false;
  int result = 0;
  if (!refusal) {
    hiliteVertex(v1);
    lit1 = true;
    DPoint q;
    // The second vertex is optional: no click, a miss or the first vertex again leaves v2 null,
    // and the dart is closed at v1 alone.
    v2 = waitToolClick(&q, nullptr) ? findBoundVertexAtPt(q) : nullptr;
    FlushEvents(mUpMask, 0);
    if (v2 == v1) v2 = nullptr;
    if (v2) {
      // An unsuitable second vertex cancels the whole operation; it does not fall back to one
      // vertex.
      refusal = closeVertexRefusal(v2, dart);
      if (!refusal) {
        hiliteVertex(v2);
        lit2 = true;
      }
    }
  }
  double len1 = 0, len2 = 0;
  int32_t choice = 1;
  if (!refusal) {
    selectVertex(v1, 1);
    if (runDartDialog(&len1, &len2, &choice, 0, 0)) {
      // Marks are removed before the redraw, and the flags are cleared to match, so no vertex is
      // toggled twice.
      hiliteVertex(v1);
      if (lit2) hiliteVertex(v2);
      lit1 = lit2 = false;
      drawPatDoc();
      invalPat(pat);
      int code = kDartNothing;
      result = closeDart(dart, v1, v2, choice, &code, gDartOption);
      if (result) {
        (*pat)->outline = v1;
        refreshDartPat(pat);
        selectPat(pat, 1);
      }
      // The mode ends whether or not closeDart succeeded; the outline start and selection change
      // on success alone.
      endCloseDart();
      gEraseOnUpdate = 1;
      return result;
    }
  }
  // Reached after a refusal or a dialog left without confirming; the flags tell which marks are
  // still on screen.
  if (lit1) hiliteVertex(v1);
  if (lit2) hiliteVertex(v2);
  if (refusal) beepWithMessage(refusal);
  endCloseDart();
  return 0;
}

long closeDartModeClick(Point where, DPoint p, int16_t modifiers) {
  return runModeClickCmd(kCodeCloseDart, where, p, modifiers);
}

/* ---- The dart menu's commands ---- */

long dartMenuCmd(int32_t mode) {
  DartRec *d = firstSelDart();
  if (!d) return 0;
  if (!dartPatEligible(d)) return 0;
  drawPatDoc();
  // The dart was fetched first, because afterwards nothing is selected; it then becomes the sole
  // selection for the command.
  deselectAll(gCurPatDoc, 1);
  selectDart(d, 1);
  // Indexed by mode 1 to 3; entry 0 is a filler that the range check keeps out of use.
  static const int32_t kCodes[4] = {0, kCodeTurnDart, kCodeRemoveDart, kCodeDartPlotValue};
  if (mode < 1 || mode > 3) return 0;
  CmdArgsRec args = cmdArgs(mode);
  // The dart travels as an integer in the command arguments, so its record must stay alive until
  // the command has run.
  args.ref1 = (intptr_t)d;
  const long r = gToolEntries.doRegisteredCmd(kCodes[mode], 0, args);
  gEraseOnUpdate = 1;
  return r;
}

int32_t turnDartCmd(DartRec *dart) {
  int code = kDartNothing;
  // A null result means nothing was turned; code then says why, and the pattern is not refreshed.
  DartRec *d = flipDartCap(dart, &code);
  if (!d) {
    reportDartCode(code);
    return 0;
  }
  PatRec **pat = dartPat(d);
  selectDart(d, 1);
  /* The turn rebuilds the cap in the same record; a dart hidden meanwhile goes. */
  if (dart->flags & kDartHidden) {
    purgeHiddenDarts(pat);
    purgeHiddenCutDarts(pat);
  }
  refreshDartPat(pat);
  return 1;
}

int32_t removeDartCmd(DartRec *dart) {
  PatRec **pat = dartPat(dart);
  // Both vertices are saved up front, because the dart record is not to be relied on once it is
  // opened and the hidden darts are purged.
  VertexRec *apex = dart->tip, *mid = dart->mid;
  if (!pat || !openDartIntoOutline(dart)) return 0;
  const double width = gToolEntries.defaultSeamWidth();
  const bool seam = width >= kMinSeamWidth;
  // The two edges meeting at the middle vertex get the default width; below kMinSeamWidth they
  // keep what they have and the seam is not rebuilt.
  if (seam) {
    if (mid->inEdge) mid->inEdge->ringSeamWidth = kModelPerCm * width;
    if (mid->outEdge) mid->outEdge->ringSeamWidth = kModelPerCm * width;
  }
  purgeHiddenDarts(pat);
  purgeHiddenCutDarts(pat);
  /* The apex stays while another visible dart still has it as its tip. */
  bool shared = false;
  // Runs after the purge and skips hidden darts, so a dart on its way out does not hold the apex.
  for (DartRec *d = (*pat)->darts; d; d = d->next)
    if (!(d->flags & kDartHidden) && d->tip == apex) shared = true;
  if (!shared) removePatPoint(apex, pat);
  if (seam) {
    (*pat)->status |= kStatusSeamStale;
    applyPatSeam(pat, 0);
    refreshPatRgn(pat);
  } else {
    updatePatAfterEdit(pat);
  }
  calcPatGrainLine(gCurPatDoc, pat);
  invalPat(pat);
  selectPat(pat, 1);
  return 1;
}

int32_t dartCmdWithPlotValue(DartRec *dart) {
  PatRec **pat = dartPat(dart);
  const PlotConfig *cfg = *(*gCurPatDoc)->plotConfig;
  // gapY is in centimetres and is passed in model units, so 2 becomes 10. On failure neither the
  // pattern nor the selection is touched.
  if (!dartPlotValueGeom(dart, kModelPerCm * cfg->gapY, 0)) return 0;
  refreshDartPat(pat);
  selectPat(pat, 1);
  return 1;
}

long dartLegCmd(int32_t mode) {
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!v || !v->owner || !(v->flags & kDartMarks)) return 0;
  PatRec **pat = v->owner;
  DartRec *dart = nullptr;
  // Stops at the first visible dart having v as either end of its legs; a marked vertex that
  // belongs to no such dart ends the command quietly.
  for (DartRec *d = (*pat)->darts; d && !dart; d = d->next)
    if (!(d->flags & kDartHidden) && (d->legStart == v || d->legEnd == v)) dart = d;
  if (!dart) return 0;
  // Patterns with kUpkeepAltSets are refused while gradeMode is 0, before anything is redrawn or
  // the command is issued.
  if (((*pat)->upkeep & kUpkeepAltSets) && (*(*gCurPatDoc)->state)->gradeMode == 0) {
    beepWithMessage(kBeepDartLegGrading);
    return 0;
  }
  drawPatDoc();
  CmdArgsRec args = cmdArgs(mode);
  args.ref1 = (intptr_t)v;
  // The vertex and its dart go together, so the command need not search for the dart again.
  args.ref2 = (intptr_t)dart;
  return gToolEntries.doRegisteredCmd(kCodeDartLeg, 0, args);
}
