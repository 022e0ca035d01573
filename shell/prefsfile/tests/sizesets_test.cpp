/*
 * sizesets_test.cpp: the order of the stored size sets, replacing one through dialog 425, and
 * the file of versions 1 and 2.
 */
#include "shell/prefsfile/sizesets.h"

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty string and no error here.
std::string readSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The block comes cleared, so next is nil and the set starts unlinked. The names are heap copies
// that disposeSizeSet can release. The number of sizes is not checked against the room in the
// record.
SizeSetRec *makeSet(const char *name, std::vector<const char *> sizes, int16_t base) {
  SizeSetRec *s = reinterpret_cast<SizeSetRec *>(NewPtrClear(sizeof(SizeSetRec)));
  s->setName = newCStrCopy(name);
  s->count = static_cast<int16_t>(sizes.size());
  s->baseSize = base;
  for (size_t i = 0; i < sizes.size(); i++) {
    s->sizeNames[i] = newCStrCopy(sizes[i]);
    s->flags[i] = 1;
  }
  return s;
}

std::vector<std::string> names(SizeSetRec *head) {
  std::vector<std::string> out;
  for (; head; head = head->next) out.push_back(head->setName);
  return out;
}

// The count is passed beside the list and must match its length; the function does not work it
// out.
Bytes writeAll(long count, SizeSetRec *head) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  EXPECT_EQ(writeSizeSetData(count, head, ref), 1);
  Bytes b(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return b;
}

// The caller owns the list returned. A file that cannot be read gives nil and sets the count to 0.
SizeSetRec *readAll(const Bytes &b, long *count) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, b.data(), static_cast<long>(b.size()));
  SizeSetRec *head = readSizeSetData(ref, count);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return head;
}

class SizeSets : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
  }
};

TEST_F(SizeSets, SetsStandInNameOrderInTheListAndTheFile) {
  SizeSetRec *head = nullptr;
  long index = 0;
  Boolean isNew = false;
  // S2 enters an empty list at 0, A1 goes before it at 0, and M3 lands between them at 1.
  long expectIndex[] = {0, 0, 1};
  const char *order[] = {"S2", "A1", "M3"};
  for (int i = 0; i < 3; i++) {
    // The list takes over the set, and the head has to be stored again because an insertion at
    // index 0 changes it.
    head = insertSizeSet(makeSet(order[i], {"x"}, 0), head, &index, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(index, expectIndex[i]);
  }
  EXPECT_EQ(names(head), (std::vector<std::string>{"A1", "M3", "S2"}));
  long count = 0;
  SizeSetRec *back = readAll(writeAll(3, head), &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(names(back), (std::vector<std::string>{"A1", "M3", "S2"}));
  disposeSizeSets(back);

  /* Replacing M3 through dialog 425 (item 2) keeps the count and the place. */
  uitest::postKey(27, 0x35);
  // The key is posted before the call because the dialog runs inside it and takes its answer from
  // the queue.
  head = insertSizeSet(makeSet("M3", {"a", "b"}, 1), head, &index, &isNew);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(names(head), (std::vector<std::string>{"A1", "M3", "S2"}));
  EXPECT_EQ(head->next->count, 2);
  /* Keeping (item 1) changes nothing and gives -1. */
  uitest::postKey(13, 0x24);
  SizeSetRec *other = makeSet("M3", {"z"}, 0);
  head = insertSizeSet(other, head, &index, &isNew);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(head->next->count, 2);
  // With index -1 the set was not linked into the list, so it still belongs to the test.
  disposeSizeSet(other);
  // The index counts from 0, so 1 removes M3.
  head = removeSizeSet(head, 1);
  EXPECT_EQ(names(head), (std::vector<std::string>{"A1", "S2"}));
  disposeSizeSets(head);
}

// Dialogs 425 and 426 answer "keep" when nobody answers them: with no input left, and when a
// termination request's close ends them (the close stays queued for the program).
TEST_F(SizeSets, UnansweredReplaceAndDeleteKeepTheSet) {
  SizeSetRec *set = makeSet("M3", {"x"}, 0);
  // The second round raises the termination request before asking, so the dialogs are ended by the
  // close and not by a lack of input.
  for (bool bTerminating : {false, true}) {
    SCOPED_TRACE(bTerminating ? "termination" : "no input");
    if (bTerminating) tbNoteTerminationSignal();
    EXPECT_EQ(askDeleteSizeSet(set), 0);
    EXPECT_EQ(askReplaceSizeSet(set), 0);
    // Clears the request, and the next line drops the close still in the queue, so neither reaches
    // a later test.
    tbTerminationAnswered();
    FlushEvents(everyEvent, 0);
  }
  disposeSizeSet(set);
}

TEST_F(SizeSets, AVersion1FileReadsTheOldBlockAndIsRewrittenAsVersion2) {
  Bytes v1 = {1, 0, 1, 0};
  // In the version 1 block, byte 0 holds the number of sizes, byte 2 the base size, and the flags
  // follow from byte 4, here 1, 0, 1.
  Bytes block(112, 0);
  block[0] = 3;
  block[2] = 1;
  block[4] = 1;
  block[5] = 0;
  block[6] = 1;
  v1.insert(v1.end(), block.begin(), block.end());
  // The set's name comes first, then its sizes. Each string has both a length byte and a closing
  // zero, so "Kids" is stored as 4, K, i, d, s, 0.
  for (const char *n : {"Kids", "4", "6", "8"}) {
    v1.push_back(static_cast<unsigned char>(strlen(n)));
    v1.insert(v1.end(), n, n + strlen(n));
    v1.push_back(0);
  }
  long count = 0;
  SizeSetRec *head = readAll(v1, &count);
  ASSERT_TRUE(head);
  // The global keeps the version of the file just read, while writing gives version 2 whatever was
  // read.
  EXPECT_EQ(gSizeSetFileVersion, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(head->count, 3);
  EXPECT_EQ(head->baseSize, 1);
  EXPECT_EQ(head->flags[1], 0);
  EXPECT_STREQ(head->setName, "Kids");
  EXPECT_STREQ(head->sizeNames[2], "8");
  Bytes v2 = writeAll(count, head);
  EXPECT_EQ(v2[0], 2);
  long count2 = 0;
  SizeSetRec *again = readAll(v2, &count2);
  ASSERT_TRUE(again);
  EXPECT_STREQ(again->sizeNames[0], "4");
  disposeSizeSets(again);

  /* Every truncation and a set of 81 sizes give an empty list. */
  for (size_t n = 0; n < v1.size(); n++) {
    Bytes cut(v1.begin(), v1.begin() + static_cast<long>(n));
    // Starts at 5 so that the check shows the reader setting the count to 0 itself.
    long c = 5;
    EXPECT_EQ(readAll(cut, &c), nullptr);
    EXPECT_EQ(c, 0);
  }
  Bytes tooMany = v2;
  tooMany[4] = 0;
  tooMany[5] = 81;
  EXPECT_EQ(readAll(tooMany, &count), nullptr);
  disposeSizeSets(head);
}

}  // namespace
