/*
 * dbmenucmds.cpp: provisional commands (see dbmenucmds.h).
 */
#include "storage/database/dbmenucmds.h"

#include "services/menubar/cmdtrace.h"

long exportPatternDataFile(void) { return (long)notBuiltCmd("exportPatternDataFile"); }
long exportStyleToDatabase(GarmentRec **) { return (long)notBuiltCmd("exportStyleToDatabase"); }
