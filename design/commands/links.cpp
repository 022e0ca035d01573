/*
 * links.cpp: linked copies and attachments (see links.h).
 */
#include "design/commands/links.h"

#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/garments/garmentwindow.h"
#include "design/tools/modetools.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/mirrorline.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelists.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "shell/menubar/cmdtrace.h"
#include "shell/ui/alerts.h"
#include "shell/ui/beeps.h"

namespace {

bool isCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }
bool isHidden(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }
DocObjLists *lists(void) { return *(*gCurPatDoc)->objLists; }

void lowMemory(void) { internalMessageC("Very low on memory"); }

int32_t linkCallback(CmdArgsRec args) {
  PatRec **parent = (PatRec **)args.ref1;
  deselectPat(parent, 1);
  int r = linkSelToPat(parent);
  if (r) selectPat(parent, 1);
  invalSelSummary();
  return r;
}

int32_t unlinkCallback(CmdArgsRec) { return unlinkSel(); }

}  // namespace

/* ---- Selection rules ---- */

void selectPatAttachments(PatRec **pat, int sel) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) selectPatNodes((PatRec **)l->object, sel);
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) selectAnnot((AnnotRec *)l->object, sel);
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) selectImage((ImageObjRec *)l->object, sel);
}

void deselectPatAttachments(PatRec **pat, int sel) {
  if (sel) invalSelSummary();
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) deselectPat((PatRec **)l->object, sel);
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) deselectAnnot((AnnotRec *)l->object, sel);
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) deselectImage((ImageObjRec *)l->object, sel);
}

void deselectDependents(int sel) {
  if (!gCurPatDoc) return;
  if (sel) invalSelSummary();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && patHasSelectedNode(p, sel)) deselectPat(p, sel);
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && isAnnotSelected(a, sel)) deselectAnnot(a, sel);
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if ((i->flags & kImageAttached) && isImageSelected(i, sel)) deselectImage(i, sel);
}

void deselectNonDependents(int sel) {
  if (!gCurPatDoc) return;
  if (sel) invalSelSummary();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (!isCopy(p) && patHasSelectedNode(p, sel)) deselectPat(p, sel);
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if (!(a->flags & kAnnotAttached) && isAnnotSelected(a, sel)) deselectAnnot(a, sel);
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if (!(i->flags & kImageAttached) && isImageSelected(i, sel)) deselectImage(i, sel);
}

void deselectOpenPats(int sel) {
  if (!gCurPatDoc) return;
  if (sel) invalSelSummary();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (((*p)->attrs & kAttrOpen) && patHasSelectedNode(p, sel)) deselectPat(p, sel);
}

void selectOwnersOfSelDependents(void) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && (*p)->parent && isPatSelected(p, 1)) selectPat((*p)->parent, 1);
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && a->owner && isAnnotSelected(a, 1)) selectPat(a->owner, 1);
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if ((i->flags & kImageAttached) && i->owner && isImageSelected(i, 1)) selectPat(i->owner, 1);
  invalSelSummary();
}

int anySelDependent(void) {
  if (!gCurPatDoc) return 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && isPatVisible(p) && isPatSelected(p, 1)) return 1;
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && isAnnotVisible(a) && isAnnotSelected(a, 1)) return 1;
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if ((i->flags & kImageAttached) && isImageVisible(i) && isImageSelected(i, 1)) return 1;
  return 0;
}

/* ---- Linking ---- */

int makeLinkedCopyOf(PatRec **pat, PatRec **parent) {
  (*pat)->seamMode = (uint8_t)(((*pat)->seamMode & ~0x02) | ((*parent)->seamMode & 0x02));
  if (!linkChildPat(pat, parent, 0, 0)) {
    lowMemory();
    return 0;
  }
  (*pat)->rotCos = (*parent)->rotCos;
  (*pat)->rotSin = (*parent)->rotSin;
  (*pat)->upkeep = (uint8_t)(((*pat)->upkeep & ~kUpkeepMirrored) | ((*parent)->upkeep & kUpkeepMirrored));
  (*pat)->shrinkAlong = 0;
  (*pat)->shrinkAcross = 0;
  (*pat)->options &= ~(uint32_t)0x40;
  calcPatGrainLine(gCurPatDoc, pat);
  if ((*parent)->gradedBounds && !(*pat)->gradedBounds && !buildGradedBounds(pat)) lowMemory();
  return 1;
}

int linkSelToPat(PatRec **parent) {
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (p != parent && isPatVisible(p) && isPatSelected(p, 1) && makeLinkedCopyOf(p, parent)) any = 1;
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if (isAnnotVisible(a) && isAnnotSelected(a, 1)) {
      if (attachAnnotToPat(a, parent, kLinkOwned)) any = 1;
      else lowMemory();
    }
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if (isImageVisible(i) && isImageSelected(i, 1)) {
      if (attachImageToPat(i, parent, kLinkOwned)) any = 1;
      else lowMemory();
    }
  return any;
}

int32_t linkSelToPickedPat(PatRec **parent) {
  if (!parent) {
    beepWithMessage(kBeepNoVertex);
    return 0;
  }
  if (isHidden(parent)) {
    beepWithMessage(kBeepParentHidden);
    return 0;
  }
  if (isPatSelected(parent, 1)) {
    beepWithMessage(kBeepParentSelected);
    return 0;
  }
  if (isCopy(parent)) {
    beepWithMessage(kBeepIsCopy);
    return 0;
  }
  /* Sizes are compared in the base grading display. */
  DocStateRec *st = *(*gCurPatDoc)->state;
  const int32_t gradeMode = st->gradeMode;
  st->gradeMode = 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(parent, &count, &base, &names);
  short why = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && !why; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    VertexRec *a = nullptr, *b = nullptr;
    int32_t pc = 0, pb = 0, reason = 0;
    char **pn = nullptr;
    if (isCopy(p)) why = kBeepIsCopy;
    else if ((*p)->copyLinks || (*p)->annotLinks) why = kBeepHasDependents;
    else if ((*p)->name && findGarmentListRow((*p)->name) >= 0) why = kBeepInGarment;
    else if (getPatMirrorLine(p, &a, &b, 0)) why = kBeepMirrorLine;
    else if (patNodesHaveGRules(p)) {
      getPatSizes(p, &pc, &pb, &pn);
      if (!sameSizeLists(count, base, names, pc, pb, pn, 0, &reason)) why = kBeepSizeLists;
    }
  }
  (*(*gCurPatDoc)->state)->gradeMode = gradeMode;
  if (why) {
    beepWithMessage(why);
    return 0;
  }
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && isAnnotVisible(a) && isAnnotSelected(a, 1)) {
      beepWithMessage(kBeepIsCopy);
      return 0;
    }
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if ((i->flags & kImageAttached) && isImageVisible(i) && isImageSelected(i, 1)) {
      beepWithMessage(kBeepIsCopy);
      return 0;
    }
  selectPat(parent, 1);
  invalSelSummary();
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)parent;
  return doUndoableCmd(kCodeLink, 1, 0, linkCallback, args);
}

int32_t doLinkSelToPickedPat(void) {
  if (!gCurPatDoc) return 0;
  setEditMode(kModeLinkPick, 0);
  Point where = {0, 0};
  int clicked = getToolClick(&where);
  (*(*gCurPatDoc)->state)->editMode = 0;
  if (!clicked) return 0;
  DPoint pt;
  viewPtToModel(where, &pt);
  VertexRec *v = findBoundVertexAtPt(pt);
  return linkSelToPickedPat(v ? v->owner : nullptr);
}

/* ---- Unlinking ---- */

int unlinkSel(void) {
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && isPatVisible(p) && isPatSelected(p, 1)) {
      unlinkCopy(p, (*p)->parent);
      (*p)->parent = nullptr;
      any = 1;
    }
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if ((a->flags & kAnnotAttached) && isAnnotVisible(a) && isAnnotSelected(a, 1)) {
      detachAnnotFromPat(a, a->owner);
      any = 1;
    }
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if ((i->flags & kImageAttached) && isImageVisible(i) && isImageSelected(i, 1)) {
      detachImageFromPat(i, i->owner);
      any = 1;
    }
  return any;
}

int32_t doUnlinkSel(void) {
  if (!anySelDependent()) {
    beepWithMessage(kBeepNothingLinked);
    return 0;
  }
  drawPatDoc();
  return doUndoableCmd(kCodeUnlink, 1, 0, unlinkCallback, cmdArgs(0));
}

int32_t doLinkOptions(void) {
  if (!anySelDependent()) {
    beepWithMessage(kBeepNothingLinked);
    return 0;
  }
  return (int32_t)notBuiltCmd("doLinkOptions");
}

int32_t doCopyFromSplitOrCut(int32_t kind) { return (int32_t)notBuiltCmd("doCopyFromSplitOrCut", kind); }
int32_t doCutLineFromCopy(void) { return (int32_t)notBuiltCmd("doCutLineFromCopy"); }
