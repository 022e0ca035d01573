/*
 * mrkfile_test.cpp: the marker file written and read back whole, the refusals with their
 * messages, damaged files (every truncation and single-byte change of a small file), the
 * memory-failure paths of one read, and the checked-in fixture.
 */
#include <stdio.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "mrkfixture.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/messages.h"

#define MRK_FIXTURE_DIR VESTAMO_SOURCE_DIR "/marker/files/tests/fixtures"

namespace {

std::vector<int32_t> entryIds(MrkDoc **doc) {
  std::vector<int32_t> out;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) out.push_back((*e)->id);
  return out;
}

std::vector<int32_t> outlineIndices(MrkDoc **doc) {
  std::vector<int32_t> out;
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next)
    out.push_back((*(PieceOutlineRec **)(*n)->item)->index);
  return out;
}

/* id -> partner id (-1 none), garment index, slot indices */
std::vector<std::vector<int32_t>> entryLinks(MrkDoc **doc) {
  std::vector<std::vector<int32_t>> out;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MPieceRec *r = *e;
    std::vector<int32_t> row{r->id, r->partner ? (*r->partner)->id : -1, (*r->garment)->index,
                             r->outline ? (*r->outline)->index : -1};
    for (PieceOutlineRec **o : r->orientOutlines) row.push_back(o ? (*o)->index : -1);
    out.push_back(row);
  }
  return out;
}

std::vector<double> guidePositions(MrkDoc **doc) {
  std::vector<double> out;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) out.push_back((*g)->position);
  return out;
}

TEST_F(MrkFileTest, ARichMarkerReadsBackWholeAndWritesTheSameBytes) {
  buildRichMarker(gCurMarker);
  MrkDoc **built = gCurMarker;
  Bytes first = writeMarkerBytes();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ((*(*built)->options)->outlineState, 2);
  auto ids = entryIds(built);
  auto indices = outlineIndices(built);
  auto links = entryLinks(built);
  auto guides = guidePositions(built);
  MrkDRect pane = (*(*built)->options)->paneRect;

  MrkDoc **read = newMarkerDoc();
  (*(*read)->options)->paneRect = MrkDRect{7, 8, 9, 10};
  gCurMarker = read;
  ASSERT_EQ(readMarkerBytes(first), 1) << alertLogCount();
  EXPECT_TRUE(markerHolds(read));
  EXPECT_EQ(entryIds(read), ids);
  EXPECT_EQ(outlineIndices(read), indices);
  EXPECT_EQ(entryLinks(read), links);
  /* Guide lines come back in the reverse order of their list. */
  std::vector<double> reversed(guides.rbegin(), guides.rend());
  EXPECT_EQ(guidePositions(read), reversed);
  /* The window rectangle is the one of the marker read into. */
  EXPECT_EQ((*(*read)->options)->paneRect.left, 7);
  EXPECT_NE(pane.left, 7);
  EXPECT_EQ((*read)->garmentCount, 3);
  EXPECT_EQ((*read)->pieceCount, 7);
  EXPECT_EQ(gMrkFileVersion, 3124);
  EXPECT_EQ((*(*read)->options)->outlineState, 2);
  /* Field samples of every record. */
  const MrkParamRec *p = *(*read)->params;
  EXPECT_STREQ(p->markerCode, "MK-17");
  EXPECT_STREQ(p->fabricCode, "F-9");
  EXPECT_EQ(p->fabricLayout, 2);
  EXPECT_EQ(p->altCount, 2);
  EXPECT_EQ(p->altTable[1].count, 4);
  EXPECT_EQ(p->countFactor, 99);
  EXPECT_EQ(p->layerCount, 6);
  EXPECT_EQ((*(*read)->options)->prefWords[1], 81);
  EXPECT_EQ((*read)->costing.extraPerModel, 0.1);
  EXPECT_EQ((*read)->costing.pricePerMetre, 4.5);
  MGarmentRec **g0 = (*read)->garments;
  /* All 80 sizes of all 6 groups survive. */
  for (int s = 0; s < kMrkMaxSizes; s++)
    for (int l = 0; l < kMrkMaxLayers; l++) ASSERT_EQ((*g0)->layerCounts[s][l], s * 6 + l);
  EXPECT_EQ((*(*g0)->next)->layerCounts[79][5], 1000 + 79 * 6 + 5);
  EXPECT_EQ((*(*(*g0)->next)->next)->flags, 1u);
  EXPECT_STREQ((*g0)->note, "Denim");
  EXPECT_EQ((*g0)->bundleReversed[79][1], -79);
  EXPECT_NE((*g0)->piecePats[2], nullptr);
  PieceOutlineRec **o0 = findOutlineByIndex(0, read);
  ASSERT_NE(o0, nullptr);
  EXPECT_NE((*o0)->sew, nullptr);
  EXPECT_EQ((*o0)->innerCount, 2);
  EXPECT_EQ((*o0)->matchCount, 2);
  EXPECT_EQ((*o0)->matches[1].point.x, 4.0);
  EXPECT_EQ((*o0)->main->notchCount, 2);
  EXPECT_EQ((*o0)->main->notchWidths[1], 1.3);
  /* Attached polygons keep their order, annotations are reversed. */
  ASSERT_NE((*o0)->innerLinks, nullptr);
  EXPECT_EQ((*o0)->innerLinks->linkFlags, 0x20);
  ASSERT_NE((*o0)->annotLinks, nullptr);
  EXPECT_STREQ(((AnnotRec *)(*o0)->annotLinks->object)->text, "second");
  EXPECT_EQ((*o0)->annotLinks->linkFlags2, 4);

  /* A second write gives the same bytes, but for the reversed annotations and guide lines,
     which a third write turns back. */
  Bytes second = writeMarkerBytes();
  MrkDoc **again = newMarkerDoc();
  gCurMarker = again;
  ASSERT_EQ(readMarkerBytes(second), 1);
  Bytes third = writeMarkerBytes();
  size_t at = 0;
  while (at < third.size() && at < first.size() && third[at] == first[at]) at++;
  EXPECT_EQ(third, first) << "first difference at " << at << " of " << first.size();
  disposeMarkerDoc(again);
  disposeMarkerDoc(read);
  gCurMarker = built;
}

TEST_F(MrkFileTest, AWrittenFileIsReadByteIdenticalOnceListsAreInReadOrder) {
  buildRichMarker(gCurMarker);
  Bytes first = writeMarkerBytes();
  freshMarker();
  ASSERT_EQ(readMarkerBytes(first), 1);
  expectRewritesSettle([&] { freshMarker(); });
}

/* Bytes with the version, the tag or a field changed. */
Bytes patched(Bytes b, size_t at, std::initializer_list<unsigned char> with) {
  size_t i = at;
  for (unsigned char c : with) b[i++] = c;
  return b;
}

TEST_F(MrkFileTest, RefusalsShowTheirMessages) {
  buildRichMarker(gCurMarker);
  Bytes good = writeMarkerBytes();
  /* version at 3, tag at 5, settings at the first directory entry */
  size_t settings = ((size_t)good[13] << 24 | (size_t)good[14] << 16 | good[15] << 8 | good[16]);
  ASSERT_EQ(good[5], 'M');
  struct Case {
    const char *what;
    Bytes bytes;
    long kind;
    short number;
    const char *text;
  };
  std::vector<Case> cases = {
      {"a pattern file's tag", patched(good, 5, {'P', 'A', 'T', 'W'}), 0, 16, nullptr},
      {"version 2999", patched(good, 3, {0x0B, 0xB7}), kAlertLogError, 25, nullptr},
      {"version 3125", patched(good, 3, {0x0C, 0x35}), kAlertLogError, 16, "(version 3125)"},
      {"leathers", patched(good, settings + 2, {(unsigned char)(0x20 | good[settings + 2])}), kAlertLogInternal, 0,
       "This marker file was created by a version of the software for leathers and cannot be read"},
      {"short file", Bytes(good.begin(), good.begin() + (long)good.size() / 2), kAlertLogInternal, 0,
       "EOF problem"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    freshMarker();
    alertLogClear();
    clearMessageLog();
    EXPECT_EQ(readMarkerBytes(c.bytes), 0);
    EXPECT_EQ(gMrkReading, 0);
    EXPECT_EQ(gMrkLastRefusal.number, c.number);
    if (c.kind == 0) {
      EXPECT_EQ(gLastMessage, 16);
      EXPECT_EQ(gMessageCount, 1);
    } else {
      ASSERT_GE(alertLogCount(), 1);
      AlertLogRec rec;
      alertLogGet(0, &rec);
      EXPECT_EQ(rec.kind, c.kind);
      if (c.kind == kAlertLogError) {
        EXPECT_EQ(rec.entry, c.number);
      }
      std::string shown((const char *)rec.text + 1, rec.text[0]);
      if (c.text) {
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
      }
    }
  }
  /* Any fourth tag byte is accepted. */
  freshMarker();
  EXPECT_EQ(readMarkerBytes(patched(good, 8, {'X'})), 1);
}

TEST_F(MrkFileTest, AThumbnailThatCannotBeMadeIsStoredEmptyAndAnyThumbnailIsSkipped) {
  buildRichMarker(gCurMarker);
  Bytes b = writeMarkerBytes();
  EXPECT_EQ((Bytes{b.begin() + 9, b.begin() + 13}), (Bytes{0, 0, 0, 0}));
  static Ptr (*const maker)(MrkDoc **) = [](MrkDoc **) -> Ptr {
    Ptr p = NewPtr(5);
    memcpy(p, "\xFF\xD8junk", 5);
    return p;
  };
  gMakeMarkerThumbnail = maker;
  Bytes withThumb = writeMarkerBytes();
  gMakeMarkerThumbnail = nullptr;
  ASSERT_EQ(withThumb.size(), b.size() + 5);
  EXPECT_EQ(withThumb[12], 5);
  freshMarker();
  EXPECT_EQ(readMarkerBytes(withThumb), 1);
  EXPECT_EQ(writeMarkerBytes().size(), b.size());
}

/* A small marker: one garment, two outlines, two entries. */
void buildSmallMarker(MrkDoc **doc) {
  MGarmentRec **g = testGarment(doc, 1, 2, false, 3);
  addPieceOutline(testOutline(0, (*g)->patDoc), doc);
  addPieceOutline(testOutline(3, (*g)->patDoc), doc);
  MPieceRec **a = testEntry(doc, g, 0, 0, 0, findOutlineByIndex(0, doc), nullptr, nullptr);
  MPieceRec **b = testEntry(doc, g, 0, 1, 1, findOutlineByIndex(1, doc), nullptr, nullptr);
  (*a)->partner = b;
  GuideLineRec **gl = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  addGuideLine(gl, doc);
  (*(*doc)->params)->layerCount = 2;
  /* No group values beyond the two runs: the file has no block for them. */
  for (int s = 0; s < kMrkMaxSizes; s++)
    for (int l = 0; l < kMrkMaxLayers; l++)
      if (6 * s + l >= 86) (*g)->layerCounts[s][l] = 0;
}

/* A refused read told the user why: a message of the reader, of the file layer or of a
   record reader below. */
bool refusalShown() { return gMessageCount > 0 || alertLogCount() > 0; }

/* Standard error closed for a sweep of thousands of messages, which are counted instead. */
class QuietStderr {
 public:
  QuietStderr() {
    fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
};

/* The sweep in parts, so that the shards of the test run share it. */
constexpr int kSweepParts = 36;
class MrkFileSweep : public MrkFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(MrkFileSweep, EveryTruncationAndByteChangeIsRefusedOrReadsASoundMarker) {
  buildSmallMarker(gCurMarker);
  Bytes good = writeMarkerBytes();
  ASSERT_LT(good.size(), 12000u);
  size_t from = good.size() * (size_t)GetParam() / kSweepParts;
  size_t to = good.size() * (size_t)(GetParam() + 1) / kSweepParts;
  QuietStderr quiet;
  for (size_t n = from; n < to; n++) {
    freshMarker();
    alertLogClear();
    clearMessageLog();
    ASSERT_EQ(readMarkerBytes(Bytes(good.begin(), good.begin() + (long)n)), 0) << "a prefix of " << n;
    ASSERT_TRUE(refusalShown()) << "refused without a message at " << n;
  }
  for (size_t i = from; i < to; i++) {
    Bytes b = good;
    b[i] ^= 0xA5;
    freshMarker();
    alertLogClear();
    clearMessageLog();
    if (readMarkerBytes(b)) {
      ASSERT_TRUE(markerHolds(gCurMarker)) << "byte " << i;
    } else {
      ASSERT_TRUE(refusalShown()) << "refused quietly: byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, MrkFileSweep, ::testing::Range(0, kSweepParts));

TEST_F(MrkFileTest, EveryAllocationFailureOfAReadFailsCleanly) {
  buildSmallMarker(gCurMarker);
  expectEveryAllocationFailureOfAReadFailsCleanly(writeMarkerBytes(), [&] { freshMarker(); });
}

/* The checked-in fixture is the rich marker written (VESTAMO_WRITE_FIXTURES writes it anew):
   the patterns in it carry the time they were made, so it matches in length and content, not
   byte for byte. */
TEST_F(MrkFileTest, TheCheckedInFixtureIsWhatTheRichMarkerWrites) {
  buildRichMarker(gCurMarker);
  Bytes b = writeMarkerBytes();
  auto ids = entryIds(gCurMarker);
  auto links = entryLinks(gCurMarker);
  std::string path = std::string(MRK_FIXTURE_DIR) + "/three-garments.MRK";
  if (getenv("VESTAMO_WRITE_FIXTURES")) {
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  Bytes fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(fixture.size(), b.size());
  freshMarker();
  ASSERT_EQ(readMarkerBytes(fixture), 1);
  EXPECT_EQ(entryIds(gCurMarker), ids);
  EXPECT_EQ(entryLinks(gCurMarker), links);
  EXPECT_EQ((*gCurMarker)->garmentCount, 3);
}

}  // namespace
