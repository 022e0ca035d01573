/*
 * dxfmessages.h: the numbered messages of the DXF import and export and of the RUL reader,
 * and the thirteen warning slots that the messages which matter to the user raise.
 *
 * A message is recorded with dxfWarn: its text is composed and, when its code has a slot, the
 * slot is raised and the name of the block, piece or entry concerned is added to the slot's
 * names. The other texts are composed and dropped. Every code recorded in the current run is
 * also kept in order (dxfMessageCodeCount, dxfMessageCodeAt), which the command line summary
 * of an import prints.
 *
 * Owns gDxfWarnings (program-wide: a run resets it at its start, the slots raised stay raised
 * after the run until the next reset) and the run's code log.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFMESSAGES_H
#define VESTAMO_DESIGN_EXCHANGE_DXFMESSAGES_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "services/util/namelist.h"

enum { kDxfWarningSlots = 13, kDxfMessageCodes = 53, kDxfMessageBytes = 256 };

/* Message codes the reader records. */
enum {
  kDxfMsgUnexpectedData = 1,
  kDxfMsgBlockNotLayer1 = 2,
  kDxfMsgVertexNotExpected = 3,
  kDxfMsgVerticesFollow = 4,
  kDxfMsgInsertNotLayer1 = 5,
  kDxfMsgGradeLabelInEntities = 6,
  kDxfMsgUnknownLayer = 7,
  kDxfMsgLayerZero = 8,
  kDxfMsgUnknownGroup = 9,
  kDxfMsgGroup230 = 10,
  kDxfMsgAttdef = 11,
  kDxfMsgCircle = 12,
  kDxfMsgUnknownObject = 13,
  kDxfMsgUnknownSystemToken = 30,
  kDxfMsgUnknownAuthor = 31
};

/* The slot of the pieces left out of the import, and that of the pieces whose quantity text
   gave no count the import could take. */
enum { kDxfSlotLeftOut = 11, kDxfSlotBadQuantity = 12 };

struct DxfWarningSlot {
  uint8_t raised;                /* a message of this slot was recorded in this run */
  Str255 text;                   /* the slot's warning text */
  char names[kNameListBytes];    /* the pieces concerned, separated by ", " */
  long count;                    /* messages of this slot recorded in this run */
};

struct DxfWarningTable {
  DxfWarningSlot slots[kDxfWarningSlots];
};

extern DxfWarningTable gDxfWarnings;

/* Clears every slot's raised byte and names, fills the thirteen texts and empties the code log. */
void resetDxfWarnings(void);
/* The code's text into buffer (kDxfMessageBytes; empty for a code without text); its slot, or
   -1 when it has none. */
int dxfMessageText(int32_t code, char *buffer);
/* Records message code for record, whose first field is its name (a zero-terminated string
   pointer); a nil record or a nil name names nothing. */
void dxfWarn(const void *record, int32_t code);

/* The codes recorded since the last reset, in order. */
long dxfMessageCodeCount(void);
int32_t dxfMessageCodeAt(long i);

#endif
