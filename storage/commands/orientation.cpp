/*
 * orientation.cpp: turning patterns back to their stored orientation (see orientation.h).
 */
#include "storage/commands/orientation.h"

#include <math.h>

#include "patmodel/current.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/grainline.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/newdocprefs.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/questions.h"

namespace {

/* Every "is zero" and "is one" test of the stored rotation. */
constexpr double kOrientTol = 0.0001;

bool isHiddenPat(PatRec **pat) { return ((*pat)->status & kStatusHidden) != 0; }

bool isRotated(PatRec **pat) {
  return fabs((*pat)->rotSin) >= kOrientTol || fabs((*pat)->rotCos - 1.0) >= kOrientTol;
}

bool isShrunk(PatRec **pat) {
  return fabs((*pat)->shrinkAlong) >= kOrientTol || fabs((*pat)->shrinkAcross) >= kOrientTol;
}

/* The patterns a command on the selection works on: selected in selection 1 and visible. */
bool isSelVisiblePat(PatRec **pat) { return !isHiddenPat(pat) && isPatSelected(pat, 1); }

/* The whole of the current port is drawn again at the next update. */
void invalCurrentPort(void) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port) return;
  Rect r;
  GetPortBounds(port, &r);
  WindowPtr w = GetWindowFromPort(port);
  if (w) InvalWindowRect(w, &r);
}

}  // namespace

int getPatRotationCenter(PatRec **pat, DPoint *center) {
  if (!pat || !(*pat)->outline) return 0;
  if (!(*pat)->region || ((*pat)->status & kStatusRgnStale)) refreshPatRgn(pat);
  return getPatCenter(pat, center);
}

void rotatePatAbout(PatRec **pat, DPoint center, double cosA, double sinA) {
  if (!pat || isHiddenPat(pat)) return;
  rotatePat(pat, center, cosA, sinA);
  if ((*pat)->upkeep & kUpkeepMirrored) {
    /* Flipping across the grain axis undoes the recorded flip without adding the half turn
       that a flip along it records (patxform.cpp). */
    const int axis = gCurPatDoc ? (int)(*gCurPatDoc)->grainDir : (int)kGrainHorizontal;
    refreshPatRgn(pat);
    flipPat(pat, axis == (int)kGrainHorizontal ? 2 : 1);
    (*pat)->upkeep &= (uint8_t)~kUpkeepMirrored;
    sinA = -sinA;
  }
  addPatFamilyRotation(pat, cosA, sinA, 1);
  if (gCurPatDoc) calcPatGrainLine(gCurPatDoc, pat);
}

void rotatePatBackAboutCenter(PatRec **pat) {
  DPoint c;
  if (!getPatRotationCenter(pat, &c)) return;
  rotatePatAbout(pat, c, (*pat)->rotCos, -(*pat)->rotSin);
}

void clearPatRotation(PatRec **pat) {
  if (!pat) return;
  (*pat)->rotCos = 1.0;
  (*pat)->rotSin = 0.0;
  (*pat)->upkeep &= (uint8_t)~kUpkeepMirrored;
  const uint32_t fixed = (*pat)->options & kOptGrainFixed;
  (*pat)->options &= ~(uint32_t)kOptGrainFixed;
  if (gCurPatDoc) calcPatGrainLine(gCurPatDoc, pat);
  (*pat)->options |= fixed;
}

namespace {

int noPatShrinkage(PatRec **, double across, double along, int switchAxis) {
  return (int)notBuiltCmd("setPatShrinkage", (int32_t)lround(across * 100.0),
                          (int32_t)lround(along * 100.0), switchAxis);
}

constexpr double kAxisProbe = 50.0;  /* model units from A to B along the document's axis */

DPoint alongAxis(DPoint a) {
  const bool x = gCurPatDoc && (*gCurPatDoc)->grainDir == kGrainHorizontal;
  return makeDPt(a.x + (x ? kAxisProbe : 0.0), a.y + (x ? 0.0 : kAxisProbe));
}

void turnAboutCentre(PatRec **pat, double c, double s) {
  DPoint centre;
  if (!getPatRotationCenter(pat, &centre)) return;
  rotatePat(pat, centre, c, s);
}

}  // namespace

int (*gSetPatShrinkageHook)(PatRec **pat, double across, double along, int switchAxis) = noPatShrinkage;

void unrotatePat(PatRec **pat) {
  if (!pat) return;
  const double across = (*pat)->shrinkAcross, along = (*pat)->shrinkAlong;
  VertexRec *a = nullptr, *b = nullptr;
  const bool reshrink = isShrunk(pat) && (*pat)->outline && gSetPatShrinkageHook != noPatShrinkage;
  if (isShrunk(pat) && !reshrink) noPatShrinkage(pat, across, along, 0);
  if (reshrink) {
    /* Two probe points remember which way the document's axis lies on the pattern now. */
    const DPoint at = (*pat)->outline->pos, to = alongAxis(at);
    a = addPatPoint(at.x, at.y, pat);
    b = a ? addPatPoint(to.x, to.y, pat) : nullptr;
  }
  if (reshrink && a && b) {
    turnAboutCentre(pat, (*pat)->rotCos, -(*pat)->rotSin);
    (*pat)->rotCos = 1.0;
    (*pat)->rotSin = 0.0;
    updatePatAfterEdit(pat);
    gSetPatShrinkageHook(pat, 0.0, 0.0, 0);
    /* Turned so that the probe lies along the axis again: the orientation the user sees. */
    double c, s;
    cosSinAngleAtPts(a->pos, b->pos, alongAxis(a->pos), &c, &s);
    if (c >= -1.0 && c <= 1.0) turnAboutCentre(pat, c, s);
    updatePatAfterEdit(pat);
  }
  clearPatRotation(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) clearPatRotation((PatRec **)l->object);
  if (reshrink && a && b) gSetPatShrinkageHook(pat, across, along, 0);
  if (b) removePatPoint(b, pat);
  if (a) removePatPoint(a, pat);
}

int restoreSelPatsOrientation(void) {
  if (!gCurPatDoc) return 0;
  gDeselectAttachmentsOfSelHook();
  int changed = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelVisiblePat(p)) continue;
    rotatePatBackAboutCenter(p);
    changed = 1;
  }
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isSelVisiblePat(p)) (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
  return changed;
}

int resetSelPatsOrientation(void) {
  if (!gCurPatDoc) return 0;
  /* Linked copies follow their originals (unrotatePat), so they are not reset on their own. */
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelVisiblePat(p) || ((*p)->attrs & kAttrLinkedCopy)) continue;
    if (isRotated(p) && isShrunk(p)) {
      if (!askByIndex(kQuestionResetShrunk, 4)) {
        invalCurrentPort();
        return 0;
      }
      break;
    }
  }
  int changed = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelVisiblePat(p) || ((*p)->attrs & kAttrLinkedCopy)) continue;
    unrotatePat(p);
    changed = 1;
  }
  return changed;
}
