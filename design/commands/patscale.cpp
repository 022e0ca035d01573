/*
 * patscale.cpp: scaling, shrinkage and dialog 412 (see patscale.h).
 */
#include "design/commands/patscale.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/links.h"
#include "design/tools/selection.h"
#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/geommove.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/regions.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/windows/scrollbars.h"

int32_t gScaleMode = 0;
double gScaleFirst = 1.0, gScaleSecond = 1.0;
uint8_t gScaleWithGrading = 1, gScaleWithSeams = 0, gScaleConfirmed = 0;

namespace {

constexpr double kRotTol = 0.0001;    /* a cosine this close to 1 is no turn */
constexpr double kNoShrink = 0.0001;  /* a percentage this close to 0 is none */
constexpr double kEqualTol = 0.0001;  /* check box 12: the two values must agree this well */
constexpr double kMaxShrink = 100.0;  /* percentages from here on have no finite factor */

bool hasShrink(double across, double along) {
  return fabs(across) >= kNoShrink || fabs(along) >= kNoShrink;
}

/* The patterns a command of the selection works on: selected, neither removed nor hidden. */
bool isSelWorkPat(PatRec **pat) {
  return isPatVisible(pat) && !((*pat)->attrs & kAttrLocked) && isPatSelected(pat, 1);
}

/* (across, along) as (x, y) for the axis byte: the grain runs along x when it is 1. */
void mapToAxes(int axisByte, double across, double along, double *sx, double *sy) {
  if (axisByte == 1) {
    *sx = along;
    *sy = across;
  } else {
    *sx = across;
    *sy = along;
  }
}

int axisByte(void) { return gCurPatDoc ? (int)(*gCurPatDoc)->grainDir : 2; }

/* The fixed point of a scale that keeps the pattern in place: the middle of its outline's box
   in the pattern's frame. It is taken from the exact coordinates, not from the region's whole
   pixels, so that a scale and its inverse put every point back where it was. */
DPoint scaleCentre(PatRec **pat) {
  double minX, minY, maxX, maxY;
  if (!patExtent(pat, &minX, &minY, &maxX, &maxY)) return makeDPt(0, 0);
  const DPoint o = (*pat)->pendingOffset;
  return makeDPt((minX + maxX) / 2.0 - o.x, (minY + maxY) / 2.0 - o.y);
}

/* The turn back to the reference orientation about the pattern's centre, and forward again. */
struct Unturn {
  bool turned = false;
  DPoint centre = {0, 0};
  double c = 1.0, s = 0.0;
};

void turnBack(PatRec **pat, Unturn *u) {
  u->c = (*pat)->rotCos;
  u->s = (*pat)->rotSin;
  u->turned = fabs(u->c - 1.0) >= kRotTol;
  if (!u->turned) return;
  if (!(*pat)->region || ((*pat)->status & kStatusRgnStale)) refreshPatRgn(pat);
  getPatCenter(pat, &u->centre);
  rotatePat(pat, u->centre, u->c, -u->s);
}

void turnAgain(PatRec **pat, const Unturn *u) {
  if (u->turned) rotatePat(pat, u->centre, u->c, u->s);
}

void afterEdit(PatRec **pat) {
  (*pat)->status |= kStatusGradedStale;
  updatePatAfterEdit(pat);
  updateCopiesAfterEdit(pat);
}

/* The outline (or, between the exchanges, the cut line) with its splines. */
void scaleOutline(PatRec **pat, double sx, double sy, int rules) {
  scaleRingWithDirPoints((*pat)->outline, sx, sy, rules);
  scaleBoundSplines((*pat)->outline, sx, sy);
}

/* The cut line worked on as the outline: the split record set aside, the lines exchanged. */
template <class Fn>
void onCutLine(PatRec **pat, Fn fn) {
  SplitRec *split = (*pat)->split;
  (*pat)->split = nullptr;
  swapSewCutLines(pat);
  fn();
  swapSewCutLines(pat);
  (*pat)->split = split;
}

bool hasOwnCutLine(PatRec **pat) {
  return (*pat)->cutLine != nullptr && !((*pat)->upkeep & kUpkeepSharedSeam);
}

}  // namespace

/* ---------------------------------------------------------------- one pattern */

void scaleEdgeSeams(PatRec **pat, double factor) {
  VertexRec *first = (*pat)->outline;
  if (!first || !first->outEdge) return;
  EdgeRec *e = first->outEdge;
  do {
    /* A width of exactly 0 stays 0 (not -0 for a negative factor, which is refused anyway). */
    if (e->seamWidth != 0.0) e->seamWidth *= factor;
    if (e->ringSeamWidth != 0.0) e->ringSeamWidth *= factor;
    e = e->next;
  } while (e && e->start != first);
}

void scalePatGrainPts(PatRec **pat, double sx, double sy) {
  PatRec *p = *pat;
  p->grainStart = makeDPt(p->grainStart.x * sx, p->grainStart.y * sy);
  p->grainEnd = makeDPt(p->grainEnd.x * sx, p->grainEnd.y * sy);
  p->grainArrow = makeDPt(p->grainArrow.x * sx, p->grainArrow.y * sy);
}

int scalePatGeometry(PatRec **pat, double sx, double sy, int withGrading, int withSeams,
                     int keepCentre, DPoint *offsetChange) {
  if (offsetChange) *offsetChange = makeDPt(0, 0);
  if (!pat || !(sx > 0.0) || !(sy > 0.0) || !isfinite(sx) || !isfinite(sy)) return 0;
  /* The centre is read from the region of the geometry before the scale. */
  const DPoint c = keepCentre ? scaleCentre(pat) : makeDPt(0, 0);
  scaleOutline(pat, sx, sy, withGrading);
  scaleBound((*pat)->innerPoints, sx, sy, withGrading);
  scalePatGrainPts(pat, sx, sy);
  if ((*pat)->split) {
    scaleRingWithDirPoints((*pat)->split->ring, sx, sy, withGrading);
    scaleBoundSplines((*pat)->split->ring, sx, sy);
  }
  if (withSeams) {
    scaleEdgeSeams(pat, sx);
    if (hasOwnCutLine(pat)) onCutLine(pat, [&] { scaleOutline(pat, sx, sy, withGrading); });
  }
  DPoint change = makeDPt(0, 0);
  if (keepCentre) {
    change = makeDPt(c.x * (1.0 - sx), c.y * (1.0 - sy));
    const DPoint o = (*pat)->pendingOffset;
    setPatOffset(pat, o.x + change.x, o.y + change.y);
  }
  /* Until the seam allowance is built again the cut line stays where it was on the page. */
  if (!withSeams && hasOwnCutLine(pat) && (change.x != 0.0 || change.y != 0.0))
    onCutLine(pat, [&] {
      moveBoundVertices(pat, -change.x, -change.y);
      moveBoundSplines(pat, -change.x, -change.y);
    });
  (*pat)->status |= kStatusRgnStale | kStatusGradedStale;
  if (offsetChange) *offsetChange = change;
  return 1;
}

int scalePatAll(PatRec **pat, double sx, double sy, int withGrading, int withSeams, int keepCentre) {
  const DPoint o = (*pat)->pendingOffset;
  scalePatGeometry(pat, sx, sy, withGrading, withSeams, keepCentre, nullptr);
  const DPoint n = (*pat)->pendingOffset;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if (!copy) continue;
    const DPoint co = (*copy)->pendingOffset;
    const DPoint d = makeDPt((co.x - o.x) * sx, (co.y - o.y) * sy);
    scalePatGeometry(copy, sx, sy, withGrading, withSeams, keepCentre, nullptr);
    setPatOffset(copy, n.x + d.x, n.y + d.y);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    AnnotRec *a = (AnnotRec *)l->object;
    if (!a) continue;
    /* The text's corner where its pattern's moves and turns put it, scaled exactly; what
       its whole-unit rectangle cannot take stays with it. */
    const DPoint at = makeDPt(a->textRect.left + a->moveRest.x, a->textRect.top + a->moveRest.y);
    const DPoint d = makeDPt((at.x - o.x) * sx, (at.y - o.y) * sy);
    moveAttachedAnnot(a, makeDPt(n.x + d.x - at.x, n.y + d.y - at.y));
    a->hScale *= sx;
    a->vScale *= sy;
    setAnnotBounds(a, 1);
  }
  return 1;
}

int clearPatShrinkage(PatRec **pat) {
  (*pat)->shrinkAcross = 0.0;
  (*pat)->shrinkAlong = 0.0;
  return 1;
}

int scalePatUnrotated(PatRec **pat, double first, double second, int withGrading, int withSeams) {
  Unturn u;
  turnBack(pat, &u);
  double sx, sy;
  mapToAxes(axisByte(), first, second, &sx, &sy);
  scalePatAll(pat, sx, sy, withGrading, withSeams, 1);
  turnAgain(pat, &u);
  afterEdit(pat);
  return 1;
}

int setPatShrinkage(PatRec **pat, double across, double along, int switchAxis) {
  if (!pat || !isfinite(across) || !isfinite(along) || across >= kMaxShrink || along >= kMaxShrink)
    return 0;
  const double oldAcross = (*pat)->shrinkAcross, oldAlong = (*pat)->shrinkAlong;
  /* A stored percentage of 100 or more cannot be taken out (it was never put in by us). */
  if (oldAcross >= kMaxShrink || oldAlong >= kMaxShrink) return 0;
  const int now = axisByte();
  const int before = switchAxis ? (now == 1 ? 2 : 1) : now;
  Unturn u;
  turnBack(pat, &u);
  double sx, sy;
  if (hasShrink(oldAcross, oldAlong)) {
    mapToAxes(before, (100.0 - oldAcross) * 0.01, (100.0 - oldAlong) * 0.01, &sx, &sy);
    scalePatAll(pat, sx, sy, 1, 0, 1);
    afterEdit(pat);
  }
  mapToAxes(now, 100.0 / (100.0 - across), 100.0 / (100.0 - along), &sx, &sy);
  scalePatAll(pat, sx, sy, 1, 0, 1);
  turnAgain(pat, &u);
  afterEdit(pat);
  (*pat)->shrinkAcross = across;
  (*pat)->shrinkAlong = along;
  return 1;
}

int applyPatPercentScale(PatRec **pat, double across, double along, int switchAxis) {
  return setPatShrinkage(pat, across, along, switchAxis);
}

int applyPatPercentScaleEntry(PatRec **pat) {
  if (!pat) return 0;
  return applyPatPercentScale(pat, (*pat)->shrinkAcross, (*pat)->shrinkAlong, 1);
}

void getSelShrinkage(double *across, double *along, int *differ) {
  *across = *along = 0.0;
  *differ = 0;
  if (!gCurPatDoc) return;
  if (selCount(kKindPat) == 1) {
    PatRec **p = (PatRec **)getFirstSelVisObj(kKindPat);
    if (p) {
      *across = (*p)->shrinkAcross;
      *along = (*p)->shrinkAlong;
    }
    return;
  }
  bool found = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    if (!hasShrink((*p)->shrinkAcross, (*p)->shrinkAlong)) continue;
    if (!found) {
      *across = (*p)->shrinkAcross;
      *along = (*p)->shrinkAlong;
      found = true;
    } else if (fabs(*across - (*p)->shrinkAcross) >= kNoShrink ||
               fabs(*along - (*p)->shrinkAlong) >= kNoShrink) {
      *differ = 1;
    }
  }
}

/* ---------------------------------------------------------------- the selection */

int32_t scaleSelPats(int32_t mode) {
  if (!gCurPatDoc) return 0;
  deselectAttachmentsOfSel();
  if (mode == 1) deselectDependents(1);
  int32_t handled = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelWorkPat(p)) continue;
    if (mode == 0) scalePatUnrotated(p, gScaleFirst, gScaleSecond, gScaleWithGrading, gScaleWithSeams);
    else setPatShrinkage(p, gScaleFirst, gScaleSecond, 0);
    handled = 1;
  }
  return handled;
}

int32_t clearSelPatsShrinkage(void) {
  if (!gCurPatDoc) return 0;
  int32_t handled = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelWorkPat(p)) continue;
    clearPatShrinkage(p);
    handled = 1;
  }
  return handled;
}

int32_t scaleCmdCallback(CmdArgsRec args) { return scaleSelPats(args.mode); }
int32_t clearShrinkageCallback(CmdArgsRec) { return clearSelPatsShrinkage(); }

/* ---------------------------------------------------------------- dialog 412 */

namespace {

void drawScaleLine(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void setValueText(DialogPtr dialog, short item, double v, bool empty) {
  Str255 t;
  t[0] = 0;
  if (!empty) realToText52(v, t);
  setItemText(dialog, item, t);
}

/* The number in item, or 0 after beep 54. */
int readValue(DialogPtr dialog, short item, double *v) {
  Str255 t;
  getItemText(dialog, item, t);
  if (!isRealText(t)) {
    beepWithMessage(kBeepScaleNotNumber);
    return 0;
  }
  textToReal(t, v);
  return 1;
}

}  // namespace

int checkScaleDialog(DialogPtr dialog, short *badItem) {
  double a = 0, b = 0;
  *badItem = kScFirst;
  if (!readValue(dialog, kScFirst, &a)) return 0;
  *badItem = kScSecond;
  if (!readValue(dialog, kScSecond, &b)) return 0;
  const bool seams = gScaleMode == 0 && isCtlItemOn(dialog, kScSeams);
  if (gScaleMode == 1) {
    /* 100 % or more would make the pattern infinitely large or turn it inside out. */
    if (a >= kMaxShrink || b >= kMaxShrink) {
      *badItem = a >= kMaxShrink ? kScFirst : kScSecond;
      beepWithMessage(kBeepShrinkTooLarge);
      return 0;
    }
  } else {
    a /= 100.0;
    b /= 100.0;
    if (seams && fabs(a - b) >= kEqualTol) {
      *badItem = kScFirst;
      beepWithMessage(kBeepScaleUnequal);
      return 0;
    }
  }
  gScaleFirst = a;
  gScaleSecond = b;
  if (gScaleMode == 0) {
    gScaleWithGrading = isCtlItemOn(dialog, kScGrading) ? 1 : 0;
    gScaleWithSeams = seams ? 1 : 0;
  } else {
    gScaleWithGrading = 1;
    gScaleWithSeams = 0;
  }
  return 1;
}

void scaleDlgProc(DialogPtr dialog) {
  SetDialogItemProc(dialog, kScLine, drawScaleLine);
  if (gScaleMode == 1) {
    setItemIndString(dialog, kScLabel4, 1005, kPromptShrinkAcross);
    setItemIndString(dialog, kScLabel5, 1005, kPromptShrinkAlong);
    setItemIndString(dialog, kScLabel3, 1005, kPromptShrinkTitle);
    HideDialogItem(dialog, kScGrading);
    HideDialogItem(dialog, kScSeams);
    double across, along;
    int differ;
    getSelShrinkage(&across, &along, &differ);
    setValueText(dialog, kScFirst, across, differ != 0);
    setValueText(dialog, kScSecond, along, differ != 0);
  } else {
    setValueText(dialog, kScFirst, 100.0, false);
    setValueText(dialog, kScSecond, 100.0, false);
    setCtlItemValue(dialog, kScGrading, 1);
    setCtlItemValue(dialog, kScSeams, 0);
  }
  SelectDialogItemText(dialog, kScFirst, 0, 32767);
  showDialogWindow(dialog);
  gScaleConfirmed = 0;
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kScOK) {
      short bad = kScFirst;
      if (checkScaleDialog(dialog, &bad)) {
        gScaleConfirmed = 1;
        break;
      }
      SelectDialogItemText(dialog, bad, 0, 32767);
    } else if (item == kScCancel) {
      break;
    }
    /* Clicks on the check boxes 10 and 12 are switched by the dialog manager itself. */
  }
}

/* ---------------------------------------------------------------- commands */

long doScaleCmd(int32_t mode) {
  if (!gCurPatDoc) return 0;
  gScaleMode = mode == 1 ? 1 : 0;
  gDialogPage = gScaleMode == 1 ? kShrinkHelpVariant : -1;
  runModalDialog(kScaleDialogId, scaleDlgProc);
  gDialogPage = -1;
  gRedrawAfterDialog = 1;
  if (!gScaleConfirmed) return 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  const int32_t code = gScaleMode == 1 ? kCodeShrinkPats : kCodeScalePats;
  return doRegisteredCmdMode(code, kFormUsual, gScaleMode);
}

long doClearShrinkageCmd(void) {
  if (!gCurPatDoc) return 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  return doRegisteredCmdMode(kCodeClearShrinkage, kFormUsual, 0);
}
