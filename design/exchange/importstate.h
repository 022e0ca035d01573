/*
 * importstate.h: what the import running now tells the routines it calls: the name of the file
 * it reads and, for a DXF file, the CAD system the file comes from.
 *
 * PROVISIONAL. The DXF import that sets both is not built yet: until it is, the name stays
 * empty and the origin 0 unless a caller sets them, so the piece information file beside a DXF
 * (patmodel/pieceinfo.h) is never found by name.
 *
 * Owns gImportFileName and gDxfOrigin.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IMPORTSTATE_H
#define VESTAMO_DESIGN_EXCHANGE_IMPORTSTATE_H

#include <stdint.h>

#include "design/exchange/aamaformat.h"
#include "platform/toolbox/types.h"

/* The CAD system whose header names "ASSYST": its DXF files have a piece information file. */
enum { kDxfOriginAssyst = kDxfAuthorAssyst };

extern Str255 gImportFileName;  /* the file the current import reads, length-prefixed */
extern int32_t gDxfOrigin;      /* the CAD system of the DXF file being imported (DxfAuthor) */

/* gImportFileName into name: what the pattern model's import-name hook answers. */
void getImportFileName(StringPtr name);

#endif
