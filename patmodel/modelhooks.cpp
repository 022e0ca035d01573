/*
 * modelhooks.cpp: the defaults of the pattern model's hooks (see modelhooks.h).
 */
#include "patmodel/modelhooks.h"

namespace {
void eraseNoGradedOutlines(PatRec **) {}
void moveNoTwins(PatRec **, double, double) {}
int cancelAltGradingDisable(void) { return 0; }
}  // namespace

void (*gEraseGradedOutlinesHook)(PatRec **pat) = eraseNoGradedOutlines;
void (*gMoveHiddenTwinPatsHook)(PatRec **pat, double dx, double dy) = moveNoTwins;
int (*gAskAltGradingDisableHook)(void) = cancelAltGradingDisable;
