/*
 * patinfo.cpp: dialogs 403 and 449 and commands 113 and 107 (see patinfo.h).
 */
#include "design/commands/patinfo.h"

#include "design/commands/cmdregister.h"
#include <string.h>

#include "design/garments/articles.h"
#include "design/tools/selection.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/colors.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"
#include "storage/commands/altgradeask.h"

// Runs two modal dialogs, one for a single pattern's name, grain line and alternate sets, the
// other for the colour of the selected patterns. Neither dialog changes a pattern itself: the
// choices are left in the globals below, and a registered command then carries them out through
// applyPatInfo or setSelPatColors. The globals must therefore keep their values from the closing
// of the dialog until the command has returned. When the dialog is cancelled or nothing differs,
// the command is not run.
PatRec **gPatUnderInfo = nullptr;
char *gPatInfoNewName = nullptr;
uint8_t gPatInfoNameChanged = 0, gPatInfoConfirmed = 0, gPatInfoAltSets = 0;
uint8_t gPatInfoGrainFixed = 0, gPatInfoGrainSecond = 0;
int16_t gPatColorValue = 1;
RGBColor gPatColorRGB = {0, 0, 0};
uint8_t gPatColorChanged = 0;

namespace {

// 6.4516, so an area of 645.16 square centimetres is shown as 100 square inches.
constexpr double kSqCmPerSqIn = 2.54 * 2.54;
constexpr short kPromptList = 1005, kMenuTextList = 1002;
constexpr short kQuestionStyle = 4;
const short kaGrainItems[2] = {kPiGrainOff, kPiGrainOn};

bool isImperial(void) { return gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial; }

// May be called repeatedly, because the pointer is cleared after the block is disposed of. Once
// applyPatInfo has handed the block to the pattern the pointer is nil, so the final call does not
// free the pattern's name.
void freeNewName(void) {
  if (gPatInfoNewName) DisposePtr((Ptr)gPatInfoNewName);
  gPatInfoNewName = nullptr;
  gPatInfoNameChanged = 0;
}

/* value followed by a space and entry n of the prompt list. */
void setValueWithUnit(DialogPtr dialog, short item, ConstStringPtr value, short n) {
  Str255 t, unit;
  copyPStr(value, t);
  GetIndString(unit, kPromptList, n);
  appendSpace(t);
  // A Str255 holds at most 255 characters, so the unit is cut to what is left: after 250
  // characters only 5 of it are copied.
  const int room = 255 - t[0];
  const int len = unit[0] < room ? unit[0] : room;
  memcpy(t + 1 + t[0], unit + 1, (size_t)len);
  t[0] = (unsigned char)(t[0] + len);
  setItemText(dialog, item, t);
}

void setDateItems(DialogPtr dialog, short dateItem, short timeItem, uint32_t seconds) {
  Str255 d, t;
  secondsToDateText(seconds, d, t);
  translateChars(d[0], d + 1, 2);
  translateChars(t[0], t + 1, 2);
  setItemText(dialog, dateItem, d);
  setItemText(dialog, timeItem, t);
}

// A match that is not visible or that carries kAttrLocked does not block the name.
int isOtherVisibleName(const char *name, PatRec **pat) {
  PatRec **other = findOtherPatByName(name, gCurPatDoc, pat);
  return other && isPatVisible(other) && !((*other)->attrs & kAttrLocked);
}

}  // namespace

/* ---------------------------------------------------------------- dialog 403 */

namespace {

/* The grain box's drawing procedure. File-local: marker's preference pages have an item
   procedure of the same name that dims by another rule, and a program that links both (the
   fuzz replay) must not take one for the other. */
void drawDimmedItem(DialogPtr dialog, short item) {
  // Dims only while the box is off. Painting gray with patBic clears every other pixel of what is
  // already drawn, so the radio buttons show through faintly; PenNormal then keeps the pattern and
  // mode from later drawing.
  if (isCtlItemOn(dialog, kPiGrainFixed)) return;
  short type;
  Handle h;
  Rect r;
  GetDialogItem(dialog, item, &type, &h, &r);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenMode(patBic);
  PenPat(&gray);
  PaintRect(&r);
  PenNormal();
}

}  // namespace

void enablePatInfoItems(DialogPtr dialog) {
  const Boolean on = isCtlItemOn(dialog, kPiGrainFixed);
  enableCtlItem(dialog, kPiGrainOff, on);
  enableCtlItem(dialog, kPiGrainOn, on);
}

PatRec **fillPatInfoDialog(DialogPtr dialog) {
  PatRec **pat = gPatUnderInfo;
  if (!pat) return nullptr;
  Str255 t;
  cStrToPStr((*pat)->name ? (*pat)->name : "", t);
  setItemText(dialog, kPiName, t);
  double area = 0, perimeter = 0;
  long edges = 0;
  calcPatArea(pat, &area, &perimeter, &edges);
  // The computed area can carry a sign; only its size is shown.
  if (area < 0) area = -area;
  /* An area is no length: in inches it is divided by 2.54 twice, shown as a plain number. */
  if (isImperial()) {
    realToFormatText(area / kSqCmPerSqIn, t, 52);
    setValueWithUnit(dialog, kPiArea, t, kUnitAreaImperial);
  } else {
    inchesToText(area, t, 52);
    setValueWithUnit(dialog, kPiArea, t, kUnitAreaMetric);
  }
  inchesToText(perimeter, t, 52);
  setValueWithUnit(dialog, kPiPerimeter, t, isImperial() ? kUnitPerimeterImperial : kUnitPerimeterMetric);
  setItemLong(dialog, kPiEdges, edges);
  setDateItems(dialog, kPiMadeDate, kPiMadeTime, (*pat)->createTime);
  setDateItems(dialog, kPiChangedDate, kPiChangedTime, (*pat)->modTime);
  setCtlItemValue(dialog, kPiAltSets, ((*pat)->upkeep & kUpkeepAltSets) ? 1 : 0);
  setCtlItemValue(dialog, kPiGrainFixed, ((*pat)->options & kOptGrainFixed) ? 1 : 0);
  setRadioGroup(dialog, ((*pat)->options & kOptGrainSecond) ? kPiGrainOn : kPiGrainOff, 2, kaGrainItems);
  // Comes after the check box is set, because the radio buttons' state is read back from that box.
  enablePatInfoItems(dialog);
  return pat;
}

int checkPatInfoDialog(DialogPtr dialog, PatRec **pat, short *item) {
  // Drops whatever an earlier, refused attempt left behind, so each press of OK compares the
  // dialog with the pattern afresh.
  freeNewName();
  gPatInfoConfirmed = 0;
  *item = kPiName;
  Str255 t;
  getItemText(dialog, kPiName, t);
  char *name = newCStrFromPStr(t);
  // Without memory for the name the dialog stays open and nothing is taken over.
  if (!name) return 0;
  const char *old = (*pat)->name ? (*pat)->name : "";
  // The comparison is exact, so changing only the case of a letter counts as a new name.
  if (strcmp(name, old) != 0) {
    if (name[0] == 0) {
      DisposePtr((Ptr)name);
      doMessage(kMsgPatNameEmpty);
      Str255 back;
      cStrToPStr(old, back);
      setItemText(dialog, kPiName, back);
      outlineDefaultButton(dialog);
      return 0;
    }
    if (isOtherVisibleName(name, pat)) {
      DisposePtr((Ptr)name);
      doMessage(kMsgPatNameTaken);
      outlineDefaultButton(dialog);
      return 0;
    }
    // The block now belongs to the global and is released by freeNewName or passed to the pattern
    // by applyPatInfo.
    gPatInfoNewName = name;
    gPatInfoNameChanged = 1;
    gPatInfoConfirmed = 1;
  } else {
    DisposePtr((Ptr)name);
  }
  const uint8_t altNow = ((*pat)->upkeep & kUpkeepAltSets) ? 1 : 0;
  const uint8_t altChosen = isCtlItemOn(dialog, kPiAltSets) ? 1 : 0;
  // Preset to the present state, so that applyPatInfo sees no change unless the box differs and
  // the question was accepted.
  gPatInfoAltSets = altNow;
  if (altChosen != altNow) {
    // The user is asked only when the box differs from the pattern, with a separate question for
    // each direction. A refusal also discards the new name and returns to the dialog; the box
    // stays as the user left it.
    if (altChosen && !askByIndex(kQuestionAltSetsOn, kQuestionStyle)) {
      freeNewName();
      gPatInfoConfirmed = 0;
      return 0;
    }
    if (!altChosen && !askAltGradingDisable()) {
      freeNewName();
      gPatInfoConfirmed = 0;
      return 0;
    }
    gPatInfoAltSets = altChosen;
    gPatInfoConfirmed = 1;
  }
  gPatInfoGrainFixed = isCtlItemOn(dialog, kPiGrainFixed) ? 1 : 0;
  gPatInfoGrainSecond = getRadioGroupItem(dialog, 2, kaGrainItems) == kPiGrainOn ? 1 : 0;
  // The flag only ever gets raised here, so an earlier change of name or alternate sets still
  // counts when the grain options are the same.
  if (gPatInfoGrainFixed != (((*pat)->options & kOptGrainFixed) ? 1 : 0)) gPatInfoConfirmed = 1;
  if (gPatInfoGrainSecond != (((*pat)->options & kOptGrainSecond) ? 1 : 0)) gPatInfoConfirmed = 1;
  if (!gPatInfoConfirmed) freeNewName();
  // Closes the dialog even when nothing differs; gPatInfoConfirmed is then 0 and doPatInfoCmd runs
  // no command.
  return 1;
}

void patInfoDialog(DialogPtr dialog) {
  SetDialogItemProc(dialog, kPiGrainBox, drawDimmedItem);
  PatRec **pat = fillPatInfoDialog(dialog);
  gPatInfoConfirmed = 0;
  SelectDialogItemText(dialog, kPiName, 0, 32767);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kPiOK) {
      short bad = kPiName;
      // Without a pattern OK never closes the dialog and only Cancel leaves it.
      if (pat && checkPatInfoDialog(dialog, pat, &bad)) break;
      SelectDialogItemText(dialog, bad, 0, 32767);
    } else if (item == kPiCancel) {
      freeNewName();
      gPatInfoConfirmed = 0;
      break;
    } else if (item == kPiGrainFixed) {
      /* The dialog manager has already switched the box (and any radio button clicked). */
      const bool on = isCtlItemOn(dialog, item);
      // Makes the grain box redraw, so that drawDimmedItem adds or omits the dimming for the new
      // state.
      invalItem(dialog, kPiGrainBox);
      // Switching the box off also resets the choice to the first button, so OK then clears
      // kOptGrainSecond too.
      if (!on) setRadioGroup(dialog, kPiGrainOff, 2, kaGrainItems);
      enablePatInfoItems(dialog);
    } else if (item == kPiGrainOff || item == kPiGrainOn) {
      setRadioGroup(dialog, item, 2, kaGrainItems);
    }
  }
}

// Applies only the name, grain placement and alternate sets that differ from the pattern;
// kOptGrainSecond is simply rewritten, which does no harm when it is unchanged.
int32_t applyPatInfo(void) {
  PatRec **pat = gPatUnderInfo;
  if (!pat || !gCurPatDoc) return 0;
  const bool fixedNow = ((*pat)->options & kOptGrainFixed) != 0;
  // The grain line is computed with kOptGrainFixed off in both directions: the bit is cleared
  // before the calculation when the option ends, and set after it when the option begins.
  if (gPatInfoGrainFixed != (fixedNow ? 1 : 0)) {
    if (!gPatInfoGrainFixed) {
      (*pat)->options &= ~(uint32_t)kOptGrainFixed;
      calcPatGrainLine(gCurPatDoc, pat);
    } else {
      calcPatGrainLineNow(gCurPatDoc, pat);
      (*pat)->options |= kOptGrainFixed;
    }
  }
  if (gPatInfoGrainSecond) (*pat)->options |= kOptGrainSecond;
  else (*pat)->options &= ~(uint32_t)kOptGrainSecond;
  if (gPatInfoNameChanged && gPatInfoNewName) {
    const char *old = (*pat)->name ? (*pat)->name : "";
    // Must run before the old name is disposed of, since old points into that block.
    renameArticleByFile(old, &(*gCurPatDoc)->fileInfo, gPatInfoNewName);
    if ((*pat)->name) DisposePtr((Ptr)(*pat)->name);
    (*pat)->name = gPatInfoNewName;
    // The pattern owns the block now; clearing the pointer keeps freeNewName from releasing it.
    gPatInfoNewName = nullptr;
    gPatInfoNameChanged = 0;
    invalPat(pat);
  }
  const bool altNow = ((*pat)->upkeep & kUpkeepAltSets) != 0;
  // Both sides are reduced to true or false first, as one is a byte holding 0 or 1 and the other a
  // masked bit.
  if ((gPatInfoAltSets != 0) != altNow) {
    if (!gPatInfoAltSets) {
      setGradingModeStale(gCurPatDoc, 0);
      disablePatAltGrading(pat);
    } else {
      enablePatAltGrading(pat);
    }
  }
  return 1;
}

int32_t applyPatInfoCallback(CmdArgsRec) { return applyPatInfo(); }

long doPatInfoCmd(void) {
  if (!gCurPatDoc) return 0;
  // Only the first selected visible pattern is treated, even when several are selected.
  gPatUnderInfo = (PatRec **)getFirstSelVisObj(kKindPat);
  if (!gPatUnderInfo) return 0;
  runModalDialog(kPatInfoDialogId, patInfoDialog);
  long r = 0;
  if (gPatInfoConfirmed) r = doRegisteredCmdMode(kCodePatInfoCmd, kFormUsual, 0);
  // Releases a name that the command did not take over, and does nothing if it did.
  freeNewName();
  gPatInfoConfirmed = 0;
  return r;
}

/* ---------------------------------------------------------------- dialog 449 */

int getSelPatColor(void) {
  PatRec **pat = gCurPatDoc ? (PatRec **)getFirstSelVisObj(kKindPat) : nullptr;
  if (!pat) return 0;
  // The shift by 2 turns index -1 into value 1 and index 0 into value 2; setPatColorProc takes it
  // off again.
  gPatColorValue = (int16_t)((*pat)->colorIndex + 2);
  gPatColorRGB = (*pat)->color;
  return 1;
}

int initPatColorDialog(DialogPtr dialog) {
  Str255 none;
  GetIndString(none, kMenuTextList, kTextNoColour);
  if (!dialog) return 0;
  // The entry for no colour is offered only if its text could be read from the string list.
  makeColorPopup(dialog, kPcPopupNumber, kPcPopup, gPatColorValue, gPatColorRGB, none[0] != 0, none);
  return 1;
}

int checkPatColorDialog(DialogPtr dialog) {
  (void)dialog;
  gPatColorChanged = 1;
  // With a single pattern, choosing the colour it already has counts as no change. With several,
  // OK always counts as a change, since they may differ from each other and the dialog shows only
  // the first one's colour.
  if (selCount(kKindPat) == 1) {
    PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
    if (pat && (*pat)->colorIndex + 2 == gPatColorValue && equalRGB((*pat)->color, gPatColorRGB))
      gPatColorChanged = 0;
  }
  return 1;
}

void patColorDialog(DialogPtr dialog) {
  // An early return leaves gPatColorChanged at the 0 set by doPatColorCmd, so no command follows.
  if (!initPatColorDialog(dialog)) return;
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kPcOK) {
      checkPatColorDialog(dialog);
      break;
    }
    if (item == kPcCancel) {
      gPatColorChanged = 0;
      break;
    }
    if (item == kPcPopup) {
      short choice = gPatColorValue;
      // The call may change both the value and the colour. For a standard entry the colour is then
      // overwritten from the table, value 2 taking gColorTable[0]; for other values it stays as
      // the call left it.
      colorPopupClick(dialog, kPcPopupNumber, kPcPopup, kPcCustomValue, &choice, &gPatColorRGB);
      gPatColorValue = choice;
      /* A standard entry stands for its own colour. */
      if (choice >= 2 && choice - 2 < kStdColors) gPatColorRGB = gColorTable[choice - 2];
    }
  }
}

namespace {
// Called once for each selected pattern, giving them all the same index and colour from the
// dialog's globals.
int setPatColorProc(void *obj) {
  PatRec **pat = (PatRec **)obj;
  setPatColor(pat, (int16_t)(gPatColorValue - 2), &gPatColorRGB);
  invalPat(pat);
  return 1;
}
}  // namespace

int32_t setSelPatColors(void) { return forEachSelObj(kKindPat, setPatColorProc); }
int32_t setSelPatColorsCallback(CmdArgsRec) { return setSelPatColors(); }

long doPatColorCmd(void) {
  if (!getSelPatColor()) {
    beepWithMessage(kBeepColorNoPat);
    return 0;
  }
  // Cleared before the dialog opens, so that an answer from an earlier run cannot start the
  // command.
  gPatColorChanged = 0;
  runModalDialog(kPatColorDialogId, patColorDialog);
  if (!gPatColorChanged) return 0;
  // The origin is matched to the scroll bars before the document is redrawn, and the redraw is
  // done before the command changes any colour.
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  return doRegisteredCmdMode(kCodeColorPats, kFormUsual, 0);
}
