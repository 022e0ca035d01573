/*
 * ibafile.h: the IBA pattern-piece file of the outside pattern system, as the import reads it.
 *
 * The file is big-endian: a header with two RADIX-50 names and a size range, a section of
 * framed entities (each with its length in front and its negated length behind), a size-name
 * table and a section of point blocks, one per entity. readIbaTables checks all of it against
 * the file's size before use and fills the fixed tables below; parseIbaData then hands them to
 * buildIbaPattern (ibatranslate.h), which makes the pattern.
 *
 * Owns the byte layout, the name and size decoding and the tables; the translation into a
 * pattern is in ibatranslate.*, the VET garment files in vetimport.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IBAFILE_H
#define VESTAMO_DESIGN_EXCHANGE_IBAFILE_H

#include <stddef.h>
#include <stdint.h>

enum {
  kIbaMaxEntities = 1000,  /* entities of one file */
  kIbaMaxBlocks = 1000,    /* point blocks of one file */
  kIbaMaxSizes = 80,       /* sizes of a size range (as many as a grade rule holds) */
  kIbaMaxPoints = 1000     /* points of one pattern or line */
};

/* The file versions; the old ones skip several checks. */
enum {
  kIbaVersion0115 = 0x0115,
  kIbaVersion0215 = 0x0215,
  kIbaVersion4115 = 0x4115,
  kIbaVersion0181 = 0x0181,
  kIbaVersion0101 = 0x0101
};

struct IbaEntity {
  uint8_t pointType;
  uint8_t gradeType;       /* 1 none, 3 two grade points, 4 three, 5 one per size */
  int16_t valueA;
  int16_t valueB;          /* 0 on both points of a two-point cut line */
  double *gradePts;        /* gradeCount (dx, dy) pairs in centimetres, or nil */
  int16_t gradeCount;
  char *text;              /* the annotation text, zero-terminated, or nil */
};

struct IbaDataBlock {
  int16_t count;           /* points */
  int16_t *points;         /* count (x, y) pairs in hundredths of a centimetre, or nil */
};

struct IbaSizeRec {
  uint8_t step1, step2, step3, stepFlag;
  int16_t first, second, third, last;  /* the four size values; second is the base size */
  int16_t count;           /* N */
  int16_t baseIndex;       /* index of the second value */
  int16_t thirdIndex;      /* index of the third value */
  char *names[kIbaMaxSizes];
};

/* What one file gives: the names (length-prefixed, at most 9 characters), the size record and
   the two tables, E entities of which the first K are the outline. */
struct IbaTables {
  unsigned char firstName[10];
  unsigned char secondName[10];
  int16_t version;
  IbaSizeRec *sizes;
  IbaDataBlock *blocks;    /* kIbaMaxBlocks */
  IbaEntity *entities;     /* kIbaMaxEntities */
  int32_t entityCount;     /* E */
  int32_t outlineCount;    /* K */
  int32_t blockCount;      /* blocks read */
};

/* The name, ": " and the text as one internal message: the importers' named alert (gerberalerts.h). */
void ibaNamedAlert(const char *name, const char *text);

int16_t readBE16(const uint8_t *p);
/* Three RADIX-50 words into a length-prefixed name without trailing blanks. */
void decodeRadixName(const uint8_t *words, unsigned char name[10]);
/* 1 for the versions 0x0181 and 0x0101. */
int ibaOldVersion(int16_t version);

/* One entity from its d data bytes; avail is how many bytes of the file lie from data on, so
   that no field is read outside the file. 1, or 0 (with "Unexpected end of file.") when a field
   lies outside the file, or on an allocation failure. *gradeFlag is set for a grade type that
   is none of 1, 3, 4 and 5. */
int readIbaEntity(const char *alertName, const uint8_t *data, int32_t d, size_t avail,
                  IbaEntity *entity, uint8_t *gradeFlag, int16_t version);
/* The size steps of the header (the file must hold 70 bytes). 1, or 0 with a named alert for a
   range of no sizes or more than kIbaMaxSizes. */
int readIbaSizeSteps(const char *alertName, const uint8_t *bytes, IbaSizeRec *sizes, int16_t version);
/* The size names from the table of tableLen (C') bytes; 0 on an allocation failure. */
int readIbaSizeNames(const char *alertName, int32_t tableLen, const uint8_t *table, size_t avail,
                     IbaSizeRec *sizes);

/* Checks the file and fills tables (zeroed by the caller). 1, or 0 after a named alert (or an
   allocation failure); what was allocated stays in tables for freeIbaTables either way. */
int readIbaTables(const char *alertName, const uint8_t *bytes, size_t size, IbaTables *tables);
void freeIbaTables(IbaTables *tables);

/* Reads the file bytes (a block of the memory manager, which this frees) and makes the pattern
   in the current document. 1 when a pattern was made. */
int parseIbaData(const char *alertName, uint8_t *bytes, size_t size);
/* The whole file (a block the caller frees), nil after the file layer showed the error. */
uint8_t *readIbaFileBytes(const unsigned char *fileName, short volume, long directory, size_t *size);
/* Opens, reads and parses the file in the folder (volume, directory); file errors are shown. */
int readIbaFile(const unsigned char *fileName, short volume, long directory);

#endif
