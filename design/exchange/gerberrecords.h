/*
 * gerberrecords.h: the objects of a Gerber AccuMark storage area as records in memory (piece,
 * model, order, size-code and alteration objects) and their readers.
 *
 * Each reader takes the object's start, the buffer and the object's end and reads every field
 * through the bounded buffer readers of gerberfile.h. Every count is checked against the bytes
 * left before anything is allocated, a negative count is damage, and a piece with more sizes
 * or grade steps than the system's grade rules hold is refused: the record then fails after
 * its alert and holds nothing. A record owns its arrays; free it with its dispose routine
 * (which a failed reader has already called).
 *
 * Owns these records and readers. The buffer readers and files are gerberfile.h's; what the
 * import does with the records is the translation's (gerberpiece.h) and the import commands'.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERRECORDS_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERRECORDS_H

#include <stdint.h>

enum {
  kGerberMaxSizes = 80,      /* sizes and grade steps a grade rule of the system holds */
  kGerberMaxCodes = 20,      /* attribute codes of a point that are kept */
  kGerberTextBytes = 26      /* text of an internal or a seam segment */
};

/* ---- Piece object ---- */
struct GerberSize {
  char label[9];             /* 8 characters, terminated */
  uint8_t breakFlag;         /* non-zero: the size has its own grade step */
};

struct GerberGradeRule {
  int16_t number;
  char name[23];
  int32_t pairs[kGerberMaxSizes][2];  /* S + 1 pairs (dx, dy), one per grade step */
};

struct GerberPoint {
  int16_t number;
  int32_t x, y;              /* ten-thousandths of an inch */
  uint8_t attr;              /* A: 0 when the point carries rule fields */
  uint8_t notch;             /* C: non-zero a notch; 8 or more with a notch offset */
  uint8_t codeCount;         /* K as the file gives it */
  int32_t blockLength;       /* L, and the extra block itself (owned) */
  uint8_t *block;
  int32_t notchDx, notchDy;  /* when C >= 8 */
  int16_t ruleNumber;        /* -1 without rule fields */
  int16_t gradeRef;          /* -1 without rule fields */
  int32_t codesKept;         /* min(K, 20) */
  uint8_t codes[kGerberMaxCodes];
};

struct GerberInternal {
  int16_t number;
  char letter;
  int16_t pointCount;
  int16_t textFlag;
  GerberPoint *points;       /* pointCount of them when above 0, else nil */
  char text[kGerberTextBytes + 1];
};

struct GerberSeamSeg {
  int16_t span;
  uint8_t widthFlag;
  int16_t textFlag;
  int32_t width;
  int16_t cornerCode;
  uint8_t corner1Kind;
  int32_t corner1Value;
  int32_t corner2Value;
  char text[kGerberTextBytes + 1];
};

struct GerberPieceRec {
  char name[21];
  char text2[21];
  uint8_t closing;           /* 0 lets the outline builder drop a repeated last point */
  int16_t sizeCount;         /* N */
  int16_t stepCount;         /* S: every grade rule holds S + 1 pairs */
  int16_t baseSize;          /* B */
  uint8_t labelKind;         /* 0: a size's label is the number in its first byte */
  int16_t ruleCount;         /* R */
  int16_t pointCount;        /* P */
  int16_t internalCount;     /* I */
  GerberSize sizes[kGerberMaxSizes];
  GerberGradeRule *rules;
  GerberPoint *points;
  GerberInternal *internals;
  int16_t seamCount;         /* Q; negative: no seam section */
  GerberSeamSeg *seams;
  uint32_t created, modified;  /* the object's stamps (seconds since 1970), set by the caller */
  int32_t refPoints;           /* reference points met by the translation */
};

/* ---- Model object ---- */
struct GerberModelPiece {
  char name[21];             /* trailing characters below code 33 cut (the first kept) */
  uint8_t shortEntry;        /* non-zero: 30-byte entry without quantities and materials */
  uint8_t quantity[4];
  char material[4][2];       /* one character each, "" for none */
};

struct GerberModelRec {
  char name[41];
  char text2[41];
  int16_t pieceCount;
  GerberModelPiece *pieces;
};

/* ---- Order object ---- */
struct GerberOrderSize {
  char label[9];
  int16_t value;
  char name[21];
};

struct GerberOrderLine {
  char names[4][21];
  int16_t values[3];         /* the third is the count of size entries */
  char chars[4][2];
  int32_t longs[2];
  GerberOrderSize *sizes;
};

struct GerberOrderRec {
  char names[3][21];
  int32_t values[2];
  char names2[6][21];
  uint8_t orderType;         /* 1 or 2 */
  char name3[21];
  int32_t lineCount;
  GerberOrderLine *lines;
};

/* ---- Size-code object ---- */
struct GerberSizeRule {
  char name[11];
  int32_t value;
};

struct GerberSizeCode {
  char size1[7];
  char size2[7];
  int16_t ruleCount;
  GerberSizeRule *rules;
};

struct GerberSizeCodeRec {
  int16_t count;
  GerberSizeCode *entries;
};

/* ---- Alteration object ---- */
struct GerberAlterPoint {
  uint8_t type;              /* 4: x-y movement */
  int16_t firstPoint, lastPoint;
  int32_t dx, dy;
};

struct GerberAlterRule {
  char name[11];
  int16_t type;              /* 2: "BOTH" */
  int16_t pointCount;
  GerberAlterPoint *points;
};

struct GerberAlterRec {
  int16_t count;
  GerberAlterRule *rules;
};

/* Readers: 1, or 0 after the alert with the record freed (all zero). The record is cleared
   first; a piece keeps the stamps and counter the caller set. */
int readGerberPieceRec(long start, const uint8_t *buf, long end, GerberPieceRec *rec);
int readGerberModelRec(long start, const uint8_t *buf, long end, GerberModelRec *rec);
int readGerberOrderRec(long start, const uint8_t *buf, long end, GerberOrderRec *rec);
int readSizeCodeRec(long start, const uint8_t *buf, long end, GerberSizeCodeRec *rec);
int readAlterRec(long start, const uint8_t *buf, long end, GerberAlterRec *rec);

/* Free a record's arrays and clear it (the piece keeps its stamps). */
void disposeGerberPieceRec(GerberPieceRec *rec);
void disposeGerberModelRec(GerberModelRec *rec);
void disposeGerberOrderRec(GerberOrderRec *rec);
void disposeSizeCodeRec(GerberSizeCodeRec *rec);
void disposeAlterRec(GerberAlterRec *rec);

#endif
