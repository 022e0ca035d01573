/*
 * filemenucmds.cpp: provisional commands (see filemenucmds.h).
 */
#include "storage/commands/filemenucmds.h"

#include "services/menubar/cmdtrace.h"

long addSelPatsToGarment(void) { return (long)notBuiltCmd("addSelPatsToGarment"); }
