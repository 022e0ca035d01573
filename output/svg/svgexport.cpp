/*
 * svgexport.cpp: the SVG export of the current pattern document (see svgexport.h).
 */
#include "output/svg/svgexport.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/dartpiece.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/plot/devtext.h"
#include "output/plot/outputdlg.h"
#include "output/plot/outtext.h"
#include "output/plot/patlabel.h"
#include "output/plot/plotemit.h"
#include "output/plot/plotitems.h"
#include "output/svg/outfiles.h"
#include "output/svg/svgInt.h"
#include "output/svg/svgwriter.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/gradetosize.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "shell/app/init.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

DPoint gSvgAreaMin = {0, 0};
DPoint gSvgAreaMax = {0, 0};
DPoint gSvgOrigin = {0, 0};
double gSvgScale = 10.0 / kModelUnitsPerCm;
SvgExtent gSvgDrawn;

namespace {

constexpr double kOutlineWidth = 0.5;
constexpr double kGrainWidth = 0.25;
constexpr uint32_t kPatOptDartPiece = 0x01;    /* a temporary dart piece (PatRec.options) */
constexpr double kNear = 0.0001;

/* The label block measured once for the whole export (svgLabelSetup). */
struct LabelBlock {
  bool any = false;
  double height = 0, width = 0;
};
LabelBlock sLabels;

PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
bool option(int n) {
  const uint8_t *b = config() ? plotOption(config(), n) : nullptr;
  return b && *b;
}

bool anyLabelOption(void) {
  return option(kOptPercentLabel) || option(kOptSizeLabel) || option(kOptPatLabel) ||
         option(kOptGarmentLabel);
}

void svgLabelSetup(PatDoc **doc) {
  sLabels = LabelBlock();
  if (!anyLabelOption()) return;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  measureLabelBlock(&sLabels.height, &sLabels.width);
  gCurPatDoc = saved;
  sLabels.any = true;
}

/* The pattern's box with its pending translation lies wholly inside the area. */
bool patInsideArea(PatRec **pat) {
  double x0, y0, x1, y1;
  boundCurveExtent((*pat)->outline, &x0, &y0, &x1, &y1);
  const DPoint off = (*pat)->pendingOffset;
  return x0 + off.x >= gSvgAreaMin.x && x1 + off.x <= gSvgAreaMax.x &&
         y0 + off.y >= gSvgAreaMin.y && y1 + off.y <= gSvgAreaMax.y;
}

/* Whether the pattern has the size at index size under that name, as the user reads names:
   without regard to case and diacritical marks. */
bool patHasSize(PatRec **pat, int32_t size, const char *sizeName, int32_t *base) {
  int32_t count = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, base, &names);
  if (size < 0 || size >= count || !names || !names[size]) return false;
  Str255 a, b;
  CopyCStringToPascal(names[size], a);
  CopyCStringToPascal(sizeName, b);
  return equalTextIgnoringCaseAndMarks(a, b) != 0;
}

/* The original among the document's patterns that is not in before: the duplicate just made
   (its linked copies may stand in front of it). */
PatRec **newOriginal(PatDoc **doc, const DocPatsMark &before) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (!((*p)->attrs & kAttrLinkedCopy) && !wasMarked(before, p)) return p;
  return nullptr;
}

std::vector<PatRec **> linkedCopies(PatRec **pat) {
  std::vector<PatRec **> out;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) out.push_back((PatRec **)l->object);
  return out;
}

/* The inner-point marks of a pattern (the reference point has none). */
void svgMarks(PatRec **pat, std::string &out) {
  const PlotConfig *c = config();
  const double r = kModelUnitsPerCm * c->distanceB / 2;
  VertexRec *first = (*pat)->innerPoints;
  if (!first) return;
  VertexRec *v = first;
  do {
    if (v != (*pat)->refPoint) svgPointMark(v, c->choiceB, r, out);
    v = v->next;
  } while (v && v != first);
}

/* The outline (ring, or the pattern's own when nil), the dashed second line and the marks:
   what every written pattern has. */
void svgRings(PatRec **pat, VertexRec *ring, std::string &out) {
  const PatRec *p = *pat;
  const int open = (p->attrs & kAttrOpen) != 0;
  svgOutline(ring ? ring : p->outline, open, kOutlineWidth, option(kOptNotchShapes),
             config()->choiceA, 0, out);
  if (option(kOptDashedSecond) && p->cutLine)
    svgOutline(p->cutLine, open, kOutlineWidth, 0, config()->choiceA, 1, out);
  if (option(kOptInnerMarks)) svgMarks(pat, out);
}

/* One label line at the placed block: its place and angle by the pattern's label flags. */
void svgLabelLine(PatRec **copy, DPoint at, uint8_t scale, int32_t *line, const std::string &text,
                  std::string &out) {
  if (text.empty()) return;
  const PlotConfig *c = config();
  const double m = scale == kLabelQuarter ? 0.25 : scale == kLabelHalf ? 0.5 : 1.0;
  const double k = (c->labelSize + 0.3) * m;
  const double step = kModelUnitsPerCm * k;
  const uint32_t opts = (*copy)->options;
  const int orient = plotDirection();
  DPoint pos = at;
  double angle = 0;
  if (!(opts & kPatOptLabelAlongGrain)) {
    const double d = *line * step;
    if (!(opts & kPatOptLabelTurned)) {
      if (orient == 1) pos.y -= d;
      else pos.x += d;
      angle = 0;
    } else {
      if (orient == 1) pos.x -= d;
      else pos.y += d;
      angle = -90;
    }
  } else {
    double dx = 0, dy = 0;
    int32_t ix = 0, iy = 0;
    textAlongLine((*copy)->grainStart, (*copy)->grainEnd, *line, step, &pos, &dx, &dy, &ix, &iy);
    if (fabs(dx - 1) < kNear) angle = 0;
    else if (fabs(dx + 1) < kNear) angle = 180;
    else if (fabs(dx) < kNear) angle = dy > kNear ? 90 : -90;
    else {
      angle = acos(dx) * 180 / M_PI;
      if (asin(dy) > kNear) angle = -angle;
    }
  }
  if (orient == 2) angle += 90;
  (*line)++;
  svgText(text.data(), (long)text.size(), c->labelSize * m, pos, pos, angle, out);
}

void svgLabels(PatRec **copy, PatRec **pat, const char *sizeName, std::string &out) {
  if (!sLabels.any) return;
  DPoint at;
  uint8_t scale = kLabelFull;
  PatDoc **saved = gCurPatDoc;
  int placed = placePatLabel(copy, sLabels.height, sLabels.width, &at, &scale);
  gCurPatDoc = saved;
  if (!placed) return;  /* no place for the block: the label lines are left out */
  int32_t line = 0;
  if (option(kOptPercentLabel) || option(kOptSizeLabel)) {
    std::string text = option(kOptSizeLabel) ? sizeName : "";
    if (option(kOptPercentLabel)) {
      Str255 pair;
      formatPatXYPair(pat, pair, 0);
      text += std::string((const char *)pair + 1, pair[0]);
    }
    svgLabelLine(copy, at, scale, &line, text, out);
  }
  if (option(kOptPatLabel) && (*pat)->name) svgLabelLine(copy, at, scale, &line, (*pat)->name, out);
  if (option(kOptGarmentLabel) && gCurGarment && *gCurGarment) {
    const unsigned char *n = (*gCurGarment)->fileInfo.name;
    svgLabelLine(copy, at, scale, &line, fileNameToProgramText((const char *)n + 1, n[0]), out);
  }
}

/* Everything of the prepared copy, with the images and annotations the copy was given; pat is
   the document's own pattern. */
void svgPatternElements(PatDoc **doc, PatRec **copy, PatRec **pat, VertexRec *outline,
                        const char *sizeName, std::string &out) {
  svgRings(copy, outline, out);
  if (option(kOptGrainLines)) {
    calcPatGrainLineNow(doc, copy);
    const DPoint g[3] = {(*copy)->grainStart, (*copy)->grainEnd, (*copy)->grainArrow};
    svgPoly(g, 1, 3, kGrainWidth, 0, std::string(), 1, out);
  }
  svgLabels(copy, pat, sizeName, out);
  const std::vector<PatRec **> copies = linkedCopies(copy);
  if (option(kOptDartPieces))
    for (PatRec **c : copies)
      if ((*c)->options & kPatOptDartPiece) svgRings(c, nullptr, out);
  const bool frames = option(kOptImageFrames);
  for (AttachLinkRec *l = (*copy)->imageLinks; l; l = l->next) {
    const ImageObjRec *image = (const ImageObjRec *)l->object;
    if (!image || (image->flags & (kImageLocked | kImageHidden))) continue;
    svgImage(image, frames, out);
    if (frames) {
      svgAnchorDimension(image, 0, out);
      svgAnchorDimension(image, 1, out);
    }
  }
  if (option(kOptLinkedCopies)) {
    for (PatRec **c : copies)
      if (!((*c)->options & kPatOptDartPiece)) svgRings(c, nullptr, out);
    for (AttachLinkRec *l = (*copy)->annotLinks; l; l = l->next) {
      const AnnotRec *a = (const AnnotRec *)l->object;
      if (a && !(a->flags & kAnnotHidden)) svgAnnot(a, out);
    }
  }
}

}  // namespace

DocPatsMark markDocPats(PatDoc **doc) {
  DocPatsMark m;
  const PatDoc *d = *doc;
  for (PatRec **p = d->firstPat; p; p = (*p)->next) m.pats.push_back(p);
  m.ids[0] = d->nextPatId;
  m.ids[1] = d->nextAnnotId;
  m.ids[2] = d->nextImageId;
  return m;
}

bool wasMarked(const DocPatsMark &mark, PatRec **pat) {
  for (PatRec **q : mark.pats)
    if (q == pat) return true;
  return false;
}

void discardNewPats(PatDoc **doc, const DocPatsMark &mark) {
  /* Deleting one can take others with it (its linked copies), so the list is walked again
     from its head after each deletion. */
  for (;;) {
    PatRec **gone = nullptr;
    for (PatRec **p = (*doc)->firstPat; p && !gone; p = (*p)->next)
      if (!wasMarked(mark, p)) gone = p;
    if (!gone) break;
    deletePat(gone, 1);
  }
  PatDoc *d = *doc;
  d->nextPatId = mark.ids[0];
  d->nextAnnotId = mark.ids[1];
  d->nextImageId = mark.ids[2];
}

/* ---------------------------------------------------------------- coordinates */

DPoint svgPoint(DPoint p) {
  DPoint q = p;
  q.x = (q.x + gSvgOrigin.x) * gSvgScale;
  q.y = (q.y + gSvgOrigin.y) * gSvgScale;
  /* The drawing's extent, which the canvas is fitted to. */
  if (!gSvgDrawn.any) gSvgDrawn = SvgExtent{true, q.x, q.y, q.x, q.y};
  gSvgDrawn.x0 = fmin(gSvgDrawn.x0, q.x);
  gSvgDrawn.y0 = fmin(gSvgDrawn.y0, q.y);
  gSvgDrawn.x1 = fmax(gSvgDrawn.x1, q.x);
  gSvgDrawn.y1 = fmax(gSvgDrawn.y1, q.y);
  return q;
}

void svgIntPoint(DPoint p, int32_t *x, int32_t *y) {
  const DPoint q = svgPoint(p);
  *x = nint(q.x);
  *y = nint(q.y);
}

/* ---------------------------------------------------------------- one pattern */

int svgPatternForSize(PatDoc **doc, PatRec **pat, int32_t size, const char *sizeName,
                      std::string &out) {
  int32_t base = 0;
  if (!patHasSize(pat, size, sizeName, &base)) {
    alertSizeMissing((*pat)->name, sizeName);
    return 0;
  }
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = doc;
  const DocPatsMark before = markDocPats(doc);
  PatRec **copy = dupPatFamily(pat) ? newOriginal(doc, before) : nullptr;
  int ok = copy != nullptr;
  if (ok && size != base) {
    gradePatToSize(copy, size);
    updatePatAfterEdit(copy);
  }
  const PlotConfig *c = config();
  if (ok && option(kOptDartPieces)) makeDartPieces((*copy)->darts, c->gapY);
  if (ok) setBackDartHoles(copy, (*copy)->innerPoints, size, c->gapX);
  if (ok) {
    PatRec **unfolded = makeUnfoldedCopy(copy);
    if (unfolded) copy = unfolded;
    else ok = 0;
  }
  /* The notch shapes are cut into a copy of the outline that is written alone: the copy's
     darts and anchors keep naming the vertices of its own ring. */
  VertexRec *notched = nullptr;
  if (ok && option(kOptNotchShapes)) {
    /* The notch style of the export's settings, put into the document's own configuration
       while the shapes are cut. */
    PlotConfig **own = (*doc)->plotConfig;
    const int32_t savedStyle = (**own).choiceA;
    (**own).choiceA = c->choiceA;
    VertexRec *ring = copyBound((*copy)->outline, copy);
    notched = ring ? cutNotchesForPlot(ring, 1, c->choiceA) : nullptr;
    (**own).choiceA = savedStyle;
    if (!notched) ok = 0;
  }
  if (ok) {
    /* The anchors measured to the copy's outline in the size; the copy still has the pending
       translation its images were placed with. */
    if (option(kOptImageFrames)) retransformPatImages(copy);
    const DPoint off = (*copy)->pendingOffset;
    applyPatOffset(copy);
    applyCopyOffsets(copy);
    if (notched) {
      moveRingPositions(notched, off.x, off.y);
      moveRingSplines(notched, off.x, off.y);
    }
    svgPatternElements(doc, copy, pat, notched, sizeName, out);
  }
  disposeBound(notched);
  discardNewPats(doc, before);
  gCurPatDoc = savedDoc;
  return ok;
}

/* ---------------------------------------------------------------- the document */

int writeSvgDocument(PatDoc **doc, int32_t size, const char *sizeName, std::string &out) {
  const PlotConfig *own = *(*doc)->plotConfig;
  gSvgAreaMin = own->areaMin;
  gSvgAreaMax = own->areaMax;
  /* The drawing lies as the window shows it, whatever way the plotter would run. */
  const double w = gSvgAreaMax.x - gSvgAreaMin.x, h = gSvgAreaMax.y - gSvgAreaMin.y;
  gSvgOrigin = DPoint{-gSvgAreaMin.x, -gSvgAreaMin.y};
  gSvgScale = 10.0 / kModelUnitsPerCm;
  /* The list is read first: each pattern's copy stands at its head while it is written.
     Patterns hidden by the hide command (the size twins of an import among them) are left out
     as the plot leaves them out, so each size's file draws each piece once. */
  std::vector<PatRec **> pats;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (!((*p)->attrs & (kAttrLinkedCopy | kAttrLocked)) && isPatVisible(p) && (*p)->outline &&
        patInsideArea(p))
      pats.push_back(p);
  std::string body;
  gSvgDrawn = SvgExtent();
  for (PatRec **p : pats) svgPatternForSize(doc, p, size, sizeName, body);
  /* The annotations of the document itself, attached to no pattern, as the plot writes them. */
  if ((*doc)->objLists)
    for (const AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next)
      if (!(a->flags & (kAnnotHidden | kAnnotAttached))) svgAnnot(a, body);
  /* The canvas holds what was drawn with a margin all round; a drawing of nothing keeps the
     plot area. */
  if (gSvgDrawn.any)
    svgHeaderBox(gSvgDrawn.x0 - kSvgMarginMm, gSvgDrawn.y0 - kSvgMarginMm,
                 gSvgDrawn.x1 - gSvgDrawn.x0 + 2 * kSvgMarginMm,
                 gSvgDrawn.y1 - gSvgDrawn.y0 + 2 * kSvgMarginMm, out);
  else
    svgHeader(w * gSvgScale, h * gSvgScale, out);
  out += body;
  svgFooter(out);
  return 1;
}

void svgFileName(PatDoc **, const char *sizeName, StringPtr out) {
  Str255 name;
  copyPStr(config()->configName, name);
  if (hasFileExtension(name, ".PAT")) name[0] = (unsigned char)(name[0] - 4);
  /* The file system's names are UTF-8: the document's name as it came, the size's from the
     program's set. */
  std::string stem = fileNameToUtf8((const char *)name + 1, name[0]);
  stem += "-";
  if (sizeName) stem += programTextToUtf8(sizeName, (long)strlen(sizeName));
  makeOutputFileName(stem.data(), (long)stem.size(), ".svg", out);
}

/* The folder of the document's files; the working folder for a document never saved. */
static void docFolder(PatDoc **doc, short *vol, long *dirID) {
  *vol = (short)(*doc)->fileInfo.vRefNum;
  *dirID = (*doc)->fileInfo.dirID;
  if (*dirID == 0) dirIDFromWDRefNum(0, dirID, vol);
}

int exportSvgFile(PatDoc **doc, int32_t size, const char *sizeName) {
  Str255 name;
  svgFileName(doc, sizeName, name);
  std::string text;
  writeSvgDocument(doc, size, sizeName, text);
  short vol;
  long dirID;
  docFolder(doc, &vol, &dirID);
  if (!writeWholeFile(name, vol, dirID, text)) return 0;
  openOutputFile(name, vol, dirID);
  return 1;
}

void exportSvgSizes(PatDoc **doc) {
  svgLabelSetup(doc);
  const PlotConfig *c = config();
  if (!c || !c->sizeSelected) return;
  const int32_t n = c->sizeCount < kPlotSizeNames ? c->sizeCount : kPlotSizeNames;
  for (int32_t i = 0; i < n; i++)
    if (c->sizeSelected[i]) exportSvgFile(doc, i, c->sizeNames[i] ? c->sizeNames[i] : "");
}

long exportSvgCommand(PatDoc **doc) {
  if (!doc || !gDefPlotConfig) return 0;
  PlotConfig **saved = gCurPlotConfig;
  gCurPlotConfig = &gDefPlotConfig;
  gSvgSettingsMode = 1;
  runModalDialog(kOutputSettingsDialogId, runOutputSettings);
  gSvgSettingsMode = 0;
  long result = 0;
  if (gOutputDlgConfirmed) {
    gSvgExporting = 1;
    exportSvgSizes(doc);
    gSvgExporting = 0;
    result = 1;
  }
  gCurPlotConfig = saved;
  return result;
}

long exportSvgCmd(PatDoc **doc) {
  traceCmd("exportSvgCmd", 0, 0, 0, 0);
  return exportSvgCommand(doc);
}
