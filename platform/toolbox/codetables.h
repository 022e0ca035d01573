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

#ifdef __cplusplus
}
#endif

#endif
