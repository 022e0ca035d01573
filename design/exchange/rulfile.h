/*
 * rulfile.h: grade-rule table files (RUL), which carry the deltas of the grade-rule numbers an
 * AAMA DXF file writes beside its points: the rule table an export numbers its rules in and
 * writes, and the reader the DXF import finds, parses and applies a table with.
 *
 * File layout (text, one item per line; written with single line feeds):
 *
 *   LINE   CONTENT
 *   1      "version ANSI/AAMA-292-B"
 *   2      "AUTHOR: Vestamo " and the program's version text
 *   3      "UNITS: METRIC" or "UNITS: ENGLISH"
 *   4      "GRADE RULE TABLE:" and the table name (the file name without ".RUL")
 *   5      "SAMPLE SIZE:" and the base size name
 *   6      "NUMBER OF SIZES:" and the size count
 *   7      "SIZE LIST:" and the size names separated by single blanks
 *   8 ...  "RULE: DELTA " number " " then per size "dx, dy " ("%.2f" metric millimetres,
 *          "%.4f" imperial inches); dy as stored, the reader negates it
 *   last   "END"
 *
 * Deltas are held in centimetres (grade units); the file holds millimetres or inches.
 *
 * The table of an export (gRulTable) starts with rule 1, a zero rule in the sizes of the
 * document's first pattern, and grows as numberGRule needs: a garment of any size gets a number
 * for every rule; only a shortage of memory fails the numbering (and with it the export).
 *
 * The reader keeps at most kRulMaxEntries rules: a table with more stops there with warning 43.
 * The table's name comes from the DXF file and is used only as a base name in the DXF file's own
 * folder: directory parts, drive prefixes and ".." are dropped before anything is opened.
 *
 * Owns gRulTable, gRulCount and these routines; the warning texts are dxfmessages.h's, the text reader
 * (read position, line ends) patmodel/pieceinfo.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_RULFILE_H
#define VESTAMO_DESIGN_EXCHANGE_RULFILE_H

#include <stdint.h>

#include <string>

#include "platform/toolbox/types.h"

struct GRuleRec;

enum { kRulMaxEntries = 15000, kRulMaxSizes = 80 };

/* Warning codes of the reader (dxfmessages.h holds the texts). */
enum {
  kRulMsgIncompleteSizes = 39,
  kRulMsgTooManySizes = 40,
  kRulMsgSizeNames = 41,
  kRulMsgBaseSize = 42,
  kRulMsgUnexpected = 43,
  kRulMsgDeltas = 44,
  kRulMsgLabelNotFound = 45,
  kRulMsgDxfSampleSize = 49,
  kRulMsgAutoprop = 38
};

struct RulEntry {
  int32_t number;
  GRuleRec **rule;  /* owned by the table */
};

struct RulTable {
  RulEntry *entries;  /* capacity entries (a pointer block) */
  int32_t capacity;
};

extern RulTable gRulTable;
extern int32_t gRulCount;  /* entries in use; entry e has number e + 1 */

/* ---- The table of an export ---- */
int openRulTable(void);              /* 1, or 0 when memory is short */
int32_t numberGRule(GRuleRec **rule);/* the new number, 0 when memory is short */
/* The numbers from count on given back (their rules freed); a larger count does nothing. */
void truncateRulTable(int32_t count);
void closeRulTable(void);
/* The table as the file's text: name with its extension, entries first .. end - 1 (rule 1 first
   when first is not 0), units of the current document. */
std::string rulTableText(const char *nameWithExt, int32_t first, int32_t end);
/* ".RUL" appended to name (the caller's buffer); 1 when the file was written. */
int writeRulFile(StringPtr name, short vol, long dirID, int32_t first, int32_t end);
int writeRulTable(short ref, const char *nameWithExt, int32_t first, int32_t end);

/* ---- Reading ---- */
/* The base name of a table name from a file: the part after the last "/", "\" or drive colon;
   "" when that is empty or "..". *changed tells whether anything was dropped. */
std::string rulTableBaseName(const char *name, int *changed);
/* Finds the table in the folder (the table name's variants, then the DXF file's), reads it and
   applies it to the selected patterns; the number of rules read, or 0. */
int32_t readRulForImport(const char *tableName, short vol, long dirID, int metric);
/* Parses the text set with setPieceInfoText: the rules into entries (room for kRulMaxEntries),
   *metric changed when the file says its units; the number stored. */
int32_t readRulFile(RulEntry *entries, int *metric);
/* The rules whose numbers the selected patterns' points carry, with the completion of the
   authoring system; 1, or 0 when memory ran short. */
int applyRulRules(int32_t count, const RulEntry *entries);
/* Frees the rules of count entries. */
void disposeRulEntries(RulEntry *entries, int32_t count);

#endif
