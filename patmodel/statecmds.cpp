/*
 * statecmds.cpp: provisional commands (see statecmds.h).
 */
#include "patmodel/statecmds.h"

#include "services/menubar/cmdtrace.h"

long changeGradingMode(int32_t mode) { return (long)notBuiltCmd("changeGradingMode", mode); }
long markGradingStale(int32_t dependents) { return (long)notBuiltCmd("markGradingStale", dependents); }
// The parameters are unnamed because none is read: unlike the two commands above, this one passes
// on only its name.
long clickSavedState(Point, DPoint, int16_t) { return notBuiltCmd("clickSavedState"); }
