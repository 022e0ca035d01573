/*
 * mrkoutputdlg.cpp: the marker's output settings dialog (404).
 */
#include "marker/app/dialogs/mrkoutputdlg.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/prefs/prefsfields.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrkoutput.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

// Shows the current marker's output record in a modal dialog, keeps dependent items in step while
// it is open, and writes the record back on OK. doOutputSettings obtains the record, the dialog
// procedure fills the items and loops over hits, and the read step checks every number before its
// first store. The radio helpers share the choices noted in gChosen and gChosenFactor, which must
// be noted before clicks are handled. Stores compare before they write, so this flag tells whether
// the record differs.
int32_t gOutputChanged = 0;
// Set when the dialog closes with a different split mark margin and the marker has a visible split
// line; doOutputSettings then redraws the content.
uint8_t gRedrawAfterOutput = 0;

namespace {

constexpr double kTol = 0.0001;
// Divides markerLength to give centimetres, so 1000 stands for 200 cm. fabricWidth has a scale of
// its own and is divided by 10 in factorBase.
constexpr double kUnitsPerCm = 5.0;

enum {
  kOK = 1, kCancel = 2, kNum13 = 13, kMetricRadio = 14, kInchRadio = 15, kLengthFactor = 17,
  kLengthUnit = 18, kWidthFactor = 25, kWidthUnit = 26, kModeABox = 28, kNum29 = 29, kNum59 = 59,
  kNum60 = 60, kNum64 = 64, kModeBBox = 70, kModeBAlt = 72, kModeB = 73, kModeAAlt = 74,
  kModeA = 75, kText76 = 76, kPercentRadio = 83, kLengthRadio = 84, kProportional = 85,
  kNum89 = 89, kUnitName = 90
};
/* The check boxes and the plot options they switch. */
struct OptionItem {
  short item;
  // A pointer to member lets one loop show the options and another store them, with no code for a
  // single box.
  uint8_t MrkPlotOptions::*field;
};
const OptionItem kOptionItems[] = {
    {8, &MrkPlotOptions::plotNotches},         {9, &MrkPlotOptions::plotThreePointMarkOpt},
    {78, &MrkPlotOptions::plotPieceXY},        {79, &MrkPlotOptions::plotMarkedElementsExtra},
    {27, &MrkPlotOptions::plotDashedElements}, {10, &MrkPlotOptions::plotSymbols},
    {6, &MrkPlotOptions::plotSizeName},        {7, &MrkPlotOptions::plotPieceTextOpt},
    {5, &MrkPlotOptions::plotGarmentName},     {19, &MrkPlotOptions::plotGarmentText2Opt},
    {20, &MrkPlotOptions::plotMarkerName},     {21, &MrkPlotOptions::plotMarkerText1Opt},
    {23, &MrkPlotOptions::plotBundleNumber},   {11, &MrkPlotOptions::plotGuideLinesOpt},
    {22, &MrkPlotOptions::plotInternalRingsOpt}, {77, &MrkPlotOptions::plotMarkedElements},
    {86, &MrkPlotOptions::splitMarkSide},      {31, &MrkPlotOptions::plotFabricEdges},
    {32, &MrkPlotOptions::freeTextOn},         {81, &MrkPlotOptions::pageNumbers}};
// These hold a length whatever the factor mode, so a unit change converts them without a test. The
// two factor items are left out because they may hold percentages.
const short kLengthItems[] = {kNum13, kNum29, kNum59, kNum64, kNum60, kNum89};
const short kFrameItems[] = {80, 66, 67, 68, 69};
const short kUserFrames[] = {66, 67, 68, 69};

/* The three-way groups: the items of the values 1, 2 and 3. */
const short kGroup49[] = {49, 51, 50};
// Position decides the stored value: 1 lights item 57, 2 lights 55 and 3 lights 56. Reordering an
// array changes what existing records show.
const short kGroup55[] = {57, 55, 56};
const short kGroup52[] = {54, 52, 53};
const short kGroup34[] = {34, 35, 36};
// Shows choiceAFlag, which is 0 or 1, so the value is shifted by one: 0 lights item 61 and 1
// lights 62.
const short kGroup61[] = {61, 62};
const short kGroupUnits[] = {kMetricRadio, kInchRadio};
const short kGroupFactors[] = {kPercentRadio, kLengthRadio};
const short kGroupModeA[] = {kModeAAlt, kModeA};
const short kGroupModeB[] = {kModeBAlt, kModeB};

struct RadioGroup {
  const short *items;
  short count;
};
// The factor group stays out of this table because its choice may change only after the two factor
// texts have been converted.
const RadioGroup kGroups[] = {{kGroup49, 3}, {kGroup55, 3}, {kGroup52, 3}, {kGroup34, 3},
                              {kGroup61, 2}, {kGroupUnits, 2}, {kGroupModeA, 2}, {kGroupModeB, 2}};

double gOpening89 = 0.0;


MrkOutputRec *rec(void) {
  MrkOutputRec **h = markerOutputRec(gCurMarker);
  return h ? *h : nullptr;
}
/* The plot options behind the record; nil when they are not made (the items then keep what
   the dialog shows and store nothing). */
MrkPlotOptions *options(void) { return plotOptionsOf((PlotConfig **)markerOutputRec(gCurMarker)); }

// The unit is taken from the radio button, not from the record, because typed numbers are in the
// unit now on screen while the record keeps the old one until OK.
bool dialogMetric(DialogPtr dialog) { return isCtlItemOn(dialog, kMetricRadio); }
bool percentMode(DialogPtr dialog) { return isCtlItemOn(dialog, kPercentRadio); }

// A value outside 1 to count leaves the group's buttons as they are.
void setGroupChoice(DialogPtr dialog, const short *items, short count, int32_t value) {
  if (value >= 1 && value <= count) setRadioGroup(dialog, items[value - 1], count, items);
}
// The inverse of setGroupChoice: the position of the first lit button counted from 1, or 0 when
// none is lit.
int32_t groupChoice(DialogPtr dialog, const short *items, short count) {
  for (short i = 0; i < count; i++)
    if (isCtlItemOn(dialog, items[i])) return i + 1;
  return 0;
}

/* The button chosen in each group of kGroups and in the factor group. The dialog turns off every
   radio button of the run a clicked one stands in, which spans several groups here, so the
   groups are set again from this after each click. */
short gChosen[sizeof kGroups / sizeof kGroups[0]];
// Holds the factor mode whose numbers the items now contain. A refused switch leaves it alone, so
// the old button can be lit again.
short gChosenFactor = kPercentRadio;

// Reads the buttons as they stand, so it must run after they have been set by code. A group with
// no lit button is noted as its first item, and the next applyRadioGroups lights that one.
void noteRadioGroups(DialogPtr dialog) {
  for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; g++) {
    gChosen[g] = kGroups[g].items[0];
    for (short i = 0; i < kGroups[g].count; i++)
      if (isCtlItemOn(dialog, kGroups[g].items[i])) gChosen[g] = kGroups[g].items[i];
  }
  gChosenFactor = isCtlItemOn(dialog, kLengthRadio) ? kLengthRadio : kPercentRadio;
}

void applyRadioGroups(DialogPtr dialog) {
  for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; g++)
    setRadioGroup(dialog, gChosen[g], kGroups[g].count, kGroups[g].items);
  setRadioGroup(dialog, gChosenFactor, 2, kGroupFactors);
}

// The box stands for either flag being set, and the radios tell which. If both flags are set, main
// wins; if neither is, the radios are hidden.
void showModePair(DialogPtr dialog, short box, short radioMain, short radioAlt, uint8_t main, uint8_t alt) {
  if (!main && !alt) {
    setCtlItemValue(dialog, box, 0);
    HideDialogItem(dialog, radioMain);
    HideDialogItem(dialog, radioAlt);
    return;
  }
  setCtlItemValue(dialog, box, 1);
  setCtlItemValue(dialog, radioMain, main ? 1 : 0);
  setCtlItemValue(dialog, radioAlt, main ? 0 : 1);
}

// At most one flag comes back as 1. A box that is on without its main radio counts as the
// alternative, and a box that is off clears both, whatever the hidden radios hold.
void readModePair(DialogPtr dialog, short box, short radioMain, uint8_t *main, uint8_t *alt) {
  const bool on = isCtlItemOn(dialog, box);
  *main = on && isCtlItemOn(dialog, radioMain) ? 1 : 0;
  *alt = on && !*main ? 1 : 0;
}

/* The box was clicked (the dialog flips it): on shows its radios with radioOn chosen. */
void toggleModePair(DialogPtr dialog, short box, short radioOn, short radioOff) {
  if (isCtlItemOn(dialog, box)) {
    ShowDialogItem(dialog, radioOn);
    ShowDialogItem(dialog, radioOff);
    setCtlItemValue(dialog, radioOn, 1);
    setCtlItemValue(dialog, radioOff, 0);
    // The radios were just set by code, so the noted choices are stale; without this, the next
    // radio click would bring back the earlier button.
    noteRadioGroups(dialog);
  } else {
    HideDialogItem(dialog, radioOn);
    HideDialogItem(dialog, radioOff);
  }
}

/* A text that reads as a number that is not empty, 0 or negative. */
bool positiveItem(DialogPtr dialog, short item, double *value) {
  return getItemReal(dialog, item, nullptr, false, false, value) != 0;
}

void setPText(unsigned char *out, double value) { realToText1(value, out); }

/* The unit radio changed: the lengths shown follow it. */
void convertShownLengths(DialogPtr dialog, bool toMetric) {
  auto convert = [&](short item) {
    double v = 0.0;
    // A text that does not read as a number stays as typed. Converted values are shown with one
    // decimal, so 10.0 cm becomes 3.9 inches, and 3.9 inches becomes 9.9 cm.
    if (!getItemReal(dialog, item, nullptr, true, true, &v)) return;
    setItemNumber(dialog, item, toMetric ? v * 2.54 : v / 2.54);
  };
  for (short item : kLengthItems) convert(item);
  // Percentages do not depend on the unit; only factors shown as lengths are converted.
  if (!percentMode(dialog)) {
    convert(kLengthFactor);
    convert(kWidthFactor);
  }
}

/* With proportional factors, the other factor item follows the one typed in. */
void followTypedFactor(DialogPtr dialog, short item) {
  const short other = item == kLengthFactor ? kWidthFactor : kLengthFactor;
  // Equal percentages mean equal factors, so the text is copied as it stands, even while it is
  // half typed.
  if (percentMode(dialog)) {
    Str255 text;
    getItemText(dialog, item, text);
    setItemText(dialog, other, text);
    return;
  }
  // The typed length becomes a factor in its own direction, which is then applied to the other
  // one. With a marker 200 cm long and 150 cm wide, typing 100 as the length gives 0.5 and shows
  // 75.0 as the width. An empty or zero text, or a missing base, leaves the other item alone.
  double typed = 0.0, factor = 1.0, length = 0.0;
  if (!positiveItem(dialog, item, &typed)) return;
  const bool metric = dialogMetric(dialog);
  if (!lengthToFactor(typed, item == kLengthFactor ? kFactorAlong : kFactorAcross, metric, &factor)) return;
  factorToLength(factor, item == kLengthFactor ? kFactorAcross : kFactorAlong, metric, &length);
  setItemNumber(dialog, other, length);
}

/* textsToFactors on items 17 and 25 in the dialog's unit. */
void factorsFromItems(DialogPtr dialog, bool proportional, double *len, double *wid, double *lf,
                      double *wf) {
  Str255 lt, wt;
  getItemText(dialog, kLengthFactor, lt);
  getItemText(dialog, kWidthFactor, wt);
  textsToFactors(lt, wt, dialogMetric(dialog), proportional, len, wid, lf, wf);
}

void switchFactorMode(DialogPtr dialog, short item) {
  // A click on the mode already in force only repairs the buttons; converting again would treat
  // lengths as percentages or the reverse.
  if (gChosenFactor == item) return applyRadioGroups(dialog);
  // Puts the old mode's button back first, so each refusal below can simply return. The new button
  // is lit once the texts have been converted.
  applyRadioGroups(dialog);
  double a = 0.0, b = 0.0;
  if (!positiveItem(dialog, kLengthFactor, &a) || !positiveItem(dialog, kWidthFactor, &b)) {
    SysBeep(1);
    return;
  }
  const bool metric = dialogMetric(dialog);
  if (item == kLengthRadio) {
    /* Lengths stand for factors only against a marker that has a length and a width. */
    if (factorBase(kFactorAlong) < kTol || factorBase(kFactorAcross) < kTol) {
      SysBeep(1);
      return;
    }
    // Percentages become lengths of the marker: 50 against a length of 200 cm shows 100 cm, or its
    // value in inches.
    Str255 lt, wt;
    factorsToTexts(a / 100.0, b / 100.0, metric, lt, wt);
    setItemText(dialog, kLengthFactor, lt);
    setItemText(dialog, kWidthFactor, wt);
    gChosenFactor = kLengthRadio;
    setRadioGroup(dialog, kLengthRadio, 2, kGroupFactors);
    setOutputUnitLabels(dialog, false, metric);
    return;
  }
  // The way back: 80 cm against 200 cm gives 0.4 and shows 40.0. Proportional is passed as false
  // so that the width is read from its own item.
  double len = 0, wid = 0, lf = 1.0, wf = 1.0;
  factorsFromItems(dialog, false, &len, &wid, &lf, &wf);
  setItemNumber(dialog, kLengthFactor, lf * 100.0);
  setItemNumber(dialog, kWidthFactor, wf * 100.0);
  gChosenFactor = kPercentRadio;
  setRadioGroup(dialog, kPercentRadio, 2, kGroupFactors);
  setOutputUnitLabels(dialog, true, metric);
}

void toggleProportional(DialogPtr dialog) {
  double v = 0.0;
  if (!getItemReal(dialog, kLengthFactor, nullptr, true, true, &v)) {
    /* Refused: the box keeps its state. */
    setCtlItemValue(dialog, kProportional, isCtlItemOn(dialog, kProportional) ? 0 : 1);
    SysBeep(1);
    return;
  }
  // Switching the box off changes no number; switching it on makes the width follow the length at
  // once.
  if (!isCtlItemOn(dialog, kProportional)) return;
  if (percentMode(dialog)) {
    Str255 text;
    getItemText(dialog, kLengthFactor, text);
    setItemText(dialog, kWidthFactor, text);
    return;
  }
  // With proportional true the width text is ignored, and wid comes back as the marker's width
  // times the length factor, in centimetres.
  double len = 0, wid = 0, lf = 1.0, wf = 1.0;
  factorsFromItems(dialog, true, &len, &wid, &lf, &wf);
  setItemNumber(dialog, kWidthFactor, cmToShown(wid, dialogMetric(dialog)));
}

// The comparison is exact. A stored 12.34 cm is shown as 12.3, so OK stores 12.3 and counts as a
// change.
void storeDouble(double &field, double value) {
  if (field != value) {
    field = value;
    gOutputChanged = 1;
  }
}
// The same change tracking for flags and choices. Callers name T where the value is an int
// expression, since it could not be deduced from two different types.
template <typename T>
void storeValue(T &field, T value) {
  if (field != value) {
    field = value;
    gOutputChanged = 1;
  }
}

}  // namespace

/* ---------------------------------------------------------------- factors */

double factorBase(int direction) {
  MrkDoc **doc = gCurMarker;
  // Either direction needs both the params and the options. The result 0 means there is no base,
  // and callers that divide by it test for that first.
  if (!doc || !(*doc)->params || !(*doc)->options) return 0.0;
  if (direction == kFactorAlong) return (*(*doc)->options)->markerLength / kUnitsPerCm;
  // The width comes out a hair short: a fabricWidth of 1500 gives 149.99999 cm, which the
  // tolerance in textsToFactors absorbs.
  return ((*(*doc)->params)->fabricWidth - kTol) / 10.0;
}

int lengthToFactor(double length, int direction, bool metric, double *factor) {
  // The factor is the length in centimetres over the marker's own: 50 inches is 127 cm, which
  // against 254 cm gives 0.5. Without a base the factor is 1 and the result 0, so callers can
  // refuse.
  const double base = factorBase(direction);
  if (fabs(base) < kTol) {
    *factor = 1.0;
    return 0;
  }
  *factor = shownToCm(length, metric) / base;
  return 1;
}

void factorToLength(double factor, int direction, bool metric, double *length) {
  *length = cmToShown(factor * factorBase(direction), metric);
}

void factorsToTexts(double lengthFactor, double widthFactor, bool metric, unsigned char *lengthText,
                    unsigned char *widthText) {
  // A factor within 0.0001 of 1 shows the base itself, so an unscaled marker shows its own length
  // and width.
  auto text = [&](double factor, int direction, unsigned char *out) {
    const double base = factorBase(direction);
    const double cm = fabs(factor - 1.0) < kTol ? base : factor * base;
    setPText(out, cmToShown(cm, metric));
  };
  text(lengthFactor, kFactorAlong, lengthText);
  text(widthFactor, kFactorAcross, widthText);
}

int textsToFactors(const unsigned char *lengthText, const unsigned char *widthText, bool metric,
                   bool proportional, double *length, double *width, double *lengthFactor,
                   double *widthFactor) {
  // A length within 0.0001 cm of the base gives exactly 1. Typing 150 against a base of 149.99999
  // therefore counts as unscaled instead of leaving a factor slightly above 1.
  auto read = [&](const unsigned char *text, int direction, double *cm, double *factor) {
    Str255 copy;
    copyPStr(text, copy);
    double v = 0.0;
    textToReal(copy, &v);
    *cm = shownToCm(v, metric);
    const double base = factorBase(direction);
    if (fabs(base) < kTol) {
      *factor = 1.0;
      return 0;
    }
    *factor = fabs(*cm - base) < kTol ? 1.0 : *cm / base;
    return 1;
  };
  // The width's typed centimetres are dropped because the width returned is rebuilt from its
  // factor, which holds in both modes. In proportional mode the result depends on the length's
  // base alone.
  double ignored = 0.0;
  int ok = read(lengthText, kFactorAlong, length, lengthFactor);
  if (proportional) *widthFactor = *lengthFactor;
  else ok = read(widthText, kFactorAcross, &ignored, widthFactor) && ok;
  *width = factorBase(kFactorAcross) * *widthFactor;
  return ok;
}

// Returns the first split line in list order that is not hidden, or null without a marker or such
// a line.
GuideLineRec **findLengthMarkerLine(MrkDoc **doc) {
  if (!doc) return nullptr;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next)
    /* The length-marker line is the split line (kGuideSplit). */
    if (((*g)->flags & kGuideSplit) && !((*g)->flags & kGuideHidden)) return g;
  return nullptr;
}

/* ---------------------------------------------------------------- the dialog */

void setOutputUnitLabels(DialogPtr dialog, bool percent, bool metric) {
  const short unit = metric ? kMrkUnitCm : kMrkUnitInch;
  setItemIndString(dialog, kUnitName, kMrkUnitList, unit);
  static const unsigned char kPercent[] = {1, '%'};
  for (short item : {kLengthUnit, kWidthUnit}) {
    if (percent) setItemText(dialog, item, kPercent);
    else setItemIndString(dialog, item, kMrkUnitList, unit);
  }
  // The length radio carries the unit's name as its title, so the labels must be set again after a
  // unit change even when percentages are shown.
  setCtlTitleIndString(dialog, kLengthRadio, kMrkUnitList, unit);
}

int initMarkerOutputItems(DialogPtr dialog) {
  const MrkOutputRec *r = rec();
  if (!r) return 0;
  const PlotConfig *c = &r->plot;
  const bool metric = r->outMetric != 0;
  // The record holds centimetres throughout; this multiplier turns them into the unit shown, so
  // 25.4 cm appears as 10.0 in inches.
  const double unit = metric ? 1.0 : 1.0 / 2.54;
  setItemNumber(dialog, kNum13, c->plotWidth * unit);
  setItemNumber(dialog, kNum29, c->plotLength * unit);
  setItemNumber(dialog, kNum59, c->markSize * unit);
  setItemNumber(dialog, kNum64, c->distanceB * unit);
  setItemNumber(dialog, kNum60, c->distanceC * unit);
  setGroupChoice(dialog, kGroup49, 3, c->choiceA);
  setGroupChoice(dialog, kGroup55, 3, c->choiceB);
  setGroupChoice(dialog, kGroup52, 3, c->choiceC);
  setGroupChoice(dialog, kGroup61, 2, c->choiceAFlag + 1);
  if (const MrkPlotOptions *o = options()) {
    setItemNumber(dialog, kNum89, o->splitMarkMargin * unit);
    for (const OptionItem &opt : kOptionItems) setCtlItemValue(dialog, opt.item, o->*opt.field ? 1 : 0);
    showModePair(dialog, kModeABox, kModeA, kModeAAlt, o->infoBlockAfter, o->infoLineAfter);
    showModePair(dialog, kModeBBox, kModeB, kModeBAlt, o->infoBlockBefore, o->infoLineBefore);
    setGroupChoice(dialog, kGroup34, 3, o->outlineMode);
    Str255 text;
    cStrToPStr(o->freeText, text);
    setItemText(dialog, kText76, text);
  } else {
    setItemNumber(dialog, kNum89, 0.0);
    showModePair(dialog, kModeABox, kModeA, kModeAAlt, 0, 0);
    showModePair(dialog, kModeBBox, kModeB, kModeBAlt, 0, 0);
  }
  const bool percent = r->factorsAsPercent != 0;
  // Percentages come from the stored scales, while lengths come from the stored targets, so the
  // user sees the length last entered even if the marker has since changed size.
  if (percent) {
    setItemNumber(dialog, kLengthFactor, c->scaleX * 100.0);
    setItemNumber(dialog, kWidthFactor, c->scaleY * 100.0);
  } else {
    setItemNumber(dialog, kLengthFactor, r->lengthTarget * unit);
    setItemNumber(dialog, kWidthFactor, r->widthTarget * unit);
  }
  setRadioGroup(dialog, percent ? kPercentRadio : kLengthRadio, 2, kGroupFactors);
  setOutputUnitLabels(dialog, percent, metric);
  setCtlItemValue(dialog, kProportional, r->factorsProportional ? 1 : 0);
  setRadioGroup(dialog, metric ? kMetricRadio : kInchRadio, 2, kGroupUnits);
  // Must follow all the group settings above, because it reads the choices from the buttons.
  noteRadioGroups(dialog);
  return 1;
}

int readMarkerOutputItems(DialogPtr dialog) {
  double n13 = 0, n29 = 0, n60 = 0, n89 = 0, n59 = 0, n64 = 0, f17 = 0, f25 = 0;
  // The chain stops at the first text that fails and leaves the later variables at 0; numbers is
  // then false and nothing is stored.
  const bool numbers = getItemReal(dialog, kNum13, nullptr, true, true, &n13) &&
                       getItemReal(dialog, kNum29, nullptr, true, true, &n29) &&
                       getItemReal(dialog, kNum60, nullptr, true, true, &n60) &&
                       getItemReal(dialog, kNum89, nullptr, true, true, &n89) &&
                       positiveItem(dialog, kNum59, &n59) &&
                       getItemReal(dialog, kNum64, nullptr, true, true, &n64) &&
                       positiveItem(dialog, kLengthFactor, &f17) && positiveItem(dialog, kWidthFactor, &f25);
  const bool metric = dialogMetric(dialog);
  // Converted before the range test so that the limits are centimetres in both units: 3.9 inches
  // is 9.906 cm and passes a limit of 10, while 4 inches is 10.16 cm and is refused.
  if (numbers && !metric)
    for (double *v : {&n13, &n29, &n64, &n60, &n59, &n89}) *v *= 2.54;
  const bool inRange = numbers && n13 >= 0 && n29 >= 0 && n60 >= 0 && n60 <= 10.0 && n64 >= 0 &&
                       n64 <= 10.0 && n89 >= 0 && n89 <= 10.0 && n59 >= 0.1 && n59 <= 3.0;
  const bool percent = percentMode(dialog);
  double lengthCm = 0, widthCm = 0, lf = 1.0, wf = 1.0;
  bool factorsOK = true;
  // Lengths need a marker to measure against, so a base of 0 in either direction refuses the OK.
  // Percentages are accepted without one.
  if (inRange && !percent) {
    lengthCm = shownToCm(f17, metric);
    widthCm = shownToCm(f25, metric);
    factorsOK = lengthToFactor(f17, kFactorAlong, metric, &lf) && lengthToFactor(f25, kFactorAcross, metric, &wf);
  }
  // Allocated before the first store, so a shortage of memory leaves the record untouched. From
  // here on this function owns the string and must dispose of it on each way out.
  char *text76 = inRange && factorsOK ? newItemCString(dialog, kText76) : nullptr;
  if (!inRange || !factorsOK || !text76) {
    // The memory message appears only when the numbers were acceptable and the string alone
    // failed; other refusals just beep.
    if (inRange && factorsOK) allocFailed(nullptr);
    SysBeep(1);
    return 0;
  }

  MrkOutputRec *r = rec();
  PlotConfig *c = &r->plot;
  storeDouble(c->plotWidth, n13);
  storeDouble(c->plotLength, n29);
  storeValue<uint8_t>(r->factorsProportional, isCtlItemOn(dialog, kProportional) ? 1 : 0);
  if (percent) {
    // On the change from lengths to percentages both targets become -1, since they no longer
    // describe the scales.
    if (!r->factorsAsPercent) {
      r->factorsAsPercent = 1;
      r->lengthTarget = r->widthTarget = -1.0;
      gOutputChanged = 1;
    }
    storeDouble(c->scaleX, f17 / 100.0);
    storeDouble(c->scaleY, f25 / 100.0);
  } else {
    storeValue<uint8_t>(r->factorsAsPercent, 0);
    // Targets and scales are compared together because the scale can change while the typed length
    // does not: 100 cm is 0.5 of a 200 cm marker but 0.4 of a 250 cm one.
    if (r->lengthTarget != lengthCm || r->widthTarget != widthCm || c->scaleX != lf || c->scaleY != wf) {
      r->lengthTarget = lengthCm;
      r->widthTarget = widthCm;
      c->scaleX = lf;
      c->scaleY = wf;
      gOutputChanged = 1;
    }
  }
  storeValue<uint8_t>(r->outMetric, metric ? 1 : 0);
  storeDouble(c->distanceB, n64);
  storeDouble(c->distanceC, n60);
  storeDouble(c->markSize, n59);
  storeValue<int32_t>(c->choiceC, groupChoice(dialog, kGroup52, 3));
  storeValue<int32_t>(c->choiceB, groupChoice(dialog, kGroup55, 3));
  storeValue<uint8_t>(c->choiceAFlag, isCtlItemOn(dialog, 62) ? 1 : 0);
  storeValue<int32_t>(c->choiceA, groupChoice(dialog, kGroup49, 3));
  MrkPlotOptions *o = options();
  // Without plot options the margin, the check boxes and the free text have nowhere to go; the
  // values stored above still count as a successful OK.
  if (!o) {
    DisposePtr(text76);
    return 1;
  }
  storeDouble(o->splitMarkMargin, n89);
  for (const OptionItem &opt : kOptionItems)
    storeValue<uint8_t>(o->*opt.field, isCtlItemOn(dialog, opt.item) ? 1 : 0);
  storeValue<int32_t>(o->outlineMode, groupChoice(dialog, kGroup34, 3));
  uint8_t a = 0, aAlt = 0, b = 0, bAlt = 0;
  readModePair(dialog, kModeABox, kModeA, &a, &aAlt);
  readModePair(dialog, kModeBBox, kModeB, &b, &bAlt);
  storeValue(o->infoBlockAfter, a);
  storeValue(o->infoLineAfter, aAlt);
  storeValue(o->infoBlockBefore, b);
  storeValue(o->infoLineBefore, bAlt);
  // strncpy adds no terminator when the text fills the limit, so one is written at index
  // kFreeTextMax. Longer texts are cut there, and the comparison covers the same length.
  if (strncmp(text76, o->freeText, kFreeTextMax) != 0) {
    strncpy(o->freeText, text76, kFreeTextMax);
    o->freeText[kFreeTextMax] = 0;
    gOutputChanged = 1;
  }
  DisposePtr(text76);
  return 1;
}

void markerOutputItemHit(DialogPtr dialog, short item) {
  if ((item >= 5 && item <= 11) || (item >= 19 && item <= 23) || item == 27 || item == 31 || item == 32 ||
      item == 77 || item == 78 || item == 79 || item == 81 || item == 86) {
    return;  /* the dialog flips it */
  }
  // The alternative radio is passed as the one to light, so a box that has just been switched on
  // starts with it.
  if (item == kModeABox) return toggleModePair(dialog, kModeABox, kModeAAlt, kModeA);
  if (item == kModeBBox) return toggleModePair(dialog, kModeBBox, kModeBAlt, kModeB);
  if (item == kPercentRadio || item == kLengthRadio) return switchFactorMode(dialog, item);
  if (item == kProportional) return toggleProportional(dialog);
  if ((item == kLengthFactor || item == kWidthFactor) && isCtlItemOn(dialog, kProportional))
    return followTypedFactor(dialog, item);
  // Items 37 to 45 act for the radio buttons twelve numbers higher: a hit on 38 is handled as a
  // click on 50.
  if (item >= 37 && item <= 45) item = (short)(item + 12);
  for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; g++) {
    for (short i = 0; i < kGroups[g].count; i++) {
      if (kGroups[g].items[i] != item) continue;
      // The old choice is compared before it is overwritten, since a click on the unit already in
      // force must not convert the lengths a second time. The new choice is noted before
      // applyRadioGroups, which would otherwise light the old button again.
      const bool changed = gChosen[g] != item;
      gChosen[g] = item;
      applyRadioGroups(dialog);
      if (changed && (item == kMetricRadio || item == kInchRadio)) {
        convertShownLengths(dialog, item == kMetricRadio);
        setOutputUnitLabels(dialog, percentMode(dialog), item == kMetricRadio);
      }
      return;
    }
  }
}

// Draws in the dialog's port with a pen of one pixel and then restores both port and pen, because
// it also runs in the middle of event handling.
void frameOutputGroups(DialogPtr dialog) {
  GrafPtr port = nullptr;
  GetPort(&port);
  SetPortWindowPort(dialog);
  PenState pen;
  GetPenState(&pen);
  PenSize(1, 1);
  for (short item : kFrameItems) {
    short type = 0;
    Handle h = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    FrameRect(&box);
  }
  SetPenState(&pen);
  SetPort(port);
}

Boolean markerOutputFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  // The frames are drawn again on the dialog's update event, and the event still goes on to
  // alertFilter, whose answer is returned.
  if (event->what == updateEvt && GetEventWindow(event) == dialog) frameOutputGroups(dialog);
  return alertFilter(dialog, event, itemHit);
}

short markerOutputDialogProc(DialogPtr dialog) {
  if (!rec()) return kCancel;
  const MrkPlotOptions *o = options();
  // The margin is kept from before any edit, for comparison when the dialog closes.
  gOpening89 = o ? o->splitMarkMargin : 0.0;
  initMarkerOutputItems(dialog);
  for (short item : kUserFrames) SetDialogItemProc(dialog, item, drawItemFrame);
  showDialogWithDefault(dialog);
  frameOutputGroups(dialog);
  SelectDialogItemText(dialog, kNum13, 0, 32767);
  // Cleared after the items are filled and before the first hit, so both flags describe this run
  // of the dialog.
  gOutputChanged = 0;
  gRedrawAfterOutput = 0;
  short result = kCancel;
  for (;;) {
    short item = 0;
    ModalDialog(markerOutputFilter, &item);
    if (item == kOK) {
      // A refused OK stays in the loop with the typed texts in place; accepted values are already
      // in the record when the loop ends.
      if (readMarkerOutputItems(dialog)) {
        result = kOK;
        break;
      }
    } else if (item == kCancel) {
      break;
    } else if (item > 0) {
      markerOutputItemHit(dialog, item);
    }
  }
  o = options();
  // After Cancel the margin still equals its opening value because stores happen only on an
  // accepted OK, so no redraw is asked for.
  if (o && o->splitMarkMargin != gOpening89 && findLengthMarkerLine(gCurMarker)) gRedrawAfterOutput = 1;
  return result;
}

long doOutputSettings(void) {
  /* The plot options are made (with their defaults) before the dialog shows them. */
  PlotConfig **h = gMrkShellHooks.markerPlotConfig(gCurMarker);
  if (!h) return 0;
  // Cleared here too because the dialog procedure can return before its own reset, and this value
  // is the command's result.
  gOutputChanged = 0;
  PlotConfig **saved = gCurPlotConfig;
  /* The record begins with the drivers' PlotConfig, so the one global serves both programs. */
  gCurPlotConfig = h;
  runDialogWithProc(kMarkerOutputDialog, markerOutputDialogProc);
  // Puts back the configuration that was current before, whether the dialog ended with OK or
  // Cancel.
  gCurPlotConfig = saved;
  if (gRedrawAfterOutput) invalMarkerContent(gMarkerWindow);
  return gOutputChanged;
}
