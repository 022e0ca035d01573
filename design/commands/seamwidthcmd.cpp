/*
 * seamwidthcmd.cpp: dialogs 411 and 431 and commands 59 and 61 (see seamwidthcmd.h).
 */
#include "design/commands/seamwidthcmd.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/pickradius.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/util/numbertext.h"
#include "shell/windows/scrollbars.h"


// Runs two modal seam dialogs and carries out what they were told. Each do...Cmd function looks at
// the selection, opens its dialog and, if the dialog reports a change, hands a command code to
// doRegisteredCmdMode. The dialogs leave their answers in the globals below, and the apply
// functions take their input from there, since their callbacks ignore the arguments. The globals
// must therefore be filled before a command code is run. Edge widths are held in model units and
// are scaled by gPickRadius only where they meet the dialog text.
double gEdgeSeamWidth = 0.0, gEdgeSecondWidth = 0.0, gEdgeStartWidth = 0.0;
uint8_t gEdgeSeamInside = 0, gMirrorCornerSeam = 0, gEdgeSeamChanged = 0;

// This stays set after the dialog closes, because applyPatSeamSettings reads the pattern from here
// and gets no argument for it.
PatRec **gPatSeamPat = nullptr;
uint8_t gPatSeamOn = 0, gPatSeamOutlineIsCut = 0, gPatSeamChanged = 0;

namespace {

constexpr short kPromptList = 1005;
constexpr short kQuestionStyle = 4;
const short kaCutItems[2] = {kPsOutlineIsCut, kPsOutlineIsSew};

bool seamOn(PatRec **pat) { return ((*pat)->seamMode & kSeamFollows) != 0; }
bool onMirror(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }
bool bothOnMirror(const EdgeRec *e) { return onMirror(e->start) && onMirror(e->end); }
// Without a current document the answer is false, so the unit labels fall back to centimetres.
bool isImperial(void) { return gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial; }

// Division by gPickRadius turns model units into the dialog's length: with a radius of 5, a width
// of 7.5 is shown as 1.5. readEdgeSeamWidthDlg multiplies by the same factor, so the two must
// change together.
void lengthText(double modelUnits, StringPtr t) { inchesToText(modelUnits / gPickRadius, t, 22); }

void drawLineItem(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

void drawFrameItem(DialogPtr dialog, short item) {
  short type;
  Handle h;
  Rect r;
  GetDialogItem(dialog, item, &type, &h, &r);
  FrameRect(&r);
}

// These wrappers give the walk over selected objects the untyped callback it calls. The result of
// setEdgeProc matters, since applyEdgeSeamWidth derives its changed flag from the walk.
int setEdgeProc(void *obj) { return setEdgeSeamWidth((EdgeRec *)obj); }
int markRebuildProc(void *obj) { return markPatSeamRebuild((VertexRec *)obj); }
int selectOwnerProc(void *obj) {
  selectPatOfVertex((VertexRec *)obj);
  return 0;
}

}  // namespace

/* ---------------------------------------------------------------- dialog 411 */

int selHasOpenOrSplitPat(void) {
  if (!gCurPatDoc) return 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p) || !patHasSelectedVertex(p, 1)) continue;
    if (((*p)->attrs & kAttrOpen) || patHasSplit(p)) return 1;
  }
  return 0;
}

// Compares every further selected edge with the first one. With ring widths 5, 5 and 7.5 the third
// edge ends the scan, width becomes 0 and the user is asked whether to go on; only answer 1 does.
int collectEdgeSeamWidth(void) {
  EdgeRec *first = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!first) return 0;
  if (!seamOn(first->owner)) {
    doMessage(kMsgNoSeamAllowance);
    return 0;
  }
  double width = first->ringSeamWidth;
  double second = first->seamWidth;
  bool disagree = false;
  for (EdgeRec *e = nextEdge(first, nullptr); e; e = nextEdge(e, nullptr)) {
    // Edges with both ends on the mirror line are passed over, as setEdgeSeamWidth refuses them as
    // well.
    if (!isEdgeSelected(e, 1) || !isEdgeVisible(e) || bothOnMirror(e)) continue;
    if (!seamOn(e->owner)) {
      doMessage(kMsgNoSeamAllowance);
      return 0;
    }
    // Once the marker is stored, further edges differ from it too and only store it again, so a
    // mixed state lasts to the end of the scan.
    if (e->seamWidth != second) second = kMixedSecondWidth;
    if (e->ringSeamWidth != width) {
      disagree = true;
      width = 0.0;
      break;
    }
  }
  if (disagree && askByIndex(kQuestionMixedWidths, kQuestionStyle) != 1) return 0;
  gEdgeSecondWidth = second;
  gEdgeStartWidth = width;
  // A mixed or zero width offers the default instead, while gEdgeStartWidth stays 0. Accepting a
  // nonzero default unchanged thus still counts as a change.
  gEdgeSeamWidth = width == 0.0 ? gPickRadius * gDefaultSeamWidth : width;
  gEdgeSeamInside = 0;
  return 1;
}

void initEdgeSeamWidthDlg(DialogPtr dialog, double secondWidth) {
  Str255 t;
  lengthText(gEdgeSeamWidth, t);
  setItemText(dialog, kSwWidth, t);
  SelectDialogItemText(dialog, kSwWidth, 0, 32767);
  // The marker has to be caught before the conversion, or 32767 would be shown as a real length.
  if (secondWidth == kMixedSecondWidth) GetIndString(t, kPromptList, kTextMixed);
  else lengthText(secondWidth, t);
  setItemText(dialog, kSwSecond, t);
  setItemReadOnly(dialog, kSwSecond, true);
  const short unit = isImperial() ? kTextUnitIn : kTextUnitCm;
  setItemIndString(dialog, kSwUnit1, kPromptList, unit);
  setItemIndString(dialog, kSwUnit2, kPromptList, unit);
  // With an open or split pattern in the selection the inside option cannot be chosen at all.
  if (selHasOpenOrSplitPat()) enableCtlItem(dialog, kSwInside, false);
  else setCtlItemValue(dialog, kSwInside, 0);
}

int readEdgeSeamWidthDlg(DialogPtr dialog) {
  double w = 0.0;
  if (!getItemReal(dialog, kSwWidth, parseLengthText, true, true, &w)) {
    beepWithMessage(kBeepWidthUnreadable);
    return 0;
  }
  // The test is made in dialog units, before scaling. A magnitude below kSeamWidthTol counts as
  // zero and passes, so a seam can be taken away; 0.05 is refused if it reaches the tolerance, and
  // so is 0.1 itself.
  if (fabs(w) >= kSeamWidthTol && fabs(w) <= 0.1) {
    beepWithMessage(kBeepTooSmall);
    return 0;
  }
  gEdgeSeamWidth = w * gPickRadius;
  gEdgeSeamInside = isCtlItemOn(dialog, kSwInside) ? 1 : 0;
  // Mixed second widths count as a change even when the typed width equals the starting one, so OK
  // still runs the command.
  gEdgeSeamChanged = gEdgeSeamWidth != gEdgeStartWidth || gEdgeSecondWidth == kMixedSecondWidth;
  return 1;
}

void edgeSeamWidthDlgProc(DialogPtr dialog) {
  initEdgeSeamWidthDlg(dialog, gEdgeSecondWidth);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kSwOK) {
      if (readEdgeSeamWidthDlg(dialog)) break;
      // The refused text is selected again so that typing replaces it.
      SelectDialogItemText(dialog, kSwWidth, 0, 32767);
    } else if (item == kSwCancel) {
      gEdgeSeamChanged = 0;
      break;
    }
    /* A click on the inside option has turned it over already: the dialog does that itself. */
  }
}

int markPatSeamRebuild(VertexRec *v) {
  if (v->flags & kVFlagSplitLine) return 0;
  PatRec **pat = v->owner;
  if (!pat) return 0;
  // Only a pattern that has a seam, is not exchanged and is already stale gets the mark.
  if (!((*pat)->upkeep & kUpkeepHasSeam) || ((*pat)->seamMode & kSeamExchanged) ||
      !((*pat)->status & kStatusSeamStale))
    return 0;
  (*pat)->seamMode |= kSeamCmdMark;
  return 1;
}

int setEdgeSeamWidth(EdgeRec *edge) {
  if (bothOnMirror(edge)) return 0;
  PatRec **pat = edge->owner;
  const double w = gEdgeSeamWidth;
  const bool negative = ((*pat)->upkeep & kUpkeepNegSeam) != 0;
  // The sign is checked only against a pattern that already has a seam. On a pattern without one,
  // the first edge set to -5 raises both flags below, and the next edge with -5 then passes. Zero
  // passes with either sign.
  if (((*pat)->upkeep & kUpkeepHasSeam) && ((w < 0.0 && !negative) || (w > 0.0 && negative))) {
    beepWithMessage(kBeepWidthSign);
    return 0;
  }
  if (fabs(w) >= kSeamWidthTol) (*pat)->upkeep |= kUpkeepHasSeam;
  if (w < 0.0) (*pat)->upkeep |= kUpkeepNegSeam;
  else (*pat)->upkeep &= (uint8_t)~kUpkeepNegSeam;
  /* The width is measured from the outline, which stays where it is: to the outside of a sew
     line, to the inside of a cut line (the inside option made the outline the cut line). */
  if (gMirrorCornerSeam || fabs(edge->ringSeamWidth - w) >= kSeamWidthTol) {
    edge->ringSeamWidth = w;
    // ringSeamWidth is the requested width and seamWidth the other one kept on the edge; the
    // pattern goes stale only while they differ.
    if (edge->ringSeamWidth != edge->seamWidth) (*pat)->status |= kStatusSeamStale;
    return 1;
  }
  return 0;
}

int32_t applyEdgeSeamWidth(void) {
  if (!gCurPatDoc) return 0;
  /* The inside option says the outline is the cut line, else it is the sew line. */
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  setOutlineRoleOfSelected(gEdgeSeamInside);
  // This walk must come before the widths are set: setEdgeSeamWidth raises kStatusSeamStale
  // itself, and a later walk would also mark patterns that were up to date until now.
  forEachSelObj(kKindVertex, markRebuildProc);
  const int changed = forEachSelObj(kKindEdge, setEdgeProc) ? 1 : 0;
  if (changed) {
    // applySeamToSelected is given no pattern, so the owners of the selected vertices are selected
    // for it first.
    forEachSelObj(kKindVertex, selectOwnerProc);
    applySeamToSelected(1);
  }
  gEraseOnUpdateHook();
  return changed;
}

int32_t applyEdgeSeamWidthCallback(CmdArgsRec) { return applyEdgeSeamWidth(); }

long doEdgeSeamWidthCmd(void) {
  if (!gCurPatDoc) return 0;
  deselectAttachmentsOfSel();
  invalSelSummary();
  if (!collectEdgeSeamWidth()) return 0;
  HiliteMenu(0);
  gEdgeSeamChanged = 0;
  runModalDialog(kSeamWidthDialogId, edgeSeamWidthDlgProc);
  if (!gEdgeSeamChanged) return 0;
  gEdgeSeamChanged = 0;
  return doRegisteredCmdMode(kCodeEdgeSeamWidth, kFormUsual, 0);
}

/* ---------------------------------------------------------------- dialog 431 */

void initPatSeamDlg(DialogPtr dialog) {
  PatRec **pat = gPatSeamPat;
  setCtlItemValue(dialog, kPsSeamOn, seamOn(pat) ? 1 : 0);
  setRadioGroup(dialog, ((*pat)->seamMode & kSeamExchanged) ? kPsOutlineIsCut : kPsOutlineIsSew, 2,
                kaCutItems);
  // The drawing procedures are installed before the window is shown, so the first drawing already
  // has them.
  SetDialogItemProc(dialog, kPsLine, drawLineItem);
  SetDialogItemProc(dialog, kPsFrame, drawFrameItem);
}

int readPatSeamDlg(DialogPtr dialog, PatRec **pat) {
  gPatSeamOn = isCtlItemOn(dialog, kPsSeamOn) ? 1 : 0;
  gPatSeamOutlineIsCut = isCtlItemOn(dialog, kPsOutlineIsCut) ? 1 : 0;
  // Both switches are compared with the pattern as it is now, so OK without a real change runs no
  // command.
  gPatSeamChanged = gPatSeamOn != (seamOn(pat) ? 1 : 0) ||
                    gPatSeamOutlineIsCut != (((*pat)->seamMode & kSeamExchanged) ? 1 : 0);
  return 1;
}

void patSeamDlgProc(DialogPtr dialog) {
  initPatSeamDlg(dialog);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kPsOK) {
      readPatSeamDlg(dialog, gPatSeamPat);
      break;
    }
    if (item == kPsCancel) {
      gPatSeamChanged = 0;
      break;
    }
    /* The seam check box turns over by itself when clicked. */
    if (item == kPsOutlineIsCut || item == kPsOutlineIsSew) setRadioGroup(dialog, item, 2, kaCutItems);
  }
}

int32_t applyPatSeamSettings(void) {
  PatRec **pat = gPatSeamPat;
  if (!pat) return 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  /* The seam switch first, with the outline's role as it is; then the role, which leaves the
     outline where it lies and builds the other line from it. */
  int r = setSeamModeWithCopies(pat, gPatSeamOn, ((*pat)->seamMode & kSeamExchanged) != 0);
  // Either step alone is enough to report a change.
  if (setOutlineRoleWithCopies(pat, gPatSeamOutlineIsCut)) r = 1;
  selectPat(pat, 1);
  gEraseOnUpdateHook();
  return r;
}

int32_t applyPatSeamSettingsCallback(CmdArgsRec) { return applyPatSeamSettings(); }

long doPatSeamSettingsCmd(void) {
  if (!gCurPatDoc) return 0;
  PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
  if (!pat) return 0;
  // A linked copy that has no parent is edited itself.
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) pat = (*pat)->parent;
  gPatSeamPat = pat;
  gPatSeamChanged = 0;
  runModalDialog(kPatSeamDialogId, patSeamDlgProc);
  long r = 0;
  if (gPatSeamChanged)
    r = doRegisteredCmdMode(kCodePatSeamSettings, kFormUsual, 0);
  gPatSeamChanged = 0;
  return r;
}
