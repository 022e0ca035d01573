/*
 * innerpttool.cpp: the inner point tool and the removal of selected inner points (see
 * innerpttool.h).
 */
#include "design/tools/innerpttool.h"

#include "design/commands/cmdregister.h"
#include "design/tools/toolentries.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/beeps.h"

namespace {

/* The first visible closed pattern whose region holds the document point (the region test
   takes the pending translation off). */
PatRec **patRegionAt(DPoint p) {
  for (PatRec **pat = gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr; pat; pat = (*pat)->next) {
    if (!isPatVisible(pat) || ((*pat)->attrs & kAttrOpen)) continue;
    if (hitTestPat(p.x, p.y, pat)) return pat;
  }
  return nullptr;
}

bool isLocked(PatRec **pat) { return pat && ((*pat)->attrs & kAttrLocked); }

/* The object goes into selection 1 (highlights toggled around it), so that the recorder keeps
   its pattern; then the command runs: 17 with pt1 the point relative to the pattern ref1, 18
   in the inner point's form with ref1 the point and ref2 its pattern. */
template <typename Select>
long runPointCmd(int32_t code, int32_t form, CmdArgsRec args, Select select) {
  args.mode = code;
  hiliteSelection(gCurPatDoc);
  select();
  hiliteSelection(gCurPatDoc);
  return gToolEntries.doRegisteredCmd(code, form, args);
}

} // namespace

long addInnerPointTool(DPoint p) {
  PatRec **pat = patRegionAt(p);
  if (!pat) {
    beepWithMessage(kBeepNoPatHere);
    return 0;
  }
  if (isLocked(pat)) {
    beepWithMessage(kBeepPatLocked);
    return 0;
  }
  const DPoint offset = (*pat)->pendingOffset;
  CmdArgsRec args = {};
  args.pt1 = makeDPt(p.x - offset.x, p.y - offset.y);
  args.ref1 = (intptr_t)pat;
  return runPointCmd(kCmdAddInnerPoint, kFormUsual, args, [pat] { selectPat(pat, 1); });
}

long removeInnerPointTool(DPoint p) {
  VertexRec *point = findInnerPointAtPt(p);
  if (!point) {
    beepWithMessage(kBeepNoInnerPoint);
    return 0;
  }
  PatRec **pat = point->owner;
  if (isLocked(pat)) {
    beepWithMessage(kBeepPatLocked);
    return 0;
  }
  if (isNearDartVertex(point)) {
    beepWithMessage(kBeepDartPoint);
    return 0;
  }
  CmdArgsRec args = {};
  args.ref1 = (intptr_t)point;
  args.ref2 = (intptr_t)pat;
  return runPointCmd(kCmdRemoveInnerPoint, kFormInnerPoint, args, [point] { selectVertex(point, 1); });
}

int deleteSelInnerPoints(PatDoc **doc) {
  int any = 0;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = (*pat)->next)
    if (!isPatSelected(pat, 1) && deletePatSelInnerPoints(pat)) any = 1;
  return any;
}

int deletePatSelInnerPoints(PatRec **pat) {
  VertexRec *first = (*pat)->innerPoints;
  if (!first) return 0;
  uint32_t stamp;
  GetDateTime(&stamp);
  int any = 0;
  /* The first point is examined last, so that the walk's end stays in the ring while points
     after it go; the successor is taken before a point is freed. */
  long count = 0;
  for (VertexRec *q = first;;) {
    count++;
    if ((q = q->next) == first) break;
  }
  VertexRec *q = first->next;
  for (long i = 0; i < count; i++) {
    VertexRec *next = q->next;
    if (isVertexSelected(q, 1)) {
      if ((q->flags & kDartMarks) == kDartMarks) {
        beepWithMessage(kBeepDartPoint);
      } else {
        removePatPoint(q, pat);
        (*pat)->upkeep |= kUpkeepEdited;
        gToolEntries.setPatModTime(pat, stamp);
        any = 1;
      }
    }
    q = next;
  }
  return any;
}

int isLastPatPoint(const VertexRec *p) {
  if (!p || !p->owner) return 0;
  return p->next == (*p->owner)->innerPoints ? 1 : 0;
}
