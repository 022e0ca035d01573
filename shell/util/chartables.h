/*
 * chartables.h: the character translation between the documents' character set and the host's.
 *
 * Start-up installs a pair of 256-byte tables chosen by the region; the file layer translates
 * folder paths and file names with them, the database client and other code their texts.
 * Strings inside the native files are never translated.
 *
 * Provisional: start-up does not install tables yet, so translation is off and buffers pass
 * unchanged, exactly as the routine behaves in a region without tables.
 */
#ifndef VESTAMO_SHELL_UTIL_CHARTABLES_H
#define VESTAMO_SHELL_UTIL_CHARTABLES_H

enum {
  kToHostChars = 1,   /* from the file character set to the host's */
  kToFileChars = 2    /* from the host's character set to the file's */
};

extern const unsigned char *gCharTableIn;   /* direction 1; nil: no translation */
extern const unsigned char *gCharTableOut;  /* direction 2; nil: no translation */

/* Translates count bytes in place; other directions, or no table, leave them unchanged. */
void translateChars(long count, unsigned char *buffer, short direction);

#endif
