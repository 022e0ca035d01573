/*
 * primitives.h: big-endian fields of the native files.
 *
 * Every native file (.PAT, .GAR, .GRL, .MRK, the private scrap, preferences and settings) is a
 * sequence of the fields below, most significant byte first:
 *
 *   FIELD               SIZE    ENCODING
 *   byte                1       as is
 *   16-bit integer      2       two's complement
 *   32-bit integer      4       two's complement (also unsigned values and ids)
 *   double              8       IEEE 754 binary64
 *   DPoint              16      x, then y
 *   DRect               32      min.y, min.x, max.y, max.x (y0, x0, y1, x1)
 *   platform Rect       16      top, left, bottom, right, each sign-extended to 32 bits;
 *                               reading keeps the low 16 bits
 *   RGB colour          12      red, green, blue, each zero-extended to 32 bits
 *   text style          17      font (16), face (byte), size (16), colour (12)
 *   length-prefixed     1 + L   length byte L (0 ... 255), then L characters, byte for byte
 *   tag                 4       three letters and 'W' when written
 *   arrays              n x w   the elements, no count (the format writes its own)
 *
 * Each routine moves one field through readDocFile / writeDocFile (docfiles.h), so errors are
 * shown by the file layer, and returns 1 when every byte moved, 0 at the first failure. A
 * failed read may leave the destination partly filled. The older routines do not check a count
 * read from a file (the reader that uses it checks it first); the short array, the long quad,
 * the quad double and the flag box refuse a field that runs past the end of the file
 * (docFileBytesLeft): nothing is read, and the refusal is reported as a short read.
 *
 * The file reference is the last argument, after what is moved.
 */
#ifndef VESTAMO_STORAGE_FILES_PRIMITIVES_H
#define VESTAMO_STORAGE_FILES_PRIMITIVES_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* Single values */
int readFileByte(uint8_t *b, short ref);
int writeFileByte(uint8_t b, short ref);
int readBEShort(int16_t *v, short ref);
int writeBEShort(int16_t v, short ref);
int readBELong(int32_t *v, short ref);
int writeBELong(int32_t v, short ref);
int readBEInt32(int32_t *v, short ref);   /* the same as readBELong */
int writeBEInt32(int32_t v, short ref);   /* the same as writeBELong */
int readBEDouble(double *v, short ref);
int writeBEDouble(double v, short ref);
int readBEDoublePair(DPoint *p, short ref);
int writeBEDoublePair(DPoint p, short ref);  /* writes y even when x failed */

/* Arrays: the writers swap the caller's array in place for one block write and swap it back,
   so it is in host order again afterwards, whether the write worked or not. */
int readBELongArray(int32_t *a, long count, short ref);
int writeBELongArray(int32_t *a, long count, short ref);
int readBEDoubleArray(double *a, long count, short ref);
int writeBEDoubleArray(double *a, long count, short ref);
int readBEDPointArray(DPoint *a, long count, short ref);
int writeBEDPointArray(DPoint *a, long count, short ref);
/* 16-bit integers; a negative count is refused too. */
int readBEShortArray(int16_t *a, long count, short ref);
int writeBEShortArray(int16_t *a, long count, short ref);

/* Small records */
int readBEDRect(DRect *r, short ref);
int writeBEDRect(DRect r, short ref);
int readBERect(Rect *r, short ref);
int writeBERect(Rect r, short ref);
int readBERGBColor(RGBColor *c, short ref);
int writeBERGBColor(RGBColor c, short ref);
int readTextStyle(TextStyle *s, short ref);
int writeTextStyle(TextStyle s, short ref);
/* Four 32-bit values into the four fields of a platform rectangle (top, left, bottom, right),
   each keeping its low 16 bits. */
int readBELongQuad(Rect *r, short ref);
/* Four doubles in memory order: a point (x, y) followed by two doubles. */
int readBEQuadDouble(double v[4], short ref);
int writeBEQuadDouble(const double v[4], short ref);
/* A flag byte and four 32-bit values: the head of a record. */
int readFlagBox(uint8_t *flag, int32_t box[4], short ref);

/* Bytes, strings and tags */
int readFileBlock(void *buf, long count, short ref);
int writeFileBlock(const void *buf, long count, short ref);
/* The string utilities call these two readPStrFromFile and writePStrToFile. */
int readPString(StringPtr buf, short ref);          /* buf holds 256 bytes */
int writePString(ConstStringPtr s, short ref);      /* length byte and characters */
int writePStringChars(ConstStringPtr s, short ref); /* the characters only */
/* Names: a length byte L (at most 127), L characters and a zero byte. A longer name is stored as
   its first 127 characters (the document character set has one byte per character); a nil name
   is reported and stored empty. Files of version 2000 and older hold the characters and a zero
   byte only. */
int saveName(const char *name, short ref);
/* A new pointer block with the name; kReadNameFailed when a read fails or the stored length
   runs past the end of the file (then nothing is allocated); nil when memory is short. */
char *readName(short ref);
/* readName into a block of at least minBytes, for holders that rewrite a name in place. */
char *readNameBlock(short ref, long minBytes);
#define kReadNameFailed (reinterpret_cast<char *>(-1))
/* Bytes between the mark and the end of the file, for checking a count read from it before
   anything is allocated or looped over; -1 when they cannot be told. */
long docFileBytesLeft(short ref);
/* A new handle of size bytes read from the file; nil when memory is short or the read fails. */
Handle readNewHandle(long size, short ref);

int readFileTag(unsigned char *c1, unsigned char *c2, unsigned char *c3, unsigned char *c4,
                short ref);                          /* unchecked: the caller compares */
int writeFileTag(unsigned char c1, unsigned char c2, unsigned char c3, short ref);  /* + 'W' */

#endif
