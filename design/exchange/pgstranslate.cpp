/*
 * pgstranslate.cpp: PGS and EXP pieces into patterns, and a model into the garment (see
 * pgstranslate.h).
 *
 * Sections: warnings; units and small helpers; grade rules; the steps of one piece in order
 * (outline, links and gaps, notches, inner points, grading, internals, seams, corners, joins,
 * clean-up, split, mirror line, tidying, name, dates, seam rebuild); the driver; the garment.
 */
#include "design/exchange/pgstranslate.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <vector>

#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfgrade.h"
#include "design/exchange/dxfwarnshow.h"
#include "design/exchange/gerberimport.h"
#include "design/exchange/pgserrlog.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "output/draw/edgedraw.h"
#include "patmodel/altsets.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/gradedseam.h"
#include "patmodel/grainline.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/mirrorline.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"
#include "patmodel/splineruns.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/memfail.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/garmentcmds.h"

// Turns the piece records of the reader into patterns of the current document, then lists those
// patterns in the garment. translatePgsPieces opens a document and loops over the pieces;
// translatePgsPiece takes one through a fixed chain of steps that share a PieceRun, the map from
// file points to vertices. The steps that use file points must run before cleanOutline, which
// merges vertices and so ends the map. A failing step drops everything the piece had added.
// Problems that do not stop a piece go through pgsWarn into this table. setupPgsGarment finds
// patterns by name, so it must follow the translation.
PgsWarningTable gPgsWarnings;

/* ---------------------------------------------------------------- warnings */

namespace {

// Indexed by the slot that pgsWarningSlot returns, so the order of the texts and the numbers
// returned there must change together.
const char *const kSlotTexts[kPgsWarningSlots] = {
    "WARNING: Unxepected grading information.  Check grading!",
    "WARNING: Some annotations may not been interpreted correctly!",
    "WARNING: One or more pieces in the garment have a quantity specified that Vestamo can't "
    "handle.  Check piece quantities in Garment Patterns.",
    "WARNING: Some text annotations have not been interpreted!",
    "WARNING: Some internal markings have been ignored!",
    "WARNING: One or more pieces belonging to this model have inconsistent grading and have not "
    "been added to the garment!",
    "WARNING: Some pieces should be unfolded, but no mirror line was found!",
    "WARNING: Some pieces did not have size set information.  All sizes will be shown!"};

/* The numbers recorded in this run (numbers without a slot too, for logs and tests). */
std::set<int> gWarned;

}  // namespace

// Resets both records of a run, the slots and the set of numbers; without it pgsWarned would still
// answer for an earlier import.
void clearPgsWarnings(void) {
  for (int i = 0; i < kPgsWarningSlots; i++) {
    DxfWarningSlot &s = gPgsWarnings.slots[i];
    s.raised = 0;
    s.names[0] = 0;
    s.count = 0;
    CopyCStringToPascal(kSlotTexts[i], s.text);
  }
  gWarned.clear();
}

// Several numbers can share a text: 3, 4, 5, 6 and 8 all raise slot 0. A number without a case
// gives -1 and is recorded without being shown.
int pgsWarningSlot(int number) {
  switch (number) {
    case 3: case 4: case 5: case 6: case 8: return 0;
    case 2: return 1;
    case 7: return 2;
    case 12: case 13: return 3;
    case 21: return 4;
    case 23: return 5;
    case 26: return 6;
    case 24: return 7;
    default: return -1;
  }
}

// The piece may be nil, as it is for the garment's warnings; then the slot is raised and counted
// but no name is listed. The number is recorded before the slot test, so that pgsWarned also knows
// the numbers without a slot.
void pgsWarn(const PgsPiece *piece, int number) {
  gWarned.insert(number);
  const int slot = pgsWarningSlot(number);
  if (slot < 0) return;
  DxfWarningSlot &s = gPgsWarnings.slots[slot];
  s.raised = 1;
  s.count++;
  if (piece && !piece->streamName.empty()) appendNameToList(s.names, piece->streamName.c_str());
}

bool pgsWarned(int number) { return gWarned.count(number) != 0; }

void showPgsWarnings(void) { showWarningSlots(gPgsWarnings.slots, kPgsWarningSlots); }

/* ---------------------------------------------------------------- units and helpers */

namespace {

constexpr double kNearSq = 0.25;      /* two vertices within 0.5 model units */
constexpr double kCoincide = 0.1;     /* two file points that are one, millimetres */
constexpr double kMaxCoordMm = 1e5;   /* 100 m: no coordinate of a piece lies further out */

// One model unit is 2 mm, and y points the other way: the file point (100, 40) becomes (50, -20).
// Zero is handled apart because 0 * -0.5 would give a negative zero.
double modelX(double x) { return x == 0 ? 0.0 : x * 0.5; }
double modelY(double y) { return y == 0 ? 0.0 : y * -0.5; }
// Grade steps are in centimetres, not model units, with the same turn of y: a step of 5 mm in both
// directions becomes (0.5, -0.5).
double cmX(double d) { return d == 0 ? 0.0 : d * 0.1; }
double cmY(double d) { return d == 0 ? 0.0 : d * -0.1; }
DPoint modelPt(const PgsPoint &p) { return makeDPt(modelX(p.x), modelY(p.y)); }

// Tests the two axes separately in file millimetres, so this is a box and not a distance: points
// 0.09 apart in both x and y coincide, points exactly 0.1 apart do not. distSq with kNearSq is the
// coarser test in model units, 0.5 units being 1 mm.
bool coincide(const PgsPoint &a, const PgsPoint &b) {
  return fabs((double)a.x - b.x) < kCoincide && fabs((double)a.y - b.y) < kCoincide;
}

double distSq(DPoint a, DPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/* The vertices of a ring in order. */
std::vector<VertexRec *> ringOf(VertexRec *first) {
  // The list is a snapshot, so callers may unlink vertices of the ring while they walk it.
  std::vector<VertexRec *> all;
  for (VertexRec *v = first; v; v = v->next) {
    all.push_back(v);
    // An open ring ends at a nil next, a closed one on coming back to first. The size limit ends
    // the walk when the links loop without passing first again.
    if (v->next == first || all.size() > 1000000) break;
  }
  return all;
}

/* Edge links of a ring made consistent with its vertex links. */
void relinkEdges(VertexRec *first) {
  // Takes the vertices' next and inEdge links as the truth, so those must be right before this is
  // called; the edges' own start, end, next and prev are rewritten from them.
  for (VertexRec *v : ringOf(first)) {
    if (!v->outEdge) continue;
    v->outEdge->start = v;
    v->outEdge->end = v->next;
    v->outEdge->next = v->next ? v->next->outEdge : nullptr;
    v->outEdge->prev = v->inEdge;
  }
}

/* An open or closed ring through the points, straight edges; nil when memory is short. */
VertexRec *ringThrough(const std::vector<DPoint> &pts) {
  std::vector<VertexRec *> vs;
  std::vector<EdgeRec *> es;
  // Fewer than two points fail like a short memory, with nil.
  bool ok = pts.size() >= 2;
  for (size_t i = 0; ok && i < pts.size(); i++) {
    VertexRec *v = newVertex(pts[i], kVertexCorner);
    EdgeRec *e = newEdge();
    // Whichever of the two was made is stored even when the other failed, so the clean-up below
    // frees it too.
    if (v) vs.push_back(v);
    if (e) es.push_back(e);
    ok = v && e;
  }
  if (!ok) {
    for (VertexRec *v : vs) disposeVertex(v);
    for (EdgeRec *e : es) disposeEdge(e);
    return nullptr;
  }
  // The modulo joins the last vertex back to the first, so two points give two vertices and two
  // edges, one there and one back. Linking starts only when all records exist, which lets a
  // failure free them one by one.
  for (size_t i = 0; i < vs.size(); i++) joinByEdge(vs[i], vs[(i + 1) % vs.size()], es[i]);
  relinkEdges(vs[0]);
  return vs[0];
}

/* The number of a field of a record, 0 when it is missing. */
long fieldNumber(const std::vector<std::string> &f, size_t i) { return i < f.size() ? atol(f[i].c_str()) : 0; }

}  // namespace

/* ---------------------------------------------------------------- grade rules */

namespace {

/* The sizes of dimension d: their count (at most kMaxSizes), the base index of the piece (-1
   when outside the range, with warning 4) and their names. */
void pgsDimSizes(const PgsPiece *piece, int d, int32_t *count, int32_t *base, std::vector<std::string> *names) {
  const PgsSizeSet *set = piece->sizeSet;
  names->clear();
  long n = kMaxSizes;
  long at = -1;
  // A d outside 0 to 3 falls back to the set's plain list of sizes and the header's first value.
  const int dim = d >= 0 && d < 4 ? d : -1;
  const long header = dim >= 0 ? piece->header.dims[dim] : piece->header.dims[0];
  if (set) {
    if (dim >= 0) {
      n = (long)set->values[dim].size();
      for (size_t i = 0; i < set->values[dim].size(); i++) {
        names->push_back(set->names[dim][i]);
        // The first equal value wins. With the values 36, 38 and 40 and a header value of 38, the
        // base is 1 and the count 3.
        if (at < 0 && set->values[dim][i] == (double)header) at = (long)i;
      }
    } else {
      n = (long)set->sizes.size();
      for (const PgsSize &s : set->sizes) names->push_back(s.name);
    }
  } else {
    for (int i = 0; i < kMaxSizes; i++) names->push_back(std::to_string(i + 1));
  }
  /* A value the list does not hold counts as its own position, as the breaks do. */
  if (at < 0) at = header - 1;
  // The count is brought into 1 to kMaxSizes before the base is tested, so a base beyond a
  // shortened list is refused as well. Growing names to n fills the gap with empty names.
  if (n > kMaxSizes) n = kMaxSizes;
  if (n < 1) n = 1;
  names->resize((size_t)n);
  // With three sizes and a header value of 41 that is not in the list, the position is 40, which
  // is out of range. Callers take -1 as a failure and make no rule.
  if (at < 0 || at >= kMaxSizes || at >= n) {
    pgsWarn(piece, kPgsWarnSizeIndex);
    at = -1;
  }
  *count = (int32_t)n;
  *base = (int32_t)at;
}

void nameGRule(GRuleRec **rule, const std::vector<std::string> &names) {
  // Names past the rule's size count are ignored, and sizes past the end of the names keep the
  // name they had.
  for (int32_t i = 0; i < (*rule)->sizeCount && i < (int32_t)names.size(); i++) {
    disposeSizeName(&(*rule)->sizeNames[i]);
    (*rule)->sizeNames[i] = dupSizeName(names[(size_t)i].c_str(), nullptr);
  }
}

/* A zero rule over dimension d's sizes, named; nil when the base is unknown or memory is
   short. */
GRuleRec **zeroDimGRule(const PgsPiece *piece, int d) {
  int32_t count, base;
  std::vector<std::string> names;
  pgsDimSizes(piece, d, &count, &base, &names);
  if (base < 0) return nullptr;
  GRuleRec **rule = newGRule(base, count);
  if (!rule) return nullptr;
  nameGRule(rule, names);
  return rule;
}

}  // namespace

GRuleRec **makePgsGRule(const PgsPiece *piece, const PgsGradeTable &t, int d) {
  const PgsSizeSet *set = piece->sizeSet;
  const int n = t.n;
  // n breaks part the sizes into n + 1 steps, so the step lists must hold one entry more than the
  // breaks; n = 0 is allowed and means one step for all sizes.
  if (n < 0 || n + 1 > kPgsMaxSteps || (int)t.dx.size() < n + 1 || (int)t.dy.size() < n + 1 ||
      (int)t.breaks.size() < n)
    return nullptr;
  /* Break indices: the position of each break value in the dimension's value list. */
  std::vector<long> breaks((size_t)n);
  for (int i = 0; i < n; i++) {
    long at = -1;
    if (set && d >= 0 && d < 4) {
      const std::vector<double> &vals = set->values[d];
      for (size_t k = 0; k < vals.size() && at < 0; k++)
        if (vals[k] == (double)t.breaks[(size_t)i]) at = (long)k;
    }
    // A break value that the set does not list counts as a position from 1, so 3 becomes index 2,
    // the same fallback that pgsDimSizes uses for the base. Both must follow one scheme or the
    // breaks would shift against the base size.
    if (at < 0) at = t.breaks[(size_t)i] - 1;
    if (at < 0) pgsWarn(piece, kPgsWarnBreakBelow);
    if (at > kMaxSizes - 1) pgsWarn(piece, kPgsWarnBreakAbove);
    breaks[(size_t)i] = at;
  }
  std::vector<DPoint> steps((size_t)n + 1);
  for (int i = 0; i <= n; i++)
    steps[(size_t)i] = makeDPt(cmX(t.dx[(size_t)i]), cmY(t.dy[(size_t)i]));
  int32_t count, base;
  std::vector<std::string> names;
  pgsDimSizes(piece, d, &count, &base, &names);
  // An unknown base has already raised its warning in pgsDimSizes; the rule is not built, and
  // gradePoint reports the failure.
  if (base < 0) return nullptr;
  GRuleRec **rule = makeGRuleFromBreaks(steps.data(), breaks.data(), n, count);
  if (!rule) return nullptr;
  (*rule)->baseSize = base;
  // The base index and the names are in the rule before it is rebased, turned from steps into a
  // grade rule and interpolated; the three calls below work on the same rule in that order.
  nameGRule(rule, names);
  rebaseStepGRule(rule);
  gRuleFromSteps(rule);
  interpolateGRule(rule);
  return rule;
}

/* ---------------------------------------------------------------- one piece */

namespace {

/* Where a file point went. */
struct PointRef {
  int line = 0;      /* outline segment, or -1 - slot for a special line */
  int index = 0;
};

// The working state of one piece, passed through all its steps. seg and inner run parallel to the
// file's points, so an index into a line's points also finds its vertex. The vertices belong to
// the pattern, not to this record: after cleanOutline the entries of seg may point to freed
// vertices and must not be used.
struct PieceRun {
  PgsPiece *piece = nullptr;
  PatRec **pat = nullptr;
  std::vector<std::vector<VertexRec *>> seg;       /* per outline segment, per point */
  // Set when a segment does not start where the last non-empty one ended. Segment 0 has none
  // before it and so stays 0.
  std::vector<uint8_t> afterGap;                   /* per segment */
  std::vector<VertexRec *> inner[kPgsSpecialLines];  /* per special line, per point */
  // Collected first and deleted together in makeInternals, since the steps before still read
  // positions and grade rules from these vertices. Being a set, it deletes a vertex once even when
  // it was entered twice.
  std::set<VertexRec *> doomed;                    /* inner points to delete */
  std::vector<AnnotRec *> annots;                  /* made for this piece */
  // mergeSegmentJoin keeps this up to date while vertices vanish, because splitPgsOutline cuts the
  // outline at these.
  std::set<VertexRec *> partStarts;                /* first vertices of segments after a gap */
  bool hasAlt = false;
};

/* The outline point's twin for the notch rule: see twinOf. */
const PgsPoint *twinOf(const PieceRun &run, size_t s, size_t i) {
  // Finds the file point that lies on the same spot as point i of segment s, or nil, so that a
  // notch given twice is made from the better of its two records. The segment must have at least
  // one point.
  const std::vector<PgsLine> &segs = run.piece->outline;
  const size_t n = segs.size();
  const std::vector<PgsPoint> &pts = segs[s].points;
  const size_t last = pts.size() - 1;
  const PgsPoint &p = pts[i];
  auto otherCoinciding = [&](bool wantLast) -> const PgsPoint * {
    for (size_t k = 0; k < n; k++) {
      if (k == s || segs[k].points.empty()) continue;
      const PgsPoint &q = wantLast ? segs[k].points.back() : segs[k].points.front();
      if (coincide(p, q)) return &q;
    }
    return nullptr;
  };
  // Inside a segment only the two neighbours count, the following one first.
  if (i != 0 && i != last) {
    if (coincide(p, pts[i + 1])) return &pts[i + 1];
    if (coincide(p, pts[i - 1])) return &pts[i - 1];
    return nullptr;
  }
  if (i == last && last != 0) {
    const size_t nx = (s + 1) % n;
    // Without a gap the next segment starts at this point, so its first point is the twin without
    // a further test. The modulo takes the last segment to segment 0. Across a gap the other
    // segments are searched for a start that coincides.
    if (!run.afterGap[nx] && !segs[nx].points.empty()) return &segs[nx].points.front();
    return otherCoinciding(false);
  }
  /* The first point (or the only point of a one-point segment). */
  const size_t pv = (s + n - 1) % n;
  if (!run.afterGap[s] && !segs[pv].points.empty()) return &segs[pv].points.back();
  return otherCoinciding(true);
}

bool hasNonZeroGrading(VertexRec *v) { return v && v->gRule && !isZeroGRule(v->gRule); }

/* Grades one vertex from its point's attribute block. 0 on a failure. */
bool gradePoint(PieceRun &run, const PgsPoint &p, VertexRec *v) {
  // True means no failure, not that a rule was set: points without an attribute block or grade
  // tables leave the vertex alone.
  if (p.kind != kPgsPointAttr) return true;
  const PgsPointAttr &a = p.attr;
  if (!a.has[0] && !a.has[1] && !a.has[2] && !a.has[3]) return true;
  const PgsSizeSet *set = run.piece->sizeSet;
  // A one-dimensional set, or none, is graded from table 1 alone; a point without that table stays
  // ungraded and is no error.
  if (!set || !set->multi) {
    if (!a.has[1]) return true;
    GRuleRec **rule = makePgsGRule(run.piece, a.tables[1], 0);
    if (!rule) return false;
    disposeVertexGRules(v);
    v->gRule = rule;
    return true;
  }
  GRuleRec **r[2] = {nullptr, nullptr};
  for (int d = 0; d < 2; d++) {
    // Tables 1 and 2 serve dimensions 0 and 1. A missing one is replaced by a zero rule, as both
    // alternates must exist to be combined: a point with table 1 only grows in the first dimension
    // and stands still in the second.
    r[d] = a.has[1 + d] ? makePgsGRule(run.piece, a.tables[1 + d], d) : zeroDimGRule(run.piece, d);
    if (!r[d]) {
      disposeGRule(r[0]);
      return false;
    }
  }
  // The pattern is switched to alternate grading once, at its first point with two rules, and
  // before such rules are attached.
  if (!run.hasAlt) {
    enablePatAltGrading(run.pat);
    run.hasAlt = true;
  }
  // The old rules go only after both new ones exist, so a failure above leaves the vertex as it
  // was. The vertex then holds the two alternates, and recombineNodeSets has to leave a combined
  // rule in gRule, which is the success tested below.
  disposeVertexGRules(v);
  v->gRuleAlt1 = r[0];
  v->gRuleAlt2 = r[1];
  recombineNodeSets(v);
  return v->gRule != nullptr;
}

bool gradePiece(PieceRun &run) {
  PgsPiece *piece = run.piece;
  if (!piece->sizeSet) pgsWarn(piece, kPgsWarnNoSizeSet);
  else if (piece->sizeSet->sizes.size() > (size_t)kMaxSizes) pgsWarn(piece, kPgsWarnMaxSizes);
  // Grades the outline first and then the inner points. The first failure ends the work with a
  // warning, and the caller drops the whole piece.
  for (size_t s = 0; s < run.seg.size(); s++) {
    const std::vector<PgsPoint> &pts = piece->outline[s].points;
    for (size_t i = 0; i < pts.size(); i++) {
      if (!gradePoint(run, pts[i], run.seg[s][i])) {
        pgsWarn(piece, kPgsWarnGradingFailed);
        return false;
      }
      // The warnings below concern inner points of a segment; its two end points are graded
      // without them.
      if (i == 0 || i + 1 == pts.size()) continue;
      /* A point carries one class: a notch has no grade tables, an attribute point no notch. */
      if (pts[i].kind == kPgsPointNotch) pgsWarn(piece, kPgsWarnNotchNotGraded);
      else if (pts[i].kind == kPgsPointAttr && hasNonZeroGrading(run.seg[s][i])) pgsWarn(piece, kPgsWarnPointGraded);
      else if (pts[i].kind == kPgsPointDrill) pgsWarn(piece, kPgsWarnHeel);
    }
  }
  for (int slot = kPgsSpecialLines - 1; slot >= 0; slot--) {
    if (!piece->hasSpecial[slot]) continue;
    const std::vector<PgsPoint> &pts = piece->special[slot].points;
    for (size_t i = pts.size(); i-- > 0;) {
      // Entries can be nil or absent for inner points that have no vertex.
      if (i >= run.inner[slot].size() || !run.inner[slot][i]) continue;
      if (!gradePoint(run, pts[i], run.inner[slot][i])) {
        pgsWarn(piece, kPgsWarnGradingFailed);
        return false;
      }
    }
  }
  (*run.pat)->status |= kStatusGradedStale;
  return true;
}

/* The grain line: rotation from slot 1 (else slot 0), grading of the reference point. */
void setPgsGrain(PieceRun &run, long *verticalGrains) {
  PgsPiece *piece = run.piece;
  if (!piece->hasSpecial[0]) {
    pgsWarn(piece, kPgsWarnNoGrain);
  } else {
    const std::vector<PgsPoint> &g = piece->special[0].points;
    if (g.size() != 2) pgsWarn(piece, kPgsWarnGrainPoints);
    // The grading of the grain line's first point passes to the pattern's reference point. It is
    // copied here because makeInternals deletes the grain points afterwards.
    if (!run.inner[0].empty() && hasNonZeroGrading(run.inner[0][0])) {
      VertexRec *a = run.inner[0][0];
      VertexRec *b = run.inner[0].size() > 1 ? run.inner[0][1] : nullptr;
      // A grain line whose two ends grade differently is only warned about; the first end's rules
      // are used.
      if (!b || !b->gRule || !equalGRules(a->gRule, b->gRule)) pgsWarn(piece, kPgsWarnGrainGrading);
      VertexRec *ref = (*run.pat)->refPoint;
      if (ref) {
        disposeVertexGRules(ref);
        copyVertexGradeRules(a, ref);
      }
    }
  }
  const PgsLine *dir = nullptr;
  // Slot 1 is preferred for the direction, slot 0 stands in; with neither the rotation stays as it
  // was.
  if (piece->hasSpecial[1] && piece->special[1].points.size() >= 2) dir = &piece->special[1];
  else if (piece->hasSpecial[0] && piece->special[0].points.size() >= 2) dir = &piece->special[0];
  if (!dir) return;
  const PgsPoint &p0 = dir->points[0], &p1 = dir->points[1];
  const double dx = (double)p1.x - p0.x, dy = (double)p1.y - p0.y;
  const double len = sqrt(dx * dx + dy * dy);
  if (!(len > 0) || coincide(p0, p1)) {
    pgsWarn(piece, kPgsWarnGrainCoincident);
    return;
  }
  // The cosine and sine of the grain direction, y turned as in modelY. A line from (0, 0) to (0,
  // 100) gives cosine 0 and sine -1 and counts as vertical below; so does one drawn the other way,
  // with sine 1.
  const double a = ((double)p0.y - p1.y) / len, b = dx / len;
  (*run.pat)->rotCos = b;
  (*run.pat)->rotSin = a;
  // The driver compares this count with the pieces read to see whether all grain lines are
  // vertical.
  if (fabs(b) < 0.0001 && (fabs(a - 1) < 0.0001 || fabs(a + 1) < 0.0001)) ++*verticalGrains;
}

/* The text of a point as a document annotation on the pattern, its lower-left corner on the
   vertex. */
bool addPgsAnnotation(PieceRun &run, const std::string &text, VertexRec *at) {
  if (!gCurPatDoc) return false;
  // An empty text still gets a handle of one byte, while the length passed on stays 0.
  Handle h = NewHandle((Size)(text.empty() ? 1 : text.size()));
  if (allocFailed(h)) return false;
  memcpy(*h, text.data(), text.size());
  DocObjLists **lists = (*gCurPatDoc)->objLists;
  // makeAnnot's result is not used here; a changed head of the document's list shows that an
  // annotation was made and which one it is.
  AnnotRec *const before = lists ? (*lists)->annots : nullptr;
  makeAnnot(gCurPatDoc, (int32_t)text.size(), h, 0.0);
  DisposeHandle(h);
  AnnotRec *a = lists ? (*lists)->annots : nullptr;
  if (!a || a == before) return false;
  // Recorded before it is attached, so that dropPiece deletes it even if the attaching fails.
  run.annots.push_back(a);
  deselectAnnot(a, 1);
  // Shifts by the distance between the text box's left and bottom sides and the vertex, which puts
  // that corner on the vertex.
  offsetAnnot(a, makeDPt(at->pos.x - a->textRect.left, at->pos.y - a->textRect.bottom));
  return attachAnnotToPat(a, run.pat, 0) != 0;
}

void makeTexts(PieceRun &run) {
  PgsPiece *piece = run.piece;
  if (!piece->hasSpecial[7]) return;
  const std::vector<PgsPoint> &pts = piece->special[7].points;
  const std::vector<VertexRec *> &in = run.inner[7];
  // Points come in threes, and the first of a group carries the text. A group that does not start
  // with a text point is skipped with a warning and its points stay in the pattern.
  for (size_t i = 0; i < pts.size() && i < in.size(); i += 3) {
    if (pts[i].kind != kPgsPointText) {
      pgsWarn(piece, kPgsWarnNoText);
      continue;
    }
    if (in[i]->gRule) pgsWarn(piece, kPgsWarnTextGraded);
    // With 7 points the groups start at 0, 3 and 6; the last would need 9, so it is short. Its
    // text is still made, but only its first point is removed.
    const bool whole = i + 3 <= pts.size();
    if (!whole) pgsWarn(piece, kPgsWarnShortText);
    // The result is ignored on purpose of flow: a text that cannot be made does not fail the
    // piece.
    addPgsAnnotation(run, pts[i].text, in[i]);
    run.doomed.insert(in[i]);
    if (whole) {
      run.doomed.insert(in[i + 1]);
      run.doomed.insert(in[i + 2]);
    }
  }
}

bool makeInternalLines(PieceRun &run) {
  PgsPiece *piece = run.piece;
  if (!piece->hasSpecial[4]) return true;
  const std::vector<VertexRec *> &in = run.inner[4];
  // Two points make one line. A single point left at the end has no partner; it is deleted with a
  // beep and no line is made.
  for (size_t i = 0; i < in.size(); i += 2) {
    if (i + 1 >= in.size()) {
      SysBeep(1);
      run.doomed.insert(in[i]);
      break;
    }
    VertexRec *ring = ringThrough({in[i]->pos, in[i + 1]->pos});
    if (!ring) return false;
    // The grade rules move over to the new ring here, as the inner points they come from are
    // deleted in makeInternals.
    copyVertexGradeRules(in[i], ring);
    copyVertexGradeRules(in[i + 1], ring->next);
    // The ring has two vertices and an edge each way; tidyPattern later turns such a straight pair
    // into an open line.
    PatRec **line = addLinkedCopy(run.pat, ring, 0, kLinkOwned, 0);
    if (!line) return false;
    selectPat(line, 1);
    run.doomed.insert(in[i]);
    run.doomed.insert(in[i + 1]);
  }
  return true;
}

void makeInternals(PieceRun &run, long *verticalGrains, bool *ok) {
  PgsPiece *piece = run.piece;
  // The grain and text steps read the inner vertices, so they and makeInternalLines come before
  // the removal below. Points of slots 2 and 3 are not marked here and stay in the pattern.
  setPgsGrain(run, verticalGrains);
  makeTexts(run);
  /* The grain lines live on as the pattern's rotation and reference-point grading. */
  for (VertexRec *v : run.inner[0]) run.doomed.insert(v);
  for (VertexRec *v : run.inner[1]) run.doomed.insert(v);
  if (!makeInternalLines(run)) *ok = false;
  const int unknown[4] = {5, 6, 8, 9};
  for (int slot : unknown) {
    if (!piece->hasSpecial[slot]) continue;
    pgsWarn(piece, kPgsWarnUnknownInternal);
    for (VertexRec *v : run.inner[slot]) run.doomed.insert(v);
  }
  for (VertexRec *v : run.doomed) {
    // The reference point may itself be one of the deleted points; clearing it first keeps the
    // pattern from pointing to a freed vertex.
    if ((*run.pat)->refPoint == v) (*run.pat)->refPoint = nullptr;
    removePatPoint(v, run.pat);
  }
  // The slots keep their length, with nil for deleted points, so that indices still match the
  // file's points.
  for (auto &slot : run.inner)
    for (VertexRec *&v : slot)
      if (run.doomed.count(v)) v = nullptr;
  run.doomed.clear();
}

void applySeamWidths(PieceRun &run) {
  PatRec **pat = run.pat;
  (*pat)->status &= (uint8_t)~kStatusSeamStale;
  (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
  bool any = false, negative = false;
  for (size_t s = 0; s < run.seg.size(); s++) {
    // Widths are file millimetres and halve to model units: 10 becomes 5. A width of 0 leaves the
    // segment's edges unchanged.
    const double w = run.piece->outline[s].seam;
    if (w == 0) continue;
    // The first width that is not 0 decides the sign for the whole pattern.
    if (!any) negative = w < 0;
    any = true;
    for (VertexRec *v : run.seg[s])
      if (v->outEdge) v->outEdge->ringSeamWidth = w * 0.5;
  }
  // Without a width the stale flag stays cleared, so the last step of translatePgsPiece builds no
  // seam.
  if (!any) return;
  (*pat)->upkeep |= kUpkeepHasSeam;
  if (negative) (*pat)->upkeep |= kUpkeepNegSeam;
  (*pat)->status |= kStatusSeamStale;
  (*pat)->upkeep |= kUpkeepEdited;
}

void applyCorners(PieceRun &run) {
  for (size_t s = 0; s < run.seg.size(); s++) {
    const std::vector<PgsPoint> &pts = run.piece->outline[s].points;
    for (size_t i = 0; i < pts.size(); i++) {
      const PgsPoint &p = pts[i];
      if (p.kind != kPgsPointDrill) continue;
      const PgsDrill &d = p.drill;
      // All three at 0 describe a plain corner, so the vertex keeps its settings.
      if (d.firstType == 0 && d.cornerType == 0 && d.subType == 0) continue;
      VertexRec *v = run.seg[s][i];
      int type = -1;
      // Most corner types are accepted with one sub type only: 2 with sub type 1 becomes 3, while
      // 2 with another one stays -1. Types 5 and 6 take whatever sub type comes.
      switch (d.cornerType) {
        case 0: type = d.subType == 0 ? 0 : -1; break;
        case 1: type = d.subType == 0 ? 4 : -1; break;
        case 2: type = d.subType == 1 ? 3 : -1; break;
        case 3: type = d.subType == 2 ? 6 : -1; break;
        case 4: type = d.subType == 3 ? 5 : -1; break;
        case 5: type = 7; break;
        case 6: type = 0; break;
        case 7: type = d.subType == 6 ? 2 : -1; break;
        default: break;
      }
      // An unknown combination warns and leaves the vertex's corner type as it was; a direction
      // given by first type 2 is still applied below.
      if (type < 0) pgsWarn(run.piece, kPgsWarnSeamCorner);
      else v->cornerType = type;
      if (type == 7) v->cornerParam1 = modelX(d.cornerValue);
      if (d.firstType != 2) continue;
      const float u = (float)(d.u * 0.1f), w = (float)(d.v * 0.1f);
      // The length of the direction after scaling by 0.1: u = 30 and v = 40 become 3 and 4, so the
      // length is 5.
      v->cornerLength = sqrt((double)u * u + (double)w * w);
      v->cornerMode = 2;
      const int32_t ct = v->cornerType;
      // For types 3 to 6 the side follows from the type; for the others it is worked out from the
      // direction and the adjoining edge.
      if (ct == 6 || ct == 4) {
        v->cornerSide = 2;
        continue;
      }
      if (ct == 5 || ct == 3) {
        v->cornerSide = 1;
        continue;
      }
      if (pts.size() < 2) continue;
      const bool first = i == 0;
      // The first point has no predecessor in its segment, so its edge is measured to the second
      // point; other points use the one before.
      VertexRec *nb = run.seg[s][first ? 1 : i - 1];
      const double lx = v->pos.x - nb->pos.x, ly = v->pos.y - nb->pos.y;
      const double ll = sqrt(lx * lx + ly * ly);
      // Either length being 0 would make the division below meaningless, so the side is left
      // alone.
      if (!(ll > 0) || !(v->cornerLength > 0)) continue;
      const double c = (u * lx + w * ly) / (ll * v->cornerLength);
      // c is a cosine, and 0.7071 that of 45 degrees: the direction runs along the edge, either
      // way, when it is within 45 degrees of it. A first point gives side 1 when along and 2 when
      // not, other points the reverse.
      const bool along = c <= -0.7071 || c >= 0.7071;
      v->cornerSide = (first && along) || (!first && !along) ? 1 : 2;
    }
  }
}

// Where two segments meet, the file has two points and may describe the corner on just one. Both
// vertices are given the same corner here, so that the merge in cleanOutline can drop either of
// them without losing it.
void joinSegments(PieceRun &run) {
  const size_t n = run.seg.size();
  for (size_t s = 0; s < n; s++) {
    const size_t t = (s + 1) % n;
    if (run.seg[s].empty() || run.seg[t].empty()) continue;
    const PgsPoint &ep = run.piece->outline[s].points.back();
    const PgsPoint &sp = run.piece->outline[t].points.front();
    if (ep.kind != kPgsPointDrill && sp.kind != kPgsPointDrill) continue;
    VertexRec *e = run.seg[s].back(), *b = run.seg[t].front();
    // e and b are one vertex when the outline is a single point; ends 0.5 model units or more
    // apart are a gap and not a shared corner.
    if (e == b || distSq(e->pos, b->pos) >= kNearSq) continue;
    /* Only this pairing of sides is reset; the opposite one is copied as it stands. */
    if (e->cornerSide == 2 && b->cornerSide == 1) e->cornerSide = b->cornerSide = 0;
    // The side that has a corner type or mode wins over one that has none: if e has type 0 and b
    // type 4, b is copied to e. When both have one, e wins.
    if ((e->cornerType == 0 && b->cornerType != 0) || (e->cornerMode == 0 && b->cornerMode != 0))
      copyVertexAttrs(b, e);
    else
      copyVertexAttrs(e, b);
  }
}

/* b (a's successor) leaves the ring: a takes over its outgoing edge and whatever of its
   notch, grade rules and marks a lacks. With takePosition a takes b's place instead: its
   position, corner, grade rules, notch and selection (a is the one the walk removes, b's
   object goes, the edges before a and after b stay). */
VertexRec *mergeSegmentJoin(PieceRun &run, VertexRec *a, VertexRec *b, bool takePosition) {
  // Both must be neighbours, and a ring of two is refused because it would shrink to a single
  // vertex.
  if (a->next != b || b->next == a) return nullptr;
  if (takePosition) {
    a->pos = b->pos;
    copyVertexAttrs(b, a);
    if (b->gRule) {
      disposeVertexGRules(a);
      moveVertexGRules(b, a);
    }
    // The direction is copied by value, since b is disposed below; its stale mark goes along so
    // that it is still recomputed later if need be.
    if (b->kind == kVertexCurve && b->dirPoint && a->kind == kVertexCurve && a->dirPoint) {
      *a->dirPoint = *b->dirPoint;
      a->flags = (uint16_t)((a->flags & ~kVFlagDirStale) | (b->flags & kVFlagDirStale));
    }
    a->flags = (uint16_t)((a->flags & ~kVFlagSel1) | (b->flags & kVFlagSel1));
  }
  // Here the notch record itself changes owner. b's pointer is cleared so that a is left as the
  // one holder when b goes.
  if (a->kind != kVertexCurve && b->kind == kVertexCurve && b->dirPoint) {
    a->kind = kVertexCurve;
    if (a->dirPoint) DisposePtr((Ptr)a->dirPoint);
    a->dirPoint = b->dirPoint;
    b->dirPoint = nullptr;
    a->flags |= (uint16_t)(b->flags & kVFlagDirStale);
  }
  if (!a->gRule && b->gRule) moveVertexGRules(b, a);
  a->flags2 |= (uint16_t)(b->flags2 & kVFlag2MirrorEnd);
  // Remembered first, because collapsing gives a another outgoing edge and this one would be out
  // of reach for disposal.
  EdgeRec *gone = a->outEdge;
  if (!collapseEdge(a, b)) return nullptr;
  // With takePosition a now stands where the part began and replaces b as its start. Otherwise the
  // entry just goes, as b is about to be freed.
  if (run.partStarts.erase(b) && takePosition) run.partStarts.insert(a);
  // The pattern must not keep a pointer to the vertex that goes.
  if ((*run.pat)->outline == b) (*run.pat)->outline = a;
  disposeEdge(gone);
  disposeVertex(b);
  return a;
}

bool cleanOutline(PieceRun &run) {
  PatRec **pat = run.pat;
  /* Only the curve runs stay selected: they become spline edges. */
  for (VertexRec *v : ringOf((*pat)->outline)) v->flags &= (uint16_t)~kVFlagSel1;
  // Inner points of a segment other than notches are the run of a curve. Segment ends and notches
  // stay unselected, so they break the runs.
  for (size_t s = 0; s < run.seg.size(); s++) {
    const std::vector<PgsPoint> &pts = run.piece->outline[s].points;
    for (size_t i = 1; i + 1 < pts.size(); i++)
      if (pts[i].kind != kPgsPointNotch) addNodeFlags(run.seg[s][i], kVFlagSel1);
  }
  std::vector<VertexRec *> walk = ringOf((*pat)->outline);
  // The walk is a snapshot that still names merged vertices; this set keeps the loop from touching
  // them after they are freed.
  std::set<VertexRec *> gone;
  for (VertexRec *v : walk) {
    if (gone.count(v)) continue;
    // Merging stops at three vertices, so that the outline keeps an area.
    if (ringOf((*pat)->outline).size() <= 3) break;
    // A vertex too close to its predecessor goes, and the predecessor keeps its own data. The
    // other case is a segment's end before the next one's start: the walked vertex takes over the
    // start's place and data, unless the following vertex is selected as part of a curve.
    if (distSq(v->pos, v->prev->pos) < kNearSq) {
      VertexRec *b = v;
      if (mergeSegmentJoin(run, v->prev, b, false)) gone.insert(b);
    } else if (distSq(v->pos, v->next->pos) < kNearSq && !(v->next->flags & kVFlagSel1)) {
      VertexRec *b = v->next;
      if (mergeSegmentJoin(run, v, b, true)) gone.insert(b);
    }
  }
  // The conversion can hand back another first vertex, which must become the outline; nil fails
  // the piece.
  VertexRec *first = selVerticesToCurvePoints((*pat)->outline, 0);
  if (!first) return false;
  (*pat)->outline = first;
  return true;
}

/* Cuts the outline into parts at its gaps and rejoins them into chains: the first closed
   chain stays the outline, every other one becomes a linked cut-out. */
bool splitPgsOutline(PieceRun &run) {
  PatRec **pat = run.pat;
  std::vector<VertexRec *> ring = ringOf((*pat)->outline);
  // The ring's first vertex opens a part even without a gap, so no gaps or one part means nothing
  // to split.
  std::vector<size_t> startAt;
  for (size_t i = 0; i < ring.size(); i++)
    if (i == 0 || run.partStarts.count(ring[i])) startAt.push_back(i);
  // More than 100 parts fail the piece.
  if (startAt.size() > 100) return false;
  if (startAt.size() <= 1) return true;
  const size_t np = startAt.size();
  std::vector<VertexRec *> pStart(np), pEnd(np);
  // A part ends just before the next one starts: with starts at 0, 4 and 9 in a ring of 12, the
  // ends are at 3, 8 and 11.
  for (size_t p = 0; p < np; p++) {
    pStart[p] = ring[startAt[p]];
    pEnd[p] = ring[(p + 1 < np ? startAt[p + 1] : ring.size()) - 1];
  }
  /* Chains as lists of parts. */
  std::vector<std::vector<size_t>> chains(np);
  std::vector<size_t> chainOf(np);
  std::vector<uint8_t> closed(np, 0), alive(np, 1);
  // Each part begins as a chain of its own, under its own number. Later parts are added at the
  // back, so a living chain's number is also that of its first part.
  for (size_t p = 0; p < np; p++) {
    chains[p] = {p};
    chainOf[p] = p;
  }
  for (size_t j = 0; j < np; j++)
    for (size_t i = 0; i < np; i++) {
      // Part j is followed by part i when j's end lies within 0.5 model units of i's start; i = j
      // is tried too and closes a part on itself.
      if (distSq(pEnd[j]->pos, pStart[i]->pos) >= kNearSq) continue;
      const size_t cj = chainOf[j], ci = chainOf[i];
      // A join is possible only from the last part of one chain to the first part of another, both
      // still open. A further match at a point already used, such as three parts meeting in one
      // spot, is warned about and left out.
      if (chains[cj].back() != j || chains[ci].front() != i || closed[cj] || closed[ci]) {
        pgsWarn(run.piece, kPgsWarnEdgeIgnored);
        continue;
      }
      // The end has met the start of its own chain, so the ring is complete.
      if (cj == ci) {
        closed[cj] = 1;
        continue;
      }
      for (size_t q : chains[ci]) {
        chains[cj].push_back(q);
        chainOf[q] = cj;
      }
      chains[ci].clear();
      alive[ci] = 0;
    }
  std::vector<size_t> order;
  // The chain with the outline's first part comes first, which makes it the outline when no chain
  // is closed.
  if (alive[chainOf[0]]) order.push_back(chainOf[0]);
  for (size_t c = 0; c < np; c++)
    if (alive[c] && c != chainOf[0]) order.push_back(c);
  /* joinPgsPartEnds: each part's end runs by its old gap edge, made straight, to the next
     part's start of its chain. */
  for (size_t c : order) {
    const std::vector<size_t> &ch = chains[c];
    for (size_t k = 0; k < ch.size(); k++) {
      // For a chain of parts 0 and 2, the end of 0 runs to the start of 2 and the end of 2 back to
      // the start of 0. Each end brings its own outgoing edge, so no edge is made or left over.
      VertexRec *e = pEnd[ch[k]], *s = pStart[ch[(k + 1) % ch.size()]];
      EdgeRec *edge = e->outEdge;
      disposeEdgeCurve(edge);
      edge->curveType = kCurveLine;
      edge->edgeFlags &= (uint8_t)~kEdgeGap;
      joinByEdge(e, s, edge);
    }
    // The edges' own links still describe the old ring, and are rebuilt once the vertices are
    // joined.
    relinkEdges(pStart[ch[0]]);
  }
  /* A chain of one part whose points all ran together (a damaged or stray part, merged into a
     single vertex) rings that vertex alone: no outline, and no cut-out either. It goes; when
     nothing else is left the piece fails, its outline the lone vertex for the failure to free. */
  std::vector<size_t> rings;
  for (size_t c : order)
    if (pStart[chains[c][0]]->next != pStart[chains[c][0]]) rings.push_back(c);
  if (rings.empty()) {
    (*pat)->outline = pStart[chains[order[0]][0]];
    for (size_t c : order)
      if (c != order[0]) disposeBound(pStart[chains[c][0]]);
    return false;
  }
  for (size_t c : order)
    if (pStart[chains[c][0]]->next == pStart[chains[c][0]]) disposeBound(pStart[chains[c][0]]);
  order = rings;
  if (order.size() == 1) {
    (*pat)->outline = pStart[chains[order[0]][0]];
    return true;
  }
  size_t keep = order[0];
  for (size_t c : order)
    if (closed[c]) {
      keep = c;
      break;
    }
  (*pat)->outline = pStart[chains[keep][0]];
  // The outline may now begin in another part than before, so its owner is set again before the
  // cut-outs are made.
  setBoundOwner((*pat)->outline, pat);
  bool ok = true;
  for (size_t c : order) {
    if (c == keep) continue;
    VertexRec *first = pStart[chains[c][0]];
    // After a failure the remaining chains are no longer reachable from the pattern, so they are
    // freed here; the pattern itself goes with dropPiece.
    if (!ok) {
      disposeBound(first);
      continue;
    }
    PatRec **cut = addLinkedCopy(pat, first, closed[c], kLinkOwned, 0);
    if (!cut) {
      ok = false;
      continue;
    }
    selectPat(cut, 1);
    if (!assureCcwise(cut)) pgsWarn(run.piece, kPgsWarnCwise);
    (*cut)->seamMode |= kSeamAltCopyColour;
  }
  return ok;
}

void setPgsMirrorLine(PieceRun &run) {
  PatRec **pat = run.pat;
  if (!run.piece->header.symmetry) return;
  VertexRec *a = nullptr;
  for (VertexRec *v : ringOf((*pat)->outline))
    if (v->flags2 & kVFlag2MirrorEnd) {
      a = v;
      break;
    }
  // The fold can lie across the ring's start: with the first and last vertices marked, the search
  // finds the first one, and stepping back makes the last one the start of the edge.
  if (a && (a->prev->flags2 & kVFlag2MirrorEnd)) a = a->prev;
  if (a && (a->next->flags2 & kVFlag2MirrorEnd) && a->outEdge && a->outEdge->curveType == kCurveLine) {
    // The marks are taken off before the edge becomes the mirror line; if that is refused, the
    // code below clears the rest as well.
    a->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    a->next->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    if (setMirrorLineEdge(a->outEdge)) return;
  }
  /* No straight line between two marks: none of them may pass for a fold. */
  clearMirrorMarks(pat);
}

int refreshNode(VertexRec *v) {
  // Notches given without a direction were marked stale when they were made. Their direction is
  // worked out from the incoming edge, so this has to wait until merging and splitting have
  // settled the edges.
  if (v->kind == kVertexCurve && v->dirPoint && (v->flags & kVFlagDirStale) && v->inEdge)
    setDefaultNotchDir(v, v->inEdge);
  return 1;
}

/* Linked lines whose closed outline has two vertices: two straight edges are one line drawn
   there and back, so the outline is opened; one straight edge and one curve get a vertex in the
   straight edge's middle, so that the two edges do not share both ends. */
void fixTwoPointLinks(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    VertexRec *v = (*copy)->outline;
    // Passes over copies without an outline, with one vertex, with more than two vertices, or
    // already open.
    if (!v || v->next == v || v->next->next != v || ((*copy)->attrs & kAttrOpen)) continue;
    const bool s1 = v->outEdge->curveType == kCurveLine, s2 = v->next->outEdge->curveType == kCurveLine;
    if (s1 && s2) {
      (*copy)->attrs |= kAttrOpen;
      // The edge from the second vertex back to the first becomes a gap, which leaves one edge of
      // the pair as the line.
      v->inEdge->edgeFlags |= kEdgeGap;
    } else if (s1 != s2) {
      EdgeRec *e = s1 ? v->outEdge : v->next->outEdge;
      const DPoint mid = makeDPt((e->start->pos.x + e->end->pos.x) / 2, (e->start->pos.y + e->end->pos.y) / 2);
      addVertexOnEdge(mid, e, kVertexCorner, 0.25, 0);
    }
  }
}

void tidyPattern(PieceRun &run) {
  PatRec **pat = run.pat;
  // Runs after the split, which works with the ends of the parts; a nil result leaves the outline
  // as it is.
  VertexRec *first = removeCoincidentVerticesTol((*pat)->outline, kNearSq);
  if (first) (*pat)->outline = first;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    /* Cut-outs keep the duplicate vertex where their chain closed. */
    if ((*copy)->outline && !((*copy)->attrs & kAttrOpen)) {
      VertexRec *f = removeCoincidentVerticesTol((*copy)->outline, kNearSq);
      if (f) (*copy)->outline = f;
    }
  }
  fixTwoPointLinks(pat);
  // The last step here, because removing vertices above and adding one in fixTwoPointLinks changes
  // the edges that notch directions depend on.
  forEachPatNode(pat, 0, refreshNode);
}

/* A date text into platform seconds: the platform's date and time parsing, else six numbers
   separated by runs of "-" and ".". */
bool pgsDateSeconds(const std::string &text, uint32_t *secs) {
  // A text without a blank is taken whole as the date. The time is then empty, and the platform's
  // parser is passed over for the six numbers.
  const size_t blank = text.find(' ');
  const std::string date = text.substr(0, blank);
  const std::string time = blank == std::string::npos ? "" : text.substr(blank + 1);
  if (!time.empty() && tbParseDateTime(date.c_str(), time.c_str(), secs)) return true;
  long nums[6];
  int n = 0;
  size_t i = 0;
  while (i < text.size() && n < 6) {
    while (i < text.size() && (text[i] == '-' || text[i] == '.')) i++;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != '-' && text[j] != '.') j++;
    // The numbers are year, month, day, hour, minute and second, so Y-M-D-h.m.s gives all six. A
    // blank does not separate: in Y-M-D h.m.s the day and hour are one piece, which leaves five
    // numbers and fails.
    nums[n++] = (int16_t)atol(text.substr(i, j - i).c_str());
    i = j;
  }
  if (n < 6) return false;
  DateTimeRec d = {};
  d.year = (int16_t)nums[0];
  d.month = (int16_t)nums[1];
  d.day = (int16_t)nums[2];
  d.hour = (int16_t)nums[3];
  d.minute = (int16_t)nums[4];
  d.second = (int16_t)nums[5];
  DateToSeconds(&d, secs);
  return true;
}

void applyDates(PieceRun &run) {
  const std::vector<std::string> &f = run.piece->attrs;
  // Field 3 is the creation time and field 4 the modification time. A missing field is passed over
  // silently, an unreadable one with a warning; both leave the pattern's time as it was.
  for (size_t k = 3; k <= 4; k++) {
    if (f.size() <= k) continue;
    uint32_t secs = 0;
    if (!pgsDateSeconds(f[k], &secs)) {
      pgsWarn(run.piece, kPgsWarnDate);
      continue;
    }
    if (k == 3) (*run.pat)->createTime = secs;
    else (*run.pat)->modTime = secs;
  }
}

/* Everything the piece made leaves the document. */
void dropPiece(PieceRun &run, PatRec **firstBefore) {
  // The annotations are detached while the pattern still exists, and before it is disposed below.
  for (AnnotRec *a : run.annots) {
    if (run.pat) detachAnnotFromPat(a, run.pat);
    deleteAnnot(a);
  }
  // New patterns stand at the front of the document's list, so removing from the front until the
  // old first one is reached takes this piece's patterns and spares those of earlier pieces.
  // Unlinking comes before disposal, since next is read from the pattern.
  while (gCurPatDoc && (*gCurPatDoc)->firstPat && (*gCurPatDoc)->firstPat != firstBefore) {
    PatRec **p = (*gCurPatDoc)->firstPat;
    (*gCurPatDoc)->firstPat = (*p)->next;
    disposePat(p);
  }
}

}  // namespace

int translatePgsPiece(PgsPiece *piece, const std::string &fileName, long number, long *verticalGrains) {
  if (!gCurPatDoc || !piece) return 0;
  (void)number;
  PieceRun run;
  run.piece = piece;
  // Taken before anything is made; it marks how far dropPiece may clear the list.
  PatRec **const firstBefore = (*gCurPatDoc)->firstPat;
  auto fail = [&]() {
    dropPiece(run, firstBefore);
    return 0;
  };
  /* A point far outside any cutting table is damage, not a piece. */
  auto sane = [](const PgsLine &l) {
    for (const PgsPoint &p : l.points)
      if (fabs(p.x) > kMaxCoordMm || fabs(p.y) > kMaxCoordMm) return false;
    return true;
  };
  // Both checks come before the first allocation, so a plain return is enough here; once the
  // pattern exists, failures go through fail.
  for (const PgsLine &l : piece->outline)
    if (!sane(l)) return 0;
  for (int slot = 0; slot < kPgsSpecialLines; slot++)
    if (piece->hasSpecial[slot] && !sane(piece->special[slot])) return 0;
  /* 1. Outline. */
  std::vector<DPoint> pts;
  for (const PgsLine &l : piece->outline)
    for (const PgsPoint &p : l.points) pts.push_back(modelPt(p));
  if (pts.empty()) return 0;
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  if (allocFailed(h)) return 0;
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  const int made = makePatFromPoints(gCurPatDoc, (long)pts.size(), h, 0);
  DisposeHandle(h);
  if (!made) return 0;
  // The new pattern is found at the head of the document's list, which the rest of this function
  // relies on.
  run.pat = (*gCurPatDoc)->firstPat;
  PatRec **pat = run.pat;
  selectPat(pat, 1);
  /* 2. Links and gaps. */
  VertexRec *v = (*pat)->outline;
  const size_t nseg = piece->outline.size();
  run.seg.resize(nseg);
  run.afterGap.assign(nseg, 0);
  const PgsPoint *prevLast = nullptr;
  // Walks the file's points and the new ring side by side, which ties each point to its vertex for
  // all later steps. It also compares each segment's start with the last end seen, skipping empty
  // segments.
  for (size_t s = 0; s < nseg; s++) {
    const std::vector<PgsPoint> &sp = piece->outline[s].points;
    if (!sp.empty()) {
      if (prevLast && !coincide(*prevLast, sp.front())) run.afterGap[s] = 1;
      prevLast = &sp.back();
    }
    for (size_t i = 0; i < sp.size(); i++) {
      // The ring came round before the points ran out; with the test after the loop this makes
      // sure that 12 points have exactly 12 vertices.
      if (!v || (s + i > 0 && v == (*pat)->outline)) {
        pgsWarn(piece, kPgsWarnOutOfSync);
        return fail();
      }
      run.seg[s].push_back(v);
      v = v->next;
    }
    if (run.afterGap[s] && !run.seg[s].empty()) run.partStarts.insert(run.seg[s].front());
  }
  if (v != (*pat)->outline) {
    pgsWarn(piece, kPgsWarnOutOfSync);
    return fail();
  }
  if (piece->header.symmetry) {
    bool found = false;
    for (size_t s = 0; s < nseg; s++) {
      const std::string &name = piece->outline[s].name;
      // The mirror segment is known by its name: the first byte 0xA6 and both words. Its end
      // vertices carry the mark through the merges until setPgsMirrorLine looks for it.
      if (run.seg[s].empty() || name.empty() || (uint8_t)name[0] != 0xA6 ||
          name.find("SIMETRICA") == std::string::npos || name.find("CADENA") == std::string::npos)
        continue;
      run.seg[s].front()->flags2 |= kVFlag2MirrorEnd;
      run.seg[s].back()->flags2 |= kVFlag2MirrorEnd;
      found = true;
    }
    if (!found) pgsWarn(piece, kPgsWarnNoMirror);
  }
  /* 3. Notches. */
  for (size_t s = 0; s < nseg; s++) {
    const std::vector<PgsPoint> &sp = piece->outline[s].points;
    for (size_t i = 0; i < sp.size(); i++) {
      const PgsPoint &p = sp[i];
      if (p.kind != kPgsPointNotch || p.notch.type == 0) continue;
      // A type 1 notch has no direction of its own. When the point on the same spot is a notch of
      // type 2 or above, that one is used and this vertex stays plain.
      if (p.notch.type == 1) {
        const PgsPoint *twin = twinOf(run, s, i);
        if (twin && twin->kind == kPgsPointNotch && twin->notch.type >= 2) continue;
      }
      VertexRec *w = run.seg[s][i];
      if (!makeNotchVertex(w, 0) || !w->dirPoint) return fail();
      // The zero direction is a placeholder and marked stale, for refreshNode to replace. Other
      // types store a point, not an offset: a vertex at (50, -20) with the values 10 and 0 points
      // to (55, -20).
      if (p.notch.type == 1) {
        *w->dirPoint = makeDPt(0, 0);
        w->flags |= kVFlagDirStale;
      } else {
        *w->dirPoint = makeDPt(w->pos.x + modelX(p.notch.v[0]), w->pos.y + modelY(p.notch.v[1]));
      }
    }
  }
  /* 4. Inner points. */
  for (int slot = 0; slot < kPgsSpecialLines; slot++) {
    if (!piece->hasSpecial[slot]) continue;
    for (const PgsPoint &p : piece->special[slot].points) {
      const DPoint at = modelPt(p);
      VertexRec *in = tryAddPatPoint(at.x, at.y, pat);
      if (!in) return fail();
      addNodeFlags(in, kVFlagSel1);
      // One entry per file point and in file order, which the grading and the text groups rely on.
      run.inner[slot].push_back(in);
    }
  }
  /* 5. Grading. */
  if (!gradePiece(run)) return fail();
  /* 6. Internals. */
  bool ok = true;
  makeInternals(run, verticalGrains, &ok);
  if (!ok) return fail();
  /* 7 to 9. Seam widths, corners, segment joins. */
  applySeamWidths(run);
  applyCorners(run);
  joinSegments(run);
  // Steps 10 to 15 edit the outline and may change these flags; they are kept here and put back
  // before the seam is built.
  uint8_t stale = 0, edited = 0;
  getPatSeamFlags(pat, &stale, &edited);
  /* 10 and 11. Clean-up and split. */
  if (!cleanOutline(run)) return fail();
  if (!splitPgsOutline(run)) return fail();
  /* 12 and 13. Mirror line and tidying. */
  setPgsMirrorLine(run);
  // Follows the mirror line step, which needs the marks on the vertices as the split left them.
  tidyPattern(run);
  /* 14 and 15. Name and dates. */
  if (!piece->streamName.empty()) setPatName(pat, piece->streamName.c_str());
  else if (!piece->header.name.empty()) setPatName(pat, piece->header.name.c_str());
  applyDates(run);
  /* 16. Seam and orientation. */
  setPatSeamFlags(pat, stale, edited);
  // Set by applySeamWidths when a segment had a width. A seam that cannot be built is logged, and
  // the piece still counts as made.
  if ((*pat)->status & kStatusSeamStale) {
    /* 0 is a pattern without a seam; only a failed build (below 0) is logged. */
    if (applyPatSeam(pat, 1) < 0) logPgsPieceError(*piece, fileName, "  :  Seam could not be added!");
  }
  if (!assureCcwise(pat)) pgsWarn(piece, kPgsWarnCwise);
  updatePatAfterEdit(pat);
  calcPatGrainLine(gCurPatDoc, pat);
  return 1;
}

/* ---------------------------------------------------------------- the driver */

namespace {

// A model import is titled by the garment's style name when there is one. Otherwise the path and
// the ending go, so /a/SHIRT.EXP gives SHIRT.
std::string importTitle(const std::string &fileName, int modelImport) {
  if (modelImport && gCurGarment && (*gCurGarment)->styleName && (*gCurGarment)->styleName[0])
    return (*gCurGarment)->styleName;
  std::string t = fileName;
  const size_t slash = t.rfind('/');
  if (slash != std::string::npos) t.erase(0, slash + 1);
  // Both known endings have four characters, so a recognised name is long enough for this.
  if (pgsFileKind(t) >= 0) t.erase(t.size() - 4);
  return t;
}

void titleImportWindow(const std::string &title) {
  if (title.empty() || !gCurPatWindow || !gCurPatDoc) return;
  Str255 p;
  CopyCStringToPascal((title + ".PAT").substr(0, 255).c_str(), p);
  // The menu entry is taken out under the old title and put back under the new one, so the two
  // cannot differ.
  removeWindowMenuItem(gCurPatWindow);
  SetWTitle(gCurPatWindow, p);
  addPWindowMenuItem(gCurPatWindow);
  setFileInfoName(&(*gCurPatDoc)->fileInfo, p);
}

}  // namespace

long translatePgsPieces(const std::string &fileName, int modelImport) {
  // -1 means that no document could be opened; otherwise the result is the number of patterns
  // made, and 0 after a termination request.
  if (!newUntitledPWindow() || !gCurPatDoc) return -1;
  (*gCurPatDoc)->grainDir = kGrainHorizontal;
  titleImportWindow(importTitle(fileName, modelImport));
  long read = 0, failed = 0, made = 0, vertical = 0;
  for (;;) {
    /* A termination request ends the import between two pieces; nothing of it is kept. */
    if (tbTerminationRequested()) return 0;
    int done = 0;
    std::unique_ptr<PgsPiece> piece = readPgsPiece(&done);
    // Nil without done is a damaged piece: it counts as failed and the loop goes on. Nil with done
    // ends the loop and is not counted.
    if (!piece) {
      if (done) break;
      failed++;
      continue;
    }
    read++;
    if (translatePgsPiece(piece.get(), fileName, piece->number, &vertical)) made++;
    else failed++;
    // After a memory failure no further piece is read; those already made stay and are counted.
    if (gMemFailed) break;
  }
  // The rotations are reset when all pieces read had a vertical grain: 5 of 5 resets them, 4 of 5
  // leaves all as they are.
  if (read > 0 && vertical == read) resetPatRotations();
  if (failed) pgsMessage(std::to_string(failed) + " pattern(s) could not be interpreted!", false);
  reportMemFailure(1);
  return made;
}

/* ---------------------------------------------------------------- the garment */

void setupPgsGarment(const PgsModel &model, const std::string &fileName) {
  // Needs a current garment and at least one pattern, because the garment's sizes are taken from
  // the patterns.
  if (!gCurPatDoc || !gCurGarment || !(*gCurPatDoc)->firstPat) return;
  setGarmentSizesFromPats();
  gStopAddingPats = 0;
  std::vector<size_t> order(model.lines.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  // Sorts line indices by field 1 as a number, so 9 comes before 10. Lines with equal or missing
  // numbers keep their order, and the index still names the model's own line in the log.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return fieldNumber(model.lines[a], 1) < fieldNumber(model.lines[b], 1);
  });
  int32_t k = 0;
  for (size_t li : order) {
    const std::vector<std::string> &line = model.lines[li];
    const std::string name = pgsPieceLineName(line);
    // The lookup goes by the stream name that translatePgsPiece gave the pattern, so it must come
    // before the renaming below. A line without a match is logged and passed over.
    PatRec **pat = name.empty() ? nullptr : findPatByName(name.c_str(), gCurPatDoc);
    if (!pat) {
      logPgsGarmentError(model, (long)li, fileName, ": Set garment info: can't find pattern in file.");
      continue;
    }
    int32_t reason = 0;
    // A pattern whose sizes differ from the garment's is warned about and not added.
    if (!patSizesMatchCurrent(pat, &reason)) {
      pgsWarn(nullptr, kPgsWarnGarmentSizes);
      continue;
    }
    if (gStripStylePrefix && !model.streamName.empty())
      updatePatName(pat, model.streamName.c_str(), gStripPrefixSeparator);
    const int32_t before = (*gCurGarment)->articleCount;
    // The count is compared as well, since a quantity may only be set for an article that was
    // really added; k, too, advances only then.
    if (!addPatToGarment(pat) || (*gCurGarment)->articleCount == before) continue;
    ArticleRec **article = getArticleFromIndex(k++, gCurGarment);
    if (!article) continue;
    // Quantities that are refused raise a warning, while the article stays in the garment.
    if (!setArticleQuantities(article, (int32_t)fieldNumber(line, 4), (int32_t)fieldNumber(line, 6),
                              (int32_t)fieldNumber(line, 3), (int32_t)fieldNumber(line, 5)))
      pgsWarn(nullptr, kPgsWarnQuantities);
  }
  // A garment that has no file name yet is left unsaved in memory.
  if ((*gCurGarment)->fileInfo.name[0]) saveGarmentFile();
}
