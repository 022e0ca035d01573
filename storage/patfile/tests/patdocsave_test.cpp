/*
 * patdocsave_test.cpp: failed saves of a pattern document (a full disk, a failing write or
 * close at every point), and memory running out at every allocation of reading and writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "docfile_fixture.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/files.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty directory of its own on the real disk, and name, vol and dirID describe
// BLOUSE.PAT in it the way saveThroughTempFile and readPatDocFile expect. After a save, target()
// shows what the file holds and entries() whether anything else was left beside it. The base
// fixture supplies the document in gCurPatDoc.
class FailedSaves : public DocFileTest {
 protected:
  void SetUp() override {
    DocFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-patdocsave-" + std::to_string(getpid()));
    // The process id keeps simultaneous runs apart. An earlier run with the same id may have left
    // its directory, and a stray file there would upset the entry counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    CopyCStringToPascal("BLOUSE.PAT", name);
    gCanExchangeFiles = 1;
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave a fault armed, so the fault of each file
    // operation is switched off here before the next test uses files.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    fs::remove_all(dir);
    DocFileTest::TearDown();
  }
  // A file that cannot be opened gives an empty result, so a lost BLOUSE.PAT also fails the
  // comparison with the old contents.
  Bytes target() const {
    std::ifstream in(dir / "BLOUSE.PAT", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  size_t entries() const {
    return (size_t)std::distance(fs::directory_iterator(dir), fs::directory_iterator{});
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  Str255 name;
};

TEST_F(FailedSaves, AFullDiskAtEveryLengthFailsTheWrite) {
  fillDoc(gCurPatDoc);
  Bytes full = writeDoc();
  std::string before = describeDoc(gCurPatDoc);
  // Each capacity from 0 to one byte short of the whole file must make the write fail. The
  // document is compared only once after the loop, so a change left by any of the failed writes
  // shows up there.
  for (long cap = 0; cap < (long)full.size(); cap++) {
    MemFile f;
    f.limitTo(cap);
    EXPECT_EQ(writePatDoc(f.ref), 0) << cap;
    EXPECT_EQ((*gCurPatDoc)->shownState, -1);
  }
  EXPECT_EQ(describeDoc(gCurPatDoc), before) << "the document is as it was";
  MemFile f;
  // The boundary case: with room for exactly the full length the write succeeds, so the failures
  // above come from the missing bytes alone.
  f.limitTo((long)full.size());
  EXPECT_EQ(writePatDoc(f.ref), 1) << "exactly enough room";
}

TEST_F(FailedSaves, AFailingWriteOrCloseLeavesThePreviousFileAndNoTemporaryFile) {
  fillDoc(gCurPatDoc);
  Bytes old = {'o', 'l', 'd', ' ', 'P', 'A', 'T'};
  {
    std::ofstream out(dir / "BLOUSE.PAT", std::ios::binary);
    out.write((const char *)old.data(), (std::streamsize)old.size());
  }
  long failures = 0;
  for (int bufMode : {kBufNone, kBufWrite}) {
    // Fails the first write, then the second, and so on, until a save finishes without reaching
    // the armed one. If a save made 5 writes, nth 1 to 5 would fail and nth 6 would end the loop
    // with a good file. Odd turns report a full disk, even ones an I/O error.
    for (long nth = 1;; nth++) {
      short ref = 0;
      tbFileFailAfter(tbFileOpWrite, nth, nth % 2 ? dskFulErr : ioErr, 0);
      int ok = saveThroughTempFile(name, vol, dirID, &ref, 0, bufMode, writePatDoc);
      bool fired = tbFileFaultFired();
      tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
      if (!fired) {
        EXPECT_EQ(ok, 1);
        break;
      }
      failures++;
      EXPECT_EQ(ok, 0) << "write " << nth;
      EXPECT_EQ(target(), old) << "write " << nth;
      EXPECT_EQ(entries(), 1u) << "write " << nth << ": no temporary file left";
    }
    Bytes saved = target();
    EXPECT_EQ(saved, writeDoc()) << "the save that worked wrote the document";
    // Puts the old contents back, so that the next buffer mode and the close test below again
    // start from a file they must preserve. The stream is flushed when it goes out of scope at the
    // end of the turn.
    std::ofstream out(dir / "BLOUSE.PAT", std::ios::binary | std::ios::trunc);
    out.write((const char *)old.data(), (std::streamsize)old.size());
  }
  // Guards against an empty sweep: if the fault never fired, both modes would leave their loop at
  // the first turn and nothing would have been tested.
  EXPECT_GT(failures, 10);
  /* The temporary file cannot be closed. */
  short ref = 0;
  tbFileFailAfter(tbFileOpClose, 1, ioErr, 0);
  EXPECT_EQ(saveThroughTempFile(name, vol, dirID, &ref, 0, kBufWrite, writePatDoc), 0);
  tbFileFailAfter(tbFileOpClose, 0, noErr, 0);
  EXPECT_EQ(target(), old);
  EXPECT_EQ(entries(), 1u);
}

// Works on memory files only, so it needs no directory. Just the call inside sweep.run is meant to
// meet the failing allocation; the set-up around it has to succeed.
TEST_F(DocFileTest, MemoryRunningOutWhileWritingOrReadingFailsCleanly) {
  fillDoc(gCurPatDoc);
  Bytes full = writeDoc();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    MemFile f;
    int ok = sweep.run([&] { return writePatDoc(f.ref); });
    // Cleared after each turn, so that a failure noted in this one is not taken for one in the
    // next.
    gMemFailed = 0;
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(f.bytes(), full);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  });
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Counted before the document is created, so the comparison after its disposal covers the
    // document itself as well as whatever a broken-off read had allocated.
    long before = tbMemLiveBlocks();
    PatDoc **doc = newPatDoc();
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    MemFile f(full);
    int ok = sweep.run([&] { return readPatDoc(f.ref); });
    gMemFailed = 0;
    EXPECT_TRUE(checkPatDoc(doc));
    gCurPatDoc = cur;
    if (!sweep.fired()) EXPECT_EQ(ok, 1);
    else EXPECT_EQ(ok, 0);
    disposePatDoc(doc);
    EXPECT_EQ(tbMemLiveBlocks(), before);
  });
}

}  // namespace

namespace {

/* A written file read into a document of its own, whose lists then become a saved state of
   another document, as importing a file as a state does. */
TEST_F(FailedSaves, AWrittenFileReadsIntoADocumentWhoseContentBecomesAState) {
  fillDoc(gCurPatDoc);
  {
    std::ofstream out(dir / "BLOUSE.PAT", std::ios::binary);
  }
  short ref = 0;
  ASSERT_EQ(saveThroughTempFile(name, vol, dirID, &ref, 0, kBufWrite, writePatDoc), 1);
  PatDoc **other = newPatDoc();
  PatDoc **temp = newPatDoc();
  uint32_t modTime = 0;
  PatDoc **cur = gCurPatDoc;
  ASSERT_EQ(readPatDocFile(temp, name, vol, dirID, &modTime), 1);
  EXPECT_EQ(gCurPatDoc, cur) << "the current document is restored";
  EXPECT_NE(modTime, 0u);
  /* The temporary document's lists go into the other document's new state. */
  SavedStateRec *s = &(*other)->savedStates[(*other)->savedStateCount];
  // The lists change owner here. The temporary document's pointers must be set to nil before it is
  // disposed, or its disposal would free lists the state now holds. The count goes up only once
  // the state is filled in.
  s->pats = (*temp)->firstPat;
  s->annots = (*(*temp)->objLists)->annots;
  s->images = (*(*temp)->objLists)->images;
  s->stateTime = modTime;
  // A Pascal string: the first byte is the length, so 10 characters need 11 bytes copied.
  memcpy(s->stateName, name, (size_t)name[0] + 1);
  (*temp)->firstPat = nullptr;
  (*(*temp)->objLists)->annots = nullptr;
  (*(*temp)->objLists)->images = nullptr;
  (*other)->savedStateCount++;
  gCurPatDoc = temp;
  disposePatDoc(temp);
  gCurPatDoc = other;
  EXPECT_TRUE(checkPatDoc(other));
  int images = 0;
  for (ImageObjRec *i = (*other)->savedStates[0].images; i; i = i->next) images++;
  EXPECT_EQ(images, 2);
  disposePatDoc(other);
  gCurPatDoc = cur;
  /* A file that is not there is refused with its message. */
  alertLogClear();
  PatDoc **none = newPatDoc();
  unsigned char missing[] = "\x06" "NO.PAT";
  EXPECT_EQ(readPatDocFile(none, missing, vol, dirID, &modTime), 0);
  EXPECT_GE(numberedMessages(), 1);
  disposePatDoc(none);
  gCurPatDoc = cur;
}

}  // namespace
