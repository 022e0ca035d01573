/*
 * flipcmds.cpp: the flip, mirror and unfold tools (see flipcmds.h).
 */
#include "design/commands/flipcmds.h"

#include "design/commands/cmdregister.h"
#include "design/commands/links.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/groups.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/split.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"

namespace {

bool isLockedPat(PatRec **pat) { return ((*pat)->attrs & kAttrLocked) != 0; }

// The 0 is what a tool hands back as its own result, so a refused click ends before a command is
// run.
long refuse(short n) {
  beepWithMessage(n);
  return 0;
}

/* The line through the edge's end vertices; 0 when they are too close for one. */
int edgeLine(const EdgeRec *e, double *a, double *b, double *c) {
  // Only the two end vertices count, so a curved edge gives the line of its chord.
  return normLineFromPts(e->start->pos, e->end->pos, a, b, c);
}

}  // namespace

/* ---------------------------------------------------------------- bodies */

int flipPatOrGroup(PatRec **pat, int32_t axis) {
  // Axis 0 is turned away here because it stands for the mirror across an edge, which needs an
  // edge and not a pattern.
  if (!pat || (axis != kFlipLeftRight && axis != kFlipTopBottom)) return 0;
  if ((*pat)->groupNext) return flipGroup(pat, axis, 0, 1);
  if (!flipPat(pat, axis)) return 0;
  // These two refreshes serve the lone pattern only; the group branch has already returned with
  // flipGroup's result.
  refreshPatRgn(pat);
  refreshCopyRgns(pat);
  return 1;
}

// Mirrors a lone pattern in two steps: mirrorPatAbout gets only a and b of the line, then
// movePatToMirrorLine uses c as well to bring the result to its place across the line.
int mirrorPatAtEdge(EdgeRec *edge) {
  if (!edge || !edge->owner) return 0;
  PatRec **pat = edge->owner;
  // Must come before edgeLine, which reads the vertex positions: the line has to be taken from the
  // geometry with the pending translation already in it.
  applyPatOffset(pat);
  double a = 0, b = 0, c = 0;
  if (!edgeLine(edge, &a, &b, &c)) return 0;
  if ((*pat)->groupNext) return mirrorGroupAbout(pat, a, b, c, 0, 1, 1);
  if (!mirrorPatAbout(pat, a, b, 0)) return 0;
  movePatToMirrorLine(pat, a, b, c);
  refreshPatRgn(pat);
  refreshCopyRgns(pat);
  return 1;
}

// Builds the whole pattern in a duplicate and joins the half to it, so pat and edge serve as input
// up to the join and only dup is used afterwards. The edge must belong to pat itself.
int unfoldPatAtEdge(PatRec **pat, EdgeRec *edge) {
  if (!pat || !edge || edge->owner != pat) return 0;
  double a = 0, b = 0, c = 0;
  if (!edgeLine(edge, &a, &b, &c)) return 0;
  selectPat(pat, 1);
  if (!dupPatFamily(pat)) return 0;
  // The duplicate is picked up as the document's first pattern, so nothing may be put at the head
  // of the list between dupPatFamily and this line.
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deselectPat(pat, 1);
  deselectPatAttachments(pat, 1);
  deleteOwnedAttachments(pat);
  deselectPat(dup, 1);
  deselectPatAttachments(dup, 1);
  renumberAttachments(dup);
  /* The whole pattern takes the half's place in its group: it joins the ring before the half
     leaves it with the join, so that a group of two stays a group. */
  if ((*pat)->groupNext) addToGroupOf(dup, (*pat)->groupNext);
  // Noted before clearGradedBounds empties the field; the rebuild at the end depends on it.
  const bool graded = (*pat)->gradedBounds != nullptr;
  clearGradedBounds(pat);
  // A failed join removes the duplicate, but the attachments and graded outlines already taken
  // from the half are not put back here.
  if (!unfoldPatAtLine(dup, pat, edge, a, b, c, 1)) {
    deletePat(dup, 1);
    return 0;
  }
  // The copies' graded outlines are built only once the pattern's own succeeded. A failure answers
  // 0 although the join is done.
  if (graded && (!buildGradedBounds(dup) || !rebuildCopyGradedBounds(dup))) return 0;
  return 1;
}

/* ---------------------------------------------------------------- callbacks */

int32_t flipCmdCallback(CmdArgsRec args) {
  // The mode decides what ref1 points to, so it is tested before the cast. A mode of 3, say, goes
  // on to flipPatOrGroup, which answers 0.
  if (args.mode == kFlipAcrossEdge) return mirrorPatAtEdge((EdgeRec *)args.ref1);
  return flipPatOrGroup((PatRec **)args.ref1, args.mode);
}

int32_t unfoldCmdCallback(CmdArgsRec args) {
  return unfoldPatAtEdge((PatRec **)args.ref1, (EdgeRec *)args.ref2);
}

/* ---------------------------------------------------------------- tools */

long doFlipTool(DPoint p, int32_t axis) {
  if (!gCurPatDoc) return 0;
  PatRec **pat = findPatAtPt(p);
  if (!pat) return refuse(kBeepFlipNoPat);
  if (isLockedPat(pat)) return refuse(kBeepFlipHidden);
  selectGroup(pat);
  // The axis travels as args.mode: tool 1101 passes 2, and flipCmdCallback hands that 2 to
  // flipPatOrGroup.
  CmdArgsRec args = cmdArgs(axis);
  args.pt1 = p;
  args.ref1 = (intptr_t)pat;
  return doRegisteredCmd(kCodeFlip, kFormUsual, args);
}

long doMirrorTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  EdgeRec *e = findEdgeAtPt(p);
  if (!e || !e->owner) return refuse(kBeepFlipNoEdge);
  if (isLockedPat(e->owner)) return refuse(kBeepFlipHidden);
  if (isDartEdge(e)) return refuse(kBeepFlipDart);
  double a, b, c;
  // The line serves only as a test here; mirrorPatAtEdge works it out again once the pending
  // translation is applied.
  if (!edgeLine(e, &a, &b, &c)) return refuse(kBeepFlipBadEdge);
  selectGroup(e->owner);
  CmdArgsRec args = cmdArgs(kFlipAcrossEdge);
  args.pt1 = p;
  args.ref1 = (intptr_t)e;
  /* The pending translation goes into the geometry before the mirror can still fail. */
  return doRegisteredCmd(kCodeFlip, kFormMirror, args);
}

long doUnfoldTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  EdgeRec *e = findEdgeAtPt(p);
  // A missing edge and a curved one get the same beep, while doMirrorTool has a separate beep for
  // no edge and accepts a curve.
  if (!e || !e->owner || e->curveType != kCurveLine) return refuse(kBeepFlipBadEdge);
  PatRec **pat = e->owner;
  if (isLockedPat(pat)) return refuse(kBeepFlipHidden);
  if (patHasSplit(pat)) return refuse(kBeepFlipHasSplit);
  if (isDartEdge(e)) return refuse(kBeepFlipDart);
  if ((*pat)->attrs & kAttrLinkedCopy) return refuse(kBeepFlipLinkedCopy);
  if ((*pat)->attrs & kAttrOpen) return refuse(kBeepFlipOpen);
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgUnfoldNotAllowed);
    return 0;
  }
  double a, b, c;
  if (!edgeLine(e, &a, &b, &c)) return refuse(kBeepFlipBadEdge);
  // Only the clicked pattern is selected, not its group as in the flip and mirror tools, since the
  // unfold changes this one member.
  selectPat(pat, 1);
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = p;
  args.ref1 = (intptr_t)pat;
  args.ref2 = (intptr_t)e;
  /* The half's own attachments are deleted before the join can still fail. */
  return doRegisteredCmd(kCodeUnfold, kFormUsual, args);
}
