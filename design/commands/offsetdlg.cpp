/*
 * offsetdlg.cpp: dialog 418 and its commands (see offsetdlg.h).
 */
#include "design/commands/offsetdlg.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/mirrorext.h"
#include "design/commands/offsetline.h"
#include "design/commands/vertexkinds.h"
#include "design/tools/movesel.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/pickradius.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/seamoffset.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/util/numbertext.h"
#include "services/util/pstrconcat.h"
#include "shell/windows/scrollbars.h"
#include "services/ui/strutils.h"

// Runs one dialog for five offset commands, modes 0 to 4, and carries out the chosen one.
// doOffsetDlgCmd checks the selection and sets the mode, readOffsetDlg turns the typed lengths
// into signed distances, and offsetCmdCallback leads to a split line, moved edges, a mirror
// extension or a spread. The steps share their data through globals, so the mode must be set
// before the dialog opens, and it is reset when the command ends or is cancelled. Reading the
// dialog can turn mode 2 into mode 3.
int32_t gOffsetMode = -1;
int32_t gDialogHelpVariant = -1;
// These options outlive the dialog: initOffsetDlg shows the last values and readOffsetDlg stores
// the new ones.
uint8_t gOffsetOptA9 = 0, gOffsetOptB9 = 1, gOffsetOptB10 = 0, gOffsetOptB15 = 0;
uint8_t gOffsetOptC9 = 0, gOffsetOptC15 = 0;
uint8_t gOffsetGradeFailed = 0;

namespace {

/* Modes 2 and 3 through the slash-and-spread module: on both sides the opening runs twice,
   starting with the chosen side; on one side with the retries of a smaller amount; mode 3
   pivots about the split's first end. */
int spreadForOffsetDialog(PatRec **pat, int32_t mode, int bothSides, int32_t side) {
  if (bothSides) return spreadAtSplitTwice(pat, side);
  return spreadWithRetry(pat, side, mode == 3 ? 1 : 0, 0);
}

}  // namespace

// The pointer may be null, which both doOffsetDlgCmd and applyOffsetCmd test before a spread.
int (*gSpreadAtSplitHook)(PatRec **pat, int32_t mode, int bothSides, int32_t side) = spreadForOffsetDialog;

namespace {

constexpr short kPromptList = 1005;
constexpr ResType kPictType = ResType('P' << 24 | 'I' << 16 | 'C' << 8 | 'T');
constexpr short kUnitCm = 2, kUnitIn = 4;
// Indexed directly by the mode, so a new mode needs an entry here.
constexpr short kaTitle[5] = {8, 9, 12, 13, 35};  /* by mode */
constexpr short kGrowBy = 25;
const short kaSideItems[2] = {kOdRadio13, kOdRadio14};

bool isImperial(void) { return gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial; }

/* The picture of a spread-side item, drawn into the item's box. */
short pictureOf(short item) {
  if (item == kOdPict1) return gOffsetOptC9 ? kPictSpreadBothStart : kPictSpreadStart;
  return gOffsetOptC9 ? kPictSpreadBothEnd : kPictSpreadEnd;
}

void drawSpreadPicture(DialogPtr dialog, short item) {
  short type;
  Handle h;
  Rect r;
  GetDialogItem(dialog, item, &type, &h, &r);
  PicHandle pic = (PicHandle)GetResource(kPictType, pictureOf(item));
  // Without the picture resource the item's box simply stays blank.
  if (pic) DrawPicture(pic, &r);
}

void setModeFlags(int32_t mode) {
  clearOffsetModes();
  // Mode 4 raises two flags, its own and that of mode 0; moveSelEdgesByOffset lowers the pair
  // together.
  if (mode == 0 || mode == 4) gLineOffsetMode0 = 1;
  if (mode == 1) gLineOffsetMode1 = 1;
  if (mode == 2) gLineOffsetMode2 = 1;
  if (mode == 3) gLineOffsetMode3 = 1;
  if (mode == 4) gLineOffsetMode4 = 1;
}

bool isOpen(PatRec **pat) { return ((*pat)->attrs & kAttrOpen) != 0; }

/* Two vertices, or every vertex on the line through the first two. */
bool isOutlineStraight(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  if (!first || first->next == first) return false;
  VertexRec *second = first->next;
  if (second->next == first) return true;
  const double dx = second->pos.x - first->pos.x, dy = second->pos.y - first->pos.y;
  const double len = sqrt(dx * dx + dy * dy);
  if (len < 0.0001) return false;
  for (VertexRec *v = second->next; v != first; v = v->next) {
    // The cross product divided by len is the distance from the line. With the first two vertices
    // at (0,0) and (10,0), a vertex at (5,1) gives -10, so a distance of 1, and the outline is not
    // straight.
    const double cross = (v->pos.x - first->pos.x) * dy - (v->pos.y - first->pos.y) * dx;
    if (fabs(cross) / len > 0.0001) return false;
    // A spline can bulge although its ends lie on the line, so it disqualifies the outline unless
    // it is a gap.
    if (v->outEdge && v->outEdge->curveType == kCurveSpline && !(v->outEdge->edgeFlags & kEdgeGap))
      return false;
  }
  return true;
}

int markProc(void *obj) {
  markEdge((EdgeRec *)obj);
  return 1;
}

int reduceProc(void *obj) {
  EdgeRec *e = (EdgeRec *)obj;
  if (e->curveType == kCurveSpline) reduceEdgeSpline(e);
  return 0;
}

// Needed on every way out once edges are marked, or a later offset would take the old marks for
// its own.
void unmarkPatEdges(PatRec **pat) {
  VertexRec *first = (*pat)->outline, *v = first;
  if (!v) return;
  do {
    if (v->outEdge) unmarkEdge(v->outEdge);
    v = v->next;
  } while (v != first);
}

}  // namespace

void clearOffsetModes(void) {
  gLineOffsetMode0 = gLineOffsetMode1 = gLineOffsetMode2 = gLineOffsetMode3 = gLineOffsetMode4 = 0;
}

/* ---------------------------------------------------------------- the dialog */

void showSpreadPictures(DialogPtr dialog) {
  // The titles and the pictures both depend on gOffsetOptC9, so it must be up to date before this
  // call; after a change the picture items must also be invalidated to be drawn again.
  setCtlTitleIndString(dialog, kOdRadio13, kPromptList, gOffsetOptC9 ? 47 : 44);
  setCtlTitleIndString(dialog, kOdRadio14, kPromptList, gOffsetOptC9 ? 46 : 45);
  SetDialogItemProc(dialog, kOdPict1, drawSpreadPicture);
  SetDialogItemProc(dialog, kOdPict2, drawSpreadPicture);
}

void updateOffsetChecks(DialogPtr dialog) {
  if (gOffsetMode != 1) return;
  // Box 10 replaces the strip by seam corners, and the extra side points of box 15 are made only
  // on a strip, so the two exclude each other.
  if (isCtlItemOn(dialog, kOdCheck10)) {
    setCtlItemValue(dialog, kOdCheck15, 0);
    enableCtlItem(dialog, kOdCheck15, false);
  } else {
    enableCtlItem(dialog, kOdCheck15, true);
  }
}

// One dialog layout serves all modes: the items a mode does not use are hidden and the others get
// their texts by mode. gOffsetMode must already be between 0 and 4, as it indexes the title table.
void initOffsetDlg(DialogPtr dialog) {
  const int32_t mode = gOffsetMode;
  setItemIndString(dialog, kOdTitle, kPromptList, kaTitle[mode]);
  const short unit = isImperial() ? kUnitIn : kUnitCm;
  setItemIndString(dialog, kOdUnit, kPromptList, unit);
  if (mode != 2) {
    HideDialogItem(dialog, kOdLabel2);
    HideDialogItem(dialog, kOdDist2);
    HideDialogItem(dialog, kOdUnit2);
  } else {
    setItemIndString(dialog, kOdUnit2, kPromptList, unit);
  }
  if (mode == 3 || mode == 4) {
    HideDialogItem(dialog, kOdCheck9);
  } else {
    const short text = mode == 0 ? 33 : mode == 1 ? 34 : 43;
    const uint8_t value = mode == 0 ? gOffsetOptA9 : mode == 1 ? gOffsetOptB9 : gOffsetOptC9;
    setCtlTitleIndString(dialog, kOdCheck9, kPromptList, text);
    setCtlItemValue(dialog, kOdCheck9, value);
  }
  if (mode == 2) {
    short type;
    Handle h;
    Rect r15, r9;
    GetDialogItem(dialog, kOdCheck15, &type, &h, &r15);
    GetDialogItem(dialog, kOdCheck9, &type, &h, &r9);
    // In mode 2 the box moves below box 15 so that its top lies kGrowBy under that box's bottom.
    // With a bottom at 200 and its own top at 120 it moves by 105, to 225. The buttons and the
    // window's height follow by kGrowBy.
    moveItemRange(dialog, kOdCheck9, kOdCheck9, 0, (short)(r15.bottom + kGrowBy - r9.top));
    moveItemRange(dialog, kOdOK, kOdCancel, 0, kGrowBy);
    Rect port;
    GetPortBounds(GetWindowPort(dialog), &port);
    SizeWindow(dialog, (short)(port.right - port.left),
               (short)(port.bottom - port.top + kGrowBy), true);
    Str255 t;
    realToText52(gSpreadAmount1, t);
    setItemText(dialog, kOdDist, t);
    realToText52(gSpreadAmount2, t);
    setItemText(dialog, kOdDist2, t);
    showSpreadPictures(dialog);
  }
  if (mode == 1) {
    setCtlItemValue(dialog, kOdCheck10, gOffsetOptB10);
    setCtlTitleIndString(dialog, kOdCheck15, kPromptList, 48);
    setCtlItemValue(dialog, kOdCheck15, gOffsetOptB15);
  } else {
    HideDialogItem(dialog, kOdCheck10);
  }
  if (mode != 4) HideDialogItem(dialog, kOdMoveNote);
  if (mode == 2 || mode == 3) {
    setRadioGroup(dialog, gSpreadSide == 2 ? kOdRadio14 : kOdRadio13, 2, kaSideItems);
    setCtlItemValue(dialog, kOdCheck15, gOffsetOptC15);
  } else {
    for (short item = kOdPict1; item <= kOdRadio14; item++) HideDialogItem(dialog, item);
    if (mode != 1) HideDialogItem(dialog, kOdCheck15);
  }
  // Must follow the setting of the check boxes, because it reads box 10 to decide on box 15.
  updateOffsetChecks(dialog);
  SelectDialogItemText(dialog, kOdDist, 0, 32767);
}

// Checks the lengths and stores the results in the globals, returning 0 after a beep when an entry
// is refused. The options are read last, so a refused entry leaves them as they were.
int readOffsetDlg(DialogPtr dialog) {
  const int32_t mode = gOffsetMode;
  double d1 = 0.0;
  if (!getItemReal(dialog, kOdDist, parseLengthText, mode == 4, mode == 2, &d1)) {
    beepWithMessage(kBeepBadDistance);
    return 0;
  }
  if (mode == 2) gSpreadAmount1 = d1;
  // Only mode 4 keeps the typed sign, which chooses the side. In the other modes 2 and -2 both
  // become -2 times gPickRadius.
  gOffsetDist = mode == 4 ? gPickRadius * d1 : -gPickRadius * fabs(d1);
  gOffsetDist2 = 0.0;
  if (mode == 2) {
    double d2 = 0.0;
    if (!getItemReal(dialog, kOdDist2, parseLengthText, false, false, &d2)) {
      beepWithMessage(kBeepBadDistance);
      return 0;
    }
    gSpreadAmount2 = d2;
    gOffsetDist2 = -gPickRadius * fabs(d2);
  }
  // In mode 2 the first amount may be left at zero; this decides whether its checks apply and
  // whether the mode changes below.
  const bool firstGiven = fabs(gOffsetDist) >= 0.0001;
  switch (mode) {
    case 0:
    case 1:
    case 3:
      // The distances are negative here, so too small means not below -0.5: -0.3 is refused and
      // -0.6 passes.
      if (gOffsetDist >= -0.5) {
        beepWithMessage(kBeepDistTooSmall);
        return 0;
      }
      break;
    case 2:
      if ((firstGiven && gOffsetDist >= -0.5) || gOffsetDist2 >= -0.5) {
        beepWithMessage(kBeepDistTooSmall);
        return 0;
      }
      // With negative distances the smaller number is the larger amount. A first distance of -30
      // against a second of -20 is refused; equal amounts pass.
      if (firstGiven && gOffsetDist < gOffsetDist2) {
        beepWithMessage(kBeepFirstAmountLarger);
        return 0;
      }
      break;
    case 4:
      if (fabs(gOffsetDist) < 0.5) {
        beepWithMessage(kBeepDistTooSmall);
        return 0;
      }
      break;
    default: break;
  }
  // With only the second amount given, the command goes on as mode 3 with that amount as its
  // single distance. The local mode stays 2, and the switch below treats both alike.
  if (mode == 2 && !firstGiven) {
    gOffsetMode = 3;
    gLineOffsetMode2 = 0;
    gLineOffsetMode3 = 1;
    gOffsetDist = gOffsetDist2;
    gOffsetDist2 = 0.0;
  }
  switch (mode) {
    case 0:
    case 4: gOffsetOptA9 = isCtlItemOn(dialog, kOdCheck9) ? 1 : 0; break;
    case 1:
      gOffsetOptB9 = isCtlItemOn(dialog, kOdCheck9) ? 1 : 0;
      gOffsetOptB10 = isCtlItemOn(dialog, kOdCheck10) ? 1 : 0;
      gOffsetOptB15 = isCtlItemOn(dialog, kOdCheck15) ? 1 : 0;
      break;
    default:
      gOffsetOptC9 = isCtlItemOn(dialog, kOdCheck9) ? 1 : 0;
      gSpreadSide = isCtlItemOn(dialog, kOdRadio14) ? 2 : 1;
      gOffsetOptC15 = isCtlItemOn(dialog, kOdCheck15) ? 1 : 0;
      break;
  }
  return 1;
}

namespace {
// Carries the outcome of offsetDlgProc to doOffsetDlgCmd.
uint8_t gOffsetAccepted = 0;
}

void offsetDlgProc(DialogPtr dialog) {
  gOffsetAccepted = 0;
  initOffsetDlg(dialog);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kOdOK) {
      if (readOffsetDlg(dialog)) {
        gOffsetAccepted = 1;
        break;
      }
      // A refused entry keeps the dialog open; readOffsetDlg has already given the reason.
      SelectDialogItemText(dialog, kOdDist, 0, 32767);
    } else if (item == kOdCancel) {
      break;
    } else if (item == kOdCheck9 || item == kOdCheck10 || item == kOdCheck15) {
      /* The dialog manager has switched the clicked box already. */
      if (item == kOdCheck9 && gOffsetMode == 2) {
        gOffsetOptC9 = isCtlItemOn(dialog, kOdCheck9) ? 1 : 0;
        showSpreadPictures(dialog);
        invalItem(dialog, kOdPict1);
        invalItem(dialog, kOdPict2);
      }
      if (item == kOdCheck10) updateOffsetChecks(dialog);
    } else if (item == kOdRadio13 || item == kOdRadio14) {
      setRadioGroup(dialog, item, 2, kaSideItems);
    }
  }
}

/* ---------------------------------------------------------------- the commands */

int moveSelEdgesByOffset(void) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!e) return 0;
  PatRec **pat = e->owner;
  if (e->curveType != kCurveSpline && isOpen(pat) && isOutlineStraight(pat)) {
    /* A straight line moves as a whole, to the right of its direction for a positive
       distance, as the builder moves an edge. */
    const double dx = e->end->pos.x - e->start->pos.x, dy = e->end->pos.y - e->start->pos.y;
    const double len = sqrt(dx * dx + dy * dy);
    if (len < 0.0001) return 0;
    // The shift is the edge's right-hand normal times the distance. For an edge from (0,0) to
    // (10,0) and a distance of 2 it is (0,-2).
    moveSelection(makeDPt(dy / len * gOffsetDist, -dx / len * gOffsetDist));
    return 1;
  }
  // The bit is saved because the offset and the disposal of the cut line can change it; it is put
  // back once the new outline stands.
  const uint8_t shown = (*pat)->status & kStatusSeamShown;
  forEachSelObj(kKindEdge, markProc);
  if (!dupPatFamily(pat)) {
    unmarkPatEdges(pat);
    return 0;
  }
  if (offsetOutlineInto((*gCurPatDoc)->firstPat, pat) < 1) {
    unmarkPatEdges(pat);
    deleteDocFirstPat();
    return 0;
  }
  /* The old outline came back as the cut line: it is no cut line of the new one. */
  disposeCutLine(pat, 0);
  (*pat)->status = (uint8_t)(((*pat)->status & ~kStatusSeamShown) | shown);
  // A split record points at edges of the outline it was made on, so it cannot outlive the
  // replacement of that outline.
  if ((*pat)->split) {
    disposePatSplit((*pat)->split);
    (*pat)->split = nullptr;
  }
  // The offset itself is finished, so its mode flags go down before the splines are reduced and
  // the pattern is updated.
  gLineOffsetMode0 = gLineOffsetMode4 = 0;
  const double tol = gSplineReduceTol;
  // The wider setting is meant for this pass alone; the shared tolerance is restored right after
  // it.
  gSplineReduceTol = 0.1;
  forEachSelObj(kKindEdge, reduceProc);
  gSplineReduceTol = tol;
  unmarkPatEdges(pat);
  if (!((*pat)->upkeep & kUpkeepHasSeam)) {
    updatePatAfterEdit(pat);
  } else {
    (*pat)->status |= kStatusSeamStale;
    updatePatAfterEdit(pat);
    // The seam is applied after the update, on the new outline. A negative result makes the
    // command fail, but the duplicate is still removed.
    if (applyPatSeam(pat, 0) < 0) {
      deleteDocFirstPat();
      return 0;
    }
  }
  deleteDocFirstPat();
  return 1;
}

int applyOffsetCmd(void) {
  // Mode 1 works through all patterns with a selected edge, while the spreads below deal with the
  // first selected edge's pattern alone.
  if (gOffsetMode == 1) return mirrorExtendSelEdges();
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!e || !gSpreadAtSplitHook) return 0;
  PatRec **pat = e->owner;
  const bool seamWanted = ((*pat)->status & kStatusSeamShown) != 0;
  // The cut line belongs to the old outline, so it comes off before the spread and is built anew
  // after a successful one.
  if (seamWanted && !dropCutLine(pat)) return 0;
  if ((*pat)->split) setRingSeamWidth((*pat)->split->ring, 0.0);
  const int ok = gSpreadAtSplitHook(pat, gOffsetMode, gOffsetOptC9, gSpreadSide);
  // Spreading both sides or the second side can leave another pattern at the head of the list; the
  // worked pattern is then brought back to the front.
  if (ok && (gOffsetOptC9 || gSpreadSide == 2) && (*gCurPatDoc)->firstPat != pat) bringPatToFront(pat);
  // Cleared before the cut line is rebuilt, so that the rebuild does not run with a spread's flags
  // raised.
  clearOffsetModes();
  if (ok && seamWanted) {
    dropCutLine(pat);
    if (refreshCutLine(pat) == 1) (*pat)->status |= kStatusSeamShown;
    refreshPatRgn(pat);
  }
  if (ok && gOffsetGradeFailed) reportOffsetGradeFailure(pat);
  return ok;
}

int32_t offsetCmdCallback(CmdArgsRec args) {
  switch (args.mode) {
    case 0: return makeOffsetSplitLine();
    case 4: return moveSelEdgesByOffset();
    // Modes 1, 2 and 3 come here; applyOffsetCmd separates them by gOffsetMode, not by args.mode,
    // so the global must still be set.
    default: return applyOffsetCmd();
  }
}

long doOffsetDlgCmd(int32_t code, int32_t mode) {
  if (!gCurPatDoc || mode < 0 || mode > 4) return 0;
  // Checked before the dialog opens, so that nobody fills it in for a command that cannot run.
  if ((mode == 2 || mode == 3) && !gSpreadAtSplitHook) {
    beepWithMessage(kBeepNotBuilt);
    return 0;
  }
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!v) return 0;
  if (!v->owner || !((*v->owner)->seamMode & kSeamFollows)) {
    doMessage(kMsgCannotChange);
    return 0;
  }
  gOffsetMode = mode;
  setModeFlags(mode);
  gDialogHelpVariant = mode - 1;
  gRedrawAfterDialog = 1;
  // Cleared here as well as in the dialog routine, so a dialog that fails to open counts as
  // cancelled.
  gOffsetAccepted = 0;
  runModalDialog(kOffsetDialogId, offsetDlgProc);
  if (!gOffsetAccepted) {
    clearOffsetModes();
    gOffsetDist = gOffsetDist2 = 0.0;
    gOffsetMode = -1;
    return 0;
  }
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  if (gOffsetMode == 1) keepPatsWithSelEdge(0, 1, 1);
  // The mode is read again from the global because the dialog may have turned mode 2 into mode 3.
  long r = doRegisteredCmdMode(code, kFormUsual, gOffsetMode);
  if (!r) beepWithMessage(kBeepCmdFailed);
  clearOffsetModes();
  gOffsetMode = -1;
  return r;
}
