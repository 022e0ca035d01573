/*
 * mrkmarkermade.cpp: pieces made inside the marker (see mrkmarkermade.h).
 */
#include "marker/files/mrkmarkermade.h"

#include <stdio.h>
#include <string.h>

#include <utility>

#include "marker/app/edit/placecmds.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkremove.h"
#include "marker/model/bundles.h"
#include "marker/model/clipoutline.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"

// Makes pieces inside the marker, from a box or union outline round the selection or by copying a
// marker-made entry, and wraps the piece in a one-size garment of its own. The outline becomes a
// pattern in a fresh document, and addMarkerMadeGarment hangs the garment, its entry and, if
// asked, a placed piece on the current marker. The new document travels in gCurPatDoc: once the
// entry owns it that global is nil, and as long as it still points there the caller must dispose
// of it. Callers put gCurPatDoc and gApplyOutlineOption back afterwards.
Boolean gApplyOutlineOption = 1;

namespace {

// Copies before disposing of the old text, so the field keeps its old value when memory is short,
// and text may even be the field's own string.
int setOwnedText(char **field, const char *text) {
  const size_t n = strlen(text);
  char *copy = NewPtr((Size)n + 1);
  if (allocFailed(copy)) return 0;
  memcpy(copy, text, n + 1);
  DisposePtr(*field);
  *field = copy;
  return 1;
}

/* Dialog 419's items */
enum {
  kRectFrameItem = 3, kRectLineItem = 5, kRectTopItem = 6, kRectRightItem = 7,
  kRectBottomItem = 8, kRectLeftItem = 9, kRectAroundItem = 10, kRectOutlineItem = 11,
  kRectNameItem = 13
};
// Left, right, top, bottom: the index order of gRectMargins, which makeRectPiece relies on when it
// grows the box.
const short kMarginItems[4] = {kRectLeftItem, kRectRightItem, kRectTopItem, kRectBottomItem};

// Returns 0 at the first margin that does not parse, with that field selected for retyping; the
// dialog loop then goes on.
int readRectPieceDialog(DialogPtr d) {
  double m[4];
  for (int i = 0; i < 4; i++) {
    Str255 text;
    getItemText(d, kMarginItems[i], text);
    if (!rectMarginFromText(text, &m[i])) {
      SelectDialogItemText(d, kMarginItems[i], 0, 255);
      return 0;
    }
  }
  // The globals change after the four fields have parsed, so a rejected entry leaves the earlier
  // margins whole.
  for (int i = 0; i < 4; i++) gRectMargins[i] = m[i];
  gRectAroundBox = isCtlItemOn(d, kRectAroundItem) ? 1 : 0;
  Str255 name;
  getItemText(d, kRectNameItem, name);
  CopyPascalStringToC(name, gRectPieceName);
  return 1;
}

short rectPieceDialogProc(DialogPtr d) {
  SetDialogItemProc(d, kRectFrameItem, frameItemProc);
  SetDialogItemProc(d, kRectLineItem, bottomLineItemProc);
  char name[256];
  nextMarkerMadeName(name);
  Str255 text;
  CopyCStringToPascal(name, text);
  setItemText(d, kRectNameItem, text);
  const Boolean imperial = (*(*gCurMarker)->patDoc)->units == 2;
  for (int i = 0; i < 4; i++) {
    rectMarginText(gRectMargins[i], imperial, text);
    setItemText(d, kMarginItems[i], text);
  }
  const short radios[2] = {kRectAroundItem, kRectOutlineItem};
  setRadioGroup(d, gRectAroundBox ? kRectAroundItem : kRectOutlineItem, 2, radios);
  SelectDialogItemText(d, kRectTopItem, 0, 255);
  showDialogWindow(d);
  outlineDefaultButton(d);
  for (;;) {
    short hit = 0;
    ModalDialog(dialogKeyFilter, &hit);
    // Item 1 ends the dialog when the fields read well; otherwise control falls through and the
    // loop waits for the next hit. Item 2 leaves without storing anything.
    if (hit == 1 && readRectPieceDialog(d)) return 1;
    if (hit == 2) return 0;
    if (hit == kRectAroundItem || hit == kRectOutlineItem) setRadioGroup(d, hit, 2, radios);
  }
}

// Looks at selected, visible pieces and goes from the placed piece through its entry to the
// garment's flags. A piece without an entry or garment counts as not marker-made.
bool selectionHoldsMarkerMade(MrkDoc **doc) {
  for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next) {
    if (!nodeSelectedVisible(n)) continue;
    PatInstance **p = (PatInstance **)(*n)->item;
    MGarmentRec **g = (*p)->entry ? (*(*p)->entry)->garment : nullptr;
    if (g && ((*g)->flags & kGarmentMarkerMade)) return true;
  }
  return false;
}

/* Within this of a fabric edge line, a box side or an outline edge lies on it. */
constexpr double kOnEdgeLine = 0.0001;

// The tolerance is strict on both sides: for a line at 100, 100.00005 lies on it and 100.0002 does
// not.
bool onLine(double y, double line) { return y - line < kOnEdgeLine && line - y < kOnEdgeLine; }

}  // namespace

// Edge i runs from point i to the next one, and the last edge closes back to point 0. The result
// is the code of the line found, with the edge's index in *edge, or 0 with *edge at -1. For the
// box (0,0), (50,0), (50,30), (0,30) and lines at -10 and 30, edge 2 is found on the second line.
int findEdgeOnMarkerSide(const DPoint *pts, int32_t count, double firstLine, double secondLine,
                         int32_t *edge) {
  *edge = -1;
  // The first line is tried against the whole outline before the second, so an outline touching
  // both is reported on the first.
  for (const auto &[line, code] : {std::pair{firstLine, kEdgeOnFirstLine},
                                   std::pair{secondLine, kEdgeOnSecondLine}}) {
    for (int32_t i = 0; i < count; i++) {
      const DPoint a = pts[i], b = pts[(i + 1) % count];
      if (onLine(a.y, line) && onLine(b.y, line)) {
        *edge = i;
        return code;
      }
    }
  }
  return 0;
}

// Returns a new handle with the same points, rotated so that the given edge falls between the last
// point and the first, where an open outline has its gap. The input stays the caller's to dispose
// of, also on failure.
Handle cutOutlineAtFabricEdge(Handle points, int32_t count, int32_t edge) {
  if (!points || count < 3 || edge < 0 || edge >= count ||
      GetHandleSize(points) < (Size)(count * (int32_t)sizeof(DPoint)))
    return nullptr;
  Handle out = NewHandle((Size)(count * (int32_t)sizeof(DPoint)));
  if (allocFailed(out)) return nullptr;
  const DPoint *src = (const DPoint *)*points;
  DPoint *dst = (DPoint *)*out;
  // With 4 points and edge 0 the order becomes 1, 2, 3, 0: the edge's end comes first and its
  // start last. Edge 3 already closes the outline, so the order stays 0, 1, 2, 3.
  for (int32_t i = 0; i < count; i++) dst[i] = src[(edge + 1 + i) % count];
  return out;
}

// The caller owns the garment returned and must dispose of it unless a marker entry takes it over.
GarmentRec **newMarkerMadeGarment(void) {
  GarmentRec **g = newGarment(1);
  if (!g) return nullptr;
  char *names[1] = {(char *)"-"};
  /* The one size is the base: a base outside the list would make the garment record a
     damaged one for every reader. */
  if (!setGarmentSizes(1, 0, names, g)) {
    disposeGarment(g);
    return nullptr;
  }
  return g;
}

// Works in two stages. Up to the hand-over of gCurPatDoc a failure disposes of the garment and
// leaves the pattern document with the caller. After it, 0 can still come back although the entry
// already stands in the marker, so callers must look at gCurPatDoc, not at the result, to learn
// who owns the document. The pattern must belong to gCurPatDoc on entry.
int addMarkerMadeGarment(PatRec **pat, int placeNow, const char *name, int stamp,
                         int singleOnFold, int secondMark) {
  MrkDoc **doc = gCurMarker;
  PatDoc **pats = gCurPatDoc;
  if (!doc || !pat || !pats) return 0;
  GarmentRec **garment = newMarkerMadeGarment();
  if (!garment) return 0;
  int ok = 1;
  if (stamp) {
    uint32_t secs = 0;
    GetDateTime(&secs);
    char text[400];
    // The stamp goes into the pattern's name alone; the garment's styleName keeps the plain name.
    // Cutting the name at 255 characters leaves room in the buffer for the gap and two numbers of
    // up to ten digits.
    snprintf(text, sizeof text, "%.255s               %u%u", name, (unsigned)secs,
             (unsigned)TickCount());
    ok = setPatName(pat, text);
  }
  GarmentRec **savedGarment = gCurGarment;
  gCurGarment = garment;
  ok = ok && setOwnedText(&(*garment)->styleName, name) && addArticle(garment, pats, pat);
  if (ok) {
    (*garment)->articleCount++;
    installGarmentSizes(garment);
  }
  // The value -1 stands for failure here, because nil is a valid answer: it means the list was
  // empty and the new entry is its head.
  MGarmentRec **tail = ok ? appendMGarment(pats, doc) : (MGarmentRec **)-1;
  if (tail == (MGarmentRec **)-1) {
    gCurGarment = savedGarment;
    disposeGarment(garment);
    return 0;
  }
  MGarmentRec **g = tail ? (*tail)->next : (*doc)->garments;
  (*g)->garmentRec = garment;
  (*g)->flags |= kGarmentMarkerMade | (secondMark ? kGarmentSecondMark : 0);
  (*g)->piecePats[0] = pat;
  (*g)->pieceCount = 1;
  (*g)->sizeQty[0] = 1;
  if (!gFabricDefault) initFabricDefault();
  /* From here the entry owns the document; a failure leaves the entry in the marker. */
  gCurPatDoc = nullptr;
  if (!setEntryFabric(g, gFabricDefault ? gFabricDefault : "") || !gOrderPaletteHook(g)) return 0;
  const double none[4] = {0, 0, 0, 0};
  PieceOutlineRec **rec = buildSizeOutline(pat, 0, (*g)->pieceFlags[0], none);
  if (!rec) return 0;
  // On a layout that is not open a garment takes two of the piece, unless the piece is single on
  // the fold; on open fabric it takes one.
  const int32_t perGarment =
      ((*(*doc)->params)->fabricLayout != kFabricOpen && !singleOnFold) ? 2 : 1;
  if (!makePieceEntry(rec, g, perGarment, 0, 0, 0, 0, 0.0, doc)) return 0;
  gRefreshHooks.syncPaletteSizes();
  gRefreshHooks.invalPieceBar();
  gRefreshHooks.invalStatusStrip();
  (*g)->sizeBytes[0] = 1;
  if (placeNow) {
    MPieceRec **entry = (*g)->entries[0][0];
    int32_t orientation = kOrientNormal;
    // Stock is taken before the piece is placed, so a failed placement has to return it or the
    // entry's count would be one short.
    takePieceFromStock(entry, &orientation);
    /* The outline keeps the pattern's coordinates, so the origin puts it where it lies. */
    PatInstance **inst = newPatInstance(entry, 0, 0, orientation, 1, doc);
    if (!inst) {
      returnPieceToStock(entry, orientation, 0);
      return 0;
    }
    // The new piece comes in selected, so the marker's count of selected pieces has to rise with
    // it.
    if (MrkStateRec **st = (*(*doc)->patDoc)->state) (*st)->selectedPieces++;
  }
  (*(*doc)->options)->outlineState = 0;
  return 1;
}

namespace {

/* A copy of the marker-made entry's piece with its family (the entry may belong to another
   marker) in a new marker-made entry of the current marker, named as the entry and unplaced;
   the new entry, or nil. */
MGarmentRec **copyMarkerMadeEntry(MGarmentRec **entry, int singleOnFold) {
  // The family is duplicated inside the source document, then unhooked and moved to a new one,
  // which leaves the source list as it was. The result is nil when the entry has no piece or
  // document, or when a step fails.
  MrkDoc **doc = gCurMarker;
  if (!doc || !entry || (*entry)->pieceCount < 1 || !(*entry)->patDoc ||
      !(*entry)->piecePats[0])
    return nullptr;
  PatDoc **pats = newPatDoc();
  if (!pats) return nullptr;
  PatDoc **saved = gCurPatDoc;
  PatDoc **src = (*entry)->patDoc;
  // The duplication works on the current document, so the source has to be current while it runs,
  // even if it belongs to another marker.
  gCurPatDoc = src;
  PatRec **oldHead = (*src)->firstPat;
  if (!dupPatFamily((*entry)->piecePats[0])) {
    gCurPatDoc = saved;
    disposePatDoc(pats);
    return nullptr;
  }
  /* The copies stand before the old head; they move, in their order, into the new entry's
     document with ids of that document. */
  PatRec **copy = (*src)->firstPat;
  // If the list was A, B and is now A', F', A, B, the walk stops at F'. Cutting there gives the
  // new document A', F' and the source A, B again.
  PatRec **last = copy;
  while ((*last)->next && (*last)->next != oldHead) last = (*last)->next;
  (*src)->firstPat = oldHead;
  (*last)->next = nullptr;
  (*pats)->firstPat = copy;
  for (PatRec **p = copy; p; p = (*p)->next) (*p)->id = (*pats)->nextPatId++;
  GarmentRec **gr = (*entry)->garmentRec;
  char name[256];
  strncpy(name, gr && (*gr)->styleName ? (*gr)->styleName : "", sizeof name - 1);
  name[sizeof name - 1] = 0;
  gCurPatDoc = pats;
  const Boolean savedOption = gApplyOutlineOption;
  gApplyOutlineOption = 0;
  const int ok = addMarkerMadeGarment(copy, 0, name, 0, singleOnFold,
                                      ((*entry)->flags & kGarmentSecondMark) != 0);
  gApplyOutlineOption = savedOption;
  // addMarkerMadeGarment clears gCurPatDoc once the entry owns the document. Testing the pointer
  // rather than ok avoids disposing of a document that an entry left in the marker still uses.
  if (gCurPatDoc == pats) disposePatDoc(pats);  /* not taken over */
  gCurPatDoc = saved;
  if (!ok) return nullptr;
  // New entries are appended at the end of the list, so the last one is the entry just made.
  MGarmentRec **made = (*doc)->garments;
  while (made && (*made)->next) made = (*made)->next;
  return made;
}

}  // namespace

// Passes no single-on-fold request, so the copy's pieces per garment follow the current marker's
// layout: two unless it is open.
MGarmentRec **duplicateMarkerMadeGarment(MGarmentRec **entry) {
  return copyMarkerMadeEntry(entry, 0);
}

MGarmentRec **rebuildSetAsideGarment(MGarmentRec **garment) {
  if (!garment || !((*garment)->flags & kGarmentMarkerMade)) return nullptr;
  /* A piece that stood single on the fold in its marker stays single. */
  MPieceRec **was = (*garment)->pieceCount > 0 ? (*garment)->entries[0][0] : nullptr;
  // One piece per garment is the ordinary count on open fabric, so it is read as single on the
  // fold just when the current layout is not open.
  const int single = was && (*was)->perGarment == 1 &&
                     (*(*gCurMarker)->params)->fabricLayout != kFabricOpen;
  MGarmentRec **made = copyMarkerMadeEntry(garment, single);
  if (!made) return nullptr;
  const char *fabric = (*garment)->fabricName;
  if (fabric && *fabric && !setEntryFabric(made, fabric)) {
    removeMGarment(made, 0);
    return nullptr;
  }
  // The copy starts with a quantity of 1, which stays when the set-aside garment had none ordered.
  if ((*garment)->sizeQty[0] > 0) (*made)->sizeQty[0] = (*garment)->sizeQty[0];
  return made;
}

namespace {

/* Every piece entry of the marker's set-aside garments whose pieces per garment are `from`
   made `to` pieces per garment, its total and stock with it. */
void setAsidePiecesPerGarment(MrkDoc **doc, int32_t from, int32_t to) {
  if (!doc) return;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (!g || !((*g)->flags & kGarmentSetAside) || (*e)->perGarment != from) continue;
    // Going from 1 to 2, a total of 6 becomes 12 and the stock grows by 6; going back, 12 becomes
    // 6 and the stock drops by 6. The difference between total and stock, the pieces already
    // taken, is unchanged. The division comes first, so the total should be a multiple of from,
    // which must not be 0.
    const int32_t oldTotal = (*e)->total, total = oldTotal / from * to;
    (*e)->perGarment = to;
    (*e)->total = total;
    (*e)->remaining += total - oldTotal;
    makeGarmentCopyCounts(e);
  }
}

}  // namespace

void prepareSetAsideFold(MrkDoc **doc) { setAsidePiecesPerGarment(doc, 1, 2); }

// Selects entries by their present count of 2, not by a record of what prepareSetAsideFold
// changed.
void revertSetAsideFold(MrkDoc **doc) { setAsidePiecesPerGarment(doc, 2, 1); }

// Until this has run, the placing commands cannot reach these functions through gMrkPlaceHooks.
void installMarkerMadeHooks(void) {
  gMrkPlaceHooks.prepareSetAsideFold = prepareSetAsideFold;
  gMrkPlaceHooks.revertSetAsideFold = revertSetAsideFold;
  gMrkPlaceHooks.selectionDialog419 = doAddRectPiece;
}

// Builds the outline, opens it if it lies on the fold, turns it into a pattern in a temporary
// document and adds that to the marker, placed at once. forceOutline overrides the box setting
// left by the dialog. Returns 0 when nothing usable is selected or a step fails.
int makeRectPiece(int secondMark, int forceOutline) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  Handle points = nullptr;
  int32_t count = 0;
  MrkStateRec **st = (*(*doc)->patDoc)->state;
  const bool onFold = st && ((*st)->selectionKind & kMrkSelFolded);
  const MrkDRect fabric = (*(*doc)->options)->fabricRect;
  if (!gRectAroundBox || forceOutline) {
    points = selectionUnionOutline(&count);
    if (!points || count < 3) {
      if (points) DisposeHandle(points);
      return 0;
    }
  } else {
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next) {
      if (!nodeSelectedVisible(n)) continue;
      PatInstance *p = *(PatInstance **)(*n)->item;
      if (!any) l = p->left, t = p->top, r = p->right, b = p->bottom;
      l = p->left < l ? p->left : l;
      t = p->top < t ? p->top : t;
      r = p->right > r ? p->right : r;
      b = p->bottom > b ? p->bottom : b;
      any = true;
    }
    if (!any) return 0;
    double m[4] = {gRectMargins[0], gRectMargins[1], gRectMargins[2], gRectMargins[3]};
    /* A box on a fabric edge line while folded pieces are selected stays on the line. */
    if (onFold) {
      // Without this a top margin of 5 would move an edge from the line at 0 to -5, and
      // findEdgeOnMarkerSide would no longer find it. A box touching both lines loses its top
      // margin alone.
      if (onLine(t, fabric.top))
        m[2] = 0;
      else if (onLine(b, fabric.bottom))
        m[3] = 0;
    }
    // A box of left 10, top 20, right 50, bottom 60 with margins 1, 2, 3, 4 gives corners (9,17),
    // (52,17), (52,64), (9,64).
    const DPoint corners[4] = {{l - m[0], t - m[2]}, {r + m[1], t - m[2]}, {r + m[1], b + m[3]},
                               {l - m[0], b + m[3]}};
    count = 4;
    points = NewHandle((Size)sizeof corners);
    if (allocFailed(points)) return 0;
    memcpy(*points, corners, sizeof corners);
  }
  /* A piece with an edge on a fabric edge line is made single on the fold, its outline
     opened at that edge. */
  int singleOnFold = 0;
  if (onFold) {
    int32_t edge = -1;
    singleOnFold = findEdgeOnMarkerSide((const DPoint *)*points, count, fabric.top,
                                        fabric.bottom, &edge);
    if (singleOnFold) {
      Handle cut = cutOutlineAtFabricEdge(points, count, edge);
      if (!cut) {
        DisposeHandle(points);
        return 0;
      }
      DisposeHandle(points);
      points = cut;
    }
  }
  PatDoc **pats = newPatDoc();
  PatDoc **saved = gCurPatDoc;
  int ok = 0;
  if (pats) {
    // addMarkerMadeGarment takes the pattern's document from this global, so it must be set before
    // the call.
    gCurPatDoc = pats;
    if (makePatFromPoints(pats, count, points, 0)) {
      PatRec **pat = (*pats)->firstPat;
      assureCcwise(pat);
      const Boolean savedOption = gApplyOutlineOption;
      gApplyOutlineOption = 0;
      ok = addMarkerMadeGarment(pat, 1, gRectPieceName, 1, singleOnFold, secondMark);
      gApplyOutlineOption = savedOption;
    }
    if (gCurPatDoc == pats) disposePatDoc(pats);
  }
  gCurPatDoc = saved;
  DisposeHandle(points);
  return ok;
}

// A selection that already holds a marker-made piece is refused with a beep before the dialog
// opens. Redrawing is asked for after the piece has been made, so cancelling or failing changes
// nothing on screen here.
int doAddRectPiece(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  if (selectionHoldsMarkerMade(doc)) {
    SysBeep(10);
    return 0;
  }
  if (runDialogWithProc(kRectPieceDialogId, rectPieceDialogProc) != 1) return 0;
  if (!makeRectPiece(0, 0)) return 0;
  gRefreshHooks.invalPieceBar();
  /* The new piece lies on the marker, selected. */
  if (gMarkerWindow) gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
  return 1;
}
