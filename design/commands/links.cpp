/*
 * links.cpp: linked copies and attachments (see links.h).
 */
#include "design/commands/links.h"

#include "design/commands/cmdregister.h"
#include <algorithm>
#include <vector>

#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/garments/articles.h"
#include "design/tools/modetools.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/insertgrules.h"
#include "patmodel/mirrorline.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelists.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"

namespace {

// Makes selected patterns, annotations and images dependents of a parent pattern, detaches them,
// edits their link options, turns split or cut lines into linked copies and a copy back into a cut
// line, and shares out attachments between two patterns after a cut. The command entries check the
// selection, beep or return on refusal, and then run a registered command; other routines do the
// work. A parent holds its dependents in three lists, for copies, annotations and images, and each
// dependent points back to it, so both sides must change together.
bool isCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }
// Judged by the kAttrLocked bit, a test apart from isPatVisible; visiblePatOfSizeVertex asks for
// both.
bool isHidden(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }
// Needs a current document; callers that can run without one test gCurPatDoc first.
DocObjLists *lists(void) { return *(*gCurPatDoc)->objLists; }

void lowMemory(void) { internalMessageC("Very low on memory"); }

}  // namespace

int32_t linkCallback(CmdArgsRec args) {
  PatRec **parent = (PatRec **)args.ref1;
  // The parent was selected by linkSelToPickedPat to show it, but linkSelToPat links whatever is
  // selected, so the parent comes out of the selection first. It returns only when something was
  // linked.
  deselectPat(parent, 1);
  int r = linkSelToPat(parent);
  if (r) selectPat(parent, 1);
  invalSelSummary();
  return r;
}

namespace {



}  // namespace

/* ---- Selection rules ---- */

void selectPatAttachments(PatRec **pat, int sel) {
  // Which list a link hangs in decides the type of its object: patterns in copyLinks, annotations
  // in annotLinks, images in imageLinks. A link in the wrong list would be cast to the wrong type
  // here.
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

// A copy counts as soon as one of its nodes is selected, and is then deselected whole. Annotations
// and images count by their attached flag.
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

// The complement of deselectDependents: afterwards only linked copies and attached annotations and
// images can still be selected. doLinkOptions uses it to narrow the selection before its command.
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

// Adds owners to the selection and removes nothing, so the dependents stay selected beside them. A
// dependent without an owner pointer is passed over.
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

// Tests for visible and selected dependents just as unlinkSel and the link option routines do, so
// when this answers 1 those find at least one item to work on.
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
  // The rotation, mirror flag, cleared shrinkage and options below are set only once the link
  // exists; a failed link returns before them.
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
  // Comes after the parent's rotation and mirror flag have been copied and the shrinkage zeroed,
  // so that the grain line is worked out from the copy's final values.
  calcPatGrainLine(gCurPatDoc, pat);
  // A copy shows its graded outlines when its parent does. Running out of memory here is reported,
  // but the link stands.
  if ((*parent)->gradedBounds && !(*pat)->gradedBounds && !buildGradedBounds(pat)) lowMemory();
  return 1;
}

// Links what it can: a failed item is reported and the loop goes on, and one success is enough for
// 1. The pattern loop reads next after linking, so linking must leave the pattern in the
// document's list.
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

// Refuses with one beep at the first rule broken and changes no link itself; the linking happens
// in the registered command. The parent must exist, not be hidden, not be selected (what is
// selected becomes its dependent) and not be a copy itself.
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
  /* Sizes are compared in the base grading display, with the base grade sets in use; both
     come back however the checks end. */
  DocStateRec *st = *(*gCurPatDoc)->state;
  const int32_t gradeMode = st->gradeMode;
  st->gradeMode = 0;
  // Switches the parent from the set in use to the base set; the call with the two modes
  // exchanged, after the loop, undoes it. Both must run, so the loop below ends through why and
  // never returns.
  switchPatGradingSet(gradeMode, 0, parent);
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(parent, &count, &base, &names);
  // Holds the message number of the first refusal; a value other than 0 also stops the loop.
  short why = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && !why; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    VertexRec *a = nullptr, *b = nullptr;
    int32_t pc = 0, pb = 0, reason = 0;
    char **pn = nullptr;
    // The tests run in this order and the first that applies picks the message. Sizes are compared
    // last and only for a pattern whose nodes carry grade rules; one without rules can join a
    // parent with any sizes.
    if (isCopy(p)) why = kBeepIsCopy;
    else if ((*p)->copyLinks || (*p)->annotLinks) why = kBeepHasDependents;
    else if (isPatInGarment(p)) why = kBeepInGarment;
    else if (getPatMirrorLine(p, &a, &b, 0)) why = kBeepMirrorLine;
    else if (patNodesHaveGRules(p)) {
      switchPatGradingSet(gradeMode, 0, p);
      getPatSizes(p, &pc, &pb, &pn);
      if (!sameSizeLists(count, base, names, pc, pb, pn, 0, &reason)) why = kBeepSizeLists;
      // Undone inside the same branch, so that each pattern is back on its own set before the next
      // one is looked at, whatever the comparison said.
      switchPatGradingSet(0, gradeMode, p);
    }
  }
  switchPatGradingSet(0, gradeMode, parent);
  (*(*gCurPatDoc)->state)->gradeMode = gradeMode;
  // The beep waits until the grading mode and the parent's set are restored.
  if (why) {
    beepWithMessage(why);
    return 0;
  }
  // An annotation or image that already has an owner is refused like a copy; it has to be unlinked
  // first.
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
  return doRegisteredCmd(kCodeLink, kFormUsual, args);
}

namespace {

/* The visible pattern whose outline has, in one of its sizes, a vertex where v lies: an
   import hides each size of a piece as a twin drawn where that size of the visible graded
   piece lies. Nil when there is none. */
PatRec **visiblePatOfSizeVertex(const VertexRec *v) {
  // Vertices are compared in document coordinates, the position plus the pending offset of the
  // owning pattern: a vertex at (12, 5) in a pattern offset by (100, 0) lies at (112, 5).
  const DPoint at = {v->pos.x + (*v->owner)->pendingOffset.x, v->pos.y + (*v->owner)->pendingOffset.y};
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isHidden(p) || isCopy(p) || !isPatVisible(p) || !(*p)->outline) continue;
    int32_t count = 0, base = 0;
    char **names = nullptr;
    getPatSizes(p, &count, &base, &names);
    const DPoint off = (*p)->pendingOffset;
    const VertexRec *w = (*p)->outline;
    do {
      // A pattern without sizes reports a count of 0 and still gets one pass, for size 0.
      for (int32_t s = 0; s < std::max<int32_t>(count, 1); s++) {
        const DPoint q = gradedVertexPos(w, s);
        // A squared distance against a squared tolerance, which spares the root. The first pattern
        // in list order that matches is taken.
        if (distSqDPt(DPoint{q.x + off.x, q.y + off.y}, at) < kSamePointSq) return p;
      }
      w = w->next;
    } while (w && w != (*p)->outline);
  }
  return nullptr;
}

}  // namespace

int32_t doLinkSelToPickedPat(void) {
  if (!gCurPatDoc) return 0;
  // The mode lasts for this one click. It is reset right after getToolClick, before the test for a
  // cancelled click, so no return leaves it on.
  setEditMode(kModeLinkPick, 0);
  Point where = {0, 0};
  int clicked = getToolClick(&where);
  (*(*gCurPatDoc)->state)->editMode = 0;
  if (!clicked) return 0;
  DPoint pt;
  viewPtToModel(where, &pt);
  VertexRec *v = findBoundVertexAtPt(pt);
  // A click beside every vertex passes nil on, and linkSelToPickedPat beeps for it; a cancelled
  // click has returned silently before.
  PatRec **picked = v ? v->owner : nullptr;
  /* A size outline drawn by an import's hidden twin stands for its piece: the link goes to
     the pattern the user sees, never to the twin, which takes none. */
  if (picked && isHidden(picked))
    if (PatRec **piece = visiblePatOfSizeVertex(v)) picked = piece;
  return linkSelToPickedPat(picked);
}

/* ---- Unlinking ---- */

int unlinkSel(void) {
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && isPatVisible(p) && isPatSelected(p, 1)) {
      // The parent is handed over for the unlinking, so the copy's own pointer may be cleared only
      // after this call.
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
  return doRegisteredCmdMode(kCodeUnlink, kFormUsual, 0);
}

/* ---- Link options ---- */

namespace {

/* The copy options of a linked copy (its seam-mode byte) and the link option of every link. */
constexpr uint8_t kCopyOptA = 0x10, kCopyOptB = 0x20, kCopyOptC = 0x40, kLinkOpt = kLinkOwned;

// kLoAOff and kLoAOn form one radio pair, kLoC and kLoB a second one that is visible only while
// the kLoMarks box is on.
enum { kLinkOptionsDialogId = 438, kLoOK = 1, kLoCancel = 2, kLoSeparator = 4, kLoAOff = 5,
       kLoAOn = 6, kLoMarks = 7, kLoC = 8, kLoB = 9, kLoLink = 10 };

/* Each option while the dialog runs: 1, 0 or -1 when the selected items disagree. */
struct LinkOptions {
  int a, b, c, link;
};
// Carries the options from gatherLinkOptions through the dialog to applyLinkOptions. The dialog
// replaces it only on OK.
LinkOptions gLinkOptions = {0, 0, 0, 0};
bool gLinkOptionsChanged = false;

// The first item sets the option and a differing one makes it -1. It then stays -1, since values
// are 0 or 1: the items 1, 1, 0, 1 give 1, 1, -1, -1.
void takeOption(int &option, bool &seen, int value) {
  if (!seen) option = value;
  else if (option != value) option = -1;
  seen = true;
}

bool isSelVisCopy(PatRec **p) { return isCopy(p) && isPatVisible(p) && isPatSelected(p, 1); }
bool isSelVisAttachedAnnot(AnnotRec *a) {
  return (a->flags & kAnnotAttached) && isAnnotVisible(a) && isAnnotSelected(a, 1);
}
bool isSelVisAttachedImage(ImageObjRec *i) {
  return (i->flags & kImageAttached) && isImageVisible(i) && isImageSelected(i, 1);
}

// Sets the bit for 1 and clears it for 0; a mixed option (-1) leaves each link as it was, and so
// does a missing link.
void setLinkBit(AttachLinkRec *link, int option) {
  if (!link || option < 0) return;
  link->linkFlags = (uint8_t)(option ? link->linkFlags | kLinkOpt : link->linkFlags & ~kLinkOpt);
}

void drawLinkSeparator(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void showMarkChoices(DialogPtr dialog, bool show) {
  if (show) {
    ShowDialogItem(dialog, kLoC);
    ShowDialogItem(dialog, kLoB);
  } else {
    HideDialogItem(dialog, kLoC);
    HideDialogItem(dialog, kLoB);
  }
}

void runLinkOptionsDialog(DialogPtr dialog) {
  const short kaA[2] = {kLoAOff, kLoAOn}, kaMark[2] = {kLoC, kLoB};
  const LinkOptions shown = gLinkOptions;
  SetDialogItemProc(dialog, kLoSeparator, drawLinkSeparator);
  // With mixed copies neither button is set, which shows that they disagree.
  if (shown.a >= 0) setRadioGroup(dialog, shown.a ? kLoAOn : kLoAOff, 2, kaA);
  // A mixed option is not 0, so it switches the box on as well. With b at -1 and c at 0 the pair
  // is visible and neither button is chosen.
  const bool marks = shown.b != 0 || shown.c != 0;
  setCtlItemValue(dialog, kLoMarks, marks ? 1 : 0);
  if (marks && shown.b == 1) setRadioGroup(dialog, kLoB, 2, kaMark);
  else if (marks && shown.c == 1) setRadioGroup(dialog, kLoC, 2, kaMark);
  showMarkChoices(dialog, marks);
  setCtlItemValue(dialog, kLoLink, shown.link == 1 ? 1 : 0);
  bool linkTouched = false;
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    // Cancel leaves gLinkOptions and the changed flag untouched, so doLinkOptions records nothing.
    if (item == kLoCancel) return;
    if (item == kLoOK) break;
    if (item == kLoAOff || item == kLoAOn) setRadioGroup(dialog, item, 2, kaA);
    else if (item == kLoC || item == kLoB) setRadioGroup(dialog, item, 2, kaMark);
    else if (item == kLoMarks) {
      /* The dialog manager has switched the box already. */
      const bool on = isCtlItemOn(dialog, kLoMarks);
      showMarkChoices(dialog, on);
      // Switching the box on always starts with kLoC, so that one of the two is chosen.
      if (on) setRadioGroup(dialog, kLoC, 2, kaMark);
    } else if (item == kLoLink) {
      linkTouched = true;
    }
  }
  // Starts from what was shown; whatever the user left undecided keeps its value, including -1.
  LinkOptions chosen = shown;
  const short a = getRadioGroupItem(dialog, 2, kaA);
  if (a >= 0) chosen.a = a == kLoAOn ? 1 : 0;
  if (isCtlItemOn(dialog, kLoMarks)) {
    const short m = getRadioGroupItem(dialog, 2, kaMark);
    // Without a chosen button b and c keep their shown values, so OK on a mixed selection does not
    // force one of them.
    if (m >= 0) {
      chosen.b = m == kLoB ? 1 : 0;
      chosen.c = m == kLoC ? 1 : 0;
    }
  } else {
    chosen.b = chosen.c = 0;
  }
  /* Disagreeing links are shown unchecked: only a click on the box decides for them. */
  if (shown.link >= 0 || linkTouched) chosen.link = isCtlItemOn(dialog, kLoLink) ? 1 : 0;
  // Compared with the shown state, so that OK without a real change counts as no change.
  gLinkOptionsChanged = chosen.a != shown.a || chosen.b != shown.b || chosen.c != shown.c ||
                        chosen.link != shown.link;
  gLinkOptions = chosen;
}


}  // namespace

int gatherLinkOptions(void) {
  // The first three options come from linked copies alone and stay 0 when only annotations or
  // images are selected. The link option is gathered from all three kinds, so one differing
  // annotation is enough to make it -1.
  gLinkOptions = LinkOptions{0, 0, 0, 0};
  bool seenA = false, seenB = false, seenC = false, seenLink = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelVisCopy(p)) continue;
    const uint8_t m = (*p)->seamMode;
    takeOption(gLinkOptions.a, seenA, (m & kCopyOptA) ? 1 : 0);
    takeOption(gLinkOptions.b, seenB, (m & kCopyOptB) ? 1 : 0);
    takeOption(gLinkOptions.c, seenC, (m & kCopyOptC) ? 1 : 0);
    AttachLinkRec *link = findCopyLink(p);
    takeOption(gLinkOptions.link, seenLink, link && (link->linkFlags & kLinkOpt) ? 1 : 0);
  }
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if (isSelVisAttachedAnnot(a)) {
      AttachLinkRec *link = findAnnotLink(a);
      takeOption(gLinkOptions.link, seenLink, link && (link->linkFlags & kLinkOpt) ? 1 : 0);
    }
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if (isSelVisAttachedImage(i)) {
      AttachLinkRec *link = findImageLink(i);
      takeOption(gLinkOptions.link, seenLink, link && (link->linkFlags & kLinkOpt) ? 1 : 0);
    }
  return 1;
}

int applyLinkOptions(void) {
  const LinkOptions o = gLinkOptions;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isSelVisCopy(p)) continue;
    uint8_t m = (*p)->seamMode;
    // Options a and link follow the same rule: 1 sets, 0 clears, -1 leaves each item's own value.
    if (o.a == 1) m |= kCopyOptA;
    else if (o.a == 0) m &= (uint8_t)~kCopyOptA;
    // The B and C bits exclude each other. Choosing B turns 0x50 into 0x30: 0x20 is set, 0x40
    // cleared and 0x10 kept. Both are cleared only when neither option is mixed; with b at -1 and
    // c at 0 every copy keeps its own pair.
    if (o.b == 1) m = (uint8_t)((m | kCopyOptB) & ~kCopyOptC);
    else if (o.c == 1) m = (uint8_t)((m | kCopyOptC) & ~kCopyOptB);
    else if (o.b != -1 && o.c != -1) m &= (uint8_t)~(kCopyOptB | kCopyOptC);
    (*p)->seamMode = m;
    setLinkBit(findCopyLink(p), o.link);
  }
  for (AnnotRec *a = lists()->annots; a; a = a->next)
    if (isSelVisAttachedAnnot(a)) setLinkBit(findAnnotLink(a), o.link);
  for (ImageObjRec *i = lists()->images; i; i = i->next)
    if (isSelVisAttachedImage(i)) setLinkBit(findImageLink(i), o.link);
  return 1;
}

int32_t doLinkOptions(void) {
  if (!anySelDependent()) {
    beepWithMessage(kBeepNothingLinked);
    return 0;
  }
  // The order matters: the options are gathered first because the dialog shows them, and the
  // changed flag is reset because Cancel does not touch it.
  gatherLinkOptions();
  gLinkOptionsChanged = false;
  runModalDialog(kLinkOptionsDialogId, runLinkOptionsDialog);
  if (!gLinkOptionsChanged) return 0;
  if (gCurPatWindow) {
    /* The dialog's update left the window's origin scrolled: back to window coordinates. */
    SetPortWindowPort(gCurPatWindow);
    SetOrigin(0, 0);
  }
  drawPatDoc();
  // Leaves only dependents selected for the command, since the options mean nothing for free
  // patterns, annotations or images.
  deselectNonDependents(1);
  drawPatDoc();
  return doRegisteredCmdMode(kCodeLinkOptions, kFormUsual, 0);
}

/* ---- Split line or cut line to a linked copy, and back ---- */

namespace {


/* A split line's end that has no grade rule of its own gets one interpolated between the two
   ends of the outline edge it lies on, so that it stays on that edge in every size: the first
   vertex of the split's ring from the start edge, its last (the first's previous) from the end
   edge. An end between two ungraded vertices stays ungraded. */
void gradeSplitEnds(PatRec **pat) {
  const SplitRec *split = (*pat)->split;
  VertexRec *first = split->ring;
  if (split->startEdge && nodeHasNoGRule(first))
    gradeInsertedVertex(first, split->startEdge->start, split->startEdge->end);
  // In a ring of one vertex the previous vertex is the first again, already handled above, so it
  // is skipped.
  VertexRec *last = first->prev;
  if (last && last != first && split->endEdge && nodeHasNoGRule(last))
    gradeInsertedVertex(last, split->endEdge->start, split->endEdge->end);
}

/* A cut line that follows the outline and is out of date is built again before it is used:
   kSeamErrBuild when that fails, else 1. */
int checkPatSeam(PatRec **pat) {
  if (((*pat)->seamMode & kSeamFollows) && ((*pat)->status & kStatusSeamStale) &&
      refreshCutLine(pat) < 0)
    return kSeamErrBuild;
  return 1;
}

// Takes the marks off the vertices and their outgoing edges. The loop ends at the first vertex
// again or at a nil next, so open chains are walked too.
void clearRunMarks(VertexRec *first) {
  if (!first) return;
  VertexRec *v = first;
  do {
    v->flags &= (uint16_t)~kVFlagSplitLine;
    if (v->outEdge) v->outEdge->flags &= (uint16_t)~kEFlagSplitLine;
    v = v->next;
  } while (v && v != first);
}

}  // namespace

// Builds the whole copy before it takes the source line away from the pattern. Kind 0 uses the
// split line, any other kind the cut line. The answer is 0 when there is no such line or a step
// fails; flag is handed on to addLinkedCopy as 0 or 1.
int copyFromSplitOrCut(PatRec **pat, int32_t kind, int flag) {
  VertexRec *source = nullptr;
  uint8_t linkFlags = 0;
  if (kind == 0) {
    if (!(*pat)->split || !(*pat)->split->ring) return 0;
    // Must come before the ring is copied, so that the copy receives the rules interpolated for
    // the ends.
    gradeSplitEnds(pat);
    source = (*pat)->split->ring;
    linkFlags = 1;
  } else {
    if (!((*pat)->upkeep & kUpkeepHasSeam)) return 0;
    // A cut line that is out of date would give the copy an old shape, so it is rebuilt first.
    // When that fails the error is reported and no copy is made.
    if (checkPatSeam(pat) == kSeamErrBuild) {
      reportSeamError(pat, kSeamErrBuild);
      return 0;
    }
    if (!(*pat)->cutLine) return 0;
    source = (*pat)->cutLine;
  }
  /* The copy gets a copy of the ring: when it cannot be made, the pattern keeps its own. */
  VertexRec *ring = copyBoundWithRules(source, pat);
  if (!ring) return 0;
  PatRec **copy = addLinkedCopy(pat, ring, kind == 0 ? 0 : 1, linkFlags, (uint8_t)(flag ? 1 : 0));
  if (!copy) return 0;
  if ((*pat)->gradedBounds && !buildGradedBounds(copy)) lowMemory();
  // The copy now stands for the line, so the pattern gives up its own, and the split marks are
  // removed from both outlines.
  if (kind == 0) {
    disposePatSplit((*pat)->split);
    (*pat)->split = nullptr;
    clearRunMarks((*pat)->outline);
    clearRunMarks((*copy)->outline);
  } else {
    disposeCutLine(pat, 0);
    clearSeamWidths(pat, 1);
    (*pat)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam);
    // Made again after the cut line, its widths and its flags are gone, so that the region fits
    // the pattern without them.
    makePatRgn(pat);
    clearSeamWidths(copy, 1);
  }
  fixPatOwnerLinks(copy);
  (*pat)->seamMode |= kSeamCmdMark;
  (*copy)->seamMode |= kSeamCmdMark;
  return 1;
}

int copyFromSplitOrCutSel(int32_t kind) {
  int any = 0;
  /* The new copies go to the head of the list: the patterns there now are the candidates. */
  std::vector<PatRec **> aPat;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) aPat.push_back(p);
  for (PatRec **p : aPat)
    if (copyFromSplitOrCut(p, kind, 0)) any = 1;
  if (!any) {
    beepWithMessage(kBeepNoCopyMade);
    return 0;
  }
  deselectAll(gCurPatDoc, 1);
  // The mark was set on each source pattern and its new copy by copyFromSplitOrCut. Both end up
  // selected, and the mark is cleared at once so that a later run does not pick them up again.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if ((*p)->seamMode & kSeamCmdMark) {
      selectPat(p, 1);
      (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
    }
  invalSelSummary();
  return 1;
}

int32_t doCopyFromSplitOrCut(int32_t kind) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  CmdArgsRec args = cmdArgs(kind);
  // The kind travels in the arguments and also picks the command code, so the two must agree.
  return doRegisteredCmd(kind == 0 ? kCodeCopyFromSplit : kCodeCopyFromCut, kFormUsual, args);
}

int cutLineFromCopy(PatRec **copy) {
  // Kept in a local, because the copy's own pointer is cleared before the work on the parent
  // begins.
  PatRec **parent = copy ? (*copy)->parent : nullptr;
  if (!parent) return 0;
  // Both offsets are settled first: the copy's outline goes over to the parent with its
  // coordinates as they stand, so the two patterns must share one frame by then.
  applyPatOffset(parent);
  applyPatOffset(copy);
  unlinkCopy(copy, parent);
  (*copy)->parent = nullptr;
  clearSeamWidths(copy, 1);
  // A new ring with the parent as owner, because the copy's own outline goes when the copy is
  // deleted below.
  VertexRec *ring = copyBoundWithRules((*copy)->outline, parent);
  if (!ring) {
    lowMemory();
    return 0;
  }
  (*parent)->cutLine = ring;
  // kSeamFollows goes off with this: the line no longer derives from the outline, and with the bit
  // on checkPatSeam could rebuild it and lose the copy's shape.
  setBoundOwner(ring, parent);
  (*parent)->seamMode &= (uint8_t)~kSeamFollows;
  (*parent)->upkeep |= kUpkeepHasSeam;
  (*parent)->status |= kStatusSeamShown;
  makePatRgn(parent);
  // Has to run while the copy still exists, as its area can no longer be found after deletePat.
  gInvalPatHook(copy);
  deletePat(copy, 0);
  gInvalPatHook(parent);
  selectPat(parent, 1);
  invalSelSummary();
  return 1;
}

int32_t doCutLineFromCopy(void) {
  if (!gCurPatDoc) return 0;
  PatRec **copy = nullptr;
  // Only the first visible selected pattern in list order is considered; further selected ones are
  // ignored.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && !copy; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) copy = p;
  // The parent must have no cut line yet, since cutLineFromCopy sets the new ring without
  // disposing of an old one. An open copy is refused too. These refusals make no sound.
  if (!copy || !isCopy(copy) || ((*copy)->attrs & kAttrOpen) || !(*copy)->parent ||
      (*(*copy)->parent)->cutLine)
    return 0;
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)copy;
  return doRegisteredCmd(kCodeCutFromCopy, kFormUsual, args);
}

// Each unselected copy is switched on its own: one with graded outlines loses them, one without
// gets them, so a mixed set stays mixed. Selected copies are skipped.
int toggleCopiesGradedBounds(PatRec **pat) {
  if (!pat) return 1;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if (!copy || isPatSelected(copy, 1)) continue;
    if ((*copy)->gradedBounds) {
      clearGradedBounds(copy);
    } else if (!buildGradedBounds(copy)) {
      // When one copy runs out of memory, the graded outlines of all copies in the list are
      // cleared, selected ones included, and the answer is 0.
      for (AttachLinkRec *m = (*pat)->copyLinks; m; m = m->next)
        if (m->object) clearGradedBounds((PatRec **)m->object);
      return 0;
    }
  }
  return 1;
}

/* ---- Attachments after a cut ---- */

namespace {

/* The document point p lies in pat's region (pattern coordinates at zoom 1). */
bool docPtInPatRgn(PatRec **pat, DPoint p) {
  // Without a region no point lies inside, so every attachment tested against the pattern counts
  // as outside.
  if (!(*pat)->region) return false;
  const DPoint off = (*pat)->pendingOffset;
  Point q;
  // The region is in the pattern's own coordinates, so the offset is taken off first: with an
  // offset of (10, 0) the document point (60, 30) is tested as (50, 30). A Point holds whole
  // numbers, so the test is no finer than one unit.
  dPtToPt(makeDPt(p.x - off.x, p.y - off.y), &q);
  return PtInRgn(q, (*pat)->region) != 0;
}

}  // namespace

// One outline vertex inside is enough. The edges between the vertices are not looked at, and a
// copy without an outline lies nowhere.
bool copyLiesInPat(PatRec **copy, PatRec **pat) {
  VertexRec *first = (*copy)->outline, *v = first;
  if (!v) return false;
  const DPoint off = (*copy)->pendingOffset;
  do {
    if (docPtInPatRgn(pat, makeDPt(v->pos.x + off.x, v->pos.y + off.y))) return true;
    v = v->next;
  } while (v && v != first);
  return false;
}

namespace {

/* A corner or the centre of the box lies in pat. */
bool boxLiesInPat(double left, double top, double right, double bottom, PatRec **pat) {
  // For a box from (10, 20) to (30, 40) these are its four corners and the centre (20, 30).
  const DPoint a[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                       {(left + right) / 2, (top + bottom) / 2}};
  for (const DPoint &p : a)
    if (docPtInPatRgn(pat, p)) return true;
  return false;
}

}  // namespace

bool annotLiesInPat(const AnnotRec *a, PatRec **pat) {
  const Rect &r = a->textRect;
  return boxLiesInPat(r.left, r.top, r.right, r.bottom, pat);
}

bool imageLiesInPat(const ImageObjRec *i, PatRec **pat) {
  const DRect &r = i->bounds;
  return boxLiesInPat(r.x0, r.y0, r.x1, r.y1, pat);
}

namespace {

/* The links of list that fail stays() move, in their order, to the end (append) or the head
   of *to; each moved object is handed to moved(). */
template <typename Stays, typename Moved>
void moveLinks(AttachLinkRec **list, AttachLinkRec **to, bool append, Stays stays, Moved moved) {
  // The links to move are first gathered in a chain of their own, in order, and joined to the
  // target at the end. From A, B, C with B staying, the chain is A, C; appended to X it gives X,
  // A, C, and put at the head A, C, X.
  AttachLinkRec *taken = nullptr, **takenTail = &taken;
  for (AttachLinkRec **link = list; *link;) {
    AttachLinkRec *l = *link;
    // A link without an object cannot be tested or handed on, so it stays where it is.
    if (!l->object || stays(l->object)) {
      link = &l->next;
      continue;
    }
    *link = l->next;
    l->next = nullptr;
    *takenTail = l;
    takenTail = &l->next;
    // Called for each link that moves, so that the object's back pointer changes together with its
    // list.
    moved(l->object);
  }
  if (!taken) return;
  if (append) {
    AttachLinkRec **tail = to;
    while (*tail) tail = &(*tail)->next;
    *tail = taken;
  } else {
    *takenTail = *to;
    *to = taken;
  }
}

}  // namespace

// Whatever still lies in pat stays, and everything else goes to newPat without a test against
// newPat's shape. The test uses pat's region, which must therefore already describe pat as it is
// after the cut; with no region all links that have an object move.
void moveAttachmentsToPat(PatRec **pat, PatRec **newPat) {
  if (!pat || !newPat) return;
  moveLinks(&(*pat)->copyLinks, &(*newPat)->copyLinks, true,
            [&](void *o) { return copyLiesInPat((PatRec **)o, pat); },
            [&](void *o) { (*(PatRec **)o)->parent = newPat; });
  // After the move this list holds only the copies that stayed, and these leave the selection; the
  // moved ones keep their state.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) deselectPat((PatRec **)l->object, 1);
  moveLinks(&(*pat)->annotLinks, &(*newPat)->annotLinks, false,
            [&](void *o) { return annotLiesInPat((AnnotRec *)o, pat); },
            [&](void *o) { ((AnnotRec *)o)->owner = newPat; });
  moveLinks(&(*pat)->imageLinks, &(*newPat)->imageLinks, false,
            [&](void *o) { return imageLiesInPat((ImageObjRec *)o, pat); },
            [&](void *o) { ((ImageObjRec *)o)->owner = newPat; });
  invalSelSummary();
}
