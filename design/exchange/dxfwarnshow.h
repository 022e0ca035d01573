/*
 * dxfwarnshow.h: showing the warnings an exchange run collected: each raised slot as one
 * "Internal Message:" alert with the slot's text, the names of the pieces concerned and, when
 * the cause was met more than once, how often.
 *
 * The slots themselves (their texts, raising and reset) are dxfmessages.h's; the slots are
 * not cleared here, so a later look still finds them.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFWARNSHOW_H
#define VESTAMO_DESIGN_EXCHANGE_DXFWARNSHOW_H

#include "design/exchange/dxfmessages.h"

/* Every raised slot of a table of count slots, in slot order. */
void showWarningSlots(const DxfWarningSlot *slots, int count);
/* The slots of the DXF import, export and RUL reader (gDxfWarnings). */
void showImportWarnings(void);

#endif
