/*
 * emitfixture.h: the fixture document of the emission tests and a recording driver.
 *
 * The document holds one graded piece (three sizes S, M, L, base M) with a seam allowance, a
 * dart, notches of the three styles, two inner points (one boxed), a spline edge, a linked
 * copy beside it, a text annotation and an image object whose frame is output. Its plot
 * configuration writes to the text-command plotter (device type 1) through a save dialog that
 * answers with a scratch folder.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TESTS_EMITFIXTURE_H
#define VESTAMO_OUTPUT_PLOT_TESTS_EMITFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/seamwidth.h"
#include "geometry/tests/splinetest.h"
#include "output/images/imagedup.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotemit.h"
#include "output/plot/plotfile.h"
#include "output/plot/plotitems.h"
#include "output/plot/strokefont.h"
#include "output/plot/textcmd.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/grule.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "plottest.h"
#include "services/ui/osdialogs.h"
#include "storage/commands/filedialogs.h"

/* ---------------------------------------------------------------- recording driver */

/* Everything the slots are handed, one line per call: "T1"/"T2" tool selections, "P x y d"
   pen through the page filter, "M"/"L" direct moves and lines, "C x y r" circles, "S n" line
   styles, "X text size" label texts, "A" annotations, "B p"/"E" pages. */
inline std::vector<std::string> gLog;
inline void logLine(const std::string &s) { gLog.push_back(s); }
inline std::string num(double v) {
  char b[32];
  snprintf(b, sizeof b, "%g", v);
  return b;
}
inline void recMove(int32_t x, int32_t y) { logLine("M " + num(x) + " " + num(y)); }
inline void recLine(int32_t x, int32_t y) { logLine("L " + num(x) + " " + num(y)); }
inline void recCircle(int32_t x, int32_t y, double r) {
  logLine("C " + num(x) + " " + num(y) + " " + num(r));
}
inline void recStyle(int16_t s) { logLine("S " + num(s)); }
inline void recColor(int16_t) {}
inline int recCut(void) {
  logLine("T1");
  return 1;
}
inline int recPen(void) {
  logLine("T2");
  return 1;
}
inline void recOrigin(int32_t, int32_t) {}
inline void recPenTo(int32_t x, int32_t y, uint8_t d) {
  logLine("P " + num(x) + " " + num(y) + " " + num(d));
}
inline int recEnd(int32_t) {
  logLine("E");
  return 1;
}
inline int recBegin(int32_t p) {
  logLine("B " + num(p));
  return 1;
}
inline int recOpen(void) { return 1; }
inline void recClose(int32_t) {}
inline void recSizes(int32_t *a, int32_t *b, int32_t *c, int32_t *d) {
  *a = 40;
  *b = 32;
  *c = 60;
  *d = 48;
}
inline void recText(const void *text, int32_t, int32_t, uint8_t kind, int32_t size, int32_t,
                    uint8_t dir, double, double, int32_t, int32_t) {
  std::string t = kind == kPlotTextPascal
                      ? std::string((const char *)text + 1, ((const unsigned char *)text)[0])
                      : std::string((const char *)text);
  logLine("X " + t + " " + num(size) + " " + num(dir));
}
inline void recAnnot(AnnotRec *, int32_t x, int32_t y, DPoint, int32_t, int32_t) {
  logLine("A " + num(x) + " " + num(y));
}
/* Model units straight through at 20 device units each, no flip: easy to read back. */
inline DPoint recTransform(DPoint p) { return DPoint{p.x * 20, p.y * 20}; }

inline void installRecordingSlots() {
  gPlotMoveTo = recMove;
  gPlotLineTo = recLine;
  gPlotCircle = recCircle;
  gPlotLineStyle = recStyle;
  gPlotSetColor = recColor;
  gPlotSelectCut = recCut;
  gPlotSelectPen = recPen;
  gPlotSetOrigin = recOrigin;
  gPlotPenTo = recPenTo;
  gPlotEndPage = recEnd;
  gPlotBeginPage = recBegin;
  gPlotOpen = recOpen;
  gPlotClose = recClose;
  gPlotGetTextSizes = recSizes;
  gPlotText = recText;
  gPlotAnnotText = recAnnot;
  gPlotTransform = recTransform;
}

/* ---------------------------------------------------------------- the save dialog */

inline ScratchFolder *gEmitFolder = nullptr;
inline int answerEmitDialog(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  reply->good = 1;
  reply->vol = gEmitFolder->vol;
  reply->dirID = gEmitFolder->dirID;
  memcpy(reply->name, defaultName, (size_t)defaultName[0] + 1);
  return 1;
}

/* ---------------------------------------------------------------- the document */

/* A three-size rule (S, M, L; base M) moving size L by d and size S by -d. */
inline GRuleRec **namedRule(DPoint d) {
  GRuleRec **r = newGRule(1, 3);
  (*r)->deltas[0] = DPoint{-d.x, -d.y};
  (*r)->deltas[2] = d;
  (*r)->isExplicit[0] = (*r)->isExplicit[2] = 1;
  const char *names[3] = {"S", "M", "L"};
  uint8_t told = 0;
  for (int k = 0; k < 3; k++) (*r)->sizeNames[k] = dupSizeName(names[k], &told);
  return r;
}

/* The document hash of the tests: pattern order, ids, flags, counters and selection, the
   annotations and images with their flags. */
inline std::string docHash(PatDoc **doc) {
  std::string h;
  auto add = [&](double v) { h += num(v) + ","; };
  PatDoc *d = *doc;
  add(d->nextPatId);
  add(d->nextAnnotId);
  add(d->nextImageId);
  for (PatRec **p = d->firstPat; p; p = (*p)->next) {
    const PatRec *r = *p;
    h += "[";
    add(r->id);
    add(r->status);
    add(r->attrs);
    add(r->seamMode);
    add(r->upkeep);
    add(r->options);
    add(r->parent ? (*r->parent)->id : -1);
    for (DPoint g : {r->grainStart, r->grainEnd, r->grainArrow}) {
      add(g.x);
      add(g.y);
    }
    add(countVertices(r->outline));
    add(countVertices(r->innerPoints));
    for (const VertexRec *v = r->innerPoints; v;) {
      add(v->pos.x);
      add(v->pos.y);
      if (v->gRule)
        for (int32_t k = 0; k < (*v->gRule)->sizeCount; k++) {
          add((*v->gRule)->deltas[k].x);
          add((*v->gRule)->deltas[k].y);
        }
      if ((v = v->next) == r->innerPoints) break;
    }
    for (const VertexRec *v = r->outline; v;) {
      add(v->pos.x);
      add(v->pos.y);
      add(v->flags);
      if (v->gRule)
        for (int32_t k = 0; k < (*v->gRule)->sizeCount; k++) {
          add((*v->gRule)->deltas[k].x);
          add((*v->gRule)->deltas[k].y);
        }
      if ((v = v->next) == r->outline) break;
    }
    h += "]";
  }
  for (AnnotRec *a = (*d->objLists)->annots; a; a = a->next) {
    add(a->id);
    add(a->flags);
    add(a->textRect.left);
    add(a->textRect.top);
  }
  for (ImageObjRec *im = (*d->objLists)->images; im; im = im->next) {
    add(im->id);
    add(im->flags);
  }
  return h;
}

class EmitFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    buildStrokeFont();
  }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    gQuietAlerts = 1;
    savedDoc = gCurPatDoc;
    savedConfig = gCurPlotConfig;
    doc = newPatDoc();
    ASSERT_NE(doc, nullptr);
    gCurPatDoc = doc;
    CopyCStringToPascal("coat.pat", (*doc)->fileInfo.name);
    (*doc)->fileInfo.dirID = folder.dirID;
    gCurPlotConfig = (*doc)->plotConfig;
    gEmitFolder = &folder;
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerEmitDialog;
    gOutputKind = kOutputFile;
    gFirstPage = 1;
    gLastPage = 32767;
    gOneFilePerPage = 0;
    gPlotFileNumber = 0;
    gPageFileFollows = gReplotPass = gUseNamedPlotFile = 0;
    gLog.clear();
    savedImageCopy = gDuplicateImageObjHook;
    gDuplicateImageObjHook = duplicateImageObj;
    buildDoc();
    configure();
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    disposePlotItems(gPlotItems);
    gPlotItems = nullptr;
    gFileDialogProc = savedDialog;
    gDuplicateImageObjHook = savedImageCopy;
    disposePatDoc(doc);
    gCurPatDoc = savedDoc;
    gCurPlotConfig = savedConfig;
    gOneFilePerPage = 0;
    gFirstPage = 1;
    gLastPage = 32767;
    gQuietAlerts = 0;
    gOutputKind = kOutputFile;
    gMemFailed = 0;
  }

  PlotConfig *cfg() { return *gCurPlotConfig; }

  /* The piece: bottom edge with a dart, right edge with a slit and a V notch, a spline top and
     a box notch on the left; a seam allowance of 1 cm all round. */
  void buildDoc() {
    std::vector<DPoint> pts = {{100, 100}, {230, 100}, {250, 100}, {270, 100}, {400, 100},
                               {400, 160}, {400, 240}, {400, 300}, {100, 300}, {100, 200}};
    pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    ASSERT_EQ(addPatWithBound(doc, pat, ring, 0), 1);
    for (VertexRec *v = (*pat)->outline;;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == (*pat)->outline) break;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
    notch(5, DPoint{395, 160}, 1);
    notch(6, DPoint{395, 240}, 2);
    notch(9, DPoint{105, 200}, 3);
    /* the spline top from (400, 300) to (100, 300) through (250, 330) */
    EdgeRec *top = getNthNode((*pat)->outline, 7)->outEdge;
    top->curveType = kCurveSpline;
    top->spline = fitNodes({{400, 300}, {250, 330}, {100, 300}});
    /* the dart: tip inside, legs from vertex 1 to 3 around 2 */
    VertexRec *tip = addPatPoint(250, 160, pat);
    ASSERT_NE(tip, nullptr);
    DartRec *d = newDart(tip, getNthNode((*pat)->outline, 2), getNthNode((*pat)->outline, 1),
                         getNthNode((*pat)->outline, 3));
    d->next = (*pat)->darts;
    (*pat)->darts = d;
    markDartVertices(d);
    VertexRec *a = addPatPoint(170, 220, pat);
    VertexRec *b = addPatPoint(330, 220, pat);
    b->flags |= 0x10;  /* boxed */
    (void)a;
    /* grading: 5 % about the middle for size L, the opposite for S */
    for (VertexRec *v = (*pat)->outline;;) {
      v->gRule = namedRule(DPoint{(v->pos.x - 250) * 0.05, (v->pos.y - 200) * 0.05});
      if ((v = v->next) == (*pat)->outline) break;
    }
    for (VertexRec *v = (*pat)->innerPoints; v; v = v->next) {
      v->gRule = namedRule(DPoint{(v->pos.x - 250) * 0.05, (v->pos.y - 200) * 0.05});
      if (v->next == (*pat)->innerPoints) break;
    }
    setPatName("FRONT");
    /* seam allowance */
    (*pat)->upkeep |= kUpkeepHasSeam;
    setRingSeamWidth((*pat)->outline, 5);
    commitPatSeamWidths(pat);
    ASSERT_EQ(refreshCutLine(pat), 1);
    (*pat)->status |= kStatusSeamShown;
    makePatRgn(pat);
    /* a linked copy beside it */
    copy = addLinkedCopy(pat, copyBound((*pat)->outline, nullptr), 1, 0, 0);
    ASSERT_NE(copy, nullptr);
    setPatOffset(copy, 400, 0);
    makePatRgn(copy);
    /* an annotation over the piece and an image object with an output frame */
    annot = newAnnot();
    ASSERT_NE(annot, nullptr);
    annot->text = (char *)NewPtr(5);
    memcpy(annot->text, "NOTE", 5);
    annot->textLen = 4;
    annot->style.size = 12;
    SetRect(&annot->textRect, 150, 250, 200, 266);
    addAnnotToDoc(doc, annot);
    annot->flags &= (uint16_t)~kAnnotSel1;
    image = newImageObj();
    ASSERT_NE(image, nullptr);
    image->bounds = DRect{300, 120, 360, 180};
    image->flags |= kImageAttached;
    addImageObjToDoc(doc, image);
    image->flags &= (uint16_t)~0x01;
  }
  void setPatName(const char *name) {
    DisposePtr((Ptr)(*pat)->name);
    (*pat)->name = (char *)NewPtr((Size)strlen(name) + 1);
    strcpy((*pat)->name, name);
  }
  VertexRec *notch(long i, DPoint dir, int32_t style) {
    VertexRec *v = getNthNode((*pat)->outline, i);
    makeNotchVertex(v, 0);
    *v->dirPoint = dir;
    v->curveKind = style;
    v->curveParam = 2.0;
    return v;
  }
  /* Text-command plotter, one page of 100 x 90 cm, every option on but the header, the
     three sizes with M alone selected. */
  void configure() {
    PlotConfig *c = cfg();
    c->deviceType = 1;
    c->plotLength = 100;
    c->plotWidth = 90;
    c->scaleX = c->scaleY = 1.0;
    c->labelSize = 0.5;
    c->markSize = 0.5;
    c->choiceA = 3;
    c->choiceB = 2;
    c->distanceB = 0.5;
    c->choiceC = 3;
    c->distanceC = 0.3;
    c->choiceAFlag = 0;
    c->sizesTogether = 0;
    c->gapX = 0.4;
    c->gapY = 0.5;
    for (int n = 1; n <= kPlotOptBytes; n++) *plotOption(c, n) = 1;
    *plotOption(c, kOptPageHeader) = 0;
    *plotOption(c, kOptDartPieces) = 0;
    *plotOption(c, kOptGarmentLabel) = 0;
    clearPlotConfigSizes(c);
    c->sizeCount = 3;
    c->baseSize = 1;
    c->sizeSelected = (uint8_t *)NewPtrClear(3);
    const char *names[3] = {"S", "M", "L"};
    uint8_t told = 0;
    for (int k = 0; k < 3; k++) c->sizeNames[k] = dupSizeName(names[k], &told);
    select({1});
  }
  void select(std::initializer_list<int> sizes) {
    for (int k = 0; k < 3; k++) cfg()->sizeSelected[k] = 0;
    for (int k : sizes) cfg()->sizeSelected[k] = 1;
  }
  /* The plot area the tests use: the piece and its copy with a margin. */
  DPoint lo{50, 50}, hi{900, 400};

  ScratchFolder folder;
  PatDoc **doc = nullptr, **savedDoc = nullptr;
  PlotConfig **savedConfig = nullptr;
  FileDialogProcPtr savedDialog = nullptr;
  int (*savedImageCopy)(ImageObjRec *) = nullptr;
  PatRec **pat = nullptr, **copy = nullptr;
  AnnotRec *annot = nullptr;
  ImageObjRec *image = nullptr;
};

#endif
