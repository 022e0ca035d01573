/*
 * statecmds.cpp: provisional commands (see statecmds.h).
 */
#include "patmodel/statecmds.h"

#include "shell/menubar/cmdtrace.h"

long saveStateCmd(void) { return (long)notBuiltCmd("saveStateCmd"); }
long importStateCmd(void) { return (long)notBuiltCmd("importStateCmd"); }
long statesDialogCmd(void) { return (long)notBuiltCmd("statesDialogCmd"); }
long viewSavedState(int32_t item, int32_t count) { return (long)notBuiltCmd("viewSavedState", item, count); }
long restoreSavedStateCmd(int32_t item) { return (long)notBuiltCmd("restoreSavedStateCmd", item); }
long takeFromSavedState(int32_t item) { return (long)notBuiltCmd("takeFromSavedState", item); }
long changeGradingMode(int32_t mode) { return (long)notBuiltCmd("changeGradingMode", mode); }
long markGradingStale(int32_t dependents) { return (long)notBuiltCmd("markGradingStale", dependents); }
