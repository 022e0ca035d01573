// undofixture.h: a current document for the undo tests, with the program's strings, small
// documents of patterns, linked copies, annotations, images, groups and construction lines,
// a serialisation of the whole document through the native record writers, and the commands
// the tests record.
#ifndef VESTAMO_DESIGN_COMMANDS_TESTS_UNDOFIXTURE_H
#define VESTAMO_DESIGN_COMMANDS_TESTS_UNDOFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "design/commands/undocmd.h"
#include "design/commands/undorec.h"
#include "design/tools/selsummary.h"
#include "geometry/bound.h"
#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/sizename.h"
#include "patmodel/split.h"
#include "patmodel/undo.h"
#include "patmodel/windowinfo.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/patfile/patrecord.h"

namespace undotest {

inline std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

/* ---- Serialising a document ---- */

/* Bytes of one record written through a memory stream. */
template <class Writer>
std::string writeRecord(Writer w) {
  MemStreamRec mem = {};
  short ref = memStreamOpen(&mem, nullptr, 0);
  bool ok = w(ref);
  std::string out = ok ? std::string((const char *)mem.aData, (size_t)mem.nLen) : "<failed>";
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return out;
}

inline uint16_t clearSel(uint16_t f) { return (uint16_t)(f & ~(kObjSel1 | kObjSel2 | kObjMark)); }

/* The selection marks of every node and object, set aside while the document is written:
   they are not the document's content, and Undo restores them by its own rules. */
struct SelMarks {
  std::vector<uint16_t *> where;
  std::vector<uint16_t> was;
  std::vector<uint8_t *> patWhere;
  std::vector<uint8_t> patWas;
  void take(uint16_t *f) {
    where.push_back(f);
    was.push_back(*f);
    *f = clearSel(*f);
  }
  void takeRing(VertexRec *first) {
    if (!first) return;
    VertexRec *v = first;
    do {
      take(&v->flags);
      v = v->next;
    } while (v != first);
  }
  void restore() {
    for (size_t i = 0; i < where.size(); i++) *where[i] = was[i];
    for (size_t i = 0; i < patWhere.size(); i++) *patWhere[i] = patWas[i];
  }
};

/* The whole document as the native writers put it: every pattern record in list order, the
   construction lines, images and annotation records, and each pattern's group successor and
   parent. The id counters are not part of a state: Undo never hands out an id again. */
inline std::string serialise(PatDoc **doc) {
  SelMarks marks;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    marks.takeRing((*p)->outline);
    marks.takeRing(patSplitRing(p));
    marks.takeRing((*p)->innerPoints);
    marks.patWhere.push_back(&(*p)->status);
    marks.patWas.push_back((*p)->status);
    (*p)->status &= (uint8_t)~(kStatusSel1 | kStatusSel2);
  }
  DocObjLists *lists = *(*doc)->objLists;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) marks.take(&c->flags);
  for (AnnotRec *a = lists->annots; a; a = a->next) marks.take(&a->flags);
  for (ImageObjRec *i = lists->images; i; i = i->next) marks.take(&i->flags);
  std::string out;
  char line[200];
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    out += "pat " + writeRecord([p](short ref) {
             Boolean skip = 1;
             return writePat(p, ref, &skip) != 0;
           });
    PatRec **g = (*p)->groupNext;
    snprintf(line, sizeof line, "|group %d parent %d\n", g ? (*g)->id : 0,
             ((*p)->attrs & kAttrLinkedCopy) && (*p)->parent ? (*(*p)->parent)->id : 0);
    out += line;
  }
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) {
    snprintf(line, sizeof line, "line %.17g %.17g %.17g %u\n", c->a, c->b, c->c, c->flags);
    out += line;
  }
  for (ImageObjRec *i = lists->images; i; i = i->next) {
    snprintf(line, sizeof line, "image %d %u %s %.17g %.17g owner %d\n", i->id, i->flags,
             i->fileName, i->bounds.x0, i->bounds.y0,
             (i->flags & kImageAttached) && i->owner ? (*i->owner)->id : 0);
    out += line;
  }
  for (AnnotRec *a = lists->annots; a; a = a->next)
    out += "annot " + writeRecord([a](short ref) {
             Boolean skip = 1;
             return writeAnnotation(a, ref, &skip) != 0;
           }) + "\n";
  marks.restore();
  return out;
}

/* Every reference between the document's objects names an object of the document: group
   links, parents and copy links, attachment links and owners. Empty when so. */
inline std::string danglingRefs(PatDoc **doc) {
  std::vector<void *> pats, annots, images;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) pats.push_back(p);
  DocObjLists *lists = *(*doc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) annots.push_back(a);
  for (ImageObjRec *i = lists->images; i; i = i->next) images.push_back(i);
  auto in = [](const std::vector<void *> &v, void *o) {
    for (void *x : v)
      if (x == o) return true;
    return false;
  };
  std::string out;
  for (void *o : pats) {
    PatRec **p = (PatRec **)o;
    std::string id = std::to_string((*p)->id);
    if ((*p)->groupNext && !in(pats, (*p)->groupNext)) out += "group of " + id + "; ";
    if (((*p)->attrs & kAttrLinkedCopy) && !in(pats, (*p)->parent)) out += "parent of " + id + "; ";
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next)
      if (!in(pats, l->object)) out += "copy link of " + id + "; ";
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next)
      if (!in(annots, l->object)) out += "annot link of " + id + "; ";
    for (AttachLinkRec *l = (*p)->imageLinks; l; l = l->next)
      if (!in(images, l->object)) out += "image link of " + id + "; ";
  }
  for (void *o : annots) {
    AnnotRec *a = (AnnotRec *)o;
    if ((a->flags & kAnnotAttached) && !in(pats, a->owner)) out += "owner of annot " + std::to_string(a->id) + "; ";
  }
  for (void *o : images) {
    ImageObjRec *i = (ImageObjRec *)o;
    if ((i->flags & kImageAttached) && !in(pats, i->owner)) out += "owner of image " + std::to_string(i->id) + "; ";
  }
  return out;
}

/* Where two serialisations first differ: the record (counted from 0) and the offset in it,
   with a few bytes of each around it. Empty when they are equal. */
inline std::string firstDiff(const std::string &a, const std::string &b) {
  if (a == b) return "";
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  size_t rec = 0, start = 0;
  for (size_t k = 0; k + 4 <= i; k++)
    if (a.compare(k, 4, "pat ") == 0 || a.compare(k, 5, "line ") == 0 ||
        a.compare(k, 6, "image ") == 0 || a.compare(k, 6, "annot ") == 0) {
      rec++;
      start = k;
    }
  auto hex = [](const std::string &s, size_t from) {
    std::string out;
    char h[4];
    for (size_t k = from; k < s.size() && k < from + 12; k++) {
      snprintf(h, sizeof h, "%02x ", (unsigned char)s[k]);
      out += h;
    }
    return out;
  };
  return "record " + std::to_string(rec) + " '" + a.substr(start, 5) + "' offset " +
         std::to_string(i - start) + ": " + hex(a, i) + "| " + hex(b, i) + " sizes " +
         std::to_string(a.size()) + " " + std::to_string(b.size());
}

/* One run of an allocation sweep over a command: the last run (nothing failed) succeeds; a
   failed run leaves the document as it was before (serialised as before); either way the
   document stays consistent. */
inline void expectCommandWholeOrNothing(const AllocationSweep &sweep, long ok, PatDoc **doc,
                                        const std::string &before) {
  if (!sweep.fired()) {
    EXPECT_EQ(ok, 1);
    return;
  }
  if (!ok) {
    EXPECT_EQ(firstDiff(serialise(doc), before), "");
  }
  EXPECT_TRUE(checkPatDoc(doc));
}

/* ---- The fixture ---- */

class UndoTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("strings.txt") + readSource("alerts.txt") + readSource("editcmds.txt");
    useResources(source.c_str());
    gMemFailed = 0;
    gUndoSlots = 17;
    gQuietAlerts = 0;
    tbMemSetFreeMem(-1);
    /* The strings and alerts the recorder reads stay loaded for the program: read them once
       before counting blocks. */
    Str255 text;
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kErrMemAfterCommand, kEmpty);
    internalMessageC("warm-up");
    askByIndex(kQuestionClearUndo, 4);
    alertLogClear();
    clearBeepLog();
    gQuestionAnswer = 0;
    clearQuestionLog();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    gCurPatWindow = nullptr;
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    tbMemSetFreeMem(-1);
    gUndoSlots = 17;
    EXPECT_EQ(tbMemLiveBlocks(), live) << "blocks left behind";
    UiTest::TearDown();
  }

  PatDoc **doc() { return gCurPatDoc; }
  UndoList *list() { return *(*gCurPatDoc)->undoList; }

  /* A pattern at the head of the list through pts, nothing selected. */
  PatRec **addPat(const std::vector<DPoint> &pts, const char *name = nullptr) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    VertexRec *v = ring;
    do {
      v->flags &= (uint16_t)~(kVFlagSel1 | kVFlagSel2);
      v = v->next;
    } while (v != ring);
    (*pat)->status &= (uint8_t)~(kStatusSel1 | kStatusSel2);
    if (name) setPatName(pat, name);
    return pat;
  }
  PatRec **square(double x, double y, double s = 10, const char *name = nullptr) {
    return addPat({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, name);
  }
  AnnotRec *addAnnot(const char *text, double x, double y) {
    AnnotRec *a = newAnnot();
    EXPECT_NE(a, nullptr);
    a->textLen = (int32_t)strlen(text);
    a->text = (char *)NewPtrClear(a->textLen + 1);
    memcpy(a->text, text, a->textLen);
    a->textRect = Rect{(short)y, (short)x, (short)(y + 16), (short)(x + 40)};
    addAnnotToDoc(gCurPatDoc, a);
    deselectAnnot(a, 1);
    return a;
  }
  ImageObjRec *addImage(const char *file, double x, double y) {
    ImageObjRec *img = newImageObj();
    EXPECT_NE(img, nullptr);
    setImageObjName(&img->fileName, file);
    img->bounds = DRect{x, y, x + 30, y + 20};
    addImageObjToDoc(gCurPatDoc, img);
    deselectImage(img, 1);
    return img;
  }
  ConstrLineRec *addLine(double a, double b, double c) {
    ConstrLineRec *l = newConstrLine(a, b, c);
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    l->next = lists->constrLines;
    lists->constrLines = l;
    l->flags &= (uint16_t)~(kObjSel1 | kObjSel2);
    return l;
  }
  static void group(std::initializer_list<PatRec **> ring) {
    std::vector<PatRec **> v(ring);
    for (size_t i = 0; i < v.size(); i++) (*v[i])->groupNext = v[(i + 1) % v.size()];
  }
  static void selectWhole(PatRec **pat) {
    selectPatNodes(pat, 1);
  }
  static VertexRec *nthVertex(PatRec **pat, int n) {
    VertexRec *v = (*pat)->outline;
    while (n-- > 0) v = v->next;
    return v;
  }
  /* A split line through pts from edge s to edge e of pat's outline (edges counted from the
     first vertex's outgoing edge), parameters 0.5, none of its vertices selected. */
  static void addSplitLine(PatRec **pat, const std::vector<DPoint> &pts, int s, int e) {
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    newPatSplit((long)pts.size(), h, nthVertex(pat, s)->outEdge, nthVertex(pat, e)->outEdge, 0.5,
                0.5);
    DisposeHandle(h);
    ASSERT_TRUE(patHasSplit(pat));
    VertexRec *v = (*pat)->split->ring;
    do {
      v->flags &= (uint16_t)~(kVFlagSel1 | kVFlagSel2);
      v = v->next;
    } while (v != (*pat)->split->ring);
  }
  /* The k-th outline vertex of every graded outline of pat, highest size first. */
  static std::vector<VertexRec *> copiesOf(PatRec **pat, int k) {
    std::vector<VertexRec *> a;
    for (GradedBoundRec **r = (*pat)->gradedBounds; r; r = (*r)->next) {
      VertexRec *w = (*r)->outline;
      for (int i = 0; i < k; i++) w = w->next;
      a.push_back(w);
    }
    return a;
  }
  /* Every outline vertex of pat graded over the sizes (base size 0), one unit a size outward. */
  static void gradeOver(PatRec **pat, const std::vector<const char *> &azSize) {
    const int32_t n = (int32_t)azSize.size();
    VertexRec *v = (*pat)->outline;
    do {
      GRuleRec **r = newGRule(0, n);
      for (int32_t i = 0; i < n; i++) {
        (*r)->deltas[i] = DPoint{(double)i, (double)i};
        (*r)->isExplicit[i] = 1;
        (*r)->sizeNames[i] = dupSizeName(azSize[(size_t)i], nullptr);
      }
      v->gRule = r;
      v = v->next;
    } while (v != (*pat)->outline);
  }
  /* The message strings and the message dialog loaded once before a test counts its blocks:
     they stay loaded, so an allocation sweep does not take them for a leak. */
  void keepMessagesLoaded(short message) {
    const long before = tbMemLiveBlocks();
    Str255 text;
    for (short i = 1; i <= 130; i++) GetIndString(text, 1001, i);
    for (short i = 1; i <= 130; i++) GetIndString(text, 1006, i);
    doMessage(message);
    clearMessageLog();
    live += tbMemLiveBlocks() - before;
  }
  long live = 0;
};

/* ---- Dialogs ---- */

/* Runs dialog id with body instead of its own item procedure (the dialog is real). */
inline void withDialog(short id, const std::function<void(DialogPtr)> &body) {
  static const std::function<void(DialogPtr)> *pBody = nullptr;
  pBody = &body;
  runModalDialog(id, [](DialogPtr d) { (*pBody)(d); });
}

inline void setText(DialogPtr d, short item, const char *text) {
  Str255 t;
  CopyCStringToPascal(text, t);
  setItemText(d, item, t);
}

/* ---- Commands the tests record ---- */

/* Moves every selected vertex and inner point by (dx, 0) in place, and every selected
   annotation, construction line and image; 1 when anything moved. */
inline int32_t moveSelected(CmdArgsRec args) {
  double dx = args.pt1.x;
  int32_t any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    bool moved = false;
    VertexRec *rings[2] = {(*p)->outline, (*p)->innerPoints};
    for (VertexRec *first : rings) {
      if (!first) continue;
      VertexRec *v = first;
      do {
        if (v->flags & kVFlagSel1) {
          v->pos.x += dx;
          moved = true;
        }
        v = v->next;
      } while (v != first);
    }
    if (moved) {
      updatePatAfterEdit(p);
      any = 1;
    }
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next)
    if (c->flags & kObjSel1) {
      c->c -= dx;
      any = 1;
    }
  for (AnnotRec *a = lists->annots; a; a = a->next)
    if (a->flags & kAnnotSel1) {
      offsetAnnot(a, DPoint{dx, 0});
      any = 1;
    }
  for (ImageObjRec *i = lists->images; i; i = i->next)
    if (i->flags & kObjSel1) {
      i->bounds.x0 += dx;
      i->bounds.x1 += dx;
      any = 1;
    }
  return any;
}

/* Moves like moveSelected and then fails: the recorder must put the document back. */
inline int32_t moveThenFail(CmdArgsRec args) {
  moveSelected(args);
  return 0;
}

inline int32_t failUntouched(CmdArgsRec) { return 0; }

/* Deletes every pattern with a selected node that is no linked copy, with its copies and
   attachments, and every selected free annotation and construction line. */
inline int32_t deleteSelected(CmdArgsRec) {
  int32_t any = 0;
  for (bool again = true; again;) {
    again = false;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      if ((*p)->attrs & kAttrLinkedCopy) continue;
      if (!patHasSelectedNode(p, 1)) continue;
      /* The model does not delete attached images with their owner yet: they are let go as
         free images first. */
      while ((*p)->imageLinks) detachImageFromPat((ImageObjRec *)(*p)->imageLinks->object, p);
      for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
        PatRec **c = (PatRec **)l->object;
        while ((*c)->imageLinks) detachImageFromPat((ImageObjRec *)(*c)->imageLinks->object, c);
      }
      deletePat(p, 1);
      any = again = 1;
      break;
    }
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (AnnotRec **a = &lists->annots; *a;) {
    if (((*a)->flags & kAnnotSel1) && !((*a)->flags & kAnnotAttached)) {
      *a = disposeHeadAnnot(*a);
      any = 1;
    } else {
      a = &(*a)->next;
    }
  }
  for (ConstrLineRec **c = &lists->constrLines; *c;) {
    if ((*c)->flags & kObjSel1) {
      ConstrLineRec *gone = *c;
      *c = gone->next;
      DisposePtr((Ptr)gone);
      any = 1;
    } else {
      c = &(*c)->next;
    }
  }
  return any;
}

/* A new square at the head of the list, selected. */
inline int32_t addSquare(CmdArgsRec args) {
  PatRec **pat = newPat();
  if (!pat) return 0;
  double x = args.pt1.x, y = args.pt1.y;
  DPoint pts[4] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
  Handle h = NewHandle((Size)sizeof pts);
  if (!h) {
    disposePat(pat);
    return 0;
  }
  memcpy(*h, pts, sizeof pts);
  VertexRec *ring = makeBoundFromPts(pat, 4, h);
  DisposeHandle(h);
  return addPatWithBound(gCurPatDoc, pat, ring, 0);
}

}  // namespace undotest

#endif
