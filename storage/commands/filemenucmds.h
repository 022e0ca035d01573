/*
 * filemenucmds.h: the pattern and garment file commands of the File and Garment menus, and the DXF
 * import and export commands.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H
#define VESTAMO_STORAGE_COMMANDS_FILEMENUCMDS_H

#include <stdint.h>
#include "platform/toolbox/windows.h"

long openPatternCmd(void);
long savePatternCmd(WindowPtr window);
long saveAsPatternCmd(WindowPtr window);
long revertPatternCmd(WindowPtr window);
long exportDxfCmd(void);
long importDxfFileCmd(void);
long importDxfBatchCmd(void);
long saveGarmentCmd(ConstStringPtr name, int32_t ask);
long saveGarmentFile(void);
long sortGarmentArticles(void);
long addSelPatsToGarment(void);
long removeSelGarmentRow(void);
long addPatFileToGarment(void);
long addGarmentFileCmd(void);

#endif
