/*
 * chartables.h: the character translation between the documents' character set and the host's.
 *
 * Start-up installs a pair of 256-byte tables chosen by the region of the program's version
 * resource: regions 49 and 72 take the Cyrillic pair (host code page 1251 against the file
 * character set), region 25 the Central European pair (four byte pairs exchanged), and any
 * other region the resources 'MAPC' 129 (into gCharTableIn) and 'MAPC' 130 (into
 * gCharTableOut), with translation off when either is missing. Positions 0 to 127 always map
 * to themselves in the fixed pairs. The file layer translates folder paths and file names with
 * the tables, the database client and other code their texts; strings inside the native files
 * are never translated.
 *
 * Owns the tables, gTranslateChars and the fixed pairs.
 */
#ifndef VESTAMO_SERVICES_UTIL_CHARTABLES_H
#define VESTAMO_SERVICES_UTIL_CHARTABLES_H

enum {
  kToHostChars = 1,   /* from the file character set to the host's */
  kToFileChars = 2    /* from the host's character set to the file's */
};

extern unsigned char gCharTableIn[256];   /* direction 1 */
extern unsigned char gCharTableOut[256];  /* direction 2 */
extern unsigned char gTranslateChars;     /* 1: translation on; 0 until initCharTables */

/* Translates count bytes in place; other directions, or translation off, leave them unchanged. */
void translateChars(long count, unsigned char *buffer, short direction);

/* The fixed pair of a region (host to file, file to host), 256 bytes each; 0 for a region
   without one. */
int regionCharTables(short regionCode, unsigned char aToFile[256], unsigned char aToHost[256]);

void installCodeTables(void);  /* the toolbox layer's tables for gRegionCode */
void initCharTables(void);     /* the program's tables for gRegionCode */

#endif
