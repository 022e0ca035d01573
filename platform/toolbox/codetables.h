/*
 * codetables.h: the layer's character tables for text that crosses to the host system.
 *
 * A program whose documents use a regional character set installs a pair of 256-byte tables at
 * start: the input table turns host text into the document character set, the output table the
 * other way. Without tables (the default) text crosses unchanged. The tables are copied in.
 *
 * This file owns the installed pair; choosing them by region is the program's.
 */
#ifndef VESTAMO_TOOLBOX_CODETABLES_H
#define VESTAMO_TOOLBOX_CODETABLES_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

void tbSetCodeTables(const uint8_t aInput[256], const uint8_t aOutput[256]); /* nil, nil: none */
Boolean tbHasCodeTables(void);
void tbTranslateToDocument(uint8_t *pText, long n);  /* the input table, in place */
void tbTranslateToHost(uint8_t *pText, long n);      /* the output table, in place */

/* The layer's own character set (the Mac set: ASCII below 0x80) and the host's UTF-8. */
uint32_t tbMacCharToUnicode(uint8_t ch);
/* Converts n bytes of layer text to UTF-8 into pDst (at most nCap bytes; a character that does
   not fit whole is left out); returns the bytes written. */
long tbMacToUtf8(const uint8_t *pSrc, long n, char *pDst, long nCap);
/* A code point of the basic plane (up to 0xFFFF) as UTF-8 into a; returns its bytes (1 to 3). */
int tbUnicodeToUtf8(uint32_t u, char a[3]);
/* The bytes of the UTF-8 sequence a lead byte begins: 1 to 4, 0 for a byte that begins none. */
int tbUtf8SequenceLength(uint8_t lead);
/* The code point of the UTF-8 sequence at pSrc (n bytes there) into *pU; returns the sequence's
   bytes, 0 (and *pU unchanged) when no whole sequence begins there. */
int tbUtf8CodePoint(const char *pSrc, long n, uint32_t *pU);
/* Converts n bytes of UTF-8 into layer text (at most nCap bytes); characters the set lacks and
   malformed bytes become '?'. Returns the bytes written. */
long tbUtf8ToMac(const char *pSrc, long n, uint8_t *pDst, long nCap);
/* Whether n bytes are UTF-8 (every sequence whole, no overlong forms, no surrogates). */
Boolean tbIsUtf8(const char *text, long n);
/* A name or path from the file system as a dialog shows it, into a length-prefixed string:
   UTF-8 as layer text (what the set lacks becomes '?'), other bytes as they are; the last 255
   characters of a longer one. */
void tbShownFileName(const char *name, long n, unsigned char *out);

#ifdef __cplusplus
}
#endif

#endif
