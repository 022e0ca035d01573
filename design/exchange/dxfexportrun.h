/*
 * dxfexportrun.h: the DXF export of the current garment: every article's pattern copied into
 * its document, brought into file units and orientation, made into blocks of the exchange
 * model (dxfexport.h), and written as one file, one file per picked size or one file per
 * pattern, with the grade-rule table (rulfile.h) in the AAMA format.
 *
 * The user's patterns are never changed: each article's pattern is duplicated with its
 * linked copies and attached annotations, the duplicate is translated, seamed, scaled,
 * graded, turned back and mirrored top to bottom (y grows upward in the file), its blocks are
 * built, and it is deleted again on every path, a failed one included. An attempt that fails
 * is taken back whole (its blocks, inserts and rule numbers) before the one retry.
 *
 * The export reads the settings of storage/commands/dxfcmds.h: gDxfExportMode (1 picked
 * sizes, 2 graded nest, 3 AAMA with rule table), gDxfRulTable (rule table), gDxfGradedNest (graded
 * nest), gDxfPerSizeFiles (one file per picked size), gDxfCutLineBoundary (the cut line is the
 * boundary), gDxfCutLineInternal (the cut line as an internal) and the preference gXchCheck14 (one
 * file per pattern).
 *
 * Owns the run state of one export (gExportPatCount and the two marker arrays), valid only
 * while an export runs.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFEXPORTRUN_H
#define VESTAMO_DESIGN_EXCHANGE_DXFEXPORTRUN_H

#include <stdint.h>

#include "design/exchange/dxfmodel.h"
#include "platform/toolbox/types.h"

struct PatRec;

extern int32_t gExportPatCount;     /* patterns whose blocks were begun */
extern int32_t *gExportBlockStart;  /* per exported pattern: the model's block count then */
extern int32_t *gExportRuleStart;   /* and the rule table's count then */
extern uint8_t gDxfLastExportOk;     /* the last export wrote all its files */

/* The export of the current garment into the open file ref (single file) or into files of its
   own made in the folder; base name without ".DXF". Warnings are shown at the end. 1 when
   every file was written (gDxfLastExportOk). */
int exportGarmentDXF(short ref, ConstStringPtr baseName, short vol, long dirID);
/* The "Garment is empty!" warning of an export that has no article to write. */
void reportEmptyGarmentExport(void);
/* The model and the rule table built and written; everything freed again. 1 when written. */
int writeGarmentDXF(short ref, ConstStringPtr baseName, short vol, long dirID);
/* The garment into gDxfModel: the articles' blocks, free annotations and header texts. 1, or
   0 when memory ran out. */
int buildExportModel(const char *baseName);
/* One article's pattern as blocks of gDxfModel (nothing for a linked copy). 1, or 0 with the
   model, rule table and document as they were before. */
int exportArticlePat(PatRec **pat, const char *pieceName);

/* Every visible free annotation of the current document, line by line, as model texts. */
int addFreeAnnotTexts(DxfModel *model, double k);

#endif
