/*
 * cmdhooks.cpp: the safe defaults of the document commands' services (see cmdhooks.h).
 */
#include "storage/commands/cmdhooks.h"

#include "patmodel/windowinfo.h"

namespace {

WindowInfoRec **noWindowInfo(WindowPtr) { return nullptr; }
int cannotMake(ConstStringPtr) { return 0; }
long cannotMakeUntitled(void) { return 0; }
void noWindowStep(WindowPtr) {}
void noGarmentItem(WindowPtr, ConstStringPtr) {}
void nothing(void) {}
int goOn(void) { return 1; }
int noInput(void) { return 0; }
int nothingToRemove(PatDoc **) { return 1; }
short noRow(const char *) { return -1; }
void noAddRow(int32_t, const char *) {}
short noSelRow(void) { return -1; }
void noRowText(short, char *text, int cap) {
  if (text && cap > 0) text[0] = 0;
}
void noRowStep(short) {}
void noInsertRow(short, int32_t, const char *) {}
int cannotRemove(const char *, short) { return 0; }
void noMismatch(int, GarmentRec **, short) {}
void noSavedStep(PatDoc **) {}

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

PatDoc **docOfPWindow(WindowPtr window) {
  WindowInfoRec **info = window ? gDocCmdHooks.windowInfo(window) : nullptr;
  if (!info) return nullptr;
  uint8_t type = (*info)->winType;
  return type == kWinPattern || type == kWinPatternAlt ? (*info)->doc : nullptr;
}

int ownWindowType(WindowPtr window) {
  WindowInfoRec **info = window ? gDocCmdHooks.windowInfo(window) : nullptr;
  return info ? (*info)->winType : 0;
}
