/*
 * nestshift.cpp: the nest shift of graded sizes (see nestshift.h).
 */
#include "design/commands/nestshift.h"

#include <math.h>

#include <initializer_list>

#include "design/commands/gradedrefresh.h"
#include "design/commands/links.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/gradeops.h"
#include "patmodel/grule.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/menus.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "shell/windows/docwindows.h"

// Spreads the graded sizes of the selected patterns by two amounts typed in a dialog. The dialog
// writes them into globals, which makeNestShiftRule reads when it gives a temporary vertex its
// grade rules; makeVertexGradeOrigin then anchors the pattern's grading at that vertex.
// doShiftNestCmd runs the dialog, shifts each selected pattern and, if one changed, rebuilds the
// graded outlines in a second pass.
double gNestShiftX = 0.0;
double gNestShiftY = 0.0;
int gNestShiftAccepted = 0;

namespace {

constexpr double kNoShift = 0.0001;
constexpr short kNestShiftDialogId = 412;
constexpr short kGradingMenuId = 1006;
constexpr short kNestShiftItem = 4;

int32_t docGradeMode(void) { return (*(*gCurPatDoc)->state)->gradeMode; }

// Returns the address of the slot, so the same choice serves for storing a rule and for reading it
// back. A set other than the two alternatives means gRule.
GRuleRec ***setSlot(VertexRec *v, int32_t set) {
  if (set == kGRuleSet1) return &v->gRuleAlt1;
  if (set == kGRuleSet2) return &v->gRuleAlt2;
  return &v->gRule;
}

// Gathers the result across forEachSelObj, so it must be cleared before each pass.
int sChanged = 0;
int shiftSelPat(void *o) {
  if (shiftPatNest((PatRec **)o)) sChanged = 1;
  return 1;
}
int rebuildSelPat(void *o) {
  rebuildPatGradedBounds((PatRec **)o);
  return 1;
}

void drawLine(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

/* The first of the two shift fields whose text is no number, 0 when both are. */
short firstNonNumberField(DialogPtr dialog) {
  for (short item : {(short)kNsX, (short)kNsY}) {
    double v = 0.0;
    if (!getItemReal(dialog, item, nullptr, true, true, &v)) return item;
  }
  return 0;
}

}  // namespace

int makeNestShiftRule(PatRec **pat, VertexRec *v, int32_t set) {
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizesForMode(pat, &count, &base, &names, set);
  if (count <= 0) return 0;
  GRuleRec **rule = newGRule(base, count);
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  for (int32_t i = 0; i < count; i++) {
    // Only explicit sizes other than the base are set here, and interpolation carries the step on
    // to the rest. With base 2 of five sizes and an X shift of 1, size 1 gets 1, size 0 gets 2,
    // and sizes 3 and 4 get -1 and -2.
    if (i == base || !r->isExplicit[i]) continue;
    r->deltas[i] = makeDPt(gNestShiftX, gNestShiftY);
  }
  interpolateGRule(rule);
  *setSlot(v, set) = rule;
  return 1;
}

int shiftPatNest(PatRec **pat) {
  if (pat == nullptr) return 0;
  // Both parts must be negligible; a shift along one axis alone is carried out.
  if (fabs(gNestShiftX) < kNoShift && fabs(gNestShiftY) < kNoShift) return 0;
  VertexRec *temp = newVertex(makeDPt(0, 0), kVertexCorner);
  if (temp == nullptr) return 0;
  int ok = 1;
  if (((*pat)->upkeep & kUpkeepAltSets) == 0) {
    ok = makeNestShiftRule(pat, temp, kGRuleSetCurrent);
  } else {
    const int32_t mode = docGradeMode();
    // In mode 0 each of the three sets needs its own rule, since their sizes may differ; in
    // another mode only the set in use is made.
    if (mode == 0) {
      ok = makeNestShiftRule(pat, temp, kGRuleSet1) && makeNestShiftRule(pat, temp, kGRuleSet2) &&
           makeNestShiftRule(pat, temp, kGRuleSetCurrent);
    } else {
      ok = makeNestShiftRule(pat, temp, mode);
      if (ok) temp->gRule = *setSlot(temp, mode);  /* shared: the set in use is current */
    }
  }
  // The temporary vertex is disposed of whether or not its rules could be made, and the pattern is
  // left alone if they could not.
  const int changed = ok ? makeVertexGradeOrigin(pat, temp) : 0;
  disposeVertex(temp);
  return changed;
}

void fillNestShiftDialog(DialogPtr dialog) {
  HideDialogItem(dialog, kNsUnitX);
  HideDialogItem(dialog, kNsUnitY);
  HideDialogItem(dialog, kNsCheck10);
  HideDialogItem(dialog, kNsCheck12);
  SetDialogItemProc(dialog, kNsLine, drawLine);
  // The title is the menu item's own text, with trailing dots cut off by lowering the length byte;
  // without the menu it stays empty.
  Str255 title;
  title[0] = 0;
  if (MenuHandle menu = GetMenuHandle(kGradingMenuId)) GetMenuItemText(menu, kNestShiftItem, title);
  while (title[0] > 0 && title[title[0]] == '.') title[0]--;
  setItemText(dialog, kNsTitle, title);
  setItemIndString(dialog, kNsLabelX, 1005, kPromptNestShiftX);
  setItemIndString(dialog, kNsLabelY, 1005, kPromptNestShiftY);
  Str255 t;
  realToText1(gNestShiftX, t);
  setItemText(dialog, kNsX, t);
  realToText1(gNestShiftY, t);
  setItemText(dialog, kNsY, t);
  SelectDialogItemText(dialog, kNsX, 0, 32767);
}

// Called only after firstNonNumberField has accepted both fields, so the globals never take half
// of a bad entry.
void readNestShiftDialog(DialogPtr dialog) {
  Str255 t;
  getItemText(dialog, kNsX, t);
  textToReal(t, &gNestShiftX);
  getItemText(dialog, kNsY, t);
  textToReal(t, &gNestShiftY);
}

void nestShiftDialogProc(DialogPtr dialog) {
  fillNestShiftDialog(dialog);
  showDialogWindow(dialog);
  gNestShiftAccepted = 0;
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kNsOK) {
      /* A shift that is no number is refused with its explanation, and its field is selected
         for typing it again. */
      const short bad = firstNonNumberField(dialog);
      if (bad != 0) {
        beepWithMessage(kBeepBadNestShift);
        doBeepMessage(kBeepBadNestShift);
        SelectDialogItemText(dialog, bad, 0, 32767);
        continue;
      }
      readNestShiftDialog(dialog);
      gNestShiftAccepted = 1;
      break;
    }
    // Cancel leaves the last shift as it was, because the globals are written only on the OK path.
    if (item == kNsCancel) break;
  }
}

int32_t doShiftNestCmd(void) {
  traceCmd("doShiftNestCmd", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  // Selected dependents are exchanged for the patterns that own them, since the passes below visit
  // selected patterns only.
  selectOwnersOfSelDependents();
  redrawSelectedObjects();
  deselectDependents(1);
  gDialogPage = kNestShiftHelpVariant;
  runModalDialog(kNestShiftDialogId, nestShiftDialogProc);
  gDialogPage = -1;
  if (!gNestShiftAccepted) return 0;
  sChanged = 0;
  forEachSelObj(kKindPat, shiftSelPat);
  if (!sChanged) return 0;
  forEachSelObj(kKindPat, rebuildSelPat);
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
  return 1;
}
