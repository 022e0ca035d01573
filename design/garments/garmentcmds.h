/*
 * garmentcmds.h: the garment menu's dialogs and lists, the size dialogs, the dimension commands
 * and the digitizer settings.
 *
 * Sorting the articles by area, opening the selected article's pattern, the garment information
 * dialog, the article table, the two measurement tables (measuretables.h), the two size range
 * dialogs (sizerangeapply.h), the garment check (garmentcheck.h), the pattern name prefix
 * (nameprefix.h), the garment copy (garmentcopy.h) and the digitizer settings dialog
 * (digitsettings.h) are built.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTCMDS_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTCMDS_H

#include <stdint.h>

long editGarmentSizes(int32_t mode);
long editPatSizes(void);
long garmentDialog404Cmd(void);
long garmentListDialog(void);
long sortArticlesByArea(void);
long renameArticleCmd(void);
long checkGarmentCmd(void);
long openSelArticle(void);
long saveGarmentCopyCmd(void);
long selPatsDimsCmd(void);
long garmentDimsCmd(void);
/* The digitizer settings dialog (digitsettings.h; it keeps its own settings file). */
void doDigitizerSettings(void);

#endif
