/*
 * seamcorners.cpp: dialogs 447 and 448 and commands 96 and 59 (see seamcorners.h).
 */
#include "design/commands/seamcorners.h"

#include "design/commands/cmdregister.h"
#include <math.h>
#include <string.h>

#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/windows/docwindows.h"


// Gathers the corner settings of the selected vertices into the globals below, lets a modal dialog
// edit them and writes them back vertex by vertex. collectSeamCorners has to run first: it fills
// the values and gCornerOneSided, which picks the item table that the dialog functions work from.
// readSeamCornerDlg turns the dialog's items back into the same globals, and applySeamCorner takes
// its settings from there, not from arguments. The commands are started without values too, so the
// globals must already hold the wanted settings when one runs.
int32_t gCornerType = 0;
double gCornerLen1 = 0.0, gCornerLen2 = 0.0;
int32_t gCornerNotchKind = 0, gCornerNotchSide = 0;
double gCornerNotchLen = 1.0;
uint8_t gCornerOneSided = 0, gCornerConfirmed = 0, gCornerFirstApply = 0;

namespace {

constexpr short kPromptList = 1005;
constexpr short kMsgNoSeam = 48;

/* One dialog's item tables. */
struct CornerItems {
  // Parallel to typeValues: entry i of one belongs to entry i of the other, and typeCount is the
  // length of both.
  const short *typeItems;
  const int32_t *typeValues;
  short typeCount;
  const short *notchItems;
  short notchCount;
  // Label, length field and unit must have consecutive item numbers, because showCornerNotchItems
  // walks from notchLabel to notchUnit.
  short notchLabel, notchLen, notchUnit, line2;
  short typeAlias, notchAlias;   /* first item that acts like the first type / second notch item */
};

// Radio items of dialog 447, paired by index with ka447Values: item 13 is entry 3 and so stands
// for type 2.
const short ka447Types[14] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
const int32_t ka447Values[14] = {0, 1, 7, 2, 13, 5, 6, 3, 4, 8, 9, 10, 11, 12};
// The first item means no notch; an item's offset from it is the notch kind, so 27 gives kind 2.
const short ka447Notch[3] = {25, 26, 27};
const short ka447Side[3] = {28, 29, 30};
const short ka448Types[7] = {10, 11, 12, 13, 14, 15, 16};
// Only one type of each mirrored pair is listed, such as 3 but not 4; applySeamCorner makes the
// other where a vertex needs it.
const int32_t ka448Values[7] = {0, 7, 13, 5, 3, 8, 11};
const short ka448Notch[3] = {18, 19, 20};

const CornerItems k447 = {ka447Types, ka447Values, 14, ka447Notch, 3, 31, 32, 33, 50, 34, 48};
const CornerItems k448 = {ka448Types, ka448Values, 7, ka448Notch, 3, 21, 22, 23, 33, 24, 31};

// The answer follows gCornerOneSided, so that flag must not change while a dialog is open, or the
// item numbers would no longer fit it.
const CornerItems &items(void) { return gCornerOneSided ? k448 : k447; }

/* The text shown for the notch length, to tell an edit from the shown preference. */
Str255 gShownNotchLen;
// Set by collectSeamCorners. An untouched notch length text then means "leave each vertex's own",
// while for equal lengths it is a real value.
uint8_t gNotchLenWasMixed = 0;
// Changes its meaning on the way: initSeamCornerDlg stores whether the type uses a length,
// readSeamCornerDlg overwrites it with whether either corner length was edited, and
// applySeamCorner relies on the latter.
uint8_t gLen1WasShown = 0;
// The texts as first shown. They are not renewed after an Apply, so an edited length goes on
// counting as edited until the dialog closes.
Str255 gShownLen1, gShownLen2;

bool isImperial(void) { return gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial; }
bool onMirror(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }
// Tests a flag of the whole pattern, not the seam widths at this vertex; a vertex without an owner
// fails.
bool hasSeamAllowance(const VertexRec *v) { return v->owner && ((*v->owner)->seamMode & kSeamFollows); }
bool typeUsesLen1(int32_t t) { return t == 7 || t == 11 || t == 12 || t == 13; }

/* The notch kind as the dialog shows it: 3 and 4 are 1 and 2 in the notch style. */
int32_t shownNotchKind(int32_t k) { return k == 3 ? 1 : k == 4 ? 2 : k; }

/* The item a stored type is shown by. */
short typeItemOf(int32_t type) {
  // Dialog 448 shows several types by one item, and the item reads back as its table value. Type 4
  // appears as item 14, which reads as 3, and applySeamCorner mirrors it to 4 again on a vertex
  // whose outgoing edge has no seam.
  const CornerItems &it = items();
  if (gCornerOneSided) {
    switch (type) {
      case 0: case 1: case 2: return 10;
      case 7: return 11;
      case 13: return 12;
      case 5: case 6: return 13;
      case 3: case 4: case 9: case 10: return 14;
      case 8: return 15;
      case 11: case 12: return 16;
      default: return -1;
    }
  }
  for (short i = 0; i < it.typeCount; i++)
    if (it.typeValues[i] == type) return it.typeItems[i];
  return -1;
}

// An item outside the table, including the -1 used for "no choice", gives kMixed, so callers can
// pass a missing selection straight in.
int32_t valueOfTypeItem(short item) {
  const CornerItems &it = items();
  for (short i = 0; i < it.typeCount; i++)
    if (it.typeItems[i] == item) return it.typeValues[i];
  return kMixed;
}

/* Translates the items that act like others. */
short translateItem(short item) {
  const CornerItems &it = items();
  // The aliases run in the same order as the type items, which start at 10 in both dialogs. In
  // 447, item 36 becomes 10 + 36 - 34 = 12.
  if (item >= it.typeAlias && item < it.typeAlias + it.typeCount) return (short)(10 + item - it.typeAlias);
  // Only the second and third notch items have aliases: in 447, 48 becomes 26 and 49 becomes 27.
  if (item == it.notchAlias || item == it.notchAlias + 1) return (short)(it.notchItems[1] + item - it.notchAlias);
  return item;
}

void lenText(double modelUnits, StringPtr t) {
  // Five model units make one centimetre, so 12.7 units are shown as 2.54, or as 1 in an imperial
  // document. readSeamCornerDlg multiplies by the same factor.
  realToText32(modelUnits / (isImperial() ? 5.0 * 2.54 : 5.0), t);
}

void drawLineItem(DialogPtr dialog, short item) { drawItemBottomLine(dialog, item); }

// Adapts applySeamCorner to the untyped walker; the cast holds only because the walk is asked for
// kKindVertex.
int applyProc(void *obj) { return applySeamCorner((VertexRec *)obj); }

// Compares Pascal strings: byte 0 is the length, and the characters are compared only when the
// lengths agree.
bool sameText(ConstStringPtr a, ConstStringPtr b) { return a[0] == b[0] && memcmp(a + 1, b + 1, a[0]) == 0; }

}  // namespace

int32_t mirrorCornerType(int32_t type) {
  // Swaps 3 with 4, 5 with 6, 9 with 10 and 11 with 12 and keeps the rest, so mirroring twice
  // gives the type back. Values outside 0..13, kMixed among them, pass unchanged.
  static const int32_t kaMirror[14] = {0, 1, 2, 4, 3, 6, 5, 7, 8, 10, 9, 12, 11, 13};
  return type >= 0 && type <= 13 ? kaMirror[type] : type;
}

int isOneSidedSeamCorner(const VertexRec *v) {
  if (!v->outEdge || !v->inEdge) return 0;
  const bool out = fabs(v->outEdge->ringSeamWidth) >= kSeamWidthTol;
  const bool in = fabs(v->inEdge->ringSeamWidth) >= kSeamWidthTol;
  // True when exactly one edge has a seam. With a seam on both edges or on neither the answer is
  // 0, which leads to dialog 447.
  return out != in;
}

/* ---------------------------------------------------------------- collecting */

int collectSeamCorners(void) {
  VertexRec *first = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!first) return 0;
  if (!hasSeamAllowance(first)) {
    doMessage(kMsgNoSeam);
    return 0;
  }
  gCornerType = first->cornerType;
  gCornerLen1 = first->cornerParam1;
  gCornerLen2 = first->cornerParam2;
  gCornerNotchKind = first->cornerMode;
  gCornerNotchSide = first->cornerSide;
  // A stored 0 stands for the preference, so the dialog shows the preference's length instead of
  // 0.
  gCornerNotchLen = first->cornerLength == 0.0 ? gNotchLength : first->cornerLength;
  gCornerOneSided = isOneSidedSeamCorner(first) ? 1 : 0;
  bool typeMixed = false, kindMixed = false, sideMixed = false, lenMixed = false;
  if (selCount(kKindVertex) > 1) {
    for (VertexRec *v = nextVertex(first, nullptr); v; v = nextVertex(v, nullptr)) {
      if (!isVertexSelected(v, 1)) continue;
      if (!hasSeamAllowance(v)) {
        doMessage(kMsgNoSeam);
        return 0;
      }
      const bool oneSided = isOneSidedSeamCorner(v) != 0;
      // One two-sided corner is enough to switch the whole selection to dialog 447; 448 needs
      // every corner visited to be one-sided.
      if (!oneSided) gCornerOneSided = 0;
      // On a one-sided corner the mirrored type counts as the same choice: types 3 and 4 on two
      // such corners are not mixed.
      if (v->cornerType != first->cornerType &&
          (!oneSided || v->cornerType != mirrorCornerType(first->cornerType)))
        typeMixed = true;
      if (v->cornerMode != first->cornerMode) kindMixed = true;
      if (v->cornerSide != first->cornerSide) sideMixed = true;
      // Compares the stored numbers, so a 0 and an explicit length equal to the preference count
      // as different.
      if (v->cornerLength != first->cornerLength) lenMixed = true;
      if (typeMixed && kindMixed && sideMixed && lenMixed) break;
    }
  }
  if (typeMixed) {
    gCornerType = kMixed;
    gCornerLen1 = gCornerLen2 = 0.0;
  }
  if (kindMixed) gCornerNotchKind = kMixed;
  if (sideMixed) gCornerNotchSide = kMixed;
  gNotchLenWasMixed = lenMixed ? 1 : 0;
  // Gives the field something to show; gNotchLenWasMixed remembers that it is not the vertices'
  // common value.
  if (lenMixed) gCornerNotchLen = gNotchLength;
  return 1;
}

/* ---------------------------------------------------------------- the dialog */

void showCornerLengthItems(DialogPtr dialog, short typeItem) {
  // With no type chosen this is kMixed, which uses no length, so all the length items are hidden.
  const int32_t t = valueOfTypeItem(typeItem);
  if (typeUsesLen1(t)) {
    ShowDialogItem(dialog, kCsLen1);
    ShowDialogItem(dialog, kCsLenUnit);
    ShowDialogItem(dialog, kCsLenLabel);
    SelectDialogItemText(dialog, kCsLen1, 0, 32767);
  } else {
    HideDialogItem(dialog, kCsLen1);
    HideDialogItem(dialog, kCsLenUnit);
    HideDialogItem(dialog, kCsLenLabel);
  }
  // Type 13 is the only one with a second length; 7, 11 and 12 use the first alone.
  if (t == 13) ShowDialogItem(dialog, kCsLen2);
  else HideDialogItem(dialog, kCsLen2);
}

void showCornerNotchItems(DialogPtr dialog, short notchItem) {
  const CornerItems &it = items();
  // A mixed kind arrives as -1 and hides the length items just as "no notch" does.
  const bool none = notchItem == it.notchItems[0] || notchItem < 0;
  for (short item = it.notchLabel; item <= it.notchUnit; item++) {
    if (none) HideDialogItem(dialog, item);
    else ShowDialogItem(dialog, item);
  }
  if (!none) SelectDialogItemText(dialog, it.notchLen, 0, 32767);
}

void initSeamCornerDlg(DialogPtr dialog) {
  const CornerItems &it = items();
  const short typeItem = gCornerType == kMixed ? -1 : typeItemOf(gCornerType);
  setRadioGroup(dialog, typeItem, it.typeCount, it.typeItems);
  // Kept as well as shown, because readSeamCornerDlg compares the fields with these texts to
  // detect an edit.
  lenText(gCornerLen1, gShownLen1);
  lenText(gCornerLen2, gShownLen2);
  setItemText(dialog, kCsLen1, gShownLen1);
  setItemText(dialog, kCsLen2, gShownLen2);
  gLen1WasShown = typeUsesLen1(gCornerType);
  const short unit = isImperial() ? 4 : 2;
  setItemIndString(dialog, kCsLenUnit, kPromptList, unit);
  showCornerLengthItems(dialog, typeItem);
  const short notchItem =
      gCornerNotchKind == kMixed ? -1 : it.notchItems[shownNotchKind(gCornerNotchKind) % 3];
  setRadioGroup(dialog, notchItem, it.notchCount, it.notchItems);
  // The notch length is held in centimetres, not model units, so only the inch factor applies:
  // 2.54 is shown as 1 in an imperial document.
  realToText32(gCornerNotchLen / (isImperial() ? 2.54 : 1.0), gShownNotchLen);
  setItemText(dialog, it.notchLen, gShownNotchLen);
  setItemIndString(dialog, it.notchUnit, kPromptList, unit);
  showCornerNotchItems(dialog, notchItem);
  if (!gCornerOneSided)
    setRadioGroup(dialog, gCornerNotchSide == kMixed ? -1 : ka447Side[gCornerNotchSide % 3], 3,
                  ka447Side);
  SetDialogItemProc(dialog, kCsLine, drawLineItem);
  SetDialogItemProc(dialog, it.line2, drawLineItem);
}

int readSeamCornerDlg(DialogPtr dialog) {
  const CornerItems &it = items();
  double l1 = 0.0, l2 = 0.0;
  // All three lengths are parsed before any setting is stored, so a bad entry leaves the globals
  // as they were.
  if (!getItemReal(dialog, kCsLen1, parseLengthText, false, true, &l1) ||
      !getItemReal(dialog, kCsLen2, parseLengthText, false, true, &l2)) {
    beepWithMessage(kBeepBadCornerLength);
    return 0;
  }
  const double unitLen = isImperial() ? 5.0 * 2.54 : 5.0;
  double notchLen = 0.0;
  if (!getItemReal(dialog, it.notchLen, parseLengthText, false, false, &notchLen)) {
    beepWithMessage(kBeepBadCornerLength);
    return 0;
  }
  /* A length the user did not touch keeps each vertex's own one where the vertices differ. */
  Str255 t1, t2, tn;
  getItemText(dialog, kCsLen1, t1);
  getItemText(dialog, kCsLen2, t2);
  getItemText(dialog, it.notchLen, tn);
  const bool len1Edited = !sameText(t1, gShownLen1) || !sameText(t2, gShownLen2);
  const short typeItem = getRadioGroupItem(dialog, it.typeCount, it.typeItems);
  // With no type selected gCornerType keeps its value, so a mixed type stays mixed.
  if (typeItem >= 0) gCornerType = valueOfTypeItem(typeItem);
  if (gCornerType != kMixed || len1Edited) {
    gCornerLen1 = l1 * unitLen;
    gCornerLen2 = l2 * unitLen;
  }
  gLen1WasShown = len1Edited ? 1 : 0;
  const short notchItem = getRadioGroupItem(dialog, it.notchCount, it.notchItems);
  if (notchItem >= 0) {
    int32_t k = notchItem - it.notchItems[0];
    // The notch-style preference is recorded in the kind itself: item 27 gives k = 2, stored as 4.
    // shownNotchKind undoes this for display.
    if (gNotchStyle && (k == 1 || k == 2)) k += 2;
    gCornerNotchKind = k;
  }
  if (gNotchLenWasMixed && sameText(tn, gShownNotchLen)) gCornerNotchLen = kMixed;
  else gCornerNotchLen = notchLen * (isImperial() ? 2.54 : 1.0);
  if (gCornerOneSided) {
    // Dialog 448 has no side items, so 0 is stored even when the vertices had different sides.
    gCornerNotchSide = 0;
  } else {
    const short side = getRadioGroupItem(dialog, 3, ka447Side);
    if (side >= 0) gCornerNotchSide = side - ka447Side[0];
  }
  return 1;
}

int applySeamCorner(VertexRec *v) {
  // Vertices flagged as mirror ends are left alone and count as unchanged.
  if (onMirror(v)) return 0;
  int changed = 0;
  if (gCornerType != kMixed) {
    int32_t target = gCornerType;
    // The choice is stated for a corner whose outgoing edge has the seam. Where that edge has none
    // the mirror is stored: choosing 3 writes 4.
    if (gCornerOneSided && v->outEdge && fabs(v->outEdge->ringSeamWidth) < kSeamWidthTol)
      target = mirrorCornerType(target);
    if (v->cornerType != target) {
      v->cornerType = target;
      changed = 1;
    }
  }
  /* Lengths set for a mixed type only when the user typed them. */
  if (gCornerType != kMixed || gLen1WasShown) {
    // Tests the vertex's own type, already updated above, so a length typed for a mixed selection
    // reaches only the vertices whose type uses it.
    if (typeUsesLen1(v->cornerType) && v->cornerParam1 != gCornerLen1) {
      v->cornerParam1 = gCornerLen1;
      changed = 1;
    }
    if (v->cornerType == 13 && v->cornerParam2 != gCornerLen2) {
      v->cornerParam2 = gCornerLen2;
      changed = 1;
    }
  }
  if (gCornerNotchKind != kMixed && v->cornerMode != gCornerNotchKind) {
    v->cornerMode = gCornerNotchKind;
    changed = 1;
  }
  if (gCornerNotchSide != kMixed && v->cornerSide != gCornerNotchSide) {
    v->cornerSide = gCornerNotchSide;
    changed = 1;
  }
  // This test must come before the one for lengths up to 0: kMixed is -1 and would otherwise be
  // replaced by the preference.
  if (gCornerNotchLen != kMixed) {
    const double len = gCornerNotchLen <= 0.0 ? gNotchLength : gCornerNotchLen;
    if (v->cornerLength != len) {
      v->cornerLength = len;
      changed = 1;
    }
  }
  // Only marks the pattern; applySeamCornersToSel does the pending seam work once, after the last
  // vertex.
  if (changed && v->owner) {
    PatRec **pat = v->owner;
    (*pat)->status |= kStatusSeamStale;
    (*pat)->upkeep |= kUpkeepEdited;
    if ((*pat)->gradedBounds) (*pat)->status |= kStatusGradedStale;
  }
  return changed;
}

int32_t applySeamCornersToSel(void) {
  const int any = forEachSelObj(kKindVertex, applyProc) ? 1 : 0;
  if (any) applyPendingSeams();
  return any;
}

// Ignores its arguments, so readSeamCornerDlg must have filled the globals before the command
// runs.
int32_t applySeamCornersCallback(CmdArgsRec) { return applySeamCornersToSel(); }

int applySeamCornerNow(DialogPtr dialog) {
  if (!readSeamCornerDlg(dialog)) return 0;
  if (gCornerFirstApply) {
    // Put back if the command fails, so that the next Apply again tries to open the undo step.
    gCornerFirstApply = 0;
    if (!doRegisteredCmdMode(kCodeSeamCornerApply, kFormSeamCorner, 0)) {
      gCornerFirstApply = 1;
      return 0;
    }
    setCtlTitleIndString(dialog, kCsCancel, kPromptList, kTextCloseButton);
    return 1;
  }
  // Later Applies change the vertices directly, without a new command, and so stay within the undo
  // step already open. The result is 0 when no vertex changed.
  const int r = applySeamCornersToSel();
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
  return r;
}

void seamCornerDlgProc(DialogPtr dialog) {
  const CornerItems &it = items();
  initSeamCornerDlg(dialog);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    // Translated before any comparison, so the branches below need only know the real radio items;
    // OK, Cancel and Apply lie below the alias ranges and pass unchanged.
    item = translateItem(item);
    if (item == kCsOK) {
      // An invalid length keeps the dialog open with the user's entries in place.
      if (readSeamCornerDlg(dialog)) {
        gCornerConfirmed = 1;
        break;
      }
    } else if (item == kCsCancel) {
      gCornerConfirmed = 0;
      break;
    } else if (item == kCsApply) {
      if (applySeamCornerNow(dialog)) gCornerConfirmed = 0;
    } else if (itemInList(dialog, item, it.typeCount, it.typeItems)) {
      setRadioGroup(dialog, item, it.typeCount, it.typeItems);
      showCornerLengthItems(dialog, item);
    } else if (itemInList(dialog, item, it.notchCount, it.notchItems)) {
      setRadioGroup(dialog, item, it.notchCount, it.notchItems);
      showCornerNotchItems(dialog, item);
    } else if (!gCornerOneSided && itemInList(dialog, item, 3, ka447Side)) {
      setRadioGroup(dialog, item, 3, ka447Side);
    }
  }
}

long doSeamCornerCmd(void) {
  if (!gCurPatDoc) return 0;
  gCornerConfirmed = 0;
  gCornerFirstApply = 1;
  if (!collectSeamCorners()) return 0;
  runModalDialog(gCornerOneSided ? kSeamCornerOneSidedDialogId : kSeamCornerDialogId, seamCornerDlgProc);
  long r = 0;
  // Reached only after OK. Leaving with Cancel runs no command, and nothing here takes back what
  // an earlier Apply changed.
  if (gCornerConfirmed) r = doRegisteredCmdMode(kCodeSeamCorners, kFormUsual, 0);
  gCornerConfirmed = 0;
  return r;
}
