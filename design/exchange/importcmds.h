/*
 * importcmds.h: the imports of other systems' files that the Import menu runs.
 *
 * The Gerber import's commands are gerberimport.h's and the PGS and EXP import's pgsimport.h's
 * (included here for the menu).
 *
 * Owns gDxfPlainImport and gDxfArrangePats.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IMPORTCMDS_H
#define VESTAMO_DESIGN_EXCHANGE_IMPORTCMDS_H

#include <stdint.h>

#include "design/exchange/gerberimport.h"  /* importGerberCmd, importGerberPieceFileCmd */
#include "design/exchange/pgsimport.h"     /* importPgsExp */

extern unsigned char gDxfPlainImport;  /* the next DXF import leaves out the grading extras */
extern unsigned char gDxfArrangePats;  /* the next DXF batch arranges its patterns */

long importHpglCmd(void);

#endif
