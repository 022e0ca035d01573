/*
 * selcmds.cpp: select all, delete, duplicate, hidden copies and removal marks (see selcmds.h).
 */
#include "design/commands/selcmds.h"

#include "design/commands/cmdregister.h"
#include "design/commands/editmodes.h"
#include "design/commands/links.h"
#include "design/commands/undocmd.h"
#include "design/commands/undorec.h"
#include "design/garments/articles.h"
#include "design/tools/hiding.h"
#include "design/tools/modetools.h"
#include "design/tools/toolpalette.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/constrline.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "output/images/imagedup.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/questions.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/wincmds.h"

namespace {

// Carries out the whole-selection commands of the current pattern document: selecting, deleting,
// duplicating, making hidden copies and marking for removal. The do... functions make their checks
// and questions and then pass a command code to doRegisteredCmdMode, while the ...Body functions
// do the work and expect gCurPatDoc to be set. Patterns hang in a linked list from the document,
// and annotations, images and construction lines hang from its object lists. New duplicates appear
// at the head of their list, so the duplicating functions empty the list first, collect the
// duplicates there and join the two lists at the end.
enum { kQuestionStyleReverse = 4 };

// The result is a raw pointer into a handle's block, which may move when memory is allocated. The
// duplicating functions therefore call this again after cloning.
DocObjLists *lists(void) { return *(*gCurPatDoc)->objLists; }
DocStateRec *state(void) { return *(*gCurPatDoc)->state; }

// The vertices form a closed ring, so the walk ends when it is back at the start. A missing ring
// counts as not selected.
bool ringWhollySelected(VertexRec *first) {
  if (!first) return false;
  VertexRec *v = first;
  do {
    if (!(v->flags & kVFlagSel1)) return false;
    v = v->next;
  } while (v != first);
  return true;
}


bool isHidden(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }
bool isCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }

// Only handle values are compared and pat itself is never dereferenced, so the question can be
// asked about an owner that has already been disposed.
bool isPatInDoc(PatRec **pat) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (p == pat) return true;
  return false;
}

/* An attachment about to be disposed leaves its owner's list, unless the owner went first
   (its links went with it). */
void letGoAnnot(AnnotRec *a) {
  if ((a->flags & kAnnotAttached) && a->owner && isPatInDoc(a->owner)) detachAnnotFromPat(a, a->owner);
}
void letGoImage(ImageObjRec *i) {
  if ((i->flags & kImageAttached) && i->owner && isPatInDoc(i->owner)) detachImageFromPat(i, i->owner);
}

PatRec **lastPatOf(PatRec **first) {
  while (first && (*first)->next) first = (*first)->next;
  return first;
}

}  // namespace

/* ---- Select all ---- */

void selectAllByTool(void) {
  if (!gCurPatDoc) return;
  drawPatDoc();
  // A tool that is not listed selects nothing, yet the summary is refreshed and the arrow tool
  // comes back all the same.
  switch (state()->tool) {
    case 0:
    case 51:
    case 52: selectAllObjects(1); break;
    case 8: selectAllAnnots(gCurPatDoc, 1); break;
    case 5: selectAllConstrLines(gCurPatDoc, 1); break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 301: selectAllPats(gCurPatDoc, 1); break;
    default: break;
  }
  invalSelSummary();
  drawPatDoc();
  returnToArrowTool();
}

void selectAllAnnots(void) {
  if (!gCurPatDoc) return;
  drawPatDoc();
  // This calls the two-argument function of the same name, not itself.
  selectAllAnnots(gCurPatDoc, 1);
  invalSelSummary();
  drawPatDoc();
}

/* ---- Delete ---- */

int confirmDeleteGarmentPats(PatRec **first) {
  bool inGarment = false;
  for (PatRec **p = first; p && !inGarment; p = (*p)->next)
    if (isPatSelected(p, 1) && isPatInGarment(p)) inGarment = true;
  // With no selected garment pattern there is no question and the answer is yes. Otherwise the
  // answer is returned as it came, and callers take 0 as a refusal.
  if (!inGarment) return 1;
  drawPatDoc();
  int answer = askByIndexReverse(kQuestionDeleteGarmentPats, kQuestionStyleReverse);
  drawPatDoc();
  return answer;
}

int deleteSelectedSplits(PatRec **first) {
  uint32_t now = 0;
  // One time is taken for the whole pass, so all patterns changed by it carry the same
  // modification time.
  GetDateTime(&now);
  int any = 0;
  for (PatRec **p = first; p; p = (*p)->next) {
    // A split line goes only when its whole ring is selected; a partly selected one stays.
    if (!(*p)->split || !ringWhollySelected(patSplitRing(p))) continue;
    disposePatSplit((*p)->split);
    (*p)->split = nullptr;
    setPatModTime(p, now);
    any = 1;
  }
  return any;
}

int deleteSelectedDarts(PatRec **first) {
  uint32_t now = 0;
  GetDateTime(&now);
  int any = 0;
  for (PatRec **p = first; p; p = (*p)->next) {
    bool removed = false;
    // Selected darts at the head are taken off first, because the loop below can only remove a
    // dart that has one before it.
    while ((*p)->darts && isDartSelected((*p)->darts, 1)) {
      deselectDart((*p)->darts, 1);
      (*p)->darts = removeDart((*p)->darts);
      removed = true;
    }
    for (DartRec *d = (*p)->darts; d && d->next;) {
      if (isDartSelected(d->next, 1)) {
        // d stays where it is after a removal, so its new neighbour is tested next. In A, B, C, D
        // with B and C selected, A loses B, then C, and only then does the walk move on to D.
        removeNextDart(d);
        removed = true;
      } else {
        d = d->next;
      }
    }
    if (removed) {
      (*p)->status |= kStatusRgnStale;
      setPatModTime(p, now);
      any = 1;
    }
  }
  return any;
}

int deleteSelectedConstrLines(ConstrLineRec *first) {
  int any = 0;
  // The head is handled apart, since it has no predecessor whose link could be mended. The new
  // head is stored in the document after both loops.
  while (first && (first->flags & kObjSel1)) {
    ConstrLineRec *next = first->next;
    DisposePtr((Ptr)first);
    first = next;
    any = 1;
  }
  for (ConstrLineRec *c = first; c && c->next;) {
    if (c->next->flags & kObjSel1) {
      ConstrLineRec *gone = c->next;
      c->next = gone->next;
      DisposePtr((Ptr)gone);
      any = 1;
    } else {
      c = c->next;
    }
  }
  lists()->constrLines = first;
  bool marked = false;
  for (ConstrLineRec *c = first; c; c = c->next)
    if (c->flags & kConstrLineMarked) marked = true;
  // The document's current construction line must not point at a disposed record. It is cleared
  // when no marked line is left, and otherwise looked up among the remaining lines.
  if (!first || !marked) state()->curConstrLine = nullptr;
  else if (any) {
    /* The marked line is one of those left. */
    bool kept = false;
    // Only addresses are compared, so a line that is already gone is not read.
    for (ConstrLineRec *c = first; c; c = c->next)
      if (c == state()->curConstrLine) kept = true;
    if (!kept) state()->curConstrLine = nullptr;
  }
  return any;
}

int deleteSelectedAnnots(AnnotRec *first) {
  int any = 0;
  while (first && (first->flags & kAnnotSel1)) {
    // The annotation has to leave its owner's list while its record still exists; afterwards the
    // owner would hold a link to freed memory.
    letGoAnnot(first);
    first = disposeHeadAnnot(first);
    any = 1;
  }
  for (AnnotRec *a = first; a && a->next;) {
    if (a->next->flags & kAnnotSel1) {
      letGoAnnot(a->next);
      disposeNextAnnot(a);
      any = 1;
    } else {
      a = a->next;
    }
  }
  lists()->annots = first;
  return any;
}

int deleteSelectedImages(ImageObjRec *first) {
  int any = 0;
  while (first && (first->flags & kObjSel1)) {
    // The successor is read before the image is disposed, because disposeImageObj hands back no
    // next record as disposeHeadAnnot does.
    ImageObjRec *next = first->next;
    letGoImage(first);
    disposeImageObj(first);
    first = next;
    any = 1;
  }
  for (ImageObjRec *i = first; i && i->next;) {
    if (i->next->flags & kObjSel1) {
      ImageObjRec *gone = i->next;
      letGoImage(gone);
      i->next = gone->next;
      disposeImageObj(gone);
      any = 1;
    } else {
      i = i->next;
    }
  }
  lists()->images = first;
  return any;
}

int removeSelInnerPoints(PatRec **first) {
  int any = 0;
  for (PatRec **p = first; p; p = (*p)->next) {
    // A pattern that is selected as a whole keeps its inner points here; only single points picked
    // in other patterns are removed.
    if (isPatSelected(p, 1)) continue;
    // Each removal ends the walk and starts it again from innerPoints, since the removed vertex
    // can no longer lead to the next one and the ring may have a new head or be empty.
    for (bool again = true; again;) {
      again = false;
      VertexRec *ring = (*p)->innerPoints;
      if (!ring) break;
      VertexRec *v = ring;
      do {
        // The reference point is kept even when it is selected.
        if ((v->flags & kVFlagSel1) && v != (*p)->refPoint) {
          removePatPoint(v, p);
          (*p)->status |= kStatusRgnStale;
          any = again = 1;
          break;
        }
        v = v->next;
      } while (v != ring && (*p)->innerPoints);
    }
  }
  return any;
}

int32_t deleteSelectionBody(void) {
  PatDoc **doc = gCurPatDoc;
  int any = 0, changed = 0;
  if ((*doc)->firstPat) {
    // Patterns go first. Annotations and images deleted further down then find through isPatInDoc
    // whether their owner still exists.
    if (deleteSelectedPats((*doc)->firstPat)) any = 1;
    // The head is read again because the first pattern may just have been deleted.
    PatRec **first = (*doc)->firstPat;
    if (deleteSelectedDarts(first)) changed = 1;
    if (deleteSelectedSplits(first)) changed = 1;
    if (deleteSelectedVertices(doc)) changed = 1;
    if (removeSelInnerPoints((*doc)->firstPat)) changed = 1;
  }
  if (deleteSelectedConstrLines(lists()->constrLines)) any = 1;
  if (deleteSelectedAnnots(lists()->annots)) any = 1;
  if (deleteSelectedImages(lists()->images)) any = 1;
  // Only changes inside surviving patterns need this update; deleting whole objects does not ask
  // for it.
  if (changed) updateChangedPats(doc);
  invalSelSummary();
  return any || changed;
}

int32_t doDeleteSelection(void) {
  traceCmd("doDeleteSelection", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  // The question comes before the command is started, so a refusal leaves the document as it was.
  if (!confirmDeleteGarmentPats((*gCurPatDoc)->firstPat)) return 0;
  drawPatDoc();
  return doRegisteredCmdMode(kCodeDeleteSel, kFormUsual, 0);
}

/* ---- Duplicate ---- */

/* The family's duplication copies no image attachments: the pattern's own images are set
   aside for it, then duplicated and attached to the duplicate with the same link flags. 0 with
   the duplicate's images taken back when one cannot be made. */
int dupFamilyWithImages(PatRec **pat) {
  AttachLinkRec *images = (*pat)->imageLinks;
  (*pat)->imageLinks = nullptr;
  // The image links are put back right after this call and before its result is looked at, so the
  // source has them again even on failure.
  int ok = dupPatFamily(pat);
  (*pat)->imageLinks = images;
  if (!ok || !images) return ok;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  for (AttachLinkRec *l = images; l && ok; l = l->next) {
    if (!duplicateImageObj((ImageObjRec *)l->object)) {
      ok = 0;
      break;
    }
    ImageObjRec *img = lists()->images;
    img->id = (*gCurPatDoc)->nextImageId++;
    // The clone must look unattached before attachImageToPat links it to the duplicate; its former
    // owner is not its owner now.
    img->flags &= (uint16_t)~kImageAttached;
    img->owner = nullptr;
    if (!attachImageToPat(img, dup, l->linkFlags)) {
      // An image that could not be attached is in no link list, so the clean-up loop below would
      // miss it. It is unlinked from the head and disposed here.
      lists()->images = img->next;
      disposeImageObj(img);
      ok = 0;
    }
  }
  if (!ok) {
    /* The duplicate goes with the images it got (they are the first ones of the list). */
    while ((*dup)->imageLinks) {
      ImageObjRec *img = (ImageObjRec *)(*dup)->imageLinks->object;
      detachImageFromPat(img, dup);
      if (lists()->images == img) lists()->images = img->next;
      disposeImageObj(img);
    }
    deletePat(dup, 1);
  }
  return ok;
}

int dupPatWithNewIds(PatRec **pat, const char *name, int deselect) {
  if (!pat || !gCurPatDoc || !dupFamilyWithImages(pat)) return 0;
  // This deselects the source and its attachments, not the duplicate.
  if (deselect) {
    deselectPat(pat, 1);
    deselectPatAttachments(pat, 1);
  }
  PatRec **dup = (*gCurPatDoc)->firstPat;
  // The duplicate and each of its linked copies draw their own id from the document's counter.
  // With the counter at 12 and two copies, the duplicate gets 12 and the copies 13 and 14. Without
  // a given name each one gets a default name.
  auto renew = [name](PatRec **p) {
    (*p)->id = (*gCurPatDoc)->nextPatId++;
    if (name) setPatName(p, name);
    else setDefaultPatName(p);
  };
  renew(dup);
  for (AttachLinkRec *l = (*dup)->copyLinks; l; l = l->next) renew((PatRec **)l->object);
  return 1;
}

int dupSelPatOffset(PatRec **pat) {
  if (!dupPatWithNewIds(pat, nullptr, 1)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  const DPoint d = state()->dupOffset;
  const DPoint o = (*pat)->pendingOffset;
  // The source's pending offset is carried over and the duplicate offset added to it: (10, 0) and
  // (20, 20) give (30, 20).
  setPatOffset(dup, o.x + d.x, o.y + d.y);
  /* The copies and annotations move through the model; images are moved here, which the model
     does not do yet. */
  AttachLinkRec *images = (*dup)->imageLinks;
  (*dup)->imageLinks = nullptr;
  moveCopiesWithPat(dup, d.x, d.y);
  (*dup)->imageLinks = images;
  for (AttachLinkRec *l = (*dup)->imageLinks; l; l = l->next) {
    ImageObjRec *img = (ImageObjRec *)l->object;
    // Both corners move by the same amount, so the image keeps its size.
    img->bounds.x0 += d.x;
    img->bounds.x1 += d.x;
    img->bounds.y0 += d.y;
    img->bounds.y1 += d.y;
  }
  selectPatNodes(dup, 1);
  // Only the duplicate itself ends up selected, not its linked copies.
  for (AttachLinkRec *l = (*dup)->copyLinks; l; l = l->next) deselectPat((PatRec **)l->object, 1);
  return 1;
}

int duplicateSelPats(void) {
  PatDoc **doc = gCurPatDoc;
  // The sources are held aside while the document's list starts empty. The loop then never meets a
  // pattern it has just made, and after a failure everything in the document's list can be thrown
  // away.
  PatRec **sources = (*doc)->firstPat;
  (*doc)->firstPat = nullptr;
  int ok = 1;
  for (PatRec **p = sources; p && ok; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1) && !dupSelPatOffset(p)) ok = 0;
  PatRec **dups = (*doc)->firstPat;
  if (!ok) {
    disposePatList(dups, 0);
    (*doc)->firstPat = sources;
    return 0;
  }
  // No duplicates without a failure means that no visible pattern was selected, which counts as
  // success.
  if (!dups) {
    (*doc)->firstPat = sources;
    return 1;
  }
  // The selection passes from the sources to the duplicates, which are then put in front of the
  // sources.
  for (PatRec **p = sources; p; p = (*p)->next) {
    deselectPat(p, 1);
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next) deselectAnnot((AnnotRec *)l->object, 1);
  }
  (*lastPatOf(dups))->next = sources;
  return 1;
}

int duplicateSelAnnots(void) {
  DocObjLists *l = lists();
  AnnotRec *sources = l->annots;
  l->annots = nullptr;
  int ok = 1;
  const DPoint d = state()->dupOffset;
  for (AnnotRec *a = sources; a && ok; a = a->next) {
    if (!(a->flags & kAnnotSel1) || !isAnnotVisible(a)) continue;
    if (!cloneAnnot(a)) {
      ok = 0;
      break;
    }
    // The clone is now the head of the list, which is how it is found.
    AnnotRec *dup = lists()->annots;
    dup->id = (*gCurPatDoc)->nextAnnotId++;
    offsetAnnot(dup, d);
  }
  // The pointer is fetched again because cloning may have moved the object lists.
  l = lists();
  if (!ok) {
    disposeAnnotList(l->annots);
    l->annots = sources;
    return 0;
  }
  AnnotRec *dups = l->annots;
  if (!dups) {
    l->annots = sources;
    return 1;
  }
  for (AnnotRec *a = sources; a; a = a->next) deselectAnnot(a, 1);
  AnnotRec *last = dups;
  while (last->next) last = last->next;
  last->next = sources;
  return 1;
}

int duplicateSelImages(void) {
  DocObjLists *l = lists();
  ImageObjRec *sources = l->images;
  l->images = nullptr;
  int ok = 1;
  const DPoint d = state()->dupOffset;
  for (ImageObjRec *i = sources; i && ok; i = i->next) {
    if (!(i->flags & kObjSel1) || !isImageVisible(i)) continue;
    if (!duplicateImageObj(i)) {
      ok = 0;
      break;
    }
    ImageObjRec *dup = lists()->images;
    dup->id = (*gCurPatDoc)->nextImageId++;
    dup->bounds.x0 += d.x;
    dup->bounds.x1 += d.x;
    dup->bounds.y0 += d.y;
    dup->bounds.y1 += d.y;
    // A duplicated image stands on its own. If it kept the flag and the owner, deleting it later
    // would try to detach it from a pattern that has no link to it.
    dup->flags &= (uint16_t)~kImageAttached;
    dup->owner = nullptr;
  }
  l = lists();
  if (!ok) {
    disposeImageObjList(l->images);
    l->images = sources;
    return 0;
  }
  ImageObjRec *dups = l->images;
  if (!dups) {
    l->images = sources;
    return 1;
  }
  for (ImageObjRec *i = sources; i; i = i->next) deselectImage(i, 1);
  ImageObjRec *last = dups;
  while (last->next) last = last->next;
  last->next = sources;
  return 1;
}

int duplicateSelConstrLines(void) {
  DocObjLists *l = lists();
  ConstrLineRec *sources = l->constrLines;
  l->constrLines = nullptr;
  int ok = 1;
  const DPoint d = state()->dupOffset;
  for (ConstrLineRec *c = sources; c && ok; c = c->next) {
    if (!(c->flags & kObjSel1) || !isConstrVisible(c)) continue;
    if (!dupConstrLine(c)) {
      ok = 0;
      break;
    }
    ConstrLineRec *dup = lists()->constrLines;
    // a and b are passed by value and only c by address, so the shifted line keeps its direction.
    translateLineEq(dup->a, dup->b, &dup->c, d.x, d.y);
    // The document's current line remains the source, so its duplicate must not carry the mark as
    // well.
    dup->flags &= (uint16_t)~kConstrLineMarked;
  }
  l = lists();
  if (!ok) {
    disposeNodeChain(l->constrLines);
    l->constrLines = sources;
    return 0;
  }
  ConstrLineRec *dups = l->constrLines;
  if (!dups) {
    l->constrLines = sources;
    return 1;
  }
  for (ConstrLineRec *c = sources; c; c = c->next) c->flags &= (uint16_t)~kObjSel1;
  ConstrLineRec *last = dups;
  while (last->next) last = last->next;
  last->next = sources;
  return 1;
}

int32_t duplicateSelectionBody(void) {
  // A pattern's duplication brings its images along, so attachments leave the selection first;
  // otherwise duplicateSelImages would copy them a second time.
  deselectAttachmentsOfSel();
  deselectVertsOfUnselPats(gCurPatDoc, 1);
  if (!duplicateSelAnnots() || !duplicateSelImages() || !duplicateSelPats() ||
      !duplicateSelConstrLines()) {
    invalSelSummary();
    return 0;
  }
  deselectAttachmentsOfSel();
  invalSelSummary();
  return 1;
}

int32_t doDuplicateSelection(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  return doRegisteredCmdMode(kCodeDuplicateSel, kFormUsual, 0);
}

/* ---- Hidden copies ---- */

int makeHiddenCopies(void) {
  PatDoc **doc = gCurPatDoc;
  PatRec **sources = (*doc)->firstPat;
  (*doc)->firstPat = nullptr;
  int ok = 1;
  for (PatRec **p = sources; p && ok; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    if (!dupPatWithNewIds(p, nullptr, 1)) {
      ok = 0;
      break;
    }
    // dupPatWithNewIds has just deselected the source. Selecting it again and deselecting the copy
    // leaves the selection on the originals.
    selectPatNodes(p, 1);
    PatRec **copy = (*doc)->firstPat;
    deselectPat(copy, 1);
    // The copy gets graded bounds of its own only when the source has them; its linked copies are
    // built only where they are flagged stale.
    if ((*p)->gradedBounds) {
      if (!buildGradedBounds(copy)) {
        (*copy)->gradedBounds = nullptr;
        ok = 0;
        break;
      }
      for (AttachLinkRec *l = (*copy)->copyLinks; l; l = l->next) {
        PatRec **c = (PatRec **)l->object;
        if (((*c)->status & kStatusGradedStale) && !buildGradedBounds(c)) {
          ok = 0;
          break;
        }
      }
    }
    // The break above leaves only the loop over the linked copies; this one ends the outer loop
    // after such a failure.
    if (!ok) break;
    hidePatWithAttachments(copy);
    state()->dispA |= kDispASomeHidden;
  }
  // Hidden copies go behind the sources, unlike visible duplicates. As each new one enters at the
  // head, A and B without linked copies end as A, B, copy of B, copy of A.
  PatRec **copies = (*doc)->firstPat;
  if (!ok) {
    disposePatList(copies, 0);
    (*doc)->firstPat = sources;
    return 0;
  }
  if (!sources) {
    (*doc)->firstPat = copies;
  } else {
    (*doc)->firstPat = sources;
    (*lastPatOf(sources))->next = copies;
  }
  invalSelSummary();
  return 1;
}

int32_t hiddenCopiesBody(void) {
  deselectAttachmentsOfSel();
  deselectVertsOfUnselPats(gCurPatDoc, 1);
  return makeHiddenCopies();
}

int deleteHiddenPats(void) {
  PatDoc **doc = gCurPatDoc;
  // Hidden linked copies lose the hidden flag first, so the loop below deletes only patterns that
  // are not linked copies.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (isCopy(p) && isHidden(p)) (*p)->attrs &= (uint8_t)~kAttrLocked;
  int any = 0;
  for (bool again = true; again;) {
    again = false;
    // The walk starts again from the head after each deletion, as the deleted pattern's next link
    // can no longer be followed.
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (!isHidden(p)) continue;
      invalPat(p);
      deletePat(p, 1);
      any = again = 1;
      break;
    }
  }
  invalSelSummary();
  return any;
}

int32_t doDeleteHiddenPats(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  // The selection is replaced by the hidden patterns because confirmDeleteGarmentPats looks only
  // at selected ones. The user's earlier selection is not brought back, even after a refusal.
  deselectAll(gCurPatDoc, 1);
  bool found = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isHidden(p)) {
      selectPatNodes(p, 1);
      found = true;
    }
  invalSelSummary();
  if (!found) {
    beepWithMessage(kBeepNoHiddenPats);
    return 0;
  }
  if (!confirmDeleteGarmentPats((*gCurPatDoc)->firstPat)) {
    deselectAll(gCurPatDoc, 1);
    invalSelSummary();
    return 0;
  }
  return doRegisteredCmdMode(kCodeDeleteHidden, kFormUsual, 0);
}

/* ---- Removal marks ---- */

int markConstrRemoved(ConstrLineRec *line) {
  line->flags |= kRemovalMark;
  // The line stays in the list with its mark, but it can no longer be the document's current line.
  if (gCurPatDoc && state()->curConstrLine == line) state()->curConstrLine = nullptr;
  return 1;
}

int markAnnotRemoved(AnnotRec *annot) {
  annot->flags |= kRemovalMark;
  return 1;
}

int markImageRemoved(ImageObjRec *image) {
  image->flags |= kRemovalMark;
  return 1;
}

int markVertexPatRemoved(VertexRec *v) {
  // The mark goes on the status of the owning pattern, not on the vertex, so one vertex is enough
  // to mark the whole pattern. A vertex without an owner is passed over.
  if (v && v->owner) (*v->owner)->status |= kRemovalMark;
  return 1;
}

int unmarkVertexPatRemoved(VertexRec *v) {
  if (v && v->owner) (*v->owner)->status &= (uint8_t)~kRemovalMark;
  return 1;
}

/* ---- Notch direction editing ---- */

void enterNotchDirEdit(void) {
  if (!gCurPatDoc) return;
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  // The mode is entered only when the first selected visible vertex is a curve vertex; otherwise
  // the edit mode stays as it was.
  if (!v || v->kind != kVertexCurve) return;
  drawPatDoc();
  /* The mode's object is the notch's outgoing edge; the handles and the typed distance come
     with the handle editing of the tools. */
  state()->editMode = kModeNotchDir;
  // The handle and the palette are drawn after the mode has been stored.
  drawNotchHandle();
  drawToolPalette();
}
