/*
 * filemenucmds.h: adding the selected patterns to the garment. The DXF commands are
 * dxfcmds.h's.
 *
 * PROVISIONAL. The module that owns this command is not built yet. Until it is, it records
 * itself in the command trace, beeps with the explanation "not available yet", changes
 * nothing and answers 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H
#define VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H

#include "storage/commands/dxfcmds.h"

long addSelPatsToGarment(void);

#endif
