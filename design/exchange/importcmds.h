/*
 * importcmds.h: the imports of other systems' files that the Import menu runs.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * The Gerber import's commands are gerberimport.h's (included here for the menu).
 *
 * Owns gDxfPlainImport and gDxfArrangePats.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IMPORTCMDS_H
#define VESTAMO_DESIGN_EXCHANGE_IMPORTCMDS_H

#include <stdint.h>

#include "design/exchange/gerberimport.h"  /* importGerberCmd, importGerberPieceFileCmd */

extern unsigned char gDxfPlainImport;  /* the next DXF import leaves out the grading extras */
extern unsigned char gDxfArrangePats;  /* the next DXF batch arranges its patterns */

long importPgsCmd(int32_t flag);
long importHpglCmd(void);

#endif
