// Undo against the pattern document file: a stored document is read, one command runs on it
// through the recorder, Undo brings the state before it back, and the document saves byte for
// byte as the file it was read from; Redo saves as after the command. The patterns of the
// fixture documents hold everything a pattern record can store (spline edges with per-node
// grade rules, a split line, a cut line, darts, dimensions, inner points with corner data and
// point information, linked copies, groups, saved states), so a snapshot that drops any of it
// shows here as a shorter or different file.
#include "undofixture.h"

#include <fstream>
#include <functional>
#include <iterator>

#include "design/commands/cmdregister.h"
#include "design/commands/groupcmds.h"
#include "design/commands/links.h"
#include "design/commands/selcmds.h"
#include "design/tools/innerpttool.h"
#include "design/tools/patclick.h"
#include "design/tools/toolentries.h"
#include "geometry/hittest.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patdocfile.h"

using namespace undotest;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes corpusFile(const std::string &name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/storage/patfile/fuzz/pat_document/corpus/" +
                       name,
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes savedDoc() {
  MemFile f;
  EXPECT_EQ(writePatDoc(f.ref), 1);
  return f.bytes();
}

std::string where(const Bytes &a, const Bytes &b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return "sizes " + std::to_string(a.size()) + " / " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i);
}

/* The first pattern of the document whose outline is closed and has the most vertices: the
   fixtures' rich pattern. */
PatRec **richestPat(void) {
  PatRec **best = nullptr;
  long most = -1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    long n = countVertices((*p)->outline);
    if (n > most) {
      most = n;
      best = p;
    }
  }
  return best;
}

/* A point inside pat's region, searched on a grid over its outline's box. */
bool pointInside(PatRec **pat, DPoint *out) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  VertexRec *v = (*pat)->outline;
  do {
    x0 = std::min(x0, v->pos.x);
    y0 = std::min(y0, v->pos.y);
    x1 = std::max(x1, v->pos.x);
    y1 = std::max(y1, v->pos.y);
    v = v->next;
  } while (v != (*pat)->outline);
  const DPoint off = (*pat)->pendingOffset;
  for (int i = 1; i < 20; i++)
    for (int j = 1; j < 20; j++) {
      DPoint p = {x0 + (x1 - x0) * i / 20 + off.x, y0 + (y1 - y0) * j / 20 + off.y};
      if (hitTestPat(p.x, p.y, pat)) {
        *out = p;
        return true;
      }
    }
  return false;
}

/* An inner point of pat that the removal tool accepts: not the reference point, not a dart's. */
VertexRec *removableInnerPoint(PatRec **pat) {
  VertexRec *first = (*pat)->innerPoints;
  if (!first) return nullptr;
  VertexRec *q = first;
  do {
    if (q != (*pat)->refPoint && !(q->flags & kDartMarks))
      return q;
    q = q->next;
  } while (q != first);
  return nullptr;
}

int32_t percentScaleCallback(CmdArgsRec) { return (int32_t)applyPercentScaleToggle(); }

struct FileCommand {
  const char *name;
  const char *file;
  /* Selects what the command works on and runs it; 1 when it ran and was recorded. */
  long (*run)(void);
};

long percentScale(void);

/* One row: the file read into a fresh current document, the command, Undo, Redo, Undo. */
void checkUndoAgainstFile(const FileCommand &c) {
  SCOPED_TRACE(std::string(c.name) + " on " + c.file);
  const Bytes original = corpusFile(c.file);
  ASSERT_FALSE(original.empty());
  {
    MemFile f(original);
    ASSERT_EQ(readPatDoc(f.ref), 1);
  }
  deselectAll(gCurPatDoc, 1);
  ASSERT_TRUE(savedDoc() == original) << "the reader and writer alone keep the file";

  ASSERT_EQ(c.run(), 1);
  const Bytes changed = savedDoc();
  EXPECT_FALSE(changed == original) << "the command changed nothing that is stored";

  const uint8_t grainDir = (*gCurPatDoc)->grainDir;
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  const Bytes undone = savedDoc();
  EXPECT_TRUE(undone == original) << "undone: " << where(original, undone);
  EXPECT_EQ(danglingRefs(gCurPatDoc), "");
  if (c.run == percentScale) {
    EXPECT_NE((*gCurPatDoc)->grainDir, grainDir) << "the direction back";
  }

  ASSERT_EQ(redoCmd(gCurPatDoc), 1);
  const Bytes redone = savedDoc();
  EXPECT_TRUE(redone == changed) << "redone: " << where(changed, redone);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_TRUE(savedDoc() == original) << "undone again";
}

long addInnerPoint(void) {
  DPoint p;
  PatRec **pat = richestPat();
  if (!pat || !pointInside(pat, &p)) return 0;
  return addInnerPointTool(p);
}

long removeInnerPoint(void) {
  PatRec **pat = richestPat();
  VertexRec *q = pat ? removableInnerPoint(pat) : nullptr;
  if (!q) return 0;
  const DPoint off = (*pat)->pendingOffset;
  return removeInnerPointTool(DPoint{q->pos.x + off.x, q->pos.y + off.y});
}

/* The Delete command on one selected inner point of the rich pattern. */
long deleteInnerPoint(void) {
  PatRec **pat = richestPat();
  VertexRec *q = pat ? removableInnerPoint(pat) : nullptr;
  if (!q) return 0;
  selectVertex(q, 1);
  return doDeleteSelection();
}

long moveRichPat(void) {
  selectPatNodes(richestPat(), 1);
  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = 2.5;
  return doUndoableCmd(8, 0, 0, moveSelected, a);
}

long moveOneVertex(void) {
  PatRec **pat = richestPat();
  selectVertex((*pat)->outline->next, 1);
  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = -1.25;
  return doUndoableCmd(8, 0, 0, moveSelected, a);
}

long percentScale(void) {
  selectAllPats(gCurPatDoc, 1);
  return doUndoableCmd(kCmdPercentScale, 0, 0, percentScaleCallback, cmdArgs(0));
}

long ungroupAll(void) {
  selectAllPats(gCurPatDoc, 1);
  return doUngroupSelectedPats();
}

long unlinkCopies(void) {
  bool any = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if ((*p)->attrs & kAttrLinkedCopy) {
      selectPatNodes(p, 1);
      any = true;
    }
  return any ? doUnlinkSel() : 0;
}

/* Every annotation and construction line of the document into selection 1. */
bool selectObjects(void) {
  bool any = false;
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next, any = true) selectAnnot(a, 1);
  for (ConstrLineRec *l = lists->constrLines; l; l = l->next, any = true) selectConstr(l, 1);
  return any;
}

long moveObjects(void) {
  if (!selectObjects()) return 0;
  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = 4;
  return doUndoableCmd(8, 0, 0, moveSelected, a);
}

long deleteObjects(void) { return selectObjects() ? doDeleteSelection() : 0; }

const FileCommand kCommands[] = {
    {"add inner point", "full_document.pat", addInnerPoint},
    {"remove inner point", "full_document.pat", removeInnerPoint},
    {"move whole pattern", "full_document.pat", moveRichPat},
    {"move one vertex", "full_document.pat", moveOneVertex},
    {"percent scale", "full_document.pat", percentScale},
    {"delete inner point", "full_document.pat", deleteInnerPoint},
    {"ungroup", "full_document.pat", ungroupAll},
    {"unlink", "full_document.pat", unlinkCopies},
    {"move annotations and lines", "full_document.pat", moveObjects},
    {"move annotations and lines", "objects_and_states.pat", moveObjects},
    {"delete annotations and lines", "objects_and_states.pat", deleteObjects},
};

}  // namespace

/* The first pass also loads the strings, beeps and alerts the commands show, which stay for
   the program; the blocks are counted from the second on. */
TEST_F(UndoTest, CommandThenUndoSavesTheFileReadByteForByte) {
  const ToolEntries saved = gToolEntries;
  gToolEntries.doRegisteredCmd = doRegisteredCmd;
  for (int pass = 0; pass < 2; pass++) {
    for (const FileCommand &c : kCommands) {
      checkUndoAgainstFile(c);
      clearUndoList(gCurPatDoc);
      disposePatDoc(gCurPatDoc);
      freeSectionIndex(gSectionIndexCount);
      if (pass == 0 && &c == &kCommands[std::size(kCommands) - 1]) live = tbMemLiveBlocks();
      gCurPatDoc = newPatDoc();
      ASSERT_NE(gCurPatDoc, nullptr);
    }
  }
  gToolEntries = saved;
}

/* Every document of the reader's corpus, older versions too (those are written back in the
   present version, so the save before the command is the reference): adding an inner point
   (code 17) and the percent scale (code 115), each undone, save as before, byte for byte. */
TEST_F(UndoTest, CommandThenUndoSavesAsBeforeOnEveryCorpusDocument) {
  const ToolEntries saved = gToolEntries;
  gToolEntries.doRegisteredCmd = doRegisteredCmd;
  const char *files[] = {"empty_document.pat", "full_document.pat", "objects_and_states.pat",
                         "version_3005.pat", "version_3129.pat"};
  const FileCommand commands[] = {{"add inner point", nullptr, addInnerPoint},
                                  {"percent scale", nullptr, percentScale}};
  int ran = 0;
  for (int pass = 0; pass < 2; pass++) {
    for (const char *file : files) {
      for (const FileCommand &c : commands) {
        SCOPED_TRACE(std::string(c.name) + " on " + file);
        const Bytes original = corpusFile(file);
        ASSERT_FALSE(original.empty());
        {
          MemFile f(original);
          ASSERT_EQ(readPatDoc(f.ref), 1);
        }
        deselectAll(gCurPatDoc, 1);
        const Bytes before = savedDoc();
        if (c.run() == 1) {
          ran++;
          ASSERT_EQ(undoCmd(gCurPatDoc), 1);
          const Bytes undone = savedDoc();
          EXPECT_TRUE(undone == before) << where(before, undone);
          EXPECT_EQ(danglingRefs(gCurPatDoc), "");
        }
        clearUndoList(gCurPatDoc);
        disposePatDoc(gCurPatDoc);
        freeSectionIndex(gSectionIndexCount);
        /* The first pass loads what the commands show for the program, as above. */
        if (pass == 0) live = tbMemLiveBlocks();
        gCurPatDoc = newPatDoc();
        ASSERT_NE(gCurPatDoc, nullptr);
      }
    }
  }
  /* The percent scale runs on every document, the inner point only where a pattern has one. */
  EXPECT_GE(ran, 12);
  gToolEntries = saved;
}
