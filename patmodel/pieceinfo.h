/*
 * pieceinfo.h: the piece information file that some CAD systems write beside the DXF file of a
 * style, read after a DXF import to set the piece counts and marks of the current garment's
 * articles.
 *
 * The file is plain text, read whole. Its lines end with CR, LF, or a pair of them in either
 * order, told by the end of the first line. It is a run of 14-line records:
 *
 *   LINE  CONTENT                                              USE
 *   1     starts with "+"                                      starts the record; lines before
 *                                                              it that do not are skipped
 *   2     the piece name                                       the article of that exact name
 *   3     anything                                             not used
 *   4     17 numbers, whitespace-separated, in the order       1 quantity, 2 quantity2,
 *         int x6, real x3, int x6, real x2                     4 and 6 the marks (low byte),
 *                                                              8 value1 (truncated toward 0),
 *                                                              16 and 17 kept, not applied
 *   5-14  anything                                             not used
 *
 * A line of kPieceInfoLineRoom - 1 (999) characters or more, or a byte 0xFF, ends the reading; a
 * record that ends before its fourteenth line is not counted. A numbers line with fewer than 17
 * numbers is refused: its record is left out and the user is told the first such line.
 *
 * The file is looked for only in the DXF file's own folder, under the DXF's name without ".DXF";
 * the file's contents never become part of a path. When it is not there the user may choose one
 * file after the other; the part of a chosen file's name after the style name and one separator
 * becomes the articles' second text.
 *
 * Owns PieceInfoRec, the record table and these routines. The articles are garment.h's; the
 * garment window's rows are reached through modelhooks.h.
 */
#ifndef VESTAMO_PATMODEL_PIECEINFO_H
#define VESTAMO_PATMODEL_PIECEINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* One parsed record. */
struct PieceInfoRec {
  char *name;          /* own pointer block: the piece name, zero-terminated */
  int32_t quantity;    /* number 1 */
  int32_t quantity2;   /* number 2 */
  double value1Src;    /* number 8, the second real */
  uint8_t markA;       /* low byte of number 4 */
  uint8_t markB;       /* low byte of number 6 */
  double extraA;       /* numbers 16 and 17: kept with the record, not applied */
  double extraB;
};

/* The records of one file. It starts with room for kPieceInfoTableRoom records and grows as
   the file needs, so a file of any number of records fits; every slot is zero-filled. */
struct PieceInfoTable {
  PieceInfoRec *records;  /* pointer block of capacity records */
  long count;             /* records parsed */
  long capacity;          /* records the block has room for */
};

enum {
  kPieceInfoTableRoom = 1000,   /* the table's first room */
  kPieceInfoLineRoom = 1000,    /* readTextLine's buffer: a line of 999 characters ends it */
  kPieceInfoNumbers = 17,       /* numbers on line 4 */
  kPieceInfoLines = 14          /* lines of a record */
};

/* Entries of string list 1001 shown by readDxfPieceInfo */
enum {
  kMsgNoPieceInfoFile = 87,     /* none beside the DXF: the user may choose files */
  kMsgPieceInfoApplied = 88     /* the file beside the DXF was applied */
};
/* Entry of the error string list: ^0 the number of the first short numbers line. */
enum { kErrShortPieceInfoLine = 121 };

/* The text being read: the read position and the end of the text (one past its last byte). */
extern const char *gPieceInfoCursor;
extern const char *gPieceInfoEnd;
/* 1 when the text's lines end with a two-character pair (the grade-rule table reader of the
   DXF import reads it too). */
extern int32_t gTwoCharLineEnds;

/* ---- The whole procedure ---- */
/* For the DXF file being imported (its name from the import, modelhooks.h), in the folder
   (vol, dirID): the file beside it, else the files the user chooses, are applied to the current
   garment. 0. */
int readDxfPieceInfo(short vol, long dirID);

/* ---- Reading the text ---- */
/* Makes text[0 .. length) the text that the routines below read, from its start. */
void setPieceInfoText(const char *text, long length);
/* Sets gTwoCharLineEnds from the end of the first line; the read position stays. */
void detectLineEnds(void);
/* The next line into buffer (size bytes, terminated): up to a zero byte or the end of the text
   (not consumed), a CR or LF (consumed with its partner when lines end in pairs), or size - 1
   characters. 1 when it was cut at size - 1 characters or met a byte 0xFF, else 0. */
int readTextLine(char *buffer, long size);

/* ---- The record table ---- */
int newPieceInfoTable(PieceInfoTable *table);       /* room for 1000; 0 when memory is short */
void disposePieceInfoTable(PieceInfoTable *table);  /* the records' names and the block */
/* Parses the text from the read position into table (records appended): the number of whole
   records. 0 as well when the line buffer cannot be allocated. */
long parsePieceInfoRecords(PieceInfoTable *table);

/* ---- Applying records to the current garment ---- */
/* applyPieceInfoRecord on every record in order; 1 when any article was updated. */
int applyPieceInfoRecords(PieceInfoTable *table, long count, int useSuffix,
                          ConstStringPtr suffix);
/* The first article of the record's name takes the record's counts and marks and the suffix as
   its second text; when an earlier record already set it, a copy of it appended at the end of
   the list takes them instead. 1 when an article of that name exists and was updated. */
int applyPieceInfoRecord(const PieceInfoRec *record, int useSuffix, ConstStringPtr suffix);
/* The characters of fileName after the current garment's style name and one separator; 0 with
   nothing set when there are none (or no current garment). */
int suffixAfterStyleName(ConstStringPtr fileName, StringPtr suffix);

#endif
