// Resource manager: damaged files, the chain of open files, handle ownership, and string lists
// whose bytes disagree with their counts.
#include "platform/toolbox/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/startrec.h"
#include "tools/rescomp/rescomp.h"

namespace {

// The first byte holds the length and the text follows without a terminator, so the string is
// built from p + 1 and a count: {2, 'a', 'b'} gives "ab". p must not be null.
std::string pstr(const unsigned char *p) {
  return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// EXPECT_TRUE is not fatal, so after a compile error the test goes on with whatever bytes came
// back, and the compiler's message is in the log.
std::vector<uint8_t> compile(const char *zSource) {
  std::vector<uint8_t> aBytes;
  std::string error;
  EXPECT_TRUE(rescomp::compileResourceText(zSource, "test", aBytes, error)) << error;
  return aBytes;
}

// The process number keeps test processes running side by side out of each other's files. Within
// one process the same name means the same path, so files open together need different names.
std::string saveTemp(const std::vector<uint8_t> &aBytes, const std::string &name) {
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  EXPECT_TRUE(rescomp::saveResourceFile(path, aBytes));
  return path;
}

// Overwrites four bytes in place, highest first: 1000 is 0x3E8 and becomes 00 00 03 E8. The vector
// is not grown, so at + 4 must lie within it.
void putBE32(std::vector<uint8_t> &a, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) a[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Counts live memory blocks around each test, so a test must close its files and dispose of the
// handles it owns before it returns.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline = tbMemLiveBlocks(); }
  void TearDown() override {
    // Runs even when a fatal assertion left the test early, so an armed allocation failure cannot
    // reach the next test.
    tbMemFailAfter(0, 0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a resource handle leaked";
  }
  long baseline = 0;
};

// One named resource with data: header 32, index 32..52, name area 52..57 ("\x04Name"), data 57..
const char *kOneNamed = "'ALRT' 500 \"Name\" { hex \"01020304\" }";

// Each case spoils one thing in a sound file. Some sit just past a limit: data offset 1 plus
// length 4 ends at 5 in a 4-byte data area, and name offset 5 is the first byte after the 5-byte
// name area. Index offset 0xFFFFFFF0 plus one 20-byte entry wraps to 4 in 32 bits, so a bounds
// check on the wrapped sum would accept it.
TEST_F(ResourceTest, DamagedFilesAreRefusedWithMapReadErr) {
  const std::vector<uint8_t> aGood = compile(kOneNamed);
  // 32 header + 20 index entry + 5 name + 4 data bytes. The offsets written by the cases rest on
  // this layout, so the test stops here if it changes.
  ASSERT_EQ(aGood.size(), 61u);
  struct Corruption {
    const char *zWhat;
    void (*xApply)(std::vector<uint8_t> &);
  } aCase[] = {
      {"empty file", [](std::vector<uint8_t> &a) { a.clear(); }},
      {"truncated header", [](std::vector<uint8_t> &a) { a.resize(20); }},
      {"wrong magic", [](std::vector<uint8_t> &a) { a[0] = 'X'; }},
      {"unknown version", [](std::vector<uint8_t> &a) { a[5] = 2; }},
      {"count past end", [](std::vector<uint8_t> &a) { putBE32(a, 8, 1000); }},
      {"count beyond the limit", [](std::vector<uint8_t> &a) { putBE32(a, 8, 0xFFFFFFFF); }},
      {"index inside the header", [](std::vector<uint8_t> &a) { putBE32(a, 12, 4); }},
      {"index offset past end", [](std::vector<uint8_t> &a) { putBE32(a, 12, 0xFFFFFFF0); }},
      {"name area past end", [](std::vector<uint8_t> &a) { putBE32(a, 20, 100); }},
      {"data area past end", [](std::vector<uint8_t> &a) { putBE32(a, 28, 0xFFFFFFFF); }},
      {"truncated data", [](std::vector<uint8_t> &a) { a.pop_back(); }},
      {"resource offset past end", [](std::vector<uint8_t> &a) { putBE32(a, 32 + 8, 1); }},
      {"resource length past end",
       [](std::vector<uint8_t> &a) { putBE32(a, 32 + 12, 0xFFFFFFFD); }},
      {"name offset past end", [](std::vector<uint8_t> &a) { putBE32(a, 32 + 16, 5); }},
      {"name length past end", [](std::vector<uint8_t> &a) { a[52] = 200; }},
  };
  for (const Corruption &c : aCase) {
    std::vector<uint8_t> aBad = aGood;
    c.xApply(aBad);
    std::string path = saveTemp(aBad, "damaged.rsrc");
    // Starts at a value that is neither -1 nor left from the last case, so the -1 expected below
    // must have been written by the call.
    short refNum = 99;
    EXPECT_EQ(OpenResFilePath(path.c_str(), &refNum), mapReadErr) << c.zWhat;
    EXPECT_EQ(ResError(), mapReadErr) << c.zWhat;
    EXPECT_EQ(refNum, -1) << c.zWhat;
    EXPECT_EQ(CurResFile(), -1) << c.zWhat << ": a refused file must not join the chain";
  }
  // The untouched bytes open, so the cases above fail for their own fault.
  short refNum = -1;
  ASSERT_EQ(OpenResFilePath(saveTemp(aGood, "good.rsrc").c_str(), &refNum), noErr);
  CloseResFile(refNum);
}

TEST_F(ResourceTest, DuplicateEntryIsRefused) {
  std::vector<uint8_t> a = compile("'ALRT' 1 { hex \"01\" } 'ALRT' 2 { hex \"02\" }");
  // The second entry starts at 32 + 20 = 52 and its big-endian number ends at byte 5 of the entry,
  // so byte 57 turns from 2 to 1.
  a[32 + 20 + 5] = 1; // second entry's number becomes 1 as well
  EXPECT_EQ(OpenResFilePath(saveTemp(a, "dup.rsrc").c_str(), nullptr), mapReadErr);
}

TEST_F(ResourceTest, MissingFileGivesFileNotFound) {
  short refNum = 5;
  EXPECT_EQ(OpenResFilePath("/nonexistent/dir/x.rsrc", &refNum), fnfErr);
  EXPECT_EQ(refNum, -1);
  EXPECT_EQ(GetResource(FOUR_CC('A', 'L', 'R', 'T'), 500), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourceTest, ChainSearchesFromTheCurrentFileBack) {
  const ResType str = kStringResType;
  short first = -1, second = -1;
  ASSERT_EQ(OpenResFilePath(
                saveTemp(compile("'STR ' 1 { \"one\" } 'STR ' 2 { \"first\" }"), "a.rsrc").c_str(),
                &first),
            noErr);
  ASSERT_EQ(
      OpenResFilePath(saveTemp(compile("'STR ' 2 { \"second\" }"), "b.rsrc").c_str(), &second),
      noErr);
  EXPECT_EQ(CurResFile(), second);
  EXPECT_EQ(pstr(*GetString(2)), "second");
  EXPECT_EQ(pstr(*GetString(1)), "one") << "older files are searched too";
  EXPECT_EQ(Get1Resource(str, 1), nullptr) << "Get1Resource stays in the current file";
  // A count over the whole chain, duplicates included: two in the first file and one in the
  // second, though 'STR ' 2 is hidden by the newer one.
  EXPECT_EQ(CountResources(str), 3);

  // The search now starts at the older file and goes only backwards, so the newer file's 'STR ' 2
  // is out of reach.
  UseResFile(first);
  EXPECT_EQ(pstr(*GetString(2)), "first");
  EXPECT_EQ(Get1Resource(str, 1) != nullptr, true);
  // A number that belongs to no open file sets the error and leaves the current file as it was.
  UseResFile(1234);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), first);

  UseResFile(second);
  CloseResFile(second);
  EXPECT_EQ(CurResFile(), first) << "closing the current file makes the one before it current";
  CloseResFile(second);
  EXPECT_EQ(ResError(), resFNotFound);
  CloseResFile(first);
  EXPECT_EQ(CurResFile(), -1);
}

TEST_F(ResourceTest, HandlesBelongToTheManagerUntilDetached) {
  short refNum = -1;
  ASSERT_EQ(OpenResFilePath(saveTemp(compile(kOneNamed), "own.rsrc").c_str(), &refNum), noErr);
  const ResType alrt = FOUR_CC('A', 'L', 'R', 'T');
  // Taken after the file is open, so only blocks allocated by loading show in the difference.
  long before = tbMemLiveBlocks();
  Handle h = GetResource(alrt, 500);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 4);
  EXPECT_EQ(GetResource(alrt, 500), h);
  // Two requests cost one block, since the second returned the handle already loaded.
  EXPECT_EQ(tbMemLiveBlocks(), before + 1);
  ReleaseResource(h);
  EXPECT_EQ(tbMemLiveBlocks(), before);

  Handle hMine = GetResource(alrt, 500);
  DetachResource(hMine);
  Handle hFresh = GetResource(alrt, 500);
  EXPECT_NE(hFresh, hMine) << "a detached handle is no longer the resource's";
  EXPECT_EQ(std::memcmp(*hFresh, *hMine, 4), 0);
  // The manager refuses a handle it no longer owns and leaves it alone, so the caller still has to
  // dispose of it.
  ReleaseResource(hMine);
  EXPECT_EQ(ResError(), resNotFound);
  DisposeHandle(hMine);
  CloseResFile(refNum); // frees hFresh
}

TEST_F(ResourceTest, OutOfMemoryWhileLoadingGivesNilAndMemFull) {
  short refNum = -1;
  ASSERT_EQ(OpenResFilePath(saveTemp(compile(kOneNamed), "oom.rsrc").c_str(), &refNum), noErr);
  // Armed only after the open has succeeded, so the failure falls on loading the resource and not
  // on reading the file.
  tbMemFailAfter(1, 1);
  EXPECT_EQ(GetResource(FOUR_CC('A', 'L', 'R', 'T'), 500), nullptr);
  EXPECT_EQ(ResError(), memFullErr);
  tbMemFailAfter(0, 0);
  EXPECT_NE(GetResource(FOUR_CC('A', 'L', 'R', 'T'), 500), nullptr) << "nothing was spoilt";
  CloseResFile(refNum);
}

// String resources whose own bytes are damaged: the file is sound, the contents are not.
TEST_F(ResourceTest, DamagedStringsGiveEmptyTextOrNil) {
  // Builds resources from raw bytes, so that counts and lengths can contradict the data they
  // describe.
  auto resource = [](ResType type, short id, std::vector<uint8_t> aData) {
    rescomp::Resource r;
    r.type = type;
    r.id = id;
    r.aData = std::move(aData);
    return r;
  };
  std::vector<rescomp::Resource> aResource = {
      resource(kStrListResType, 1, {0, 3, 2, 'a', 'b', 9, 'c'}), // entry 2 runs past the end
      resource(kStrListResType, 2, {0}),                         // no room for the count
      resource(kStringResType, 3, {5, 'x'}),                     // claims 5, holds 1
      resource(kStringResType, 4, {}),
  };
  std::vector<uint8_t> aBytes;
  std::string error;
  ASSERT_TRUE(rescomp::buildResourceFile(aResource, aBytes, error)) << error;
  short refNum = -1;
  ASSERT_EQ(OpenResFilePath(saveTemp(aBytes, "strings.rsrc").c_str(), &refNum), noErr);
  Str255 text;
  GetIndString(text, 1, 1);
  EXPECT_EQ(pstr(text), "ab");
  // Entry 2 claims 9 bytes where one is left, and entry 3 can only be found by stepping over entry
  // 2. The buffer still holds "ab" from the call above, so a zero length shows that it was
  // cleared.
  for (short index : {2, 3}) {
    GetIndString(text, 1, index);
    EXPECT_EQ(text[0], 0) << "entry " << index;
  }
  GetIndString(text, 2, 1);
  EXPECT_EQ(text[0], 0);
  // Unlike GetIndString, which has a buffer to empty, GetString answers with nil and an error.
  // String 4 lacks even its length byte.
  for (short id : {3, 4}) {
    EXPECT_EQ(GetString(id), nullptr) << "string " << id;
    EXPECT_EQ(ResError(), mapReadErr);
  }
  CloseResFile(refNum);
}


// The start record: a record of another size or version starts nothing; a started layer runs
// its resource-type procedure once per load of a listed type (the loaded handle is kept, so a
// second GetResource does not run it again) and keeps its command line; stopping undoes both.
std::vector<short> gaResTypeCalls;
// Notes which slot of resTypes matched and changes the data in place, so a test can see both that
// it ran and on which bytes.
long recordResType(short index, Ptr data, long size) {
  gaResTypeCalls.push_back(index);
  if (size >= 1) data[0] = 'X';
  return 1;
}
// Only its address matters here: the test compares it with what tbScrapExchange returns.
long exchangeNothing(short, uint32_t, void *, Handle, ResType, const void *, long *) { return 0; }

TEST_F(ResourceTest, StartRecordRunsTheResourceTypeProcedureOnLoad) {
  StartRec rec = {};
  rec.recSize = sizeof rec;
  rec.version = kStartRecVersion;
  initStartHooks(&rec);
  EXPECT_EQ(rec.identityHook(&rec), &rec);
  rec.layerCallback = exchangeNothing;
  rec.resTypeCallback = recordResType;
  rec.resTypes[0] = FOUR_CC('H', 'E', 'X', '#');
  rec.resTypes[1] = FOUR_CC('A', 'L', 'R', 'T');
  rec.cmdLine = "a.PAT b.GAR";
  // Each refused record is a fresh copy of the good one with a single field changed, so the
  // refusal can only come from that field.
  StartRec wrong = rec;
  wrong.version = 0x0102;
  EXPECT_EQ(tbStartLayer(&wrong), 0);
  wrong = rec;
  wrong.recSize = 12;
  EXPECT_EQ(tbStartLayer(&wrong), 0);
  EXPECT_EQ(tbStartLayer(nullptr), 0);
  EXPECT_FALSE(tbLayerStarted());
  ASSERT_EQ(tbStartLayer(&rec), 1);
  EXPECT_STREQ(tbCmdLine(), "a.PAT b.GAR");
  EXPECT_EQ(tbScrapExchange(), exchangeNothing);

  short refNum = 0;
  ASSERT_EQ(OpenResFilePath(saveTemp(compile("'ALRT' 500 { hex \"0102\" }\n"
                                             "'DLOG' 501 { hex \"0304\" }"),
                                     "start.rsrc")
                                .c_str(),
                            &refNum),
            noErr);
  gaResTypeCalls.clear();
  Handle h = GetResource(FOUR_CC('A', 'L', 'R', 'T'), 500);
  ASSERT_TRUE(h);
  EXPECT_EQ((*h)[0], 'X');  // the procedure saw the resource's own bytes
  EXPECT_EQ(GetResource(FOUR_CC('A', 'L', 'R', 'T'), 500), h);
  Handle d = GetResource(FOUR_CC('D', 'L', 'O', 'G'), 501);  // not listed
  ASSERT_TRUE(d);
  // The first byte is still 3 and not 'X', so the procedure did not touch a type missing from
  // resTypes.
  EXPECT_EQ((*d)[0], 3);
  // Three requests made one call: 'ALRT' is at index 1 of resTypes, its second request found the
  // kept handle, and 'DLOG' is not listed.
  EXPECT_EQ(gaResTypeCalls, (std::vector<short>{1}));
  CloseResFile(refNum);

  // Undone in two steps: the identity hook must be gone before the layer is stopped, while the
  // command line and the exchange procedure are checked after tbStopLayer.
  clearStartHooks();
  EXPECT_EQ(tbIdentityHook(), nullptr);
  tbStopLayer();
  EXPECT_FALSE(tbLayerStarted());
  EXPECT_STREQ(tbCmdLine(), "");
  EXPECT_EQ(tbScrapExchange(), nullptr);
}

} // namespace
