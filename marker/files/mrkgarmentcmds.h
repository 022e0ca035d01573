/*
 * mrkgarmentcmds.h: the garment commands of the Marker menu (Add Garment..., Remove
 * Garments..., Rectangle Piece..., Remove All Marker-Made Pieces), reached through the
 * marker shell's command hook by name.
 */
#ifndef VESTAMO_MARKER_FILES_MRKGARMENTCMDS_H
#define VESTAMO_MARKER_FILES_MRKGARMENTCMDS_H

/* Puts the commands in front of the command hook installed before (which keeps the others). */
void installGarmentCommands(void);

#endif
