/*
 * dxfwriter.h: the text of an AAMA DXF file from the exchange model (dxfmodel.h): the order of
 * sections and entities, the line layout and number formats, and which records are written.
 *
 * Only blocks with their texts, polylines, grade labels, lines and points, the model's inserts
 * and its texts are written; circles, arcs, ellipses, splines, light-weight polylines and
 * attribute definitions an imported model may hold never are. Values are written as the model
 * holds them (the export builds its model in file orientation).
 *
 * Every group is two lines: the code right-aligned in three columns, then the value, each
 * ended by a single line feed; reals with three decimals and a point. A group is formatted in
 * a buffer of kDxfLineBytes; a longer value is cut at a character boundary so that the group
 * fits. All output goes through the file layer's buffered write (writeDocFile); a failed write
 * is shown there, the writer goes on and answers 0 at the end.
 *
 * Owns gDxfOutFile, the file being written. Creating, opening and closing the file are the
 * caller's (the export).
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFWRITER_H
#define VESTAMO_DESIGN_EXCHANGE_DXFWRITER_H

#include <stdint.h>

#include "design/exchange/dxfmodel.h"

enum { kDxfLineBytes = 2000 };

extern short gDxfOutFile;

/* A whole file: the blocks and inserts with index in [first, end) and every model text. 1 when
   every line was written. */
int writeDXFModel(short file, const DxfModel *model, int32_t first, int32_t end);
/* A whole file whose BLOCKS and ENTITIES sections hold the blocks and inserts i = first,
   first + step, ... below end, and every model text once. */
int writeDXFModelPerSize(short file, const DxfModel *model, int32_t first, int32_t end,
                         int32_t step);

/* Sections (into gDxfOutFile). */
int writeDXFHeaderSection(void);
int writeDXFTablesSection(void);
int writeDXFBlocksSection(const DxfModel *model, int32_t first, int32_t end);
int writeDXFEntitiesSection(const DxfModel *model, int32_t first, int32_t end);

/* Entities; layer is the layer slot index 0 to 22. */
int writeDXFBlock(const DxfBlock *block);
int writeDXFText(const DxfText *text, int layer);
int writeDXFPoint(const DxfPoint *point, int layer);
int writeDXFLine(const DxfLine *line, int layer);
int writeDXFPolyline(const DxfPolyline *polyline, int layer);
int writeDXFVertex(const DxfVertex *vertex, int layer);
int writeDXFInsert(const DxfInsert *insert, int layer);

/* Groups: 1 when written. A nil string writes nothing and answers 0. */
int writeGroupStr(int code, const char *value);
int writeGroupInt(int code, int32_t value);
int writeGroupReal(int code, double value);
int writeGroupXY(int code, double x, double y);
int writeGroupRealNonZero(int code, double value);  /* nothing (1) below 0.0001 */
int writeGroupLayer(int layer);

/* The layer number a slot index is written as: 1 to 15, then 80 to 87. */
int dxfLayerNumber(int layer);

#endif
