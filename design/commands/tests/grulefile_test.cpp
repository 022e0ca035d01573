// Grade-rule files: the bytes of a saved rule against a layout written out by hand, what the
// reader refuses (tag, versions, damaged records, every cut-off file), applying a file's rule
// to the selected points, and the load command through the open dialog and a real file.
#include "undofixture.h"

#include <unistd.h>

#include <filesystem>

#include "design/commands/gradepoint.h"
#include "design/commands/grulefile.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/sizelists.h"
#include "storage/files/fileerrors.h"
#include "patmodel/nodegrules.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/messages.h"
#include "services/util/environment.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "services/ui/osdialogs.h"

using namespace undotest;

namespace {

/* ---- Bytes written out by hand ---- */

void be16(std::string &s, unsigned v) {
  s += (char)(v >> 8);
  s += (char)v;
}
void be32(std::string &s, uint32_t v) {
  for (int i = 3; i >= 0; i--) s += (char)(v >> (8 * i));
}
void beDouble(std::string &s, double d) {
  uint64_t u;
  memcpy(&u, &d, 8);
  for (int i = 7; i >= 0; i--) s += (char)(u >> (8 * i));
}
void name(std::string &s, const char *n) {
  s += (char)strlen(n);
  s += n;
  s += '\0';
}

const char *const kSizes[5] = {"34", "36", "38", "40", "42"};

/* A file of the given version and tag holding a kind-2 rule over the five sizes, base 38. */
std::string grlBytes(unsigned version, const char *tag) {
  std::string s;
  be16(s, version);
  s += '\0';  /* flag byte */
  s += tag;
  be32(s, 5);  /* sizes */
  be32(s, 2);  /* base */
  be32(s, 2);  /* rule setting */
  const double dx[5] = {-1.0, -0.5, 0, 0.5, 1.25}, dy[5] = {0.3, 0.15, 0, -0.15, -0.3};
  for (int i = 0; i < 5; i++) {
    beDouble(s, dx[i]);
    beDouble(s, dy[i]);
  }
  const char ex[5] = {1, 0, 1, 0, 1};
  s.append(ex, 5);
  be32(s, 2);  /* kind: relative to the vertex before */
  be32(s, 3);  /* reference offset */
  for (int i = 0; i < 5; i++) beDouble(s, 4.0 + i);
  be32(s, 0);  /* reserved */
  for (const char *n : kSizes) name(s, n);
  return s;
}

/* The same rule as a record in memory. */
GRuleRec **goldenRule() {
  GRuleRec **r = newGRule(2, 5);
  const double dx[5] = {-1.0, -0.5, 0, 0.5, 1.25}, dy[5] = {0.3, 0.15, 0, -0.15, -0.3};
  for (int i = 0; i < 5; i++) {
    (*r)->deltas[i] = DPoint{dx[i], dy[i]};
    (*r)->isExplicit[i] = (uint8_t)(i % 2 == 0);
    (*r)->dists[i] = 4.0 + i;
    (*r)->sizeNames[i] = dupSizeName(kSizes[i], nullptr);
  }
  (*r)->kind = kGRuleRelBefore;
  (*r)->refOffset = 3;
  return r;
}

/* readGRuleFile on bytes; the rule read, or nil when refused. */
GRuleRec **readBytes(const std::string &bytes) {
  MemStreamRec mem = {};
  short ref = memStreamOpen(&mem, bytes.data(), (long)bytes.size());
  GRuleRec **r = newGRuleForPat(nullptr);
  const int ok = readGRuleFile(r, ref);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  if (!ok) {
    disposeGRule(r);
    return nullptr;
  }
  return r;
}

std::string writeBytes(GRuleRec **rule) {
  return writeRecord([rule](short ref) { return writeGRuleFile(rule, ref) != 0; });
}

class GRuleFile : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    gNeedsFPU = 0;
    /* The messages, alerts and strings these tests show stay loaded once read: read them
       before the blocks are counted. */
    const long before = tbMemLiveBlocks();
    static const unsigned char kParam[] = {1, 'x'};
    doMessage(kMsgNotGrlFile);
    errorMessage(kErrVersionTooNew, kParam);
    errorMessage(kErrVersionTooOld, kParam);
    errorMessage(kErrReadFailed, kParam);
    char *names[1] = {nullptr};
    reportSizeMismatch(kSizeListsNameDiffers, 1, 0, names, kMsgRuleSizesDiffer, nullptr);
    reportSizeMismatch(kSizeListsCountDiffers, 1, 0, names, kMsgRuleSizesDiffer, nullptr);
    reportSizeMismatch(kSizeListsBaseDiffers, 1, 0, names, kMsgRuleSizesDiffer, nullptr);
    Str255 text;
    GetIndString(text, 1003, kProposedGrlName);
    clearMessageLog();
    alertLogClear();
    live += tbMemLiveBlocks() - before;
  }
  void TearDown() override {
    alertLogClear();
    UndoTest::TearDown();
  }
  /* A square graded over the golden sizes, one unit a size outward, base 38. */
  PatRec **graded(double x) {
    PatRec **p = square(x, 0, 40);
    gradeOver(p, {"34", "36", "38", "40", "42"});
    VertexRec *v = (*p)->outline;
    do {
      (*v->gRule)->baseSize = 2;
      for (int i = 0; i < 5; i++) (*v->gRule)->deltas[i] = DPoint{i - 2.0, i - 2.0};
      v = v->next;
    } while (v != (*p)->outline);
    return p;
  }
};

// A saved rule is the layout byte for byte, reads back equal and writes the same bytes again.
TEST_F(GRuleFile, GoldenBytesRoundTrip) {
  GRuleRec **r = goldenRule();
  const std::string golden = grlBytes(3134, "GRLW");
  EXPECT_EQ(firstDiff(writeBytes(r), golden), "");
  GRuleRec **back = readBytes(golden);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(equalGRules(back, r));
  for (int i = 0; i < 5; i++) EXPECT_STREQ((*back)->sizeNames[i], kSizes[i]);
  EXPECT_EQ(writeBytes(back), golden);
  disposeGRule(back);
  disposeGRule(r);
}

// The header decides: only the first three tag letters count, a pattern file's tag is message
// 42, a version before 3000 error 26 and one after 3134 error 16 naming the version.
TEST_F(GRuleFile, HeaderRefusals) {
  const struct {
    unsigned version;
    const char *tag;
    bool loads;
    short message, error;
    const char *param;
  } aCase[] = {
      {3134, "GRLX", true, 0, 0, ""},
      {3134, "PATW", false, kMsgNotGrlFile, 0, ""},
      {2999, "GRLW", false, 0, kErrVersionTooOld, ""},
      {3135, "GRLW", false, 0, kErrVersionTooNew, "(version 3135)"},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.tag);
    clearMessageLog();
    alertLogClear();
    GRuleRec **r = readBytes(grlBytes(c.version, c.tag));
    EXPECT_EQ(r != nullptr, c.loads);
    disposeGRule(r);
    EXPECT_EQ(gMessageCount, c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(gLastMessage, c.message);
    }
    EXPECT_EQ(alertLogCount(), c.error ? 1 : 0);
    AlertLogRec a;
    if (c.error && alertLogGet(0, &a)) {
      EXPECT_EQ(a.entry, c.error);
      EXPECT_EQ(pstr(a.text), c.param);
    }
  }
}

// Records no rule of a pattern can hold, and every cut-off file, are refused with a message
// (a header cut short also says that the file could not be read) and nothing read; no internal
// alert reaches the user.
TEST_F(GRuleFile, DamagedAndTruncatedFilesAreRefused) {
  const std::string good = grlBytes(3134, "GRLW");
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; i++) s[at + i] = (char)(v >> (8 * (3 - i)));
    return s;
  };
  const size_t count = 7, base = 11;
  std::vector<std::pair<const char *, std::string>> bad = {
      {"81 sizes", patched(count, 81)},
      {"no size", patched(count, 0)},
      {"base past the sizes", patched(base, 5)},
      {"negative base", patched(base, 0xFFFFFFFFu)},
  };
  std::string longName = good;
  longName[good.size() - 4] = (char)200;  /* the last name claims 200 bytes */
  bad.push_back({"name past the data", longName});
  for (size_t n = 0; n < good.size(); n++) bad.push_back({"prefix", good.substr(0, n)});
  for (const auto &b : bad) {
    SCOPED_TRACE(b.first);
    SCOPED_TRACE(b.second.size());
    clearMessageLog();
    alertLogClear();
    EXPECT_EQ(readBytes(b.second), nullptr);
    EXPECT_GE(gMessageCount + alertLogCount(), 1);
    if (b.second.size() >= 7) {
      EXPECT_EQ(gMessageCount + alertLogCount(), 1);
    }
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec a;
      ASSERT_TRUE(alertLogGet(i, &a));
      EXPECT_NE(a.kind, kAlertLogInternal);
    }
  }
}

// Onto a point without a rule the file's rule is copied exactly; onto a ruled point its
// deltas replace the point's, the explicit sizes are united and kind and offset are taken. A
// pattern with another size list is reported once and left alone; so is a reference point.
TEST_F(GRuleFile, ApplyCopiesOrMergesAndSkipsOtherSizeLists) {
  PatRec **ruled = graded(0), **bare = square(100, 0, 40), **other = square(200, 0, 40);
  gradeOver(other, {"S", "M", "L"});
  GRuleRec **file = goldenRule();
  /* The bare square's sizes are the file's: its first vertex carries a rule of them. */
  VertexRec *b0 = nthVertex(bare, 0), *b1 = nthVertex(bare, 1);
  b0->gRule = goldenRule();
  (*b0->gRule)->kind = kGRuleAbsolute;
  VertexRec *r1 = nthVertex(ruled, 1), *o1 = nthVertex(other, 1);
  (*r1->gRule)->isExplicit[1] = 0;  /* explicit in neither */
  (*r1->gRule)->isExplicit[3] = 1;  /* not explicit in the file */
  (*r1->gRule)->isExplicit[4] = 0;  /* explicit in the file only */
  for (VertexRec *v : {b1, r1, o1}) selectVertex(v, 1);
  GRuleRec **otherBefore = dupGRule(o1->gRule, nullptr, kGRuleAxisBoth);
  alertLogClear();
  ASSERT_EQ(applyGRuleToSelPoints(file, kGRuleAxisBoth, kGRuleOpCopy), 1);
  ASSERT_NE(b1->gRule, nullptr);
  EXPECT_TRUE(equalGRules(b1->gRule, file));
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ((*r1->gRule)->deltas[i].x, (*file)->deltas[i].x);
    EXPECT_EQ((*r1->gRule)->deltas[i].y, (*file)->deltas[i].y);
    EXPECT_EQ((*r1->gRule)->isExplicit[i], (uint8_t)(i != 1)) << i;
  }
  EXPECT_EQ((*r1->gRule)->kind, kGRuleRelBefore);
  EXPECT_EQ((*r1->gRule)->refOffset, 3);
  EXPECT_TRUE(equalGRules(o1->gRule, otherBefore));
  EXPECT_EQ(alertLogCount(), 1);
  AlertLogRec a;
  ASSERT_TRUE(alertLogGet(0, &a));
  EXPECT_EQ(a.kind, kAlertLogOwn);
  /* Only the other pattern's point selected: nothing takes the rule. */
  for (VertexRec *v : {b1, r1}) deselectVertex(v, 1);
  EXPECT_EQ(applyGRuleToSelPoints(file, kGRuleAxisBoth, kGRuleOpCopy), 0);
  disposeGRule(otherBefore);
  disposeGRule(file);
}

/* ---- The load command through the open dialog ---- */

std::filesystem::path gScratch;
int16_t gScratchVol = 0;
int32_t gScratchDir = 0;
std::string gAnswer;
int answerOpen(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  if (gAnswer.empty()) return 0;
  reply->good = 1;
  reply->vol = gScratchVol;
  reply->dirID = gScratchDir;
  CopyCStringToPascal(gAnswer.c_str(), reply->name);
  return 1;
}

class LoadGRules : public GRuleFile {
 protected:
  void SetUp() override {
    GRuleFile::SetUp();
    gScratch = std::filesystem::temp_directory_path() /
               ("vestamo-grl-" + std::to_string(getpid()));
    std::filesystem::remove_all(gScratch);
    std::filesystem::create_directories(gScratch);
    ASSERT_EQ(PathToDirID(gScratch.c_str(), &gScratchVol, &gScratchDir), noErr);
    saved = gFileDialogProc;
    gFileDialogProc = answerOpen;
  }
  void TearDown() override {
    gFileDialogProc = saved;
    gAnswer.clear();
    std::filesystem::remove_all(gScratch);
    GRuleFile::TearDown();
  }
  void put(const char *file, const std::string &bytes) {
    std::ofstream(gScratch / file, std::ios::binary) << bytes;
  }
  FileDialogProcPtr saved = nullptr;
};

// Loading onto a selected point is recorded and undone whole; a refused file, a cancelled
// dialog or a selection that takes nothing records no undo entry.
TEST_F(LoadGRules, LoadIsRecordedOnlyWhenAPointTookTheRule) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 2);
  put("good.grl", grlBytes(3134, "GRLW"));
  put("pattern.grl", grlBytes(3134, "PATW"));
  const std::string before = serialise(doc());
  gAnswer = "good.grl";
  EXPECT_EQ(doUndoableCmd(kCodeLoadGRules, 0, 0, registeredCallback(kCodeLoadGRules), cmdArgs(0)), 0)
      << "nothing selected";
  selectVertex(v, 1);
  for (const char *answer : {"", "pattern.grl"}) {
    gAnswer = answer;
    EXPECT_EQ(doUndoableCmd(kCodeLoadGRules, 0, 0, registeredCallback(kCodeLoadGRules), cmdArgs(0)), 0)
        << answer;
  }
  EXPECT_EQ(list()->count, 0);
  gAnswer = "good.grl";
  ASSERT_EQ(doUndoableCmd(kCodeLoadGRules, 0, 0, registeredCallback(kCodeLoadGRules), cmdArgs(0)), 1);
  EXPECT_EQ((*v->gRule)->kind, kGRuleRelBefore);
  ASSERT_EQ(undoCmd(doc()), 1);
  deselectAll(doc(), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// A save writes the grading point's rule; a save that fails keeps the file that was there.
TEST_F(LoadGRules, SaveWritesThePointRuleAndAFailedSaveKeepsTheOldFile) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  gGradePoint = v;
  gAnswer = "kept.grl";
  Str255 proposal;
  CopyCStringToPascal("kept.grl", proposal);
  ASSERT_EQ(saveGRuleFile(proposal), 1);
  std::ifstream in(gScratch / "kept.grl", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(saved, writeBytes(v->gRule));
  /* A disk that takes no byte: the old file stays as it was. */
  (*v->gRule)->deltas[4].x = 9;
  tbFileFailAfter(tbFileOpWrite, 1, dskFulErr, 1);
  EXPECT_EQ(saveGRuleFile(proposal), 0);
  tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
  std::ifstream again(gScratch / "kept.grl", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), saved);
  gGradePoint = nullptr;
  alertLogClear();
}

}  // namespace
