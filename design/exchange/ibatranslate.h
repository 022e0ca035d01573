/*
 * ibatranslate.h: the tables of an IBA file (ibafile.h) made into one pattern of the current
 * document, and the IBA commands of the Import menu.
 *
 * Owns the translation and the IBA commands; reading the file is in ibafile.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IBATRANSLATE_H
#define VESTAMO_DESIGN_EXCHANGE_IBATRANSLATE_H

#include "design/exchange/ibafile.h"

/* Makes the pattern of the tables in the current document. 1 with the pattern made, 0 when the
   outline cannot be made. */
int buildIbaPattern(const char *alertName, const IbaTables *tables);

#endif
