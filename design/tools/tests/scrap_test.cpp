// Cut, Copy and Paste through the private scrap: the round trip between two documents with
// links, ids, names and centring; the token against the system clipboard's text; and nothing
// lost or half done when a write, a read or memory fails or the scrap is damaged.
#include "tooltest.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/commands/annottext.h"
#include "design/commands/selcmds.h"
#include "design/commands/undocmd.h"
#include "design/tools/scrap.h"
#include "design/tools/scrapfile.h"
#include "design/tools/selection.h"
#include "dochash.h"
#include "output/images/docpicture.h"
#include "patmodel/annot.h"
#include "patmodel/constrbuild.h"
#include "patmodel/garment.h"
#include "patmodel/patattrs.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/backend.h"
#include "services/ui/strutils.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sysclip.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patrecord.h"

namespace {

/* Everything a paste or a cut may change: the geometry hash, then per pattern its removal
   mark, name, lock mark and parent, per annotation its marks, text and owner, per line its
   marks, and the id counters (which Undo leaves as they are: ids are never given twice). */
uint64_t fullHash(bool withCounters = true) {
  dochash::Hasher x;
  x.word((int64_t)dochash::docHash());
  PatDoc **doc = gCurPatDoc;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    x.word((*p)->status & kStatusHidden);
    x.word((*p)->attrs & (kAttrLinkedCopy | kAttrLocked));
    x.word((*p)->parent && ((*p)->attrs & kAttrLinkedCopy) ? (*(*p)->parent)->id : -1);
    for (const char *z = (*p)->name; z && *z; z++) x.word(*z);
  }
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next) {
    x.word(a->flags & (kAnnotHidden | kAnnotHideCmd | kAnnotAttached));
    x.word(a->owner ? (*a->owner)->id : -1);
    for (int32_t i = 0; i < a->textLen; i++) x.word(a->text[i]);
  }
  for (ConstrLineRec *c = (*(*doc)->objLists)->constrLines; c; c = c->next)
    x.word(c->flags & (kObjHidden | kObjHideCmd));
  if (!withCounters) return x.h;
  x.word((*doc)->nextPatId);
  x.word((*doc)->nextAnnotId);
  return x.h;
}

std::string hostText() {
  size_t n = displayBackend()->xGetClipboardText(nullptr, 0);
  std::string s(n, '\0');
  if (n) displayBackend()->xGetClipboardText(s.data(), n);
  return s;
}
void setHostText(const std::string &s) { displayBackend()->xPutClipboardText(s.data(), s.size()); }

std::vector<short> errorsShown() {
  std::vector<short> out;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogError) out.push_back(rec.entry);
  }
  return out;
}

}  // namespace

class ScrapTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = ::testing::TempDir() + "scrap_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + folder + "'").c_str());
    mkdir(folder.c_str(), 0755);
    const char *old = getenv("XDG_DATA_HOME");
    savedDataHome = old ? old : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ZeroScrap();
    setHostText("");
    gScrapHooks = {copyAnnotTextToScrap, invalAnnot, markAnnotRemoved, markConstrRemoved,
                   markImageRemoved};
    openPrivateScrap();
    ASSERT_NE(gScrapVolume, kScrapNoVolume);
    docA = gCurPatDoc;
    winA = w;
    alertLogClear();
  }
  void TearDown() override {
    tbFileFailAfter(tbFileOpWrite, 0, 0, 0);
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, 0);
    tbMemFailAfter(0, 0);
    if (savedDataHome.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    ToolTest::TearDown();
    std::system(("rm -rf '" + folder + "'").c_str());
  }

  /* A square pattern named name at (x, y), nothing selected. */
  PatRec **square(const char *name, double x, double y, double s = 40) {
    PatRec **p = addPat({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
    setPatName(p, name);
    makePatRgn(p);
    return p;
  }
  /* A linked copy of parent, moved by dx; nothing selected. */
  PatRec **linkedCopy(PatRec **parent, const char *name, double dx) {
    PatRec **p = square(name, 0, 0);
    const VertexRec *v = (*parent)->outline;
    movePatGeometry(p, v->pos.x + dx, v->pos.y);
    EXPECT_EQ(linkChildPat(p, parent, 0, 0), 1);
    return p;
  }
  AnnotRec *annot(const char *text, short left, short top) {
    AnnotRec *a = newAnnot();
    a->textLen = (int32_t)strlen(text);
    a->text = (char *)NewPtr(a->textLen + 1);
    memcpy(a->text, text, (size_t)a->textLen + 1);
    SetRect(&a->textRect, left, top, (short)(left + 60), (short)(top + 14));
    a->rotRect = a->textRect;
    addAnnotToDoc(gCurPatDoc, a);
    deselectAnnot(a, 1);
    return a;
  }
  ConstrLineRec *line(double a, double b, double c) {
    EXPECT_EQ(addConstrLine(gCurPatDoc, a, b, c), 1);
    state()->dispA |= kDispAConstrLines;
    return (*(*gCurPatDoc)->objLists)->constrLines;
  }
  void select(PatRec **p) { selectPatNodes(p, 1); }
  /* A second window, current, at the zoom. */
  WindowPtr openB(double zoom) {
    WindowPtr b = openWindow();
    state()->zoom = zoom;
    SetPortWindowPort(b);
    setOriginFromScroll(b);
    return b;
  }
  void makeCurrent(WindowPtr win) {
    SelectWindow(win);
    settle();
    ASSERT_EQ(gCurPatWindow, win);
    SetPortWindowPort(win);
    setOriginFromScroll(win);
  }
  static PatRec **patNamed(const char *name) {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isPatVisible(p) && (*p)->name && strcmp((*p)->name, name) == 0) return p;
    return nullptr;
  }
  static AnnotRec *firstAnnot() { return (*(*gCurPatDoc)->objLists)->annots; }
  static long annotCount() {
    long n = 0;
    for (AnnotRec *a = firstAnnot(); a; a = a->next) n++;
    return n;
  }
  /* The scrap file's bytes. */
  std::vector<uint8_t> scrapBytes() {
    uint8_t *a = nullptr;
    long n = 0;
    EXPECT_EQ(readScrapFileBytes(gScrapFileName, gScrapVolume, gScrapDirID, &a, &n), 1);
    std::vector<uint8_t> out(a, a + n);
    if (a) DisposePtr((Ptr)a);
    return out;
  }
  /* Document A: FRONT with its linked copy FRONT-C and an attached note, BACK with its copy
     BACK-C, and a construction line; FRONT (with its family), BACK-C alone, the note and the
     line are selected. */
  void fillA() {
    front = square("FRONT", 0, 0);
    frontCopy = linkedCopy(front, "FRONT-C", 60);
    back = square("BACK", 0, 100);
    backCopy = linkedCopy(back, "BACK-C", 60);
    note = annot("note", 5, 5);
    ASSERT_EQ(attachAnnotToPat(note, front, 0), 1);
    lineA = line(0, 1, -20);
    select(front);
    select(backCopy);
    selectAttachmentsOfSelected();
    selectAnnot(note, 1);
    selectConstr(lineA, 1);
    invalSelSummary();
  }

  std::string folder, savedDataHome;
  PatDoc **docA = nullptr;
  WindowPtr winA = nullptr;
  PatRec **front = nullptr, **frontCopy = nullptr, **back = nullptr, **backCopy = nullptr;
  AnnotRec *note = nullptr;
  ConstrLineRec *lineA = nullptr;
};

TEST_F(ScrapTest, PasteIntoAnotherDocumentKeepsLinksRenumbersAndCentres) {
  fillA();
  const uint64_t hashA = fullHash();
  ASSERT_EQ(copySelection(), 1);
  EXPECT_EQ(fullHash(), hashA);
  EXPECT_TRUE((*backCopy)->attrs & kAttrLinkedCopy) << "the source copy stays linked";
  EXPECT_EQ(canPaste(), 1);

  WindowPtr b = openB(2.0);
  square("OTHER", 300, 300);
  (*gCurPatDoc)->nextPatId = 20;
  (*gCurPatDoc)->nextAnnotId = 10;
  ASSERT_EQ(pasteClipboard(), 1);
  EXPECT_TRUE(errorsShown().empty());

  // Three patterns in the scrap, in A's list order BACK-C, FRONT-C, FRONT: ids 21..23, counter 24.
  PatRec **pFront = patNamed("FRONT"), **pCopy = patNamed("FRONT-C"), **pOrphan = patNamed("BACK-C");
  ASSERT_TRUE(pFront && pCopy && pOrphan);
  EXPECT_EQ((*pOrphan)->id, 21);
  EXPECT_EQ((*pCopy)->id, 22);
  EXPECT_EQ((*pFront)->id, 23);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, 24);
  EXPECT_TRUE((*pCopy)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*pCopy)->parent, pFront) << "linked to the pasted parent, not the source";
  EXPECT_FALSE((*pOrphan)->attrs & kAttrLinkedCopy) << "a copy without its parent is ordinary";
  AnnotRec *pNote = firstAnnot();
  ASSERT_NE(pNote, nullptr);
  EXPECT_EQ(pNote->id, 11);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, 12);
  EXPECT_TRUE(pNote->flags & kAnnotAttached);
  EXPECT_EQ(pNote->owner, pFront);
  EXPECT_EQ(lineCount(), 1);
  EXPECT_TRUE(isConstrSelected((*(*gCurPatDoc)->objLists)->constrLines, 1));
  for (PatRec **p : {pFront, pCopy, pOrphan}) EXPECT_TRUE(isPatSelected(p, 1));
  EXPECT_FALSE(isPatSelected(patNamed("OTHER"), 1));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  // Centred: the middle of the pasted patterns (their bounds at zoom 1 are model units) is the
  // middle of the view (window pixels at zoom 2).
  Rect r;
  state()->zoom = 1.0;
  ASSERT_EQ(calcPictureBounds(gCurPatDoc, 3, 1, &r), 1);
  state()->zoom = 2.0;
  SetPortWindowPort(b);
  setOriginFromScroll(b);
  long h = 0, v = 0;
  getOrigin(&h, &v);
  Rect view = gPWinRects[0];
  OffsetRect(&view, (short)h, (short)v);
  EXPECT_NEAR((r.left + r.right) / 2.0, (view.left + view.right) / 4.0, 1.5);
  EXPECT_NEAR((r.top + r.bottom) / 2.0, (view.top + view.bottom) / 4.0, 1.5);

  makeCurrent(winA);
  EXPECT_EQ(fullHash(), hashA) << "document A is unchanged";
  (void)b;
}

TEST_F(ScrapTest, AnnotationWithoutItsOwnerPastesFree) {
  front = square("FRONT", 0, 0);
  note = annot("loose", 5, 5);
  ASSERT_EQ(attachAnnotToPat(note, front, 0), 1);
  selectAnnot(note, 1);
  ASSERT_EQ(copySelection(), 1);
  EXPECT_TRUE(note->flags & kAnnotAttached) << "the source keeps its owner";
  openB(1.0);
  ASSERT_EQ(pasteClipboard(), 1);
  ASSERT_EQ(annotCount(), 1);
  EXPECT_FALSE(firstAnnot()->flags & kAnnotAttached);
  EXPECT_EQ(firstAnnot()->owner, nullptr);
  EXPECT_TRUE(isAnnotSelected(firstAnnot(), 1));
}

TEST_F(ScrapTest, NameCollisionTakesBlankAndCounter) {
  PatRec **p = square("FRONT", 0, 0);
  select(p);
  ASSERT_EQ(copySelection(), 1);
  openB(1.0);
  square("FRONT", 200, 200);
  (*gCurPatDoc)->nextPatId = 6;  /* the pasted pattern gets id 7 */
  ASSERT_EQ(pasteClipboard(), 1);
  PatRec **pasted = (*gCurPatDoc)->firstPat;
  EXPECT_EQ((*pasted)->id, 7);
  EXPECT_STREQ((*pasted)->name, "FRONT    7");
  // The same rule for imported patterns, with the counter as it stands.
  PatRec **again = square("FRONT", 400, 0);
  uniquePatName(again);
  EXPECT_EQ(std::string((*again)->name), "FRONT " + std::string("   ") +
                                              std::to_string((*gCurPatDoc)->nextPatId));
}

TEST_F(ScrapTest, ScrapWithoutAnnotationsOrLinesPastes) {
  // What the garment copy writes: patterns, then zero annotations and zero lines.
  PatRec **p = square("SLEEVE", 0, 0);
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  long saved = gWriteFileVersion;
  gWriteFileVersion = kScrapRecordVersion;
  Boolean skip;
  ASSERT_TRUE(writeBELong(1, ref) && writeBELong((*p)->id, ref) && writePat(p, ref, &skip) &&
              writeBELong(0, ref) && writeBELong(0, ref));
  gWriteFileVersion = saved;
  std::vector<uint8_t> file(kScrapHeaderSize + mem.nLen);
  memcpy(file.data() + kScrapHeaderSize, mem.aData, (size_t)mem.nLen);
  makeScrapHeader(kScrapMagic, file.data() + kScrapHeaderSize, mem.nLen, file.data());
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  openB(1.0);
  ASSERT_EQ(readScrapBytesIntoDoc(file.data(), (long)file.size()), 1);
  EXPECT_EQ(patCount(), 1);
  EXPECT_STREQ((*(*gCurPatDoc)->firstPat)->name, "SLEEVE");
}

TEST_F(ScrapTest, TheTokenFollowsTheSystemClipboardText) {
  PatRec **p = square("FRONT", 0, 0);
  select(p);
  setHostText("before");
  ASSERT_EQ(copySelection(), 1);
  EXPECT_EQ(scrapTokenOnClipboard(), 1);
  // Another program copies text: the token is gone and Paste makes one selected annotation.
  setHostText("hello from elsewhere");
  EXPECT_EQ(scrapTokenOnClipboard(), 0);
  EXPECT_EQ(canPaste(), 1);
  const long pats = patCount();
  ASSERT_EQ(pasteClipboard(), 1);
  EXPECT_EQ(patCount(), pats);
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(std::string(firstAnnot()->text, (size_t)firstAnnot()->textLen), "hello from elsewhere");
  EXPECT_TRUE(isAnnotSelected(firstAnnot(), 1));
  // Nothing on the clipboard at all: a message, nothing pasted.
  ZeroScrap();
  setHostText("");
  EXPECT_EQ(canPaste(), 0);
  alertLogClear();
  EXPECT_EQ(pasteClipboard(), 0);
  EXPECT_EQ(alertLogCount(), 1);
}

TEST_F(ScrapTest, SuspendWithOneAnnotationLeavesItsText) {
  note = annot("just this", 10, 10);
  selectAnnot(note, 1);
  ASSERT_EQ(copySelection(), 1);
  ASSERT_EQ(renderScrapToClip(1), 1);
  EXPECT_EQ(hostText(), "just this");
  // The token was put back after the text, so it still stands for the scrap.
  EXPECT_EQ(scrapTokenOnClipboard(), 1);
  openB(1.0);
  ASSERT_EQ(pasteClipboard(), 1);
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(firstAnnot()->textLen, 9);
}

TEST_F(ScrapTest, SuspendWithPatternsPutsAPicture) {
  select(square("FRONT", 0, 0));
  ASSERT_EQ(copySelection(), 1);
  ASSERT_EQ(renderScrapToClip(1), 1);
  long offset = 0;
  EXPECT_GT(GetScrap(nullptr, FOUR_CC('P', 'I', 'C', 'T'), &offset), 0);
  EXPECT_EQ(scrapTokenOnClipboard(), 1);
  // Without the token (another program's text) nothing is rendered.
  setHostText("other");
  ZeroScrap();
  EXPECT_EQ(renderScrapToClip(1), 1);
  offset = 0;
  EXPECT_LT(GetScrap(nullptr, FOUR_CC('P', 'I', 'C', 'T'), &offset), 0);
}

TEST_F(ScrapTest, FailedCopyLeavesThePreviousCopyWhole) {
  select(square("FIRST", 0, 0));
  ASSERT_EQ(copySelection(), 1);
  const std::vector<uint8_t> previous = scrapBytes();
  deselectAll(gCurPatDoc, 1);
  select(square("SECOND", 100, 0));
  select(square("THIRD", 200, 0));
  const long openBefore = tbFileOpenCount();
  const int kOps[] = {tbFileOpCreate, tbFileOpOpen, tbFileOpWrite, tbFileOpClose, tbFileOpFlush};
  for (int op : kOps) {
    for (long nth = 1;; nth++) {
      SCOPED_TRACE("op " + std::to_string(op) + " call " + std::to_string(nth));
      alertLogClear();
      tbFileFailAfter(op, nth, ioErr, 0);
      long r = copySelection();
      bool fired = tbFileFaultFired();
      tbFileFailAfter(op, 0, 0, 0);
      if (!fired) {
        ASSERT_EQ(r, 1);
        // Back to the first copy for the next round.
        deselectAll(gCurPatDoc, 1);
        select(patNamed("FIRST"));
        ASSERT_EQ(copySelection(), 1);
        deselectAll(gCurPatDoc, 1);
        select(patNamed("SECOND"));
        select(patNamed("THIRD"));
        break;
      }
      EXPECT_EQ(r, 0);
      EXPECT_EQ(scrapBytes(), previous);
      EXPECT_NE(std::find(errorsShown().begin(), errorsShown().end(), (short)kErrScrapNotWritten),
                errorsShown().end());
      EXPECT_EQ(tbFileOpenCount(), openBefore);
      ASSERT_LT(nth, 20);
    }
  }
  // After every failure, Paste still pastes the first copy whole.
  tbFileFailAfter(tbFileOpWrite, 1, ioErr, 0);
  EXPECT_EQ(copySelection(), 0);
  tbFileFailAfter(tbFileOpWrite, 0, 0, 0);
  openB(1.0);
  ASSERT_EQ(pasteClipboard(), 1);
  EXPECT_EQ(patCount(), 1);
  EXPECT_NE(patNamed("FIRST"), nullptr);
}

TEST_F(ScrapTest, CutWhoseCopyFailsRemovesNothing) {
  fillA();
  const uint64_t before = fullHash();
  tbFileFailAfter(tbFileOpWrite, 1, dskFulErr, 1);
  EXPECT_EQ(cutSelection(), 0);
  tbFileFailAfter(tbFileOpWrite, 0, 0, 0);
  EXPECT_EQ(fullHash(), before);
  std::vector<short> shown = errorsShown();
  EXPECT_NE(std::find(shown.begin(), shown.end(), (short)kErrCutNotCopied), shown.end());
}

TEST_F(ScrapTest, CutPasteUndoRedoRestoreTheDocument) {
  fillA();
  const uint64_t h0 = fullHash(false);
  auto cut = [](CmdArgsRec) -> int32_t { return (int32_t)cutSelection(); };
  auto paste = [](CmdArgsRec) -> int32_t { return (int32_t)pasteClipboard(); };
  ASSERT_EQ(doUndoableCmd(24, 0, 0, cut, cmdArgs(0)), 1);
  const uint64_t h1 = fullHash(false);
  EXPECT_NE(h1, h0);
  EXPECT_EQ(patNamed("FRONT"), nullptr) << "cut patterns are out of view";
  ASSERT_EQ(doUndoableCmd(25, 0, 0, paste, cmdArgs(0)), 1);
  const uint64_t h2 = fullHash(false);
  EXPECT_NE(patNamed("FRONT"), nullptr);
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(fullHash(false), h1);
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(fullHash(false), h0);
    ASSERT_EQ(redoCmd(gCurPatDoc), 1);
    EXPECT_EQ(fullHash(false), h1);
    ASSERT_EQ(redoCmd(gCurPatDoc), 1);
    EXPECT_EQ(fullHash(false), h2);
  }
}

TEST_F(ScrapTest, DamagedScrapIsRefusedWholeWithAMessage) {
  fillA();
  ASSERT_EQ(copySelection(), 1);
  const std::vector<uint8_t> good = scrapBytes();
  WindowPtr b = openB(1.0);
  square("KEEP", 0, 0);
  const uint64_t before = fullHash();
  auto refused = [&](const std::vector<uint8_t> &bytes, const std::string &what) {
    SCOPED_TRACE(what);
    alertLogClear();
    EXPECT_EQ(readScrapBytesIntoDoc(bytes.data(), (long)bytes.size()), 0);
    if (!gQuietAlerts) {
      EXPECT_EQ(errorsShown(), std::vector<short>{kErrScrapDamaged});
    }
    EXPECT_EQ(fullHash(), before);
  };
  // Every cut and every changed byte; the message is looked at in the cases after these (an
  // alert for each of the thousands would only slow the sweep down).
  gQuietAlerts = 1;
  for (size_t n = 0; n < good.size(); n++)
    refused(std::vector<uint8_t>(good.begin(), good.begin() + (long)n), "prefix " + std::to_string(n));
  for (size_t i = 0; i < good.size(); i++) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0x5A;
    refused(bad, "byte " + std::to_string(i));
  }
  gQuietAlerts = 0;
  refused(std::vector<uint8_t>(good.begin(), good.end() - 1), "one byte short");
  refused(std::vector<uint8_t>(), "empty");
  {
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    refused(foreign, "foreign magic");
  }
  // Counts that lie, inside an envelope whose checksum fits them.
  auto withCount = [&](size_t at, uint32_t count) {
    std::vector<uint8_t> bad = good;
    bad[at] = (uint8_t)(count >> 24);
    bad[at + 1] = (uint8_t)(count >> 16);
    bad[at + 2] = (uint8_t)(count >> 8);
    bad[at + 3] = (uint8_t)count;
    makeScrapHeader(kScrapMagic, bad.data() + kScrapHeaderSize,
                    (long)bad.size() - kScrapHeaderSize, bad.data());
    return bad;
  };
  refused(withCount(kScrapHeaderSize, 0xFFFFFFFFu), "negative pattern count");
  refused(withCount(kScrapHeaderSize, 0x7FFFFFFFu), "huge pattern count");
  refused(withCount(kScrapHeaderSize, 4), "one pattern too many");
  refused(withCount(good.size() - 25 - 4, 0x40000000u), "huge line count");
  refused(withCount(good.size() - 25 - 4, 0), "lines left over");
  // The good scrap still pastes.
  EXPECT_EQ(readScrapBytesIntoDoc(good.data(), (long)good.size()), 1);
  (void)b;
}

TEST_F(ScrapTest, PasteOutOfMemoryIsWholeOrNothing) {
  fillA();
  ASSERT_EQ(copySelection(), 1);
  errorMessage(kErrScrapDamaged, (ConstStringPtr) "");  /* its string list loaded once */
  // Some allocations of the model are fatal (an inner point): the user cancels that quit, and
  // the sweep sees the reader give up as it does then.
  FatalQuitProcPtr savedQuit = gpFatalQuit;
  gpFatalQuit = []() -> int { return 0; };
  fatalErrorAlert(-192);  /* the fatal alert's resources loaded once */
  long nRefused = 0;
  for (long nth = 1;; nth++) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    WindowPtr b = openB(1.0);
    square("KEEP", 0, 0);
    const uint64_t before = fullHash();
    const long blocks = tbMemLiveBlocks();
    tbMemFailAfter(nth, 0);
    long r = pasteClipboard();
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    if (r == 0) {
      nRefused++;
      EXPECT_EQ(fullHash(), before);
      EXPECT_EQ(tbMemLiveBlocks(), blocks);
    } else {
      // A failure the paste could go on without (a buffer, the redraw): all of it is in.
      EXPECT_EQ(patCount(), 4);
      EXPECT_EQ(annotCount(), 1);
      EXPECT_EQ(lineCount(), 1);
    }
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    disposePWindow(b);
    makeCurrent(winA);
    if (!fired) {
      EXPECT_EQ(r, 1);
      break;
    }
    ASSERT_LT(nth, 3000);
  }
  gpFatalQuit = savedQuit;
  EXPECT_GT(nRefused, 20) << "the sweep reached the record readers";
}

TEST_F(ScrapTest, NewScrapAdoptsOnlyAWholeScrapLeftOnTheClipboard) {
  PatRec **other = square("OTHER", 0, 0);
  select(other);
  ASSERT_EQ(copySelection(), 1);
  const std::vector<uint8_t> otherBytes = scrapBytes();
  deselectAll(gCurPatDoc, 1);
  select(square("MINE", 100, 0));
  ASSERT_EQ(copySelection(), 1);
  const std::vector<uint8_t> mine = scrapBytes();
  ASSERT_NE(mine, otherBytes);
  auto startAgain = [&](const void *data, long n) {
    ZeroScrap();
    PutScrap(n, FOUR_CC('D', 'A', 'V', 'U'), data);
    deleteDocFile(gScrapFileName, gScrapVolume, gScrapDirID);
    openPrivateScrap();
  };
  // Another program's bytes under the private type: the new scrap stays empty.
  const char kJunk[] = "not a scrap at all, just bytes";
  startAgain(kJunk, (long)sizeof kJunk);
  EXPECT_TRUE(scrapBytes().empty());
  // A whole scrap left there by an instance that quit is taken over.
  startAgain(otherBytes.data(), (long)otherBytes.size());
  EXPECT_EQ(scrapBytes(), otherBytes);
  // An existing scrap is never overwritten at start-up.
  ZeroScrap();
  PutScrap((long)mine.size(), FOUR_CC('D', 'A', 'V', 'U'), mine.data());
  openPrivateScrap();
  EXPECT_EQ(scrapBytes(), otherBytes);
}

TEST_F(ScrapTest, ExportAtQuitLeavesScrapAndTokenForTheNextInstance) {
  select(square("KEPT", 0, 0));
  ASSERT_EQ(copySelection(), 1);
  exportScrapAtQuit();
  long offset = 0;
  EXPECT_EQ(GetScrap(nullptr, FOUR_CC('D', 'A', 'V', 'U'), &offset), (long)scrapBytes().size());
  EXPECT_GT(GetScrap(nullptr, FOUR_CC('P', 'I', 'C', 'T'), &offset), 0);
  // Memory too short for the scrap: the clipboard stays as it was.
  ZeroScrap();
  ASSERT_EQ(putScrapToken(), 1);
  tbMemFailAfter(1, 1);
  exportScrapAtQuit();
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_EQ(GetScrap(nullptr, FOUR_CC('D', 'A', 'V', 'U'), &offset), 4);
}

TEST_F(ScrapTest, NoScrapFolderTurnsCopyAndPasteOffWithAMessage) {
  // A data home that is a file: no folder for the scrap can be made there.
  const std::string blocked = folder + "/blocked";
  std::ofstream(blocked) << "x";
  setenv("XDG_DATA_HOME", blocked.c_str(), 1);
  alertLogClear();
  openPrivateScrap();
  EXPECT_EQ(gScrapVolume, kScrapNoVolume);
  EXPECT_EQ(alertLogCount(), 1) << "the failure is told, and the program goes on";
  EXPECT_EQ(scrapCopyAvailable(), 0) << "Cut and Copy are off";
  select(square("FRONT", 0, 0));
  alertLogClear();
  EXPECT_EQ(copySelection(), 0);
  EXPECT_EQ(errorsShown(), std::vector<short>{kErrScrapUnavailable});
  EXPECT_EQ(canPaste(), 0);
  // Text from another program still pastes.
  setHostText("still text");
  EXPECT_EQ(canPaste(), 1);
  EXPECT_EQ(pasteClipboard(), 1);
  EXPECT_EQ(annotCount(), 1);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  openPrivateScrap();
  EXPECT_EQ(scrapCopyAvailable(), 1) << "a folder found again turns them on";
}

/* The scrap folder's lock: a copy's writes hold it exclusively, reads share it, and neither a
   copy nor a paste leaves it held. */
TEST_F(ScrapTest, TheScrapLockKeepsReadersOutWhileACopyWrites) {
  char zFolder[1024];
  ASSERT_EQ(DirIDToPath((int16_t)gScrapVolume, (int32_t)gScrapDirID, zFolder, sizeof zFolder), noErr);
  const std::string lockPath = std::string(zFolder) + (zFolder[strlen(zFolder) - 1] == '/' ? "" : "/") + ".scrap.lock";
  auto tryLock = [&](int how) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = flock(fd, how | LOCK_NB) == 0;
    close(fd);
    return ok;
  };
  const int writer = lockScrapFolder(gScrapVolume, gScrapDirID, 1);
  ASSERT_GE(writer, 0);
  EXPECT_FALSE(tryLock(LOCK_SH)) << "no reader while a copy writes";
  unlockScrapFolder(writer);
  const int reader = lockScrapFolder(gScrapVolume, gScrapDirID, 0);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(tryLock(LOCK_SH)) << "readers share";
  EXPECT_FALSE(tryLock(LOCK_EX)) << "no copy while a reader reads";
  unlockScrapFolder(reader);
  PatRec **p = square("FRONT", 10, 10);
  select(p);
  ASSERT_EQ(copySelection(), 1);
  EXPECT_TRUE(tryLock(LOCK_EX)) << "the copy let go of the lock";
  pasteClipboard();
  EXPECT_TRUE(tryLock(LOCK_EX)) << "the paste let go of the lock";
}

TEST_F(ScrapTest, GarmentCopyPastesItsPatternsAlone) {
  // Two articles of a garment whose patterns stand in window A; one of them a linked copy of a
  // pattern the garment does not hold, which the copy makes an ordinary pattern.
  PatRec **front = square("FRONT", 0, 0);
  PatRec **back = square("BACK", 100, 0);
  PatRec **copy = linkedCopy(back, "BACK-C", 60);
  annot("left behind", 5, 5);
  GarmentRec **garment = newGarment(1);
  ASSERT_NE(garment, nullptr);
  for (PatRec **p : {front, copy}) {
    ASSERT_EQ(addArticle(garment, gCurPatDoc, p), 1);
    (*garment)->articleCount++;
  }
  GarmentRec **savedGarment = gCurGarment;
  gCurGarment = garment;
  alertLogClear();
  EXPECT_EQ(copyGarmentPatsToClip(garment), 1);
  EXPECT_TRUE(errorsShown().empty());
  gCurGarment = savedGarment;
  disposeGarment(garment);
  EXPECT_EQ(scrapTokenOnClipboard(), 1);
  long offset = 0;
  EXPECT_GT(GetScrap(nullptr, FOUR_CC('P', 'I', 'C', 'T'), &offset), 0) << "its picture";
  openB(1.0);
  ASSERT_EQ(pasteClipboard(), 1);
  EXPECT_EQ(patCount(), 2);
  EXPECT_EQ(annotCount(), 0);
  EXPECT_EQ(lineCount(), 0);
  PatRec **pasted = patNamed("BACK-C");
  ASSERT_NE(pasted, nullptr);
  EXPECT_FALSE((*pasted)->attrs & kAttrLinkedCopy);
  EXPECT_NE(patNamed("FRONT"), nullptr);
}
