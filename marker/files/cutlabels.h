/*
 * cutlabels.h: the labels of the pieces in a cut file: the label data block after "M0*", the
 * labels drawn with the pen in the stroke font, and the labels the cutter writes itself.
 *
 * The label data block, every line ended by one line feed, fields separated by commas:
 *
 *   LINE                   CONTENT
 *   (empty)                the line feed that ends the line of cut commands
 *   N,0001                 the block's start
 *   V,COUNT,1,5            the six field declarations: name, field number, width; field 5
 *   V,MARKER CODE,2,32     carries the size under the name "PIECE NAME", which is what the
 *   V,MODEL NAME,3,32      cutter's label system reads
 *   V,PIECE NAME,4,32
 *   V,PIECE NAME,5,12
 *   V,BUNDLE,6,4
 *   L,k                    per piece k = 1..n in cut order: its record number,
 *   P,x,y,0,0              its label anchor in file units (x from the marker start, no
 *                          section offset),
 *   D,f,value              and one line per field whose setting is on
 *   E,n,0                  the closing lines
 *   L0*
 *
 * Values are made safe for the cutter (cutSafeText): no "*", no control characters, and no
 * commas, so a name can never shift a field or add a record. A failed write of any line ends
 * the block with 0, and the cut writer then removes the file.
 *
 * Owns these routines; the settings are cutprefs.h's, the emitters cutcmds.h's.
 */
#ifndef VESTAMO_MARKER_FILES_CUTLABELS_H
#define VESTAMO_MARKER_FILES_CUTLABELS_H

#include <stddef.h>
#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct GlyphRec;
struct PatInstance;

/* ---- The label data block ---- */
/* 1 when the block was written or was not asked for, 0 when a write failed. */
int writeLabelBlock(void);
/* The line feed, "N,0001" and the six declarations: 1 when written; 0 with *asked cleared when
   no field setting is on (nothing written), 0 with *asked set when a write failed. */
int writeLabelHeader(Boolean *asked);
/* The piece's record lines: 1, or 0 at the first failed write. */
int writeLabelRecord(PatInstance **piece, int32_t k);
int writeLabelTrailer(int32_t count);
/* The bundle number text of a placed piece: from its bundle index (-1 none), halved on folded
   or tubular fabric, plus one and the garment's first bundle of the size; letters with the
   letter-bundle setting. The one text the cut labels and the piece list show. */
void pieceBundleText(PatInstance **piece, StringPtr out);

/* ---- Piece label texts ---- */
/* The piece's label lines drawn with the pen in the stroke font: 1, or 0 when a write failed.
   Nothing for a marker-made piece. */
int strokePieceLabel(PatInstance **piece, int32_t number);
/* The piece's label lines as cutter texts ("O:", "M:", "N:", "S:" with " B:"): 1, or 0. */
int writeCutterLabelText(PatInstance **piece, int32_t number);
/* Fits the label box of the cut's label lines into the outline when it is to be placed anew. */
void placePieceLabelBox(PatInstance **piece);
int strokeLabelLine(const char *prefix, const char *text, PatInstance **piece, int32_t line,
                    double scale);
/* The line's text: special letters expanded, the prefix before the first line, made safe. */
void labelLineText(const char *prefix, int firstLine, const char *text, char *out, size_t cap);
/* Where line k of the piece's label starts, in file units: the anchor, lines 1.5 line heights
   apart, line 0 one step before it. */
LongPt labelLinePos(PatInstance **piece, int32_t line);
/* count characters from (x, y) (file units) at height h mm along (cosA, sinA): 1 or 0. */
int emitStrokeText(const char *chars, long count, int32_t x, int32_t y, double h, double cosA,
                   double sinA);
int emitStrokeChar(const GlyphRec *glyph);

#endif
