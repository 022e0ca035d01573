// The message table and warning slots: texts by code, names collected per slot, silent codes.
#include <gtest/gtest.h>

#include <string>

#include "design/exchange/dxfmessages.h"

namespace {

// Checks the message table and the global warning slots through three tests. dxfMessageText fills
// the caller's buffer for a code and returns the slot that code belongs to, or -1, while dxfWarn
// takes a record with a name pointer plus a code, and its effect is read back from gDxfWarnings.
// Slots and log are shared by all callers, so each test calls resetDxfWarnings before it looks at
// or raises a slot.
struct Named {
  const char *name;
};

// Slot texts are Pascal strings: byte 0 holds the length and the characters start at byte 1, so
// the copy goes by length and not by a terminator.
std::string slotText(int i) {
  const unsigned char *t = gDxfWarnings.slots[i].text;
  return std::string((const char *)t + 1, t[0]);
}

TEST(DxfMessages, TextsAndSlotsByCode) {
  struct {
    int32_t code;
    const char *text;
    int slot;
  } cases[] = {
      {1, "Read: Unexpected group data", -1},
      {13, "Read: Unknown object found", -1},
      {15, "Translation: No patterns in file", 5},
      {28, "Translation: Mirror line not on vertices", 0},
      {37, "Translation: All pattern names are empty.  Grading cannot be inferred.", 9},
      {40, "RUL: Max number of sizes exceeded.", 8},
      {43, "RUL: Unexpected info in file.", 2},
      {47, "EXPORT: Pattern not in file", 3},
      {0, "", -1},
      {48, "Translation: Notch too far from the boundary", 10},
      {49, "RUL: The DXF file's sample size is not in the RUL file.", 2},
      {50, "Translation: A block gave no piece", 11},
      {51, "Translation: Outlines of a plain drawing's block are not read", 11},
      {52, "Translation: Quantity not understood", kDxfSlotBadQuantity},
      {53, "Translation: Pieces of the base size share a piece name", kDxfSlotLeftOut},
      {54, "", -1},
      {-3, "", -1},
  };
  for (const auto &c : cases) {
    char buffer[kDxfMessageBytes];
    EXPECT_EQ(dxfMessageText(c.code, buffer), c.slot) << c.code;
    EXPECT_STREQ(buffer, c.text);
  }
  resetDxfWarnings();
  EXPECT_EQ(slotText(0), "WARNING: Some pieces should be unfolded, but no mirror line was found!");
  EXPECT_EQ(slotText(4), "Garment is empty!");
  EXPECT_EQ(slotText(9).substr(0, 46), "WARNING: All the pattern names in the DXF file");
}

TEST(DxfMessages, SlotsCollectNamesOnceAndSilentCodesRaiseNothing) {
  resetDxfWarnings();
  Named a{"A"}, b{"B"}, anonymous{nullptr};
  // The repeated A, the null name and the null record all add nothing to the list, and raised
  // stays a flag of 1 however many calls arrive.
  dxfWarn(&a, 28);
  dxfWarn(&b, 28);
  dxfWarn(&a, 28);
  dxfWarn(&anonymous, 28);
  dxfWarn(nullptr, 28);
  EXPECT_EQ(gDxfWarnings.slots[0].raised, 1);
  EXPECT_STREQ(gDxfWarnings.slots[0].names, "A, B");
  // Code 1 has slot -1, so only the log grows: 5 calls above plus these 100 give 105 entries.
  for (int i = 0; i < 100; i++) dxfWarn(&a, 1);
  for (int i = 1; i < kDxfWarningSlots; i++) EXPECT_EQ(gDxfWarnings.slots[i].raised, 0) << i;
  // The log keeps every code in order; a reset clears slots and log but keeps the texts.
  EXPECT_EQ(dxfMessageCodeCount(), 105);
  EXPECT_EQ(dxfMessageCodeAt(0), 28);
  EXPECT_EQ(dxfMessageCodeAt(104), 1);
  resetDxfWarnings();
  EXPECT_EQ(gDxfWarnings.slots[0].raised, 0);
  EXPECT_STREQ(gDxfWarnings.slots[0].names, "");
  EXPECT_EQ(dxfMessageCodeCount(), 0);
  EXPECT_EQ(slotText(5), "WARNING: There were no patterns in this file!");
}

TEST(DxfMessages, AFullNameListGetsTheEllipsisOnce) {
  resetDxfWarnings();
  std::string long250(250, 'n');
  Named first{long250.c_str()}, more{"MORE"}, again{"X"};
  dxfWarn(&first, 35);
  dxfWarn(&more, 35);
  dxfWarn(&again, 35);
  // MORE no longer fits after 250 characters and becomes the ellipsis; X, though shorter, then
  // adds neither its name nor a second ellipsis.
  EXPECT_EQ(std::string(gDxfWarnings.slots[6].names), long250 + "...");
}

}  // namespace
