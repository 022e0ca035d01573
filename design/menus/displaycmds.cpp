/*
 * displaycmds.cpp: the Display menu's switches and the ordering commands (see displaycmds.h).
 */
#include "design/menus/displaycmds.h"

#include "design/commands/links.h"
#include "design/commands/selcmds.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/edgedraw.h"
#include "output/draw/outputcmds.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "output/draw/pattexts.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/displayflags.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"
#include "shell/views/screenbounds.h"
#include "storage/files/fileinfo.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/pwintips.h"
#include "shell/windows/scrollbars.h"

namespace {

constexpr int kOptionKeyCode = 58;
constexpr int16_t kRulerInset = 24;

// Null if there is no document or the document has no state record. The switches below take null
// as nothing to do and return before drawing.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

// Returns the new setting. The XOR touches only the bits of the mask, so switches sharing the byte
// keep theirs: mask 0x04 turns 0x15 into 0x11. Without a document the result is false too, so
// false alone does not prove that a bit was cleared.
bool flip(DispBitRec bit) {
  DocStateRec *st = curState();
  if (!st) return false;
  *dispByte(st, bit) ^= bit.mask;
  return dispBitSet(st, bit);
}

void setBit(DispBitRec bit, bool on) {
  DocStateRec *st = curState();
  if (!st) return;
  if (on) *dispByte(st, bit) |= bit.mask;
  else *dispByte(st, bit) &= (uint8_t)~bit.mask;
}

bool isSet(DispBitRec bit) {
  const DocStateRec *st = curState();
  return st && dispBitSet(st, bit);
}

/* The window is drawn again, both layers: the port's whole rectangle. */
void invalWindow(void) {
  if (gCurPatWindow) gDocRedrawHook();
}

/* The next update erases the whole window first (unbuffered drawing only). */
void requestFullErase(void) {
  if (!gBufferedDrawing) gEraseOnUpdate = 1;
}

void drawModeFeedback(void) { gViewHooks.drawModeFeedback(); }

bool optionKeyDown(void) {
  KeyMap keys;
  GetKeys(keys);
  // The key map holds one bit per key: code 58 is in byte 58 / 8 = 7, at bit 58 % 8 = 2.
  return ((keys[kOptionKeyCode / 8] >> (kOptionKeyCode % 8)) & 1) != 0;
}

/* Draws into the current pattern window with the origin from the scroll bars. */
struct WindowDrawing {
  // The port is saved before the window test, because the destructor restores it in both cases.
  // Without a window ok stays false and the port is still the caller's, so users have to test ok
  // before they draw.
  GrafPtr saved = nullptr;
  bool ok = false;
  WindowDrawing() {
    GetPort(&saved);
    if (!gCurPatWindow) return;
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    ok = true;
  }
  ~WindowDrawing() {
    // SetOrigin acts on the current port, so it has to come before the saved port is put back; the
    // other way round it would move the caller's origin.
    if (ok) SetOrigin(0, 0);
    SetPort(saved);
  }
};

/* Calls fn on every visible pattern with the origin moved to its position. */
template <class Fn> void atEachVisiblePat(Fn fn) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    int32_t x, y;
    modelToViewInts((*p)->pendingOffset.x, (*p)->pendingOffset.y, &x, &y);
    // Port coordinates are 16 bits wide, so far-off patterns are clamped: 40000 becomes 32767. The
    // lower limit is -32767 and not -32768, because -h must fit in a short as well.
    const short h = (short)(x > 32767 ? 32767 : x < -32767 ? -32767 : x);
    const short v = (short)(y > 32767 ? 32767 : y < -32767 ? -32767 : y);
    shiftOrigin((short)-h, (short)-v);
    fn(p);
    // Undoes the shift with the same clamped values, so the next pattern starts from the window's
    // origin again. fn must therefore leave the origin as it found it.
    shiftOrigin(h, v);
  }
}

bool isLinkedCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }

/* Calls fn on every edge of pat's outline and split line. */
template <class Fn> void forPatEdges(PatRec **pat, Fn fn) {
  // A pattern without an outline has no edges to visit. The walk asks for the next edge after fn
  // has run, so fn may change an edge's flags but must not delete the edge.
  VertexRec *first = (*pat)->outline;
  if (!first) return;
  for (EdgeRec *e = first->outEdge; e; e = nextEdge(e, pat)) fn(e);
}

/* The selected edges of visible patterns; their number. */
template <class Fn> int forSelectedVisibleEdges(Fn fn) {
  int n = 0;
  if (!gCurPatDoc) return 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    forPatEdges(p, [&](EdgeRec *e) {
      // Hidden edges are passed over even when selected. They do not count either, so a selection
      // of hidden edges alone gives 0, which toggleEdgeLengths takes as no selection.
      if (!(e->flags & kEFlagHidden) && isEdgeSelected(e, 1)) {
        n++;
        fn(e);
      }
    });
  }
  return n;
}

/* The display of the document after marks changed: every pattern's regions and graded
   outlines are rebuilt when next drawn. */
void refreshDocDisplay(void) {
  if (gCurPatDoc) invalidateAllPatRgns(gCurPatDoc);
}

// Uses gCurPatDoc without a test, as the next two searches do. The caller has to make sure there
// is a document, as bringSelToFront does.
ImageObjRec *firstSelectedImage(void) {
  for (ImageObjRec *im = (*(*gCurPatDoc)->objLists)->images; im; im = im->next)
    if (isImageSelected(im, 1)) return im;
  return nullptr;
}

DartRec *firstSelectedDart(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    for (DartRec *d = (*p)->darts; d; d = d->next)
      if (isDartSelected(d, 1)) return d;
  }
  return nullptr;
}

PatRec **firstSelectedVisiblePat(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) return p;
  return nullptr;
}

} // namespace

/* ---------------------------------------------------------------- switches */

long toggleRulers(void) {
  traceCmd("toggleRulers", 0, 0, 0, 0);
  DocStateRec *st = curState();
  WindowPtr window = gCurPatWindow;
  if (!st || !window) return 0;
  WindowInfoRec **info = getWindowInfo(window);
  ScrollInfoRec *scroll = info ? (*info)->scrollInfo : nullptr;
  Rect frame;
  GetWindowPortBounds(window, &frame);
  // Measured before the insets move, so the area invalidated below is the scroll frame as it was
  // on entry. Without scroll info it stays the whole port.
  if (scroll) getScrollFrameRect(scroll, window, &frame);
  const bool shown = flip(showRulers);
  InvalWindowRect(window, &frame);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  if (scroll) shiftScrollInsets(scroll, window, kRulerInset, shown ? 1 : 0);
  // With rulers shown, each margin grows by kRulerWidth beyond the readout bar or the palette.
  // Both margins and the scroll insets have their new values before the origin is taken from the
  // scroll bars again.
  gRulerTop = (short)(shown ? kReadoutBarHeight + kRulerWidth : kReadoutBarHeight);
  gRulerLeft = (short)(shown ? gPaletteWidth + kRulerWidth : gPaletteWidth);
  setOriginFromScroll(window);
  SetPort(saved);
  setTooltipActive(kRulerCornerTipSlot, window);
  return 0;
}

long toggleConstrLines(void) {
  traceCmd("toggleConstrLines", 0, 0, 0, 0);
  if (!curState()) return 0;
  // Switching off works in the order deselect, draw the lines once more, clear the bit, so the
  // drawing still happens with the lines counted as shown. Switching on sets the bit first for the
  // same reason.
  if (isSet(showConstrLines)) {
    drawPatDoc();
    drawModeFeedback();
    deselectAllConstrLines(gCurPatDoc, 1);
    {
      // The inner block ends the object's life here, so the origin and the port are restored
      // before the bit changes and the window is invalidated.
      WindowDrawing on;
      if (on.ok) drawConstrLines((*(*gCurPatDoc)->objLists)->constrLines, 1, 1);
    }
    setBit(showConstrLines, false);
  } else {
    setBit(showConstrLines, true);
    drawPatDoc();
    drawModeFeedback();
  }
  invalWindow();
  return 0;
}

// Erases by drawing each mark again in the background colour. gNoColorChange is on meanwhile, so
// that the drawing keeps this colour and does not choose its own, and patCopy makes the pen cover
// what is there.
void eraseVertexMarks(void) {
  if (!gCurPatDoc) return;
  WindowDrawing on;
  if (!on.ok) return;
  PenState pen;
  GetPenState(&pen);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const uint8_t noColor = gNoColorChange;
  PenMode(patCopy);
  RGBForeColor(&back);
  gNoColorChange = 1;
  atEachVisiblePat([](PatRec **p) {
    for (VertexRec *v = (*p)->outline; v; v = nextVertex(v, p)) drawVertexMark(v);
  });
  // The earlier value is put back, not simply 0, so a caller that had the flag on keeps it. Colour
  // and pen belong to the window's port and have to be restored before WindowDrawing switches
  // ports on leaving.
  gNoColorChange = noColor;
  RGBForeColor(&fore);
  SetPenState(&pen);
}

long toggleVertexMarks(void) {
  traceCmd("toggleVertexMarks", 0, 0, 0, 0);
  if (!curState()) return 0;
  drawPatDoc();
  if (isSet(showVertexMarks)) {
    // The marks are erased while the bit is still set; it is cleared only afterwards.
    eraseVertexMarks();
    setBit(showVertexMarks, false);
  } else {
    setBit(showVertexMarks, true);
  }
  invalWindow();
  return 0;
}

void drawAllPatNames(void) {
  WindowDrawing on;
  if (on.ok) atEachVisiblePat([](PatRec **p) { drawPatName(p); });
}

// 0 draws the date labels, any other value the size labels.
void drawAllPatInfo(int which) {
  WindowDrawing on;
  if (!on.ok) return;
  if (which == 0) atEachVisiblePat([](PatRec **p) { drawPatDateLabel(p); });
  else atEachVisiblePat([](PatRec **p) { drawPatSizeLabel(p); });
}

long togglePatNames(void) {
  traceCmd("togglePatNames", 0, 0, 0, 0);
  if (!curState()) return 0;
  if (isSet(showPatNames)) {
    invalWindow();
    setBit(showPatNames, false);
    gPatNameAltMode = 0;
    requestFullErase();
  } else {
    setBit(showPatNames, true);
    // Option held down while the names are switched on selects the alternative mode, set before
    // the names are drawn. Switching on without the key leaves the mode alone; switching off
    // resets it.
    if (optionKeyDown()) gPatNameAltMode = 1;
    drawAllPatNames();
    /* The layers of a buffered window are drawn again with the names. */
    invalWindow();
  }
  return 0;
}

long togglePageLayout(void) {
  traceCmd("togglePageLayout", 0, 0, 0, 0);
  if (!curState()) return 0;
  if (isSet(showPageLayout)) {
    setBit(showPageLayout, false);
    requestFullErase();
  } else {
    setBit(showPageLayout, true);
    WindowDrawing on;
    if (on.ok) drawExtraOverlay();
  }
  /* The overlay leaves the window with its layers drawn again (erasing it is a redraw). */
  invalWindow();
  return 0;
}

/* The switch named `name`: the document drawn once more as it was, the bit flipped, the window
   drawn again. */
static long redrawFlip(const char *name, DispBitRec bit) {
  traceCmd(name, 0, 0, 0, 0);
  if (!curState()) return 0;
  drawPatDoc();
  flip(bit);
  invalWindow();
  return 0;
}

long togglePointTexts(void) { return redrawFlip("togglePointTexts", showPointTexts); }
long togglePointIcons(void) { return redrawFlip("togglePointIcons", showPointIcons); }
long toggleVertexDetails(void) { return redrawFlip("toggleVertexDetails", showVertexDetails); }

long toggleLinkedCopies(void) {
  traceCmd("toggleLinkedCopies", 0, 0, 0, 0);
  if (!curState()) return 0;
  drawPatDoc();
  // The deselection comes before the flip and happens in both directions, when the copies are
  // shown as well as when they are hidden.
  deselectDependents(1);
  flip(showLinkedCopies);
  invalWindow();
  return 0;
}

long togglePatDates(void) {
  traceCmd("togglePatDates", 0, 0, 0, 0);
  if (!curState()) return 0;
  if (isSet(showPatDates)) {
    invalWindow();
    setBit(showPatDates, false);
    requestFullErase();
  } else {
    setBit(showPatDates, true);
    drawAllPatInfo(0);
    invalWindow();
  }
  return 0;
}

/* The switch named `name`: the bit flipped and the whole window erased and drawn again. */
static long flipAndErase(const char *name, DispBitRec bit) {
  traceCmd(name, 0, 0, 0, 0);
  if (!curState()) return 0;
  flip(bit);
  invalWindow();
  requestFullErase();
  return 0;
}

long togglePatSizes(void) { return flipAndErase("togglePatSizes", showPatSizes); }
long togglePatXY(void) { return flipAndErase("togglePatXY", showPatXY); }

long toggleGrainLines(void) {
  traceCmd("toggleGrainLines", 0, 0, 0, 0);
  if (!curState()) return 0;
  // The lines are calculated only on switching on, since nothing needs them while hidden. Without
  // a document the early return above has already been taken.
  if (flip(showGrainLines)) calcAllGrainLines(gCurPatDoc);
  invalWindow();
  requestFullErase();
  return 0;
}

long toggleAltSnap(void) {
  traceCmd("toggleAltSnap", 0, 0, 0, 0);
  // No redraw is requested, and flip itself does nothing without a document.
  flip(altSnap);
  return 0;
}

/* ---------------------------------------------------------------- edge lengths */

void markEdgeLength(EdgeRec *edge) {
  if (!edge) return;
  edge->edgeFlags |= kEdgeLengthShown;
  // The owning pattern's graded state is flagged stale along with the mark. An edge without an
  // owner takes the mark alone.
  if (edge->owner) (*edge->owner)->status |= kStatusGradedStale;
}

void unmarkEdgeLength(EdgeRec *edge) {
  if (!edge) return;
  edge->edgeFlags &= (uint8_t)~kEdgeLengthShown;
  if (edge->owner) (*edge->owner)->status |= kStatusGradedStale;
}

void toggleEdgeLengthMark(EdgeRec *edge) {
  if (!edge) return;
  if (edge->edgeFlags & kEdgeLengthShown) unmarkEdgeLength(edge);
  else markEdgeLength(edge);
}

void markAllEdgeLengths(int mark) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Linked copies are left out when marking but not when unmarking, so removing the marks also
    // clears any that were set on a copy one by one.
    if (mark && isLinkedCopy(p)) continue;
    forPatEdges(p, [mark](EdgeRec *e) {
      if (mark) markEdgeLength(e);
      else unmarkEdgeLength(e);
    });
  }
}

// With which 1 this is a plain switch. With which 2 the selection counts: three edges selected
// while the display is off marks those three and switches it on; the same choice again unmarks
// them but leaves it on; a choice with nothing selected removes every mark and switches it off.
long toggleEdgeLengths(int32_t which) {
  traceCmd("toggleEdgeLengths", which, 0, 0, 0);
  if (!curState()) return 0;
  if (which == 1) {
    flip(showEdgeLengths);
  } else if (which == 2) {
    if (!isSet(showMarkedEdgeLengths)) {
      setBit(showMarkedEdgeLengths, true);
      // The call marks the selected edges and returns their number in one step. Only a 0 leads to
      // marking all edges, and that fallback does not ask whether a pattern is visible.
      if (forSelectedVisibleEdges(markEdgeLength) == 0) markAllEdgeLengths(1);
    } else if (forSelectedVisibleEdges(toggleEdgeLengthMark) == 0) {
      setBit(showMarkedEdgeLengths, false);
      markAllEdgeLengths(0);
    }
    refreshDocDisplay();
  }
  invalWindow();
  requestFullErase();
  return 0;
}

/* ---------------------------------------------------------------- titles */

long togglePathInTitles(void) {
  traceCmd("togglePathInTitles", 0, 0, 0, 0);
  // The setting is global and not part of a document's state, so the titles of all pattern windows
  // are renewed, not just the current one's.
  gShowPathInTitles = gShowPathInTitles ? 0 : 1;
  MenuHandle menu = windowsMenu();
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowInfoRec **info = getWindowInfo(w);
    if (!info || (*info)->winType != kWinPattern || !(*info)->doc) continue;
    // Looked up before SetWTitle, while the window still carries its old title. A result of 0 or
    // less means there is no item to rename.
    const short item = findWindowMenuItem(w);
    Str255 title;
    docWindowTitle((*(*info)->doc)->fileInfo, title);
    SetWTitle(w, title);
    if (menu && item > 0) SetMenuItemText(menu, item, title);
  }
  return 0;
}

/* ---------------------------------------------------------------- order */

long bringSelToFront(int32_t toFront) {
  traceCmd("bringSelToFront", toFront, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  int moved = 0;
  // Only one object moves: the first selected visible pattern, failing that the first selected
  // image, failing that the first selected dart. A pattern that is found but reports no move ends
  // the search all the same, and a selected image is not tried.
  if (PatRec **pat = firstSelectedVisiblePat()) {
    moved = toFront ? bringPatToFront(pat) : sendPatToBack(pat);
  } else if (ImageObjRec *image = firstSelectedImage()) {
    moved = toFront ? bringImageToFront(gCurPatDoc, image) : sendImageToBack(gCurPatDoc, image);
  } else if (DartRec *dart = firstSelectedDart()) {
    moved = toFront ? moveDartToBack(dart) : moveDartToFront(dart);
  }
  // The 1 returned further down makes doMenu1007 mark the document, so a call that moved nothing
  // neither marks nor redraws.
  if (!moved) return 0;
  invalWindow();
  return 1;
}

// Splits the list in two and joins the parts, keeping the order within each: A, B, C, D with B and
// D selected becomes B, D, A, C. Selected patterns that are not visible count among the rest.
// Neither a redraw nor a marking is done here.
void movePatsToHead(void) {
  if (!gCurPatDoc) return;
  PatRec **movedHead = nullptr, **movedTail = nullptr, **restHead = nullptr, **restTail = nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p;) {
    // Read first, because the pattern's link is cut next; the cut also leaves each of the two
    // lists properly ended.
    PatRec **next = (*p)->next;
    (*p)->next = nullptr;
    const bool take = isPatVisible(p) && isPatSelected(p, 1);
    // head and tail point at the end pointers of whichever list takes this pattern, so the
    // appending below serves both.
    PatRec ***head = take ? &movedHead : &restHead, ***tail = take ? &movedTail : &restTail;
    if (*tail) (**tail)->next = p;
    else *head = p;
    *tail = p;
    p = next;
  }
  // With nothing selected movedTail is null, and the rest, in its old order, becomes the list
  // again.
  if (movedTail) (*movedTail)->next = restHead;
  (*gCurPatDoc)->firstPat = movedHead ? movedHead : restHead;
}

long toggleSelPatLines(int32_t which) {
  traceCmd("toggleSelPatLines", which, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  selectAttachmentsOfSelected();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatSelected(p, 1)) {
      if (which == 1) toggleGradedSeamShown(p);
      else toggleSeamShown(p);
    }
  // Undoes the widening by selectAttachmentsOfSelected: annotations, construction lines and the
  // vertices of unselected patterns are deselected. Annotations and lines the user had selected
  // beforehand go too.
  deselectAllAnnots(gCurPatDoc, 1);
  deselectAllConstrLines(gCurPatDoc, 1);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (!isPatSelected(p, 1))
      for (VertexRec *v = (*p)->outline; v; v = nextVertex(v, p)) deselectVertex(v, 1);
  invalWindow();
  return 0;
}

long deleteAllConstrLines(void) {
  traceCmd("deleteAllConstrLines", 0, 0, 0, 0);
  if (!gCurPatDoc || !(*(*gCurPatDoc)->objLists)->constrLines) return 0;
  drawPatDoc();
  // The delete command works on the selection, so everything else has to be out of it first, or it
  // would be deleted along with the lines.
  deselectAll(gCurPatDoc, 1);
  // Only visible lines are selected, so hidden ones survive the command.
  for (ConstrLineRec *c = (*(*gCurPatDoc)->objLists)->constrLines; c; c = nextConstr(c))
    if (isConstrVisible(c)) selectConstr(c, 1);
  CmdArgsRec args = {};
  // Deleting through the registered command, not by unlinking the lines here, is what makes the
  // step undoable.
  doUndoableCmd(kCodeDeleteSel, 1, 0, registeredCallback(kCodeDeleteSel), args);
  return 1;
}
