/*
 * mrkpiecelist.h: the piece list of the current marker as a text file for other systems: one
 * line per visible placed piece, with the fields the label settings of the cut files choose
 * (cutprefs.h), and a header line of titles when gPieceListHeader is set.
 *
 * The file, named after the marker with ".TXT" in place of its extension:
 *
 *   COLUMN       TITLE        SETTING            CONTENT
 *   number       Count        gLabelNumber       the running number, from 1, of written lines
 *   marker code  MarkerCode   gLabelMarkerCode   the marker's code
 *   piece        PatName      gLabelPieceName    the piece's pattern name
 *   size         Size         gLabelSize or      the size name, then (gLabelBundle) the bundle
 *                             gLabelBundle       text "<n>", after a space when the marker's
 *                                                plot shows size names
 *   garment      Garment      gLabelModelName    the garment's model name
 *
 * Every field is followed by a tab, every line by one line feed; there is no quoting, so a
 * tab, CR or LF inside a name is written as a space and never shifts a column. The bundle
 * number is the cut labels' own (pieceBundleText), so both name a piece alike. Hidden placed
 * pieces get no line.
 *
 * Owns gPieceListHeader and the export; the label settings are cutprefs.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKPIECELIST_H
#define VESTAMO_MARKER_FILES_MRKPIECELIST_H

#include <stdint.h>

struct MrkListNode;
struct PatInstance;

/* The header line is written; 1. */
extern uint8_t gPieceListHeader;

/* Output > Piece List: writes the whole file of the current marker; nothing without a marker
   or when no file is chosen. 1 when the file was written whole. */
int exportPieceList(void);

/* Its steps. The file is the one openPieceListFile opened. */
int openPieceListFile(void);
int writePieceListHeader(void);
/* The piece's line with number *number, which then grows by one: 1, or 0 when a write
   failed. */
int writePieceListRow(PatInstance **piece, int32_t *number);
/* Cuts the file at the write position and closes it: 1 when it was kept. */
int closePieceListFile(void);

#endif
