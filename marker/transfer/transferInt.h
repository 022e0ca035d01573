/*
 * transferInt.h: what the transfer commands share among themselves.
 */
#ifndef VESTAMO_MARKER_TRANSFER_TRANSFERINT_H
#define VESTAMO_MARKER_TRANSFER_TRANSFERINT_H

#include "platform/toolbox/types.h"

/* Entry of list 1001 in alert 502 (style 4) with second as its second text; logged for the
   tests and counted with the numbered messages, which the program's scripts wait for. */
void showTransferAlert(short entry, ConstStringPtr second);

extern const unsigned char kTransferEmpty[1];

#endif
