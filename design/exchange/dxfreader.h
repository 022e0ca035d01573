/*
 * dxfreader.h: the DXF reader, which turns the text of a DXF file, held whole in memory, into
 * an exchange model (dxfmodel.h). It knows DXF syntax (groups, sections, blocks, entities) and
 * the AAMA conventions only as far as layers go; what the entities mean is the import's.
 *
 * Two modes: AAMA, where blocks are pieces and entities sit on their exchange layers; plain,
 * where every entity of the ENTITIES section is taken and every entity lies on slot 0 of one
 * block.
 *
 * The text is outside input: the reader never reads past the size it is given (nor past a NUL
 * inside it), never steps back before the start, keeps at most 255 characters of a value (the
 * rest of its line is dropped), refuses counts that the rest of the text could not fill and
 * ends the read at a code line that is not a decimal integer. Numbers are read with a point as
 * the decimal separator whatever the locale.
 *
 * A failed allocation anywhere refuses the whole text (nil, gDxfMemFailed set), so that no
 * entity is lost without a word.
 *
 * Messages: the read failures are shown with the internal-message alert (dxfReadFailed) and
 * end the read with nil; what the reader merely notes goes to the message table
 * (dxfmessages.h). Allocation failures set gDxfMemFailed.
 *
 * Names and texts are read in the text's character set: the header's $DWGCODEPAGE (a Windows
 * code page, ANSI_1252 when none is given), UTF-8 in the formats from AC1021 on; they are kept
 * in the program's character set.
 *
 * Owns the reader state (one file is read at a time) and gDxfReadMode.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFREADER_H
#define VESTAMO_DESIGN_EXCHANGE_DXFREADER_H

#include <stdint.h>

#include "design/exchange/dxfmodel.h"

enum DxfReadMode { kDxfReadAama = 0, kDxfReadPlain = 1 };

extern DxfReadMode gDxfReadMode;  /* set by the import command before reading */

/* The model of the text's first size bytes (ending earlier at a NUL), or nil when the read
   failed; the caller owns the model. */
DxfModel *readDXFFile(const char *text, long size);

/* ---- The parts of the read, for the reader's own use and its tests ---- */

int readDXFSection(DxfModel *model);
int readDXFHeader(void);
int readDXFTables(void);
int readDXFBlocks(DxfModel *model);
int readDXFBlock(DxfBlock *block);
int readDXFEntities(DxfModel *model);
int readDXFAllEntities(DxfModel *model);

/* Entity readers: fill the record from the groups up to the next group 0 (pushed back) and
   report the entity's layer slot (-1 in AAMA mode when the entity had no group 8); 0 when the
   text ended inside the entity or, for SPLINE and LWPOLYLINE, the entity is refused. */
int readDXFPolyline(DxfPolyline *polyline, int32_t *slot);
int readDXFVertex(DxfVertex *vertex, int32_t *slot);
int readDXFPoint(DxfPoint *point, int32_t *slot);
int readDXFLine(DxfLine *line, int32_t *slot);
int readDXFText(DxfText *text, int32_t *slot, Boolean *gradeLabel);
int readDXFInsert(DxfInsert *insert, int32_t *slot);
int readDXFAttdef(DxfAttdef *attdef, int32_t *slot);
int readDXFCircle(DxfCircle *circle, int32_t *slot);
int readDXFArc(DxfArc *arc, int32_t *slot);
int readDXFEllipse(DxfEllipse *ellipse, int32_t *slot);
int readDXFSpline(DxfSpline *spline, int32_t *slot);
int readDXFLwPolyline(DxfLwPolyline *lwPolyline, int32_t *slot);
/* Passes over an entity up to the next group 0, which is pushed back. */
int skipDXFEntity(void);

/* The next line into buffer (at most size - 1 characters) and its length; the line end (a CR
   or LF and the extra line-end characters measured on the first line) is consumed. */
long readDXFTextLine(char *buffer, long size);
/* The next group; 0 at the end of the text or at a code line that is not a number. */
int readDXFGroup(DxfGroup *group);
/* Steps back over group, the last one read. */
void unreadDXFGroup(const DxfGroup *group);
int skipTillGroup(int32_t code, const char *value);
int findDXFGroup(int32_t code, const char *value, int32_t stopCode, const char *stopValue);
int32_t dxfLayerSlot(const DxfGroup *group);
int checkLayerSpecified(int32_t slot);
void readXYZCoords(const DxfGroup *group, double *x, double *y, double *z);
/* The value as a new string, in the program's character set. */
char *dupDXFValue(const DxfGroup *group);
/* The character set of the text being read (an iconv name): from its header, else CP1252. */
const char *dxfTextCharset(void);
void dxfReadFailed(const char *message);

/* Starts the reader on a text without reading it (the parts' tests). */
void startDXFRead(const char *text, long size);

#endif
