/*
 * cutorder.cpp: the fold-cut and no-cut toggles, the empty cut order filled, the cut-order
 * link tool and the installation of the cut commands (see cutorder.h).
 */
#include "marker/files/cutorder.h"

#include <string_view>

#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/cutprefs.h"
#include "marker/files/cutwriter.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "output/draw/drawmarks.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/keystate.h"
#include "services/ui/questions.h"

namespace {

constexpr short kQuestionStyle = 4;
constexpr short kBeepTicks = 10;

/* The palette entries of the current marker and their count. */
PaletteEntryRec *paletteEntries(int32_t *count) {
  // The result points straight into the marker's entry block, so use it at once and don't keep it
  // across calls that could move or resize that block. Without a marker or entries the count stays
  // 0, so the callers' loops never touch the null pointer.
  MrkDoc **d = gCurMarker;
  *count = 0;
  if (!d || !(*d)->paletteEntries) return nullptr;
  *count = (*d)->paletteEntryCount;
  return (PaletteEntryRec *)*(*d)->paletteEntries;
}

// Returns the address of the byte inside the garment record, so callers change the flags in place.
// Null for an entry without a garment or with an index outside 0..kMrkMaxPieces-1.
uint8_t *pieceFlagByte(const PaletteEntryRec &e) {
  if (!e.garment || e.pieceIndex < 0 || e.pieceIndex >= kMrkMaxPieces) return nullptr;
  return &(*e.garment)->pieceByte1[e.pieceIndex];
}

PatInstance **pieceAt(Point windowPoint) {
  const DPoint m = gMrkPlaceHooks.windowToModel(windowPoint);
  return findPatInstanceAt(m.x, m.y, isKeyPressed(kCutLinkLastHitKey) ? 1 : 0);
}

// Relies on the XOR pen set by trackCutOrderLink: a second call with the same points takes the
// line off the screen again.
void rubberLine(Point from, Point to) {
  MoveTo(from.h, from.v);
  LineTo(to.h, to.v);
  drawSquareMark(to);
}

long runCutCommand(const char *zName, int32_t arg);
// The handler found in the menu hook at installation; runCutCommand passes on every command that
// is not in its table.
long (*gRunBefore)(const char *zName, int32_t arg) = nullptr;

/* The menus' cut commands: each records itself in the command trace, then runs. */
long runCutCommand(const char *zName, int32_t arg) {
  const std::string_view name(zName);
  const struct {
    const char *menuName;
    int32_t arg;        /* -1: any */
    const char *routine;
    long (*run)(void);
  } kCmds[] = {{"cutFileCommand", 3, "toggleFoldCutCmd", toggleFoldCutCmd},
               {"cutFileCommand", 4, "toggleNoCutCmd", toggleNoCutCmd},
               {"writeFrontCutFile", -1, "cutMarkerCmd", cutMarkerCmd},
               {"writeCutFile", -1, "cutAllMarkersCmd", cutAllMarkersCmd}};
  // Name and argument must both match: cutFileCommand with 3 toggles fold cutting, with 4 no-cut,
  // and with 5 it falls through to the earlier handler.
  for (const auto &c : kCmds)
    if (name == c.menuName && (c.arg < 0 || c.arg == arg)) {
      traceCmd(c.routine, arg, 0, 0, 0);
      takeCutPrefs();
      return c.run();
    }
  return gRunBefore ? gRunBefore(zName, arg) : 0;
}

int linkFromPoint(Point where) { return trackCutOrderLink(where); }
// The marker passed in is ignored; initCutOrder works on gCurMarker.
void prepareCutOrder(MrkDoc **) { initCutOrder(); }

}  // namespace

/* ---------------------------------------------------------------- fold cutting */

Boolean hasFoldPromptPieces(void) {
  int32_t n;
  PaletteEntryRec *e = paletteEntries(&n);
  for (int32_t i = 0; i < n; i++) {
    if (!(e[i].flags & kPalEntrySelected)) continue;
    const uint8_t *b = pieceFlagByte(e[i]);
    // Only a piece about to be switched on counts: byte 0x02 asks, 0x03 does not, because the
    // toggle would switch it off.
    if (b && (*b & kPieceFoldAsks) && !(*b & kPieceFoldCut)) return 1;
  }
  return 0;
}

int askFoldCutChange(void) {
  // 0 means either that no question was needed or that the answer was no, so callers can't take it
  // as a cancel.
  return hasFoldPromptPieces() && askByIndex(kCutAskFoldCut, kQuestionStyle);
}

long toggleFoldCutCmd(void) {
  // Asked once for the whole selection, and before the entry pointer is fetched, so that pointer
  // is not held while the question is up.
  const int yes = askFoldCutChange();
  int32_t n;
  PaletteEntryRec *e = paletteEntries(&n);
  for (int32_t i = 0; i < n; i++) {
    if (!(e[i].flags & kPalEntrySelected)) continue;
    uint8_t *b = pieceFlagByte(e[i]);
    if (!b) continue;
    // Each piece flips on its own: 0x01 becomes 0x00, 0x03 becomes 0x02, and 0x00 becomes 0x01.
    // 0x02 becomes 0x03 only after a yes; a no leaves it alone while the other pieces still
    // change.
    if (*b & kPieceFoldCut) *b &= (uint8_t)~kPieceFoldCut;
    else if (!(*b & kPieceFoldAsks) || yes) *b |= kPieceFoldCut;
  }
  if (gMarkerWindow) invalPieceBar(gMarkerWindow);
  return 1;
}

/* ---------------------------------------------------------------- no cut */

int toggleNoCutFlag(PatInstance **piece) {
  (*piece)->cutFlags ^= kInstNoCut;
  return 1;
}

long toggleNoCutCmd(void) {
  MrkDoc **d = gCurMarker;
  if (!d) return 0;
  long any = 0;
  for (MrkListNode **n = (*d)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (((*p)->flags & kInstSelected) && !((*p)->flags & kInstHidden)) any |= toggleNoCutFlag(p);
  }
  if (any && gMarkerWindow) invalMarkerContent(gMarkerWindow);
  return any;
}

/* ---------------------------------------------------------------- the cut order */

void initCutOrder(void) {
  MrkDoc **d = gCurMarker;
  // An existing order is left alone, so one the user has arranged survives.
  if (d && !(*d)->listPlaced) resetCutOrder(d, 1);
}

int trackCutOrderLink(Point start) {
  MrkDoc **d = gCurMarker;
  if (!d) return 0;
  PatInstance **first = pieceAt(start);
  if (!first) {
    SysBeep(kBeepTicks);
    return 0;
  }
  PenState kept;
  GetPenState(&kept);
  PenNormal();
  PenMode(patXor);
  drawSquareMark(start);
  PatInstance **second = nullptr;
  bool shown = false;  /* a rubber line is on the screen, ending at last */
  Point last = start;
  for (bool done = false; !done;) {
    EventRecord e;
    if (!WaitNextEvent(mDownMask | keyDownMask, &e, 1, nullptr)) {
      /* Headless with nothing more to come: the tool ends as Escape would. */
      if (tbNoMoreEvents()) break;
      // Marks the pass as idle, so it reaches the mouse tracking branch below.
      e.what = nullEvent;
    }
    if (e.what == mouseDown) {
      Point q = e.where;
      // Events carry screen coordinates, while pieceAt expects window ones.
      GlobalToLocal(&q);
      if (PatInstance **hit = pieceAt(q)) {
        second = hit;
        done = true;
      } else {
        SysBeep(kBeepTicks);
      }
    } else if (e.what == keyDown) {
      // Compares the key code, not the character: a message of 0x351B gives 0x35. Other keys are
      // ignored.
      if (((e.message & keyCodeMask) >> 8) == kCutLinkCancelKey) done = true;
    } else {
      Point q;
      GetMouse(&q);
      // Redraws only after a move, to avoid flicker; the first pass draws even if the mouse is
      // still at the start.
      if (!shown || q.h != last.h || q.v != last.v) {
        if (shown) rubberLine(start, last);
        rubberLine(start, q);
        last = q;
        shown = true;
      }
    }
  }
  // Erasing needs the XOR pen, so the line and the start mark go before the pen state is restored.
  if (shown) rubberLine(start, last);
  drawSquareMark(start);
  SetPenState(&kept);
  if (!second) return 0;
  MrkListNode **a = findCutOrderNode(first, d), **b = findCutOrderNode(second, d);
  if (!a || !b) return 0;
  return moveCutOrderAfter(a, b);
}

/* ---------------------------------------------------------------- installation */

void installCutCommands(void) {
  // Without this test a second call would store runCutCommand as its own predecessor, and an
  // unknown command would recurse without end.
  if (gMrkCmdHooks.run != runCutCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runCutCommand;
  }
  gMrkPlaceHooks.cutOrderFromPoint = linkFromPoint;
  gMrkToolCmdHooks.prepareCutOrderDisplay = prepareCutOrder;
}
