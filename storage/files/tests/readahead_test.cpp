/*
 * readahead_test.cpp: the read-ahead buffer of a document file on disk: the bytes, the mark and
 * the bytes left are those of unbuffered reading, the file manager is called once a block, and
 * the file's own mark is where reading stopped once the buffer ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/primitives.h"

namespace {

namespace fs = std::filesystem;

class ReadAhead : public ::testing::Test {
 protected:
  /* A file of 200,000 bytes, byte i holding i mod 251, open for reading. */
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vestamo-readahead-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    std::string bytes(kSize, '\0');
    for (long i = 0; i < kSize; i++) bytes[(size_t)i] = (char)(i % 251);
    std::ofstream(dir / "DATA.PAT", std::ios::binary) << bytes;
    CopyCStringToPascal("DATA.PAT", name);
    alertLogClear();
    ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone), 1);
  }
  void TearDown() override {
    tbFileFailAfter(tbFileOpRead, 0, noErr, 0);
    if (ref) closeDocFile(ref, vol);
    fs::remove_all(dir);
  }
  /* n bytes read at the mark, which must be what the file holds there. */
  void expectRead(long n) {
    long pos = -1;
    ASSERT_EQ(getDocFilePos(ref, &pos), noErr);
    std::vector<unsigned char> got((size_t)n);
    long count = n;
    ASSERT_EQ(readDocFile(ref, &count, got.data()), 1) << "at " << pos;
    for (long i = 0; i < n; i++)
      ASSERT_EQ(got[(size_t)i], (unsigned char)((pos + i) % 251)) << "byte " << pos + i;
  }
  long mark() {
    long pos = -1;
    EXPECT_EQ(getDocFilePos(ref, &pos), noErr);
    return pos;
  }

  static constexpr long kSize = 200000;
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  Str255 name;
  short ref = 0;
};

TEST_F(ReadAhead, ReadsMarksAndMovesAreThoseOfTheFile) {
  beginDocReadBuffer(ref);
  /* Fields of every size, across the ends of blocks, and one read larger than a block. */
  long done = 0;
  for (long n : {1L, 3L, 4L, 8L, 7000L, 60000L, 2L, 90000L, 5L, 16L}) {
    expectRead(n);
    done += n;
    EXPECT_EQ(mark(), done);
    EXPECT_EQ(docFileBytesLeft(ref), kSize - done);
  }
  /* Back into what was read ahead, forward past it, and back to the start. */
  for (long to : {done - 3, done + 30000, 10L, 0L, kSize - 4}) {
    ASSERT_EQ(setDocFilePos(ref, to), 1);
    EXPECT_EQ(mark(), to);
    expectRead(4);
  }
  EXPECT_EQ(docFileBytesLeft(ref), 0);
  /* Reading past the end fails as it does unbuffered, and says so. */
  alertLogClear();
  ASSERT_EQ(setDocFilePos(ref, kSize - 2), 1);
  unsigned char four[4];
  long count = 4;
  EXPECT_EQ(readDocFile(ref, &count, four), 0);
  EXPECT_EQ(count, 2);
  EXPECT_GE(alertLogCount(), 1);
  /* Ended, the file's own mark stands where reading stopped. */
  ASSERT_EQ(setDocFilePos(ref, 123), 1);
  expectRead(10);
  endDocReadBuffer(ref);
  EXPECT_EQ(mark(), 133);
  expectRead(100);
}

TEST_F(ReadAhead, TheFileManagerIsCalledOnceABlockAndItsFailureIsTheRead) {
  /* Every read of the file manager after the fourth fails: four blocks of 64 KB hold the file. */
  tbFileFailAfter(tbFileOpRead, 5, ioErr, 1);
  beginDocReadBuffer(ref);
  for (long i = 0; i < kSize / 4; i++) {
    int32_t v = 0;
    ASSERT_TRUE(readBELong(&v, ref)) << "field " << i;
  }
  EXPECT_FALSE(tbFileFaultFired());
  endDocReadBuffer(ref);
  /* A failing call of the file manager fails the read that needed it, with its message. */
  ASSERT_EQ(setDocFilePos(ref, 0), 1);
  tbFileFailAfter(tbFileOpRead, 2, ioErr, 1);
  beginDocReadBuffer(ref);
  expectRead(1000);
  alertLogClear();
  unsigned char block[70000];
  long count = sizeof block;
  EXPECT_EQ(readDocFile(ref, &count, block), 0);
  EXPECT_TRUE(tbFileFaultFired());
  EXPECT_GE(alertLogCount(), 1);
  endDocReadBuffer(ref);
}

}  // namespace
