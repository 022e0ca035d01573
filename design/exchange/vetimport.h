/*
 * vetimport.h: the VET garment file of the outside pattern system: a piece list whose entries
 * name IBA files in the same folder, with quantities, material codes and angles.
 *
 * The import makes a new garment, reads every listed IBA file into one new pattern window placed
 * in rows, and makes each piece an article. Owns the VET layout, the entry table and the
 * command; the IBA files are read by ibafile.*, placed by ibaimport.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_VETIMPORT_H
#define VESTAMO_DESIGN_EXCHANGE_VETIMPORT_H

#include <stddef.h>
#include <stdint.h>

enum { kVetMaxEntries = 500 };

struct VetEntry {
  uint8_t rawName[6];        /* as stored: bytes 12 to 17 of the piece's IBA file */
  unsigned char name[10];    /* decoded, length-prefixed */
  int16_t q1, q2;
  char material[3];
  int16_t angle;
  int32_t patId;             /* -1 until the piece is read */
  uint8_t repeated;          /* the entry shares an earlier entry's pattern */
};

/* The entry from its d data bytes; 0 (the entry left zeroed) when fewer than 24. */
int readVetEntry(const char *alertName, const uint8_t *data, int32_t d, VetEntry *entry);
/* The header and piece list: the garment name (zero-terminated, at most 9 characters) and up to
   kVetMaxEntries entries. 1, or 0 after a named alert ("No patterns in this VET." for an empty
   list, a named refusal for more entries than the table holds). */
int readVetEntries(const char *alertName, const uint8_t *bytes, size_t size, VetEntry *entries,
                   int32_t *count, char garmentName[10]);
int reuseRepeatedEntry(VetEntry *entries, int32_t index);
/* The entry's IBA file: its name followed by ".IBA" (taken without comparing for the old
   versions), else the first IBA file of the folder whose name bytes match. */
int ibaFileMatches(const VetEntry *entry, const unsigned char *fileName, short volume,
                   long directory, int strict);
int scanForIbaFile(const VetEntry *entry, unsigned char *fileNameOut, short volume, long directory);
int findIbaFile(const VetEntry *entry, unsigned char *fileNameOut, short volume, long directory);
/* Reads the entry's IBA file into the current document; 1 when a pattern was made. */
int importVetPattern(short volume, long directory, VetEntry *entry);
/* The document's patterns become articles of the current garment; 0 when it holds none. */
int garmentFromVet(const VetEntry *entries, int32_t count, const char *garmentName);
/* The whole import of a VET file's bytes (a block this frees) into a new pattern window. */
int parseVetData(const unsigned char *fileName, short volume, long directory, uint8_t *bytes,
                 size_t size);
int readVetFile(const unsigned char *fileName, short volume, long directory);
long importVetCmd(void);

#endif
