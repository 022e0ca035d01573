/*
 * mrkshellcmds.h: the menu commands that the marker shell runs itself from routines of the
 * model, the drawing and the shared shell: the about box, the sections dialog of File > Guide
 * Lines..., Edit > Copy with a marker in front (the marker as a picture on the scrap), Edit >
 * Select All Palette Pieces, the end
 * line of Piece > End Line and the placement check of Piece > Check Placement.
 *
 * Owns installMarkerShellCommands, which puts these commands into the command chain
 * (gMrkCmdHooks, mrkmenus.h).
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKSHELLCMDS_H
#define VESTAMO_MARKER_APP_SHELL_MRKSHELLCMDS_H

#include <stdint.h>

/* The command of the name when it is one of these; else the rest of the chain's. */
long runMarkerShellCommand(const char *zName, int32_t arg);
void installMarkerShellCommands(void);

#endif
