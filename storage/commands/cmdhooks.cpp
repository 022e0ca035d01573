/*
 * cmdhooks.cpp: the safe defaults of the document commands' services (see cmdhooks.h).
 */
#include "storage/commands/cmdhooks.h"

#include "patmodel/windowinfo.h"
#include "services/menubar/cmdtrace.h"

namespace {

WindowInfoRec **noWindowInfo(WindowPtr) {
  traceHookDefault("gDocCmdHooks.windowInfo");
  return nullptr;
}
int cannotMake(ConstStringPtr) {
  traceHookDefault("gDocCmdHooks.newWindow");
  return 0;
}
long cannotMakeUntitled(void) {
  traceHookDefault("gDocCmdHooks.newUntitledPWindow");
  return 0;
}
void noWindowStep(WindowPtr) { traceHookDefault("gDocCmdHooks.windowStep"); }
void noGarmentItem(WindowPtr, ConstStringPtr) { traceHookDefault("gDocCmdHooks.addGarmentWindowMenuItem"); }
void nothing(void) { traceHookDefault("gDocCmdHooks.step"); }
// This and the next two answer without a trace: 1 for confirmDigitizingClose and
// removeExtraInterPts, 0 for digitizerKeepsInput.
int goOn(void) { return 1; }
int noInput(void) { return 0; }
int nothingToRemove(PatDoc **) { return 1; }
short noRow(const char *) {
  traceHookDefault("gDocCmdHooks.findGarmentListRow");
  return -1;
}
void noAddRow(int32_t, const char *) { traceHookDefault("gDocCmdHooks.addGarmentListRow"); }
short noSelRow(void) {
  traceHookDefault("gDocCmdHooks.getSelGarmentRow");
  return -1;
}
// Leaves an empty C string, so a caller that reads the buffer afterwards finds no stale text; a
// nil buffer or a cap of 0 is not touched.
void noRowText(short, char *text, int cap) {
  traceHookDefault("gDocCmdHooks.getGarmentListRowText");
  if (text && cap > 0) text[0] = 0;
}
void noRowStep(short) { traceHookDefault("gDocCmdHooks.garmentRowStep"); }
void noInsertRow(short, int32_t, const char *) { traceHookDefault("gDocCmdHooks.insertGarmentListRow"); }
int cannotRemove(const char *, short) {
  traceHookDefault("gDocCmdHooks.removePatFromGarment");
  return 0;
}
void noMismatch(int, GarmentRec **, short) { traceHookDefault("gDocCmdHooks.showSizeMismatch"); }
void noSavedStep(PatDoc **) { traceHookDefault("gDocCmdHooks.patDocSaved"); }

} // namespace

DocCmdHooks gDocCmdHooks = {
    .windowInfo = noWindowInfo,
    .newPWindow = cannotMake,
    .newUntitledPWindow = cannotMakeUntitled,
    .disposePWindow = noWindowStep,
    .setupPWindowScroll = noWindowStep,
    .setupPWindowRulers = noWindowStep,
    .newWindowBuffers = noWindowStep,
    .addPWindowMenuItem = noWindowStep,
    .removeWindowMenuItem = noWindowStep,
    .addGarmentWindowMenuItem = noGarmentItem,
    .redrawPWindow = noWindowStep,
    .addPWindowTooltips = noWindowStep,
    .exitEditMode = nothing,
    .confirmDigitizingClose = goOn,
    .digitizerKeepsInput = noInput,
    .returnToArrowTool = nothing,
    .endTool = nothing,
    .removeExtraInterPts = nothingToRemove,
    .newGarmentWindow = cannotMake,
    .disposeGarmentWindow = nothing,
    .fillGarmentList = nothing,
    .refreshGarmentList = nothing,
    .redrawGarmentList = nothing,
    .findGarmentListRow = noRow,
    .addGarmentListRow = noAddRow,
    .getSelGarmentRow = noSelRow,
    .getGarmentListRowText = noRowText,
    .clearGarmentListRow = noRowStep,
    .insertGarmentListRow = noInsertRow,
    .deleteGarmentListRow = noRowStep,
    .selectGarmentRow = noRowStep,
    .removePatFromGarment = cannotRemove,
    .showSizeMismatch = noMismatch,
    .patDocSaved = noSavedStep,
};

// Nil for a nil window, for one without a record, and for a window type other than the two pattern
// types.
PatDoc **docOfPWindow(WindowPtr window) {
  WindowInfoRec **info = window ? gDocCmdHooks.windowInfo(window) : nullptr;
  if (!info) return nullptr;
  uint8_t type = (*info)->winType;
  return type == kWinPattern || type == kWinPatternAlt ? (*info)->doc : nullptr;
}

// 0 stands for a nil window or one without a record.
int ownWindowType(WindowPtr window) {
  WindowInfoRec **info = window ? gDocCmdHooks.windowInfo(window) : nullptr;
  return info ? (*info)->winType : 0;
}
