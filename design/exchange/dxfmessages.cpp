/*
 * dxfmessages.cpp: message texts, warning slots and the run's code log (see dxfmessages.h).
 */
#include "design/exchange/dxfmessages.h"

#include <stdio.h>
#include <string.h>

#include <vector>

// Turns numeric message codes into a run's record of what went wrong. dxfWarn logs a code, finds
// its slot through dxfMessageText and, when there is one, raises that entry of gDxfWarnings and
// adds the name concerned. Two constant tables drive this: one maps a slot to its warning text,
// the other a code to its message text and slot. resetDxfWarnings has to come before the first
// dxfWarn of a run, because it fills the slot texts and clears what the previous run left in the
// slots and the log.
DxfWarningTable gDxfWarnings;

namespace {

// Indexed by slot number, so the order must agree with the slots in kaMessage and with
// kDxfSlotLeftOut (11) and kDxfSlotBadQuantity (12). Each slot needs its entry: a missing one
// would be a nil pointer, which resetDxfWarnings passes to strlen.
const char *const kaSlotText[kDxfWarningSlots] = {
    "WARNING: Some pieces should be unfolded, but no mirror line was found!",
    "WARNING: Problem in RUL file. Patterns could not be graded!",
    "WARNING: Problem in RUL file. Perhaps not all patterns are graded properly!",
    "WARNING: One or more patterns were not found!",
    "Garment is empty!",
    "WARNING: There were no patterns in this file!",
    "WARNING: The number of internals is not the same in all sizes. Check grading of internals!",
    "WARNING: There was a problem in infering the nests.  You need to grade some patterns "
    "manually or import the nest as separate patterns!",
    "WARNING: Too many sizes in RUL file. Patterns could not be graded.",
    "WARNING: All the pattern names in the DXF file are empty.  It was not possible to infer "
    "possible graded nests.",
    "WARNING: Some notches lie too far from their piece's boundary and were not imported!",
    "WARNING: Some pieces could not be read and were left out!",
    "WARNING: One or more pieces in the garment have a quantity specified that Vestamo can't "
    "handle.  Check piece quantities in Garment Patterns.",
};

// One entry per code, found by position: code 15 is entry 14, "No patterns in file", and raises
// slot 5. Inserting an entry in the middle would shift every later code, so new ones go at the
// end. Several codes may share a slot, as 39, 41, 42 and 44 share slot 1.
struct MessageRec {
  const char *text;
  int slot;  /* -1: none */
};

/* Codes 1 to 53, in order. */
const MessageRec kaMessage[kDxfMessageCodes] = {
    {"Read: Unexpected group data", -1},
    {"Read: A block is not on layer 1", -1},
    {"Read: Not expected vertex", -1},
    {"Read: Vertices follow flag must be 1!", -1},
    {"Read: An Insert is not on layer 1", -1},
    {"Read: getDXFESText: Grule in entities section", -1},
    {"Read: Unknown layer", -1},
    {"Read: Layer zero", -1},
    {"Read: Unknown group", -1},
    {"Read: Group 230 found", -1},
    {"Read: ATTDEF found", -1},
    {"Read: CIRCLE found", -1},
    {"Read: Unknown object found", -1},
    {"Translation: No name found in this block", -1},
    {"Translation: No patterns in file", 5},
    {"Translation: Failed to translate text entity", -1},
    {"Translation: There is no boundary polyline for this block", -1},
    {"Translation: There is not exactly one boundary polyline for this block", -1},
    {"Translation: Notch is a curve point", -1},
    {"Translation: Notch of zero length", -1},
    {"Translation: V-Notch encountered", -1},
    {"Translation: T-Notch encountered", -1},
    {"Translation: Castle-Notch encountered", -1},
    {"Translation: Check-Notch encountered", -1},
    {"Translation: U-Notch encountered", -1},
    {"Translation: Graded curve point", -1},
    {"Translation: More than one grain lines specified for this pattern", -1},
    {"Translation: Mirror line not on vertices", 0},
    {"Translation: No point found for this grade label", -1},
    {"Translation: Unknown System token", -1},
    {"Translation: Unknown Author", -1},
    {"Translation: Block Translation failed", -1},
    {"Translation: Unknown Pattern token", -1},
    {"Translation: Curve validation info not correct", -1},
    {"Translation: Different number of intnernals. Grading of internals might be wrong", 6},
    {"Translation: It was not possible to infer the grading.  You must grade manually", 7},
    {"Translation: All pattern names are empty.  Grading cannot be inferred.", 9},
    {"Translation: Non-graded point assigned autoprop grading.", -1},
    {"RUL: Incomplete size info in RUL file.", 1},
    {"RUL: Max number of sizes exceeded.", 8},
    {"RUL: Size name list is incomplete in RUL file.", 1},
    {"RUL: Basic size not found in RUL file.", 1},
    {"RUL: Unexpected info in file.", 2},
    {"RUL: Incomplete delta info in RUL file.", 1},
    {"RUL: Rule label not found", -1},
    {"EXPORT: No articles in Garment", 4},
    {"EXPORT: Pattern not in file", 3},
    {"Translation: Notch too far from the boundary", 10},
    {"RUL: The DXF file's sample size is not in the RUL file.", 2},
    {"Translation: A block gave no piece", 11},
    {"Translation: Outlines of a plain drawing's block are not read", 11},
    {"Translation: Quantity not understood", kDxfSlotBadQuantity},
    {"Translation: Pieces of the base size share a piece name", kDxfSlotLeftOut},
};

/* The codes recorded in this run. */
std::vector<int32_t> gaCodeLog;

}  // namespace

void resetDxfWarnings(void) {
  for (int i = 0; i < kDxfWarningSlots; i++) {
    DxfWarningSlot &slot = gDxfWarnings.slots[i];
    slot.raised = 0;
    // A zero first byte is enough to empty the zero-terminated list.
    slot.names[0] = 0;
    slot.count = 0;
    size_t n = strlen(kaSlotText[i]);
    // The text becomes a Str255, whose first byte holds the length, so 255 characters are the most
    // it can take.
    if (n > 255) n = 255;
    slot.text[0] = (unsigned char)n;
    memcpy(slot.text + 1, kaSlotText[i], n);
  }
  gaCodeLog.clear();
}

int dxfMessageText(int32_t code, char *buffer) {
  // A code outside 1 to 53 gives an empty text and -1, the same answer as a known code without a
  // slot; only the text tells them apart.
  if (code < 1 || code > kDxfMessageCodes) {
    if (buffer) buffer[0] = 0;
    return -1;
  }
  const MessageRec &m = kaMessage[code - 1];
  // The buffer must hold kDxfMessageBytes, as its size is not passed in; nil is accepted when only
  // the slot is wanted.
  if (buffer) snprintf(buffer, kDxfMessageBytes, "%s", m.text);
  return m.slot;
}

void dxfWarn(const void *record, int32_t code) {
  // Logged before the slot is looked up, so codes without a slot, and even unknown ones, still
  // appear in the log.
  gaCodeLog.push_back(code);
  char text[kDxfMessageBytes];
  int slot = dxfMessageText(code, text);
  if (slot < 0) return;
  DxfWarningSlot &s = gDxfWarnings.slots[slot];
  s.raised = 1;
  s.count++;
  // Reads the record's first field as its name without knowing its type. A struct passed here must
  // keep its char pointer name first, as DxfBlock does.
  const char *name = record ? *static_cast<char *const *>(record) : nullptr;
  appendNameToList(s.names, name);
}

long dxfMessageCodeCount(void) { return (long)gaCodeLog.size(); }
// An index outside the log gives 0, which is no message's code since they start at 1.
int32_t dxfMessageCodeAt(long i) {
  return i >= 0 && i < (long)gaCodeLog.size() ? gaCodeLog[(size_t)i] : 0;
}
