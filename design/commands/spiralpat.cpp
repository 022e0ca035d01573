/*
 * spiralpat.cpp: spiral patterns (see spiralpat.h).
 */
#include "design/commands/spiralpat.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include <initializer_list>

#include "design/commands/edgepick.h"
#include "design/commands/editmodes.h"
#include "design/tools/circlepat.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "platform/toolbox/dialogs.h"
#include "shell/help/help.h"
#include "platform/toolbox/events.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

// Builds spiral patterns either from a number of half turns or from a total length. The dialog
// code fills these settings in centimetres, and doSpiralDialog scales length and width by
// gPickRadius and packs them with the clicked point into a registered command, whose callback
// hands them to the builders. Both builders chain half circles of growing radius and add the
// result to the current document. The half turn count and the gap do not travel in the command
// arguments; makeSpiralByTurns reads them from these settings when it runs.
double gSpiralWidth = 5.0;
double gSpiralLength = 100.0;
int32_t gSpiralHalfTurns = 5;
double gSpiralGap = 0.2;
// Doubles as the command's mode: 0 builds from half turns and gap, 1 from the length.
uint8_t gSpiralByLength = 0;

namespace {

enum {
  kItemOK = 1, kItemCancel = 2, kItemLine = 4, kItemWidth = 7, kItemLength = 8, kItemTurns = 9,
  kItemGap = 10, kItemUnit1 = 11, kItemUnit2 = 12, kItemByLength = 13, kItemByTurns = 14,
  kItemUnit3 = 16
};
enum { kUnitList = 1005, kUnitCm = 2, kUnitIn = 4 };
constexpr double kInch = 2.54;
constexpr double kAngleTol = 0.0001;

uint8_t gSpiralAccepted = 0;

// With no current document the dialog falls back to centimetres.
bool metric() { return !gCurPatDoc || (*gCurPatDoc)->units == kUnitsMetric; }

void setLength(DialogPtr dialog, short item, double cm) {
  Str255 text;
  // Settings stay in centimetres and only the shown text is converted, so 5.08 appears as 2 in an
  // inch document.
  realToText32(metric() ? cm : cm / kInch, text);
  setItemText(dialog, item, text);
}

/* A positive length typed in the document's unit, as centimetres (the length parser converts
   inches). */
bool readLength(DialogPtr dialog, short item, double *cm) {
  return getItemReal(dialog, item, parseLengthText, false, false, cm) != 0;
}

void drawLine(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void fillSpiralDlg(DialogPtr dialog) {
  const short unit = metric() ? kUnitCm : kUnitIn;
  setLength(dialog, kItemLength, gSpiralLength);
  setItemLong(dialog, kItemTurns, gSpiralHalfTurns);
  setLength(dialog, kItemGap, gSpiralGap);
  setLength(dialog, kItemWidth, gSpiralWidth);
  for (short item : {kItemUnit1, kItemUnit2, kItemUnit3}) setItemIndString(dialog, item, kUnitList, unit);
  setCtlItemValue(dialog, kItemByLength, gSpiralByLength ? 1 : 0);
  setCtlItemValue(dialog, kItemByTurns, gSpiralByLength ? 0 : 1);
  SelectDialogItemText(dialog, kItemWidth, 0, 32767);
}

/* The values in order; a refusal beeps and keeps the dialog open. */
bool readSpiralDlg(DialogPtr dialog) {
  double width = 0, length = 0, gap = 0;
  long turns = 0;
  if (!readLength(dialog, kItemWidth, &width)) return beepWithMessage(kBeepSpiralLength), false;
  if (!readLength(dialog, kItemLength, &length)) return beepWithMessage(kBeepSpiralLength), false;
  if (!getItemLong(dialog, kItemTurns, nullptr, false, false, &turns))
    return beepWithMessage(kBeepSpiralTurns), false;
  gSpiralHalfTurns = (int32_t)turns;
  if (turns > kMaxSpiralHalfTurns) return beepWithMessage(kBeepSpiralTooMany), false;
  if (!readLength(dialog, kItemGap, &gap)) return beepWithMessage(kBeepSpiralLength), false;
  const bool byLength = isCtlItemOn(dialog, kItemByLength);
  // The shortest length accepted is pi times the width, about 15.71 for a width of 5. The first
  // half turn has radius 2.5 and takes 7.85 of it, so makeSpiralByLength still has length left for
  // a second one. The limit applies only when building by length.
  if (byLength && gPickRadius * length < gPickRadius * width * M_PI)
    return beepWithMessage(kBeepSpiralTooShort), false;
  gSpiralWidth = width;
  gSpiralLength = length;
  gSpiralGap = gap;
  gSpiralByLength = byLength ? 1 : 0;
  return true;
}

void spiralDlgProc(DialogPtr dialog) {
  SetDialogItemProc(dialog, kItemLine, drawLine);
  fillSpiralDlg(dialog);
  showDialogWindow(dialog);
  static const short kaRadio[] = {kItemByLength, kItemByTurns};
  for (;;) {
    if (tbNoMoreEvents()) {
      gSpiralAccepted = 0;  /* nobody can answer: as Cancel */
      return;
    }
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == kItemOK) {
      // A refused value falls through to the next ModalDialog call, with the typed text still in
      // the fields.
      if (readSpiralDlg(dialog)) {
        gSpiralAccepted = 1;
        return;
      }
    } else if (item == kItemCancel) {
      gSpiralAccepted = 0;
      return;
    } else if (item == kItemByLength || item == kItemByTurns) {
      setRadioGroup(dialog, item, 2, kaRadio);
    }
  }
}

/* The arc about centre owned by pat, or nil. */
VertexRec *arc(DPoint centre, double radius, double a0, double a1, PatRec **pat) {
  return makeArcCcw(centre, radius, a0, a1, pat);
}

/* n half circles, the i-th of radius (base(i)) / 2 about centre, alternately 0..180 and
   180..360, each appended at the end of the one before; the chain closed by a straight edge.
   Nil when an arc could not be made. */
VertexRec *halfTurnChain(DPoint centre, int32_t n, double D, double g, double extra, PatRec **pat) {
  VertexRec *chain = nullptr;
  for (int32_t i = 0; i < n; i++) {
    // The diameter grows by D + g per half turn. For D 5, g 0.2 and extra 0 the radii are 2.5, 5.1
    // and 7.7; an extra of 10 (2 * D) makes them 7.5, 10.1 and 12.7, each larger by D.
    const double r = ((i + 1) * D + i * g + extra) / 2.0;
    const double a0 = (i % 2) ? 180.0 : 0.0;
    VertexRec *a = arc(centre, r, a0, a0 + 180.0, pat);
    if (!a) {
      disposeBound(chain);
      return nullptr;
    }
    if (!chain) chain = a;
    else appendRingAt(chain, a);
  }
  if (chain) closeChainAt(chain->prev, chain);
  return chain;
}

/* pat, not yet in the document, freed with whatever rings it holds. */
void dropPat(PatRec **pat, VertexRec *ring1, VertexRec *ring2) {
  disposeBound(ring1);
  disposeBound(ring2);
  disposePat(pat);
}

/* The ring as pat's outline, pat first in the document with owner links and reference point. */
bool addSpiralPat(PatRec **pat, VertexRec *ring, int open) {
  if (!addPatWithBound(gCurPatDoc, pat, ring, open)) return false;  /* pat freed */
  fixPatOwnerLinks(pat);
  addPatRefPoint(pat);
  return true;
}

}  // namespace

void startSpiralPick(void) { setEditMode(kModeSpiral, 1); }

int runSpiralDialog(void) {
  // Cleared first, so an acceptance left from an earlier run cannot count for this one.
  gSpiralAccepted = 0;
  runModalDialog(kSpiralDialogId, spiralDlgProc);
  return gSpiralAccepted;
}

long doSpiralDialog(Point, DPoint pt, int16_t) {
  const int ok = runSpiralDialog();
  // Runs before the result is tested, so the pick ends on Cancel as well as on OK.
  endEdgePickAndUpdate();
  if (!ok) return 0;
  CmdArgsRec args = cmdArgs(gSpiralByLength);
  args.pt1 = pt;
  // Length goes in x and width in y; spiralCmdCallback unpacks them in the same order.
  args.pt3 = makeDPt(gPickRadius * gSpiralLength, gPickRadius * gSpiralWidth);
  return doRegisteredCmd(kCodeNewSpiral, kFormSpiral, args);
}

int32_t spiralCmdCallback(CmdArgsRec args) {
  return makeSpiralByLength(args.pt1, args.pt3.x, args.pt3.y, args.mode);
}

// Makes one closed outline from two chains: out along the inner one, then back along a reversed
// copy of the outer one, whose radii are D larger.
int makeSpiralByTurns(DPoint centre, double D) {
  if (!gCurPatDoc) return 0;
  PatRec **pat = newPat();
  if (!pat) return 0;
  const int32_t n = gSpiralHalfTurns;
  const double g = gPickRadius * gSpiralGap;
  if (n < 1) {
    disposePat(pat);
    return 0;
  }
  VertexRec *inner = halfTurnChain(centre, n, D, g, 0.0, pat);
  VertexRec *outer = inner ? halfTurnChain(centre, n, D, g, 2.0 * D, pat) : nullptr;
  VertexRec *rev = outer ? revBound(outer, pat, 0, 1) : nullptr;
  // The reversed ring is a separate copy, so the forward one is disposed whether or not the
  // reversal worked.
  disposeBound(outer);
  if (!rev) {
    dropPat(pat, inner, nullptr);
    return 0;
  }
  /* inner ... its last -> the outer ring backwards ... its last -> inner's first */
  VertexRec *innerLast = inner->prev, *revLast = rev->prev;
  closeChainAt(innerLast, rev);
  closeChainAt(revLast, inner);
  return addSpiralPat(pat, inner, 0) ? 1 : 0;
}

// Lays half turns until their summed length reaches L, cutting the last one short, then carries on
// for one more full turn beyond the cut. The ring is split at the cut into two patterns: the
// spiral line, open, and the closed outline, with the line linked to the outline as its child. In
// mode 0, L is ignored.
int makeSpiralByLength(DPoint centre, double L, double D, int32_t mode) {
  if (mode == 0) return makeSpiralByTurns(centre, D);
  if (!gCurPatDoc) return 0;
  PatRec **pat = newPat();
  if (!pat) return 0;
  const double s = D / 2.0;
  double r = s;
  VertexRec *chain = arc(centre, s, 0.0, 180.0, pat);
  if (!chain) {
    disposePat(pat);
    return 0;
  }
  // Scaled by gPickRadius to the unit of L. The arc is measured as a single edge here, and the
  // later ones likewise through the edge into the chain's last vertex.
  double acc = gPickRadius * edgeLength(chain->outEdge);
  bool done = acc >= L;
  bool made = false;
  double a0 = 0.0, cutAngle = 0.0;
  while (!done) {
    /* Every half turn is s wider than the one before, so the turns lie D apart. */
    r += s;
    // Swaps the start between 0 and 180, so the halves alternate sides; the first pass gives 180
    // because the opening arc began at 0.
    a0 = fabs(a0) < kAngleTol ? 180.0 : 0.0;
    const double h = r * M_PI;
    double a1 = a0 + 180.0;
    if (acc + h >= L) {
      // The last half turn is cut in proportion to the length left. With L 100 and D 5, four
      // halves use 78.54; the fifth has radius 12.5 and length 39.27, so 21.46 remains and the arc
      // ends at about 98.4 degrees.
      a1 = a0 + (L - acc) / h * 180.0;
      done = true;
    }
    VertexRec *a = arc(centre, r, a0, a1, pat);
    if (!a) {
      dropPat(pat, chain, nullptr);
      return 0;
    }
    appendRingAt(chain, a);
    acc += gPickRadius * edgeLength(chain->prev->inEdge);
    cutAngle = a1;
    made = true;
  }
  // Nothing was added because the first half turn alone already reached L, so there is no cut
  // angle to continue from.
  if (!made) {
    beepWithMessage(kBeepSpiralNotBuilt);
    dropPat(pat, chain, nullptr);
    return 0;
  }
  // Must be taken before the further arcs are appended, while the chain's last vertex is still the
  // end of the measured line.
  VertexRec *cut = chain->prev;
  /* The turn beyond the cut: on along the current half, over the next half one step out, and
     over the half after that two steps out back to the cut's angle. */
  const double halfEnd = a0 + 180.0;
  // Wraps 360 to 0. In the example above (cut at 98.4 in a half starting at 0) the arcs are radius
  // 12.5 from 98.4 to 180, 15 from 180 to 360, and 17.5 from 0 to 98.4.
  const double next0 = fmod(halfEnd, 360.0);
  struct {
    double radius, from, to;
  } const aArc[] = {{r, cutAngle, halfEnd}, {r + s, next0, next0 + 180.0}, {r + 2 * s, a0, cutAngle}};
  for (const auto &x : aArc) {
    VertexRec *a = arc(centre, x.radius, x.from, x.to, pat);
    if (!a) {
      dropPat(pat, chain, nullptr);
      return 0;
    }
    appendRingAt(chain, a);
  }
  closeChainAt(chain->prev, chain);
  VertexRec *line = chain, *turn = nullptr;
  PatRec **linePat = nullptr;
  // The split leaves the measured spiral in line and puts the rest in turn; from here each ring
  // needs its own pattern, hence the second newPat.
  if (!splitRingAt(line, cut, &turn) || !(linePat = newPat())) {
    beepWithMessage(kBeepSpiralNotBuilt);
    if (turn) disposeBound(turn);
    dropPat(pat, line, nullptr);
    return 0;
  }
  // A failed add has already freed pat, so only the line and its pattern are left to drop.
  if (!addSpiralPat(pat, turn, 0)) {
    dropPat(linePat, line, nullptr);
    return 0;
  }
  // The arcs were made as pat's, so the line has to change owner before it becomes linePat's
  // outline.
  setBoundOwner(line, linePat);
  if (!addSpiralPat(linePat, line, 1)) {
    (*gCurPatDoc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  // By now both patterns are in the document with linePat in front, having been added last.
  // Undoing therefore deletes linePat first and pat after it, each being the first pattern at its
  // turn.
  if (!linkChildPat(linePat, pat, 0, 0)) {
    (*gCurPatDoc)->firstPat = deleteFirstPat(linePat, 1);
    (*gCurPatDoc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  return 1;
}
