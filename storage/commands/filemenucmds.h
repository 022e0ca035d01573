/*
 * filemenucmds.h: the DXF import and export commands, and adding the selected patterns to the
 * garment.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; they answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H
#define VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H

long exportDxfCmd(void);
long importDxfFileCmd(void);
long importDxfBatchCmd(void);
long addSelPatsToGarment(void);

#endif
