/*
 * modelhooks.cpp: the defaults of the pattern model's hooks (see modelhooks.h).
 */
#include "patmodel/modelhooks.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelists.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"

namespace {
// The string is the name of the hook pointer, not of this function, as in the other traced
// defaults here, so renaming a pointer means changing its string as well.
void eraseNoGradedOutlines(PatRec **) { traceHookDefault("gEraseGradedOutlinesHook"); }
void moveNoTwins(PatRec **, double, double) { traceHookDefault("gMoveHiddenTwinPatsHook"); }
void invalNothing(PatRec **) { traceHookDefault("gInvalPatHook"); }
void eraseNothing(void) { traceHookDefault("gEraseOnUpdateHook"); }
void deselectNoAttachments(void) { traceHookDefault("gDeselectAttachmentsOfSelHook"); }
// Each edge is reached as the outEdge of its start vertex, so one turn round the ring covers the
// outline. The test comes after the body so that the first vertex is looked at before the walk can
// end on it. An empty outline counts as nothing selected.
int edgeFlagsSelected(PatRec **pat) {
  VertexRec *first = (*pat)->outline, *v = first;
  if (v == nullptr) return 0;
  do {
    if (v->outEdge && (v->outEdge->flags & 0x0001)) return 1;
    v = v->next;
  } while (v != first);
  return 0;
}
// 0 is the hook's cancel answer, so gKeepSet1OnDisable is left as it was.
int cancelAltGradingDisable(void) {
  traceHookDefault("gAskAltGradingDisableHook");
  return 0;
}
void noSummary(void) { traceHookDefault("gSelectionChangedHook"); }
void markDocChanged(void) {
  // Hooks may be called before a document is open, so a missing document or state simply leaves
  // nothing to mark.
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->state == nullptr) return;
  (*(*gCurPatDoc)->state)->dispA |= kDispAModified;
  (*(*gCurPatDoc)->state)->autosaveDirty = 1;
}
void noRedraw(void) { traceHookDefault("gDocRedrawHook"); }
void noVersionsMenus(void) {}

// Shared by the pattern and its copies. It follows annotation links only; hideMarks walks the copy
// links, one level deep, so copies of a copy are not reached.
void hideOne(PatRec **p) {
  deselectPat(p, 1);
  (*p)->attrs |= kAttrLocked;
  // Bit 0x02 is set only with graded outlines present, but showMarks clears it on every locked
  // pattern without asking.
  if ((*p)->gradedBounds) (*p)->options |= 0x02;
  for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next) {
    AnnotRec *a = (AnnotRec *)l->object;
    deselectAnnot(a, 1);
    a->flags |= kAnnotHideCmd;
  }
}
void hideMarks(PatRec **pat) {
  hideOne(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) hideOne((PatRec **)l->object);
}
// Works from the marks alone and keeps no list of what was hidden: any pattern with the locked bit
// is unlocked and selected, whatever set that bit. Patterns without it keep their selection state.
void showMarks(void) {
  if (gCurPatDoc == nullptr) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->attrs & kAttrLocked)) continue;
    (*p)->attrs &= (uint8_t)~kAttrLocked;
    (*p)->options &= ~(uint32_t)0x02;
    selectPat(p, 1);
  }
  // The whole document list is cleared, so annotations hidden apart from any pattern come back
  // too.
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next)
    a->flags &= (uint16_t)~kAnnotHideCmd;
  (*(*gCurPatDoc)->state)->dispA &= (uint8_t)~kDispASomeHidden;
}
int noDocReader(PatDoc **, ConstStringPtr, short, long, uint32_t *modTime) {
  traceHookDefault("gReadPatDocFileHook");
  *modTime = 0;
  // The hook promises that a 0 follows a failure already shown, so the message must stay with the
  // return value.
  internalMessageC("reading a pattern document is not available in this program");
  return 0;
}
int noGarmentRows(const char *, short *row) {
  traceHookDefault("gAskDuplicateArticleHook");
  *row = 0;
  return 0;
}
void noGarmentRow(short, const char *, int32_t) { traceHookDefault("gAddGarmentListRowHook"); }
int sameSizesAsGarment(PatRec **pat) {
  int32_t count, base, reason;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  // The reason is required by the call but dropped, since this default shows no message.
  return sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 1, &reason);
}
void noImportFile(StringPtr name) {
  traceHookDefault("gImportFileNameHook");
  // The first byte of a length-prefixed string is its length, so this one write makes the name
  // empty; the caller must supply the buffer.
  name[0] = 0;
}
void noMarkerPieces(PatRec **) {}
int copyNoImage(ImageObjRec *) {
  traceHookDefault("gDuplicateImageObjHook");
  internalMessageC("Images cannot be copied here");
  return 0;
}
}  // namespace

// The pointers are initialised with function addresses, which happens before any dynamic
// initialisation, so they can be called even from static constructors. Callers need no null test
// as long as nobody stores null here.
void (*gEraseGradedOutlinesHook)(PatRec **pat) = eraseNoGradedOutlines;
void (*gMoveHiddenTwinPatsHook)(PatRec **pat, double dx, double dy) = moveNoTwins;
void (*gInvalPatHook)(PatRec **pat) = invalNothing;
void (*gEraseOnUpdateHook)(void) = eraseNothing;
void (*gDeselectAttachmentsOfSelHook)(void) = deselectNoAttachments;
int (*gPatHasSelectedEdgeHook)(PatRec **pat) = edgeFlagsSelected;
int (*gAskAltGradingDisableHook)(void) = cancelAltGradingDisable;
void (*gSelectionChangedHook)(void) = noSummary;
void (*gDocChangedHook)(void) = markDocChanged;
void (*gDocRedrawHook)(void) = noRedraw;
void (*gVersionsChangedHook)(void) = noVersionsMenus;
void (*gHidePatWithAttachmentsHook)(PatRec **pat) = hideMarks;
void (*gShowAllHiddenHook)(void) = showMarks;
int (*gReadPatDocFileHook)(PatDoc **doc, ConstStringPtr name, short vol, long dirID,
                           uint32_t *modTime) = noDocReader;
int (*gAskDuplicateArticleHook)(const char *name, short *row) = noGarmentRows;
void (*gAddGarmentListRowHook)(short position, const char *name, int32_t number) = noGarmentRow;
int (*gCheckPatSizesForGarmentHook)(PatRec **pat) = sameSizesAsGarment;
void (*gImportFileNameHook)(StringPtr name) = noImportFile;
void (*gMarkerPatAddedHook)(PatRec **pat) = noMarkerPieces;
int (*gDuplicateImageObjHook)(ImageObjRec *image) = copyNoImage;
