/*
 * dxfexport.cpp: the export's size choice and the model pieces it builds (see dxfexport.h).
 */
#include "design/exchange/dxfexport.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "design/exchange/dxfimport.h"
#include "design/exchange/dxftranslate.h"
#include "patmodel/importnums.h"
#include "patmodel/notches.h"
#include "design/garments/sizepick.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/rulfile.h"
#include "patmodel/mirrorline.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "design/exchange/dxfwriter.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "services/ui/dialogrunner.h"
#include "storage/commands/dxfcmds.h"

// Lets the user pick sizes, turns each piece into a block with its insert, and writes the finished
// model to files. makePieceName gives a piece its name, buildPatBlock fills a block through the
// add functions, and writeDxfSizeFiles or writeDxfPatternFiles then splits the model into files.
// Outline positions are taken as already in file units, while notch lengths, insert offsets and
// header positions are converted here. An element belongs to the model or block only once its
// append succeeds; until then the function that made it must dispose it. This flag must be set
// before pieces are named.
uint8_t gDxfStylePrefix = 0;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kHeaderTextCm = 5.0;
constexpr double kTextHeight = 10.0;
// Written by addExportHeaderTexts and searched for by setModelRuleTableText, so both must use this
// same spelling.
constexpr const char *kRuleTableText = "GRADE RULE TABLE:";

char *copyText(const char *s) {
  size_t n = strlen(s) + 1;
  // Allocated with NewPtr, so it has to be released with DisposePtr.
  char *p = (char *)NewPtr((Size)n);
  if (p) memcpy(p, s, n);
  return p;
}

/* A model text at (x, y), height 10; 0 when memory ran out (nothing is left over). */
int addModelText(DxfModel *model, double x, double y, const char *s) {
  DxfText *t = newDxfText();
  if (!t) return 0;
  t->x = x;
  t->y = y;
  t->height = kTextHeight;
  t->string = copyText(s);
  if (!t->string || !appendDxfHeaderText(model, t)) {
    disposeDxfText(t);
    dxfOutOfMemory();
    return 0;
  }
  return 1;
}
/* A point on a slot of the block; 0 when memory ran out. */
int addSlotPoint(DxfBlock *block, int slot, const DxfPoint &value) {
  DxfPoint *p = newDxfPoint();
  if (!p) {
    dxfOutOfMemory();
    return 0;
  }
  *p = value;
  if (!appendDxfPoint(block->layers[slot], p)) {
    disposeDxfPoint(p);
    return 0;
  }
  return 1;
}

DxfPoint plainPoint(DPoint at) {
  // The braces zero the other fields, so a plain point carries no angle, depth or thickness.
  DxfPoint p{};
  p.x = at.x;
  p.y = at.y;
  return p;
}
}  // namespace

// Copied into each insert as addPatInsert makes it, so a change affects only the blocks built
// afterwards.
double gDxfInsertRotation = 0.0;

// At 5 model units per centimetre this is 2 for millimetres and 1 / 12.7 for inches: 100 units are
// 20 cm, written as 200 or about 7.87.
double dxfExportUnitFactor(int metric) { return metric ? 10.0 / kModelUnitsPerCm : 1.0 / (kModelUnitsPerCm * 2.54); }

int selectExportSizes(void) {
  gSizePickForGarment = 1;
  // Cleared first, so that an acceptance left from an earlier dialog cannot count for this one.
  gSizePickAccepted = 0;
  runModalDialog(kDxfSizesDialogId, sizePickDialogProc);
  gSizePickForGarment = 0;
  if (!gSizePickAccepted) return 0;
  gSizePickAccepted = 0;
  int picked = 0;
  gDxfPerSizeFiles = 0;
  for (int32_t i = 0; i < gSizePickCount; i++) {
    if (!gSizePickFlags[i]) continue;
    picked++;
    // With base size 2, picking 2 alone leaves one file, while picking 3, alone or with 2, asks
    // for a file per size.
    if (i != gSizePickBase) gDxfPerSizeFiles = 1;
  }
  // Accepting the dialog without a size counts as a cancel.
  if (!picked) return 0;
  // Picking sizes this way excludes the rule table and the graded nest, so both are switched off,
  // but only once a pick is certain.
  gDxfRulTable = 0;
  gDxfGradedNest = 0;
  return 1;
}

namespace {
/* Blanks and line breaks made "_": a block name is one word. */
void blanksToUnderscores(char *s) {
  for (char *c = s; *c; c++)
    if (*c == ' ' || *c == '\n' || *c == '\r') *c = '_';
}
}  // namespace

// Compares names in the form blanksToUnderscores would give them, without copying: "FRONT 1"
// equals "FRONT_1". Case still counts.
int sameBlockName(const char *a, const char *b) {
  auto word = [](char c) { return c == ' ' || c == '\n' || c == '\r' ? '_' : c; };
  for (; *a && *b; a++, b++)
    if (word(*a) != word(*b)) return 0;
  return *a == *b;
}

// Underscores go in last. makePieceName already counts names as equal in that form, so "A B" and
// "A_B" in one garment get different numbers.
void makeBlockName(GarmentRec **garment, int32_t index, const char *patName, char *out,
                   size_t size) {
  makePieceName(garment, index, patName, out, size);
  blanksToUnderscores(out);
}

void makePieceName(GarmentRec **garment, int32_t index, const char *patName, char *out,
                   size_t size) {
  if (!size) return;
  const char *name = patName ? patName : "";
  // The prefix needs the flag, a garment and a style name; without any one of them the bare name
  // is used.
  if (gDxfStylePrefix && garment && (*garment)->styleName)
    snprintf(out, size, "%s_%s", (*garment)->styleName, name);
  else
    snprintf(out, size, "%s", name);
  // Counts the articles before index that have the same name. The first "FRONT" stays bare and the
  // third becomes "FRONT_2". The bare name is compared because the style prefix is common to the
  // whole garment.
  unsigned same = 0;
  if (garment) {
    int32_t i = 0;
    for (ArticleRec **a = (*garment)->articles; a && i < index; a = (*a)->next, i++)
      if ((*a)->name && sameBlockName((*a)->name, name)) same++;
  }
  // The first snprintf only measures. A buffer too small for even the number keeps the name
  // without it, and the subtraction below cannot go under zero.
  if (same && (size_t)snprintf(nullptr, 0, "_%u", same) < size) {
    size_t n = strlen(out);
    char tail[16];
    int t = snprintf(tail, sizeof tail, "_%u", same);
    // In 8 bytes, "POCKETS" with "_1" keeps 5 characters and becomes "POCKE_1".
    if (n + (size_t)t >= size) n = size - 1 - (size_t)t;  /* the number is what tells them apart */
    // The extra byte is the terminator.
    memcpy(out + n, tail, (size_t)t + 1);
  }
}

// A DXF value takes exactly one line, so a line break inside it would shift each code and value
// after it. Breaks become blanks first and trailing blanks go afterwards, so "Front\n" ends as
// "Front". A null text gives an empty one, and leading blanks stay.
void cleanExportText(const char *in, char *out, size_t size) {
  if (!size) return;
  snprintf(out, size, "%s", in ? in : "");
  size_t n = strlen(out);
  for (size_t i = 0; i < n; i++)
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

void makeNotchPoint(DPoint pos, DPoint dirPt, int kind, double depthCm, int metric,
                    DxfPoint *out) {
  const double dx = dirPt.x - pos.x, dy = dirPt.y - pos.y;
  const double len = sqrt(dx * dx + dy * dy);
  /* (a, b): the unit normal of the line from the vertex to its notch point. */
  const double a = len > 0 ? -dy / len : 0.0, b = len > 0 ? dx / len : 1.0;
  // As a is -dy / len, negating it gives back the direction from the vertex to the notch point:
  // straight up is 90 degrees, and straight down comes out as -90 and is turned into 270.
  double angle = atan2(-a, b);
  if (angle < 0) angle += 2 * kPi;
  *out = DxfPoint{};
  out->x = pos.x;
  out->y = pos.y;
  out->angle = angle * 180.0 / kPi;
  /* The copy's positions are in file units, but scaling moved each direction point with its
     vertex without scaling its length: the length is still in model units. */
  out->z = len * dxfExportUnitFactor(metric);
  out->elevation = 0.0;
  // Only kinds 2 and 3 carry a thickness. The value comes in centimetres: 0.5 is written as 5 mm
  // or about 0.197 inch.
  out->thickness = (kind == 2 || kind == 3) ? (metric ? depthCm * 10.0 : depthCm / 2.54) : 0.0;
}

double annotExportRotation(double cosine, double sine, double height, double *x) {
  // Upright and upside-down texts both return 0 here; addAnnotText corrects the place of the
  // mirrored ones itself.
  if (fabs(sine) < 1e-6) return 0.0;
  // Rounding can push a cosine just past 1, for which acos gives no number.
  double c = cosine < -1 ? -1 : cosine > 1 ? 1 : cosine;
  double angle = acos(c) * 180.0 / kPi;
  // A quarter turn is a case of its own: it returns 90 and moves x by the text height. Other
  // angles get 90 added, so a cosine of 0.5 (60 degrees) returns 150.
  if (fabs(angle - 90.0) < 0.0001) {
    if (x) *x += height;
    return 90.0;
  }
  return angle + 90.0;
}

// A factor of 0.79375 rounded to a whole number: height 12 gives 9.525, so 10.
int32_t annotLineSpacing(int32_t h) { return (int32_t)lround(25.0 * 2.54 * h / 80.0); }

int addExportHeaderTexts(DxfModel *model, const char *baseName, int metric, int withRuleTable,
                         const char *sampleSize, const char *styleName) {
  // The header texts share one spot, 5 cm along both axes: 50 in a metric file, about 1.97 in
  // inches.
  const double at = kHeaderTextCm * kModelUnitsPerCm * dxfExportUnitFactor(metric);
  char text[600];
  if (!addModelText(model, at, at, "Author: Vestamo")) return 0;
  if (withRuleTable) {
    snprintf(text, sizeof text, "%s%s", kRuleTableText, baseName ? baseName : "");
    if (!addModelText(model, at, at, text)) return 0;
  }
  if (!addModelText(model, at, at, metric ? "Units: Metric" : "Units: English")) return 0;
  snprintf(text, sizeof text, "Sample Size: %s", sampleSize ? sampleSize : "");
  if (!addModelText(model, at, at, text)) return 0;
  snprintf(text, sizeof text, "Style Name: %s", styleName ? styleName : "");
  size_t n = strlen(text);
  // Drops the file extension, so "COAT.GAR" is written as "COAT". Only upper case matches.
  if (n >= 4 && strcmp(text + n - 4, ".GAR") == 0) text[n - 4] = 0;
  return addModelText(model, at, at, text);
}

// Renames the rule table in a model that addExportHeaderTexts gave such a text; without one the
// model stays as it is.
void setModelRuleTableText(DxfModel *model, const char *name) {
  if (!model) return;
  const size_t prefix = strlen(kRuleTableText);
  for (int32_t i = 0; i < model->headerTexts.count; i++) {
    DxfText *t = dxfAt<DxfText>(model->headerTexts, i);
    // Only the prefix is compared, so the text is found whatever name it holds now.
    if (!t || !t->string || strncmp(t->string, kRuleTableText, prefix) != 0) continue;
    char text[600];
    snprintf(text, sizeof text, "%s%s", kRuleTableText, name ? name : "");
    // The copy is made before the old string is freed, so the text keeps its old name when memory
    // runs out.
    char *s = copyText(text);
    if (!s) {
      dxfOutOfMemory();
      return;
    }
    DisposePtr(t->string);
    t->string = s;
    return;
  }
}

int addRingPolyline(DxfLayerSet *set, const VertexRec *first, int open) {
  if (!set || !first) return 1;
  long count = 0;
  Handle h = NewHandle(0);
  if (!h || !boundToCurvePts(first, &count, h)) {
    if (h) DisposeHandle(h);
    dxfOutOfMemory();
    return 0;
  }
  DxfPolyline *pl = newDxfPolyline();
  int ok = pl != nullptr;
  if (pl) pl->verticesFollow = 1;
  // A closed outline repeats its first point at the end: 4 points become 5 vertices, the last
  // taking index 0 again. An open or empty one gets no extra vertex.
  const long n = count + (open || count == 0 ? 0 : 1);
  for (long i = 0; ok && i < n; i++) {
    // Read through the handle on each pass and copied, because the allocations in this loop may
    // move the handle's block.
    const DPoint at = ((const DPoint *)*h)[i < count ? i : 0];
    DxfVertex *v = newDxfVertex();
    if (!v) {
      ok = 0;
      break;
    }
    v->x = at.x;
    v->y = at.y;
    if (!appendDxfVertex(pl, v)) {
      disposeDxfVertex(v);
      ok = 0;
    }
  }
  DisposeHandle(h);
  // From here the layer set owns the polyline; on the other path it is still ours and is disposed
  // with the vertices it took.
  if (ok && appendDxfPolyline(set, pl)) return 1;
  disposeDxfPolyline(pl);
  dxfOutOfMemory();
  return 0;
}

// The exchange kind decides first, and curveKind only separates box notches from the rest after
// that. addPatRuleLabels asks here too, so that a label lands on the slot of its notch point.
int notchExportSlot(const VertexRec *v) {
  switch (notchExchangeKind(v)) {
    case kDxfNotchT: return kDxfSlotTNotches;
    case kDxfNotchCheck: return kDxfSlotCheckNotches;
    case kDxfNotchU: return kDxfSlotUNotches;
    default: return v->curveKind == kNotchBox ? kDxfExportSlotNotch81 : kDxfExportSlotNotch;
  }
}

namespace {
/* The line from a to b on the block's layer slot: 1; 0 when no line could be made (said);
   -1 when the layer could not take it (the line is gone, nothing said). */
int appendSlotLine(DxfBlock *block, int slot, DPoint a, DPoint b) {
  DxfLine *l = newDxfLine();
  if (!l) {
    dxfOutOfMemory();
    return 0;
  }
  l->x1 = a.x;
  l->y1 = a.y;
  l->x2 = b.x;
  l->y2 = b.y;
  if (appendDxfLine(block->layers[slot], l)) return 1;
  disposeDxfLine(l);
  return -1;
}

// appendSlotLine has already reported its 0, so only -1 is reported here and the user is told
// once.
int addNotchLine(DxfBlock *block, DPoint a, DPoint b) {
  const int r = appendSlotLine(block, kDxfExportSlotNotch, a, b);
  if (r < 0) dxfOutOfMemory();
  return r > 0;
}
}  // namespace

int addNotchPoints(DxfBlock *block, const VertexRec *first, int metric) {
  if (!block || !first) return 1;
  const VertexRec *v = first;
  do {
    // Only a curve vertex with a direction point is a notch; the others are left to the curve and
    // turn points.
    if (v->kind == kVertexCurve && v->dirPoint) {
      if (notchExchangeKind(v) == kDxfNotchSlitLine) {
        /* A slit the file drew as a line goes back as that line, its length (model units, as
           scaling left it) in the file's units. */
        const double f = dxfExportUnitFactor(metric);
        // From (100, 50) with the direction point at (103, 50), a metric file gets a line ending
        // at (106, 50).
        const DPoint end{v->pos.x + (v->dirPoint->x - v->pos.x) * f, v->pos.y + (v->dirPoint->y - v->pos.y) * f};
        if (!addNotchLine(block, v->pos, end)) return 0;
      } else {
        DxfPoint p;
        // A check notch is passed as kNotchV whatever its curveKind, since makeNotchPoint uses the
        // kind to choose whether to write a thickness.
        const int width = notchExchangeKind(v) == kDxfNotchCheck ? kNotchV : v->curveKind;
        makeNotchPoint(v->pos, *v->dirPoint, width, v->curveParam, metric, &p);
        if (!addSlotPoint(block, notchExportSlot(v), p)) return 0;
      }
    }
    // The loop ends both on a ring that returns to its start and on an open chain that ends in
    // null.
    v = v->next;
  } while (v && v != first);
  return 1;
}

int addCurvePoints(DxfBlock *block, const VertexRec *first) {
  if (!block || !first) return 1;
  const VertexRec *v = first;
  do {
    /* A curve point the import kept as a graded vertex is a curve point of the file again. */
    if ((v->flags & kVFlagGradedCurvePt) && !addSlotPoint(block, kDxfExportSlotCurve, plainPoint(v->pos)))
      return 0;
    const EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && e->spline && e->spline->pts) {
      const long n = splinePtCount(e->spline);
      // Leaves out both ends, which are vertices and go to the turn slot: of 5 spline points, 1 to
      // 3 are written.
      for (long k = 1; k + 1 < n; k++)
        if (!addSlotPoint(block, kDxfExportSlotCurve, plainPoint(((const DPoint *)*e->spline->pts)[k])))
          return 0;
    }
    v = v->next;
  } while (v && v != first);
  return 1;
}

// Takes each vertex of the ring, notches included, so that addRuleLabel's labels on the turn slot
// have a point to belong to.
int addTurnPoints(DxfBlock *block, const VertexRec *first) {
  if (!block || !first) return 1;
  const VertexRec *v = first;
  do {
    if (!addSlotPoint(block, kDxfExportSlotTurn, plainPoint(v->pos))) return 0;
    v = v->next;
  } while (v && v != first);
  return 1;
}

// For linked outlines. The piece's own outline calls the three steps separately, because its drill
// holes go between curve and turn points.
int addRingPoints(DxfBlock *block, const VertexRec *first, int metric) {
  return addNotchPoints(block, first, metric) && addCurvePoints(block, first) &&
         addTurnPoints(block, first);
}

namespace {
// These slots stand for layers 1, 6, 7 and 13 (see dxfSlotToLayer).
enum { kSlotText = 0, kSlotMirror = 5, kSlotGrain = 6, kSlotDrill = 12 };
enum { kMsgNoBlockName = 14 };

int addSlotLine(DxfBlock *block, int slot, DPoint a, DPoint b) {
  return appendSlotLine(block, slot, a, b) > 0;
}

/* A text on a slot (a label when it starts with "#"); a missing value adds nothing. */
int addSlotText(DxfBlock *block, int slot, double x, double y, const char *value) {
  if (!value) return 1;
  DxfText *t = newDxfText();
  if (!t) {
    dxfOutOfMemory();
    return 0;
  }
  t->x = x;
  t->y = y;
  t->height = kTextHeight;
  t->string = copyText(value);
  DxfLayerSet *set = block->layers[slot];
  // The first character picks the list, so even an ordinary text that begins with "#" is stored as
  // a grade label.
  if (t->string && (value[0] == '#' ? appendDxfGradeLabel(set, t) : appendDxfText(set, t)))
    return 1;
  disposeDxfText(t);
  dxfOutOfMemory();
  return 0;
}

/* "# " and the vertex's rule number (1 without a rule). */
int addRuleLabel(DxfBlock *block, int slot, const VertexRec *v) {
  // A number of 0 or less from numberGRule is treated as running out of memory.
  int32_t n = v->gRule ? numberGRule(v->gRule) : 1;
  if (n <= 0) {
    dxfOutOfMemory();
    return 0;
  }
  char text[24];
  snprintf(text, sizeof text, "# %d", (int)n);
  return addSlotText(block, slot, v->pos.x, v->pos.y, text);
}

}  // namespace

int addAnnotText(DxfBlock *block, int slot, const AnnotRec *annot, const char *key) {
  if (!block || !annot) return 1;
  const bool alternate = (annot->flags & kAnnotRotated) != 0;
  /* Where its piece's moves, turns and scaling put it, not its whole-unit rectangle. */
  const DPoint rest = annot->moveRest;
  double x = (alternate ? annot->rotRect.left : annot->textRect.left) + rest.x;
  double y = (alternate ? annot->rotRect.top : annot->textRect.top) + rest.y;
  /* An upright text that the export's mirroring turned over stands in the file on its
     baseline, as the import reads it: the mirrored frame's edge less the frame's height at
     scale 1 (at least kAnnotMinFrame, as the frame is made), scaled as the text is. Its turned
     frame would move it by that difference at every round trip. */
  if (alternate && fabs(annot->rotSin) < 1e-6 && annot->rotCos < 0) {
    // A scale of zero or less counts as 1, so the division below stays defined.
    const double vs = annot->vScale > 0 ? annot->vScale : 1.0;
    const double h = (double)annot->textRect.bottom - annot->textRect.top;
    x = annot->textRect.left + rest.x;
    // With top 100, bottom 120 and vScale 2 the frame height at scale 1 is 10. If kAnnotMinFrame
    // is no larger, y is 120 - 20 = 100 plus the rest; otherwise 2 × kAnnotMinFrame is taken off.
    y = annot->textRect.bottom + rest.y - std::max(kAnnotMinFrame, h / vs) * vs;
  }
  char text[kDxfLineBytes];
  cleanExportText(annot->text, text, sizeof text);
  if (key) {
    // A second buffer is needed because snprintf must not read from the buffer it writes to. Key
    // and text together are cut to kDxfLineBytes.
    char keyed[kDxfLineBytes];
    snprintf(keyed, sizeof keyed, "%s%s", key, text);
    memcpy(text, keyed, sizeof text);
  }
  // Must come before the text is added, as a quarter turn changes x. The height passed is the one
  // addSlotText gives the text.
  const double rotation = annotExportRotation(annot->rotCos, annot->rotSin, kTextHeight, &x);
  DxfLayerSet *set = block->layers[slot];
  const int32_t before = set->texts.count;
  if (!addSlotText(block, slot, x, y, text)) return 0;
  // A text that begins with "#" went to the grade labels and left this count unchanged; setting
  // the rotation then would turn an earlier text.
  if (set->texts.count > before) dxfAt<DxfText>(set->texts, set->texts.count - 1)->rotation = rotation;
  return 1;
}

namespace {
enum { kSlotBoundaryText = 0, kSlotLinked = 7, kSlotLinkedSeam = 10, kSlotLinkedSplit = 13, kSlotAnnot = 14 };
enum { kLinkedSeamMark = 0x10, kLinkSplitBit = kDxfLinkSewLine };
}  // namespace

int addLinkedOutlines(DxfBlock *block, PatRec **pat, int metric, int ruleLabels) {
  if (!block || !pat) return 1;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **lp = (PatRec **)l->object;
    if (!lp || !(*lp)->outline) continue;
    // The sew line flag wins over the seam mark, and a link with neither is an internal line:
    // slots 13, 10 and 7, which are layers 14, 11 and 8.
    const int slot = (l->linkFlags & kLinkSplitBit) ? kSlotLinkedSplit
                     : ((*lp)->seamMode & kLinkedSeamMark) ? kSlotLinkedSeam : kSlotLinked;
    if (!addRingPolyline(block->layers[slot], (*lp)->outline, ((*lp)->attrs & kAttrOpen) != 0))
      return 0;
    if (!addRingPoints(block, (*lp)->outline, metric)) return 0;
    if (!ruleLabels) continue;
    const VertexRec *v = (*lp)->outline;
    do {
      // Each vertex is labelled twice, once where the polyline lies and once on the turn slot,
      // where addRingPoints put its point.
      if (!addRuleLabel(block, slot, v) || !addRuleLabel(block, kDxfExportSlotTurn, v)) return 0;
      v = v->next;
    } while (v && v != (*lp)->outline);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    const AnnotRec *a = (const AnnotRec *)l->object;
    // A text with both flags goes to the internal slot, and one with neither to the annotation
    // slot.
    const int slot = (l->linkFlags & kDxfLinkInternalText) ? kSlotLinked
                     : (l->linkFlags & kDxfLinkPieceText)  ? kSlotBoundaryText
                                                            : kSlotAnnot;
    // The words before the colon are ones that dxfPieceAttrKey looks for, so the texts can be
    // recognised on reading.
    const char *key = (l->linkFlags & kDxfLinkAnnotationKey) ? "Annotation: "
                      : (l->linkFlags & kDxfLinkCategoryKey) ? "Category: "
                                                             : nullptr;
    if (a && !(a->flags & kAnnotHidden) && !addAnnotText(block, slot, a, key)) return 0;
  }
  return 1;
}

namespace {
bool insideFrame(DPoint p, const Rect &frame) {
  // The frame has whole-number edges, so the point is rounded before the test: with the right edge
  // at 100, 100.4 is inside and 100.6 is not. Points on an edge count as inside.
  const double x = (double)lround(p.x), y = (double)lround(p.y);
  return x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
}

}  // namespace

int addGrainLine(DxfBlock *b, PatRec **pat) {
  return addSlotLine(b, kSlotGrain, (*pat)->grainStart, (*pat)->grainEnd);
}

int addMirrorLine(DxfBlock *b, PatRec **pat) {
  VertexRec *m1 = nullptr, *m2 = nullptr;
  // A piece without a complete mirror line is no failure; returning 0 would abandon the whole
  // block.
  if (!getPatMirrorLine(pat, &m1, &m2, 0) || !m1 || !m2) return 1;
  return addSlotLine(b, kSlotMirror, m1->pos, m2->pos);
}

int addDrillHoles(DxfBlock *b, PatRec **pat, const Rect &frame) {
  PatRec *p = *pat;
  // The inner points may form a ring or end in null; returning to the first point is turned into
  // null so that the loop stops either way.
  for (VertexRec *v = p->innerPoints; v; v = v->next == p->innerPoints ? nullptr : v->next)
    if (insideFrame(v->pos, frame) && !addSlotPoint(b, kSlotDrill, plainPoint(v->pos))) return 0;
  return 1;
}

int addPieceInfoTexts(DxfBlock *b, PatRec **pat, const Rect &frame, const char *pieceName,
                      const char *sizeName, GarmentRec **garment) {
  PatRec *p = *pat;
  // The piece texts share the centre of the frame. Dividing by 2.0 keeps halves: 10 to 21 gives
  // 15.5.
  const double cx = frame.left + (frame.right - frame.left) / 2.0;
  const double cy = frame.bottom + (frame.top - frame.bottom) / 2.0;
  char text[600];
  snprintf(text, sizeof text, "Piece Name: %s", pieceName);
  if (!addSlotText(b, kSlotText, cx, cy, text)) return 0;
  snprintf(text, sizeof text, "Size: %s", sizeName ? sizeName : "");
  if (!addSlotText(b, kSlotText, cx, cy, text)) return 0;
  // Looked up by the pattern's own name, since pieceName may carry a style prefix or a number that
  // the article list does not have. Without an article the piece gets no quantity or material.
  ArticleRec **a = garment && p->name ? findArticleByName(p->name, (*garment)->articles) : nullptr;
  if (a) {
    snprintf(text, sizeof text, "Quantity: %d,%d", (int)(*a)->quantity, (int)(*a)->quantity2);
    if (!addSlotText(b, kSlotText, cx, cy, text)) return 0;
    if ((*a)->text2) {
      snprintf(text, sizeof text, "Material: %s", (*a)->text2);
      if (!addSlotText(b, kSlotText, cx, cy, text)) return 0;
    }
  }
  return 1;
}

// Needs an outline, which buildPatBlock has checked: the loop reads the first vertex before
// testing it.
int addPatRuleLabels(DxfBlock *b, PatRec **pat) {
  PatRec *p = *pat;
  const VertexRec *v = p->outline;
  do {
    if (!addRuleLabel(b, kDxfExportSlotTurn, v)) return 0;
    // A notch vertex gets a second label on its notch slot, beside the one on the turn slot.
    if (v->kind == kVertexCurve && v->dirPoint && !addRuleLabel(b, notchExportSlot(v), v)) return 0;
    v = v->next;
  } while (v && v != p->outline);
  // The reference point gets no rule label.
  for (VertexRec *v2 = p->innerPoints; v2; v2 = v2->next == p->innerPoints ? nullptr : v2->next)
    if (v2 != p->refPoint && !addRuleLabel(b, kSlotDrill, v2)) return 0;
  return 1;
}

namespace {
/* The block's elements in the order the format lists them. */
int addBlockContents(DxfBlock *b, PatRec **pat, const Rect &frame, const char *pieceName,
                     const char *sizeName, GarmentRec **garment, int metric, int ruleLabels) {
  PatRec *p = *pat;
  // The chain stops at the first part that fails and leaves a half-filled block, which
  // buildPatBlock disposes.
  return addRingPolyline(b->layers[0], p->outline, (p->attrs & kAttrOpen) != 0) &&
         addGrainLine(b, pat) && addMirrorLine(b, pat) && addNotchPoints(b, p->outline, metric) &&
         addCurvePoints(b, p->outline) && addDrillHoles(b, pat, frame) &&
         addTurnPoints(b, p->outline) && addPieceInfoTexts(b, pat, frame, pieceName, sizeName, garment) &&
         addLinkedOutlines(b, pat, metric, ruleLabels) && (!ruleLabels || addPatRuleLabels(b, pat));
}
}  // namespace

DxfInsert *addPatInsert(PatRec **pat, const char *blockName, int metric) {
  DxfInsert *in = newDxfInsert();
  if (!in) return nullptr;
  if (!(in->blockName = copyText(blockName))) {
    disposeDxfInsert(in);
    return nullptr;
  }
  const double k = dxfExportUnitFactor(metric);
  // The offset is still in model units, unlike the outline, so it is scaled here: 50 units become
  // 100 in a metric file.
  in->x = (*pat)->pendingOffset.x * k;
  in->y = (*pat)->pendingOffset.y * k;
  in->rotation = gDxfInsertRotation;
  return in;
}

int buildPatBlock(DxfModel *model, PatRec **pat, const Rect &frame, const char *pieceName,
                  const char *sizeName, GarmentRec **garment, int metric, int sizeNaming,
                  int ruleLabels) {
  if (!model || !pat || !(*pat)->outline) return 0;
  /* The block is named by the piece name made one word; the piece-name text keeps its blanks,
     so that the name comes back as it was. */
  char name[600], text[600];
  snprintf(text, sizeof text, "%s", pieceName ? pieceName : "");
  // Done before the cleaning, so a trailing blank is kept as "_" and the result agrees with
  // makeBlockName. text is only scratch space here and is filled again two lines below.
  blanksToUnderscores(text);
  cleanExportText(text, name, sizeof name);
  cleanExportText(pieceName, text, sizeof text);
  if (sizeNaming && sizeName) {
    size_t n = strlen(name);
    // The size tells apart the blocks of one piece: "FRONT" in size 38 becomes "FRONT_38".
    snprintf(name + n, sizeof name - n, "_%s", sizeName);
  }
  // Only an empty piece name without size naming gets here; an insert could not refer to such a
  // block.
  if (!name[0]) {
    dxfWarn(nullptr, kMsgNoBlockName);
    return 0;
  }
  DxfBlock *b = newDxfBlock();
  if (!b || !(b->name = copyText(name))) {
    disposeDxfBlock(b);
    dxfOutOfMemory();
    return 0;
  }
  DxfInsert *in = addPatInsert(pat, name, metric);
  int ok = in != nullptr;
  if (ok) ok = addBlockContents(b, pat, frame, text, sizeName, garment, metric, ruleLabels);
  if (ok && appendDxfBlock(model, b)) {
    if (appendDxfInsert(model, in)) return 1;
    // Takes the block back out of the model. It is disposed below, and the model would otherwise
    // keep a pointer to freed memory.
    model->blocks.count--;  /* the block was the last one appended */
  }
  if (!in || !ok) dxfOutOfMemory();
  // On each failing path both objects are still owned here, as neither is left in the model.
  disposeDxfInsert(in);
  disposeDxfBlock(b);
  return 0;
}

namespace {
/* Makes, opens, writes and closes one file of the folder; 1 when all of it went well. */
/* The file is written as a temporary file that takes its name once complete (docfiles.h). */
template <typename Writer>
int writeOneDxfFile(const char *fileName, short vol, long dirID, Writer writer) {
  Str255 name;
  CopyCStringToPascal(fileName, name);
  // Without captures the lambda converts to a plain function pointer, so the writer itself travels
  // through ctx.
  auto run = [](short ref, void *ctx) { return (*static_cast<Writer *>(ctx))(ref); };
  OSErr err = noErr;
  const int ok = writeFileThroughTemp(name, vol, dirID, kDxfFileKind, kBufWrite, run, &writer, &err);
  // An error code means the file system failed; a 0 without one means the writer gave up, which
  // has no file error to show.
  if (err != noErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
  else if (!ok) internalMessageC("DXF Write Failed!");
  return ok;
}
}  // namespace

// Writes one file for each flagged size and stops at the first failure, leaving the files already
// written. No flagged size at all still returns 1.
int writeDxfSizeFiles(const DxfModel *model, const char *baseName, short vol, long dirID,
                      int32_t count, char *const *names, const uint8_t *flags) {
  if (!model || count < 1) return 0;
  for (int32_t i = 0; i < count; i++) {
    if (!flags[i]) continue;
    char fileName[256];
    // At most 200 + 1 + 40 + 4 characters, so the extension always fits: "COAT-38.DXF".
    snprintf(fileName, sizeof fileName, "%.200s-%.40s.DXF", baseName, names[i] ? names[i] : "");
    if (!writeOneDxfFile(fileName, vol, dirID, [&](short ref) {
          return writeDXFModelPerSize(ref, model, i, model->blocks.count, count);
        }))
      return 0;
  }
  return 1;
}

// Splits one model into a file per pattern. The start arrays must be ascending with patCount
// entries; ruleStart is read only with a rule table.
int writeDxfPatternFiles(DxfModel *model, const char *baseName, short vol, long dirID,
                         int32_t patCount, const int32_t *blockStart, const int32_t *ruleStart,
                         int withRuleTable) {
  if (!model) return 0;
  for (int32_t i = 0; i < patCount; i++) {
    char name[256];
    // The first pattern keeps the base name and the second becomes "COAT_1". The cut at 240 leaves
    // room for the number.
    if (i == 0) snprintf(name, sizeof name, "%.240s", baseName);
    else snprintf(name, sizeof name, "%.240s_%d", baseName, (int)i);
    // Must precede the write, as the header text names the rule file of the same pattern. The
    // model keeps the last name given.
    if (withRuleTable && i > 0) setModelRuleTableText(model, name);
    // Starts 0, 4 and 9 in a model of 12 blocks give the ranges 0 to 4, 4 to 9 and 9 to 12, each
    // end excluded.
    const int32_t end = i + 1 < patCount ? blockStart[i + 1] : model->blocks.count;
    char fileName[260];
    snprintf(fileName, sizeof fileName, "%s.DXF", name);
    if (!writeOneDxfFile(fileName, vol, dirID, [&](short ref) {
          return writeDXFModel(ref, model, blockStart[i], end);
        }))
      return 0;
    if (withRuleTable) {
      Str255 rul;
      CopyCStringToPascal(name, rul);
      // The rules are divided the same way, the last pattern taking all up to gRulCount.
      const int32_t ruleEnd = i + 1 < patCount ? ruleStart[i + 1] : gRulCount;
      if (!writeRulFile(rul, vol, dirID, ruleStart[i], ruleEnd)) return 0;
    }
  }
  return 1;
}
