/*
 * gerberpiece.cpp: Gerber piece objects into patterns (see gerberpiece.h).
 *
 * Sections: settings and small helpers; outline; seam segments and corners; internals and the
 * grain line; grading; mirror line; alignment on reference points; the whole piece.
 */
#include "design/exchange/gerberpiece.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberfile.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/nodexform.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "output/draw/edgedraw.h"
#include "patmodel/current.h"
#include "patmodel/gradedseam.h"
#include "patmodel/gradeops.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/innerpts.h"
#include "patmodel/grainline.h"
#include "patmodel/mirrorline.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizename.h"
#include "patmodel/splineruns.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "storage/commands/orientation.h"

// Builds a pattern of the current document from one piece record. importGerberPiece reads the
// record and passes it to pieceToPattern, which runs the steps in a fixed order: outline with seam
// widths, internals, grading, mirror line, alignment, then the seam itself and the time stamps.
// The steps pass results on through marks on the vertices (grade id, reference point, mirror end)
// and through the pattern's list of linked lines, so a step moved ahead of its supplier finds
// nothing to work on. gGerberSettings steers which internals and curve points are kept, and
// gGerberWarnings collects troubles that do not stop the import.
GerberPieceSettings gGerberSettings = {0, 0, 1, "C,H", "", 1, 0};

namespace {

// In model units. One raw file unit is 5/3937, about 0.00127, so two file coordinates pass as one
// here only when their raw values are equal.
constexpr double kSameCoord = 0.0001;   /* two coordinates that are one */
// The root is about 0.032 model units, or roughly 25 raw file units, which leaves room for small
// shifts of a vertex while the outline was built.
constexpr double kOnPointSq = 0.001;    /* a vertex on a file point (squared distance) */
constexpr double kNearEdgePixelsSq = 36.0;

/* The vertices of a ring in order, taken before the caller changes any of them. */
std::vector<VertexRec *> ringSnapshot(VertexRec *first) {
  std::vector<VertexRec *> all;
  for (VertexRec *v = first; v; v = v->next) {
    all.push_back(v);
    // A null next ends an open chain and a return to first ends a closed ring. The cap stops the
    // walk on a ring that never comes back to first.
    if (v->next == first || all.size() >= 10000000) break;
  }
  return all;
}

// f sees the vertices that existed at the start, so vertices it inserts are not visited. It must
// not dispose a vertex that is still to come, because the snapshot holds plain pointers.
template <typename F>
void forRing(VertexRec *first, F f) {
  for (VertexRec *v : ringSnapshot(first)) f(v);
}

DPoint modelPt(const GerberPoint &p) { return makeDPt(gerberToModel(p.x), gerberToModel(p.y)); }

// The comma separates letters in the lists and is no letter itself. Zero is refused because strchr
// would find the terminator and report a match.
bool letterIn(const char *list, char letter) {
  return letter != ',' && letter != 0 && list && strchr(list, letter) != nullptr;
}

/* The letters of internal lines as the settings give them. */
bool isLineLetter(char letter) {
  return gGerberSettings.fixedLineLetters ? letterIn("C,H", letter)
                                          : letterIn(gGerberSettings.lineLetters, letter);
}

// The arithmetic is unsigned and the result signed: id 327682 (rule 5, reference 2) gives 5, and
// id -1 gives -1, the mark of a point without rule fields.
int16_t ruleNumberOf(int32_t gradeId) { return (int16_t)((uint32_t)gradeId >> 16); }

/* The unit normal (a, b) of the line from p0 to p1: a = (y0 - y1) / L, b = (x1 - x0) / L. */
bool unitNormal(DPoint p0, DPoint p1, double *a, double *b) {
  double c = 0;
  return normLineFromPts(p0, p1, a, b, &c) != 0;
}

}  // namespace

int32_t gerberGradeId(const GerberPoint *p) {
  // The casts to uint16_t stop a negative gradeRef from spreading its sign bits over the rule
  // number. Rule 5 with reference 2 gives 327682, and -1 with -1 gives -1.
  return (int32_t)(((uint32_t)(uint16_t)p->ruleNumber << 16) | (uint16_t)p->gradeRef);
}

/* ---------------------------------------------------------------- outline */

namespace {

/* Puts a kept copy of a graded curve point back into the outline at its position. */
void reinsertCurvePoint(PatRec **pat, VertexRec *copy) {
  DPoint at = makeDPt(copy->pos.x + (*pat)->pendingOffset.x, copy->pos.y + (*pat)->pendingOffset.y);
  EdgeRec *hit = nullptr;
  long seg = 0;
  forRing((*pat)->outline, [&](VertexRec *v) {
    // The first edge within reach wins, and later edges are not tested once hit is set.
    if (!hit && v->outEdge && edgeNearPt(at, v->outEdge, &seg, kNearEdgePixelsSq)) hit = v->outEdge;
  });
  // With no edge near enough the point is left out. The copy still belongs to the caller, which
  // disposes it either way.
  if (!hit) return;
  VertexRec *made = splitEdgeAtPt(copy->pos, hit, copy->kind);
  if (!made) return;
  disposeEdge(hit);  /* the split leaves the old edge out of the ring */
  // The split knows only position and kind; the grade id, the point number and the rest come back
  // from the copy.
  copyVertexData(copy, made);
}

}  // namespace

// Lets makePatFromPoints create the vertices, then walks vertices and file points in step, which
// relies on vertex i standing for points[i]. Whatever needs that pairing (grade ids, notches,
// codes, seam spans) therefore comes before the curve conversion, which may change the ring. Fewer
// than two usable points give nullptr.
PatRec **buildPieceOutline(const char *name, long n, const GerberPoint *points, uint8_t closing,
                           int lineMode, int open, GerberPieceRec *rec) {
  (void)name;
  if (n < 2 || !points || !gCurPatDoc) return nullptr;
  const GerberPoint &last = points[n - 1];
  // With closing 0, a piece whose last point has attr 2 loses that point. An internal line loses
  // its last point when it lies on the first and is then closed: five points with the fifth on the
  // first become a closed ring of four vertices.
  if (!lineMode && closing == 0 && last.attr == 2) {
    n--;
  } else if (lineMode && closing == 0 && fabs(gerberToModel(last.x) - gerberToModel(points[0].x)) < kSameCoord &&
             fabs(gerberToModel(last.y) - gerberToModel(points[0].y)) < kSameCoord) {
    n--;
    open = 0;
  }
  if (n < 2) return nullptr;
  Handle h = NewHandle((Size)(n * (long)sizeof(DPoint)));
  if (!h) return nullptr;
  for (long i = 0; i < n; i++) ((DPoint *)*h)[i] = modelPt(points[i]);
  int made = makePatFromPoints(gCurPatDoc, n, h, open);
  DisposeHandle(h);
  if (!made) return nullptr;
  // The new pattern is picked up as the first of the document, so nothing may add another pattern
  // between the creation and this line.
  PatRec **pat = (*gCurPatDoc)->firstPat;
  deselectPat(pat, 1);

  std::vector<VertexRec *> copies;  /* graded curve points kept for step 6 */
  VertexRec *v = (*pat)->outline;
  for (long i = 0; i < n && v; i++, v = v->next) {
    const GerberPoint &p = points[i];
    v->flags &= (uint16_t)~kVFlagSel1;
    setVertexGradeId(v, gerberGradeId(&p));
    setVertexPointNumber(v, p.number);
    // Notch values from 8 up carry their own direction in notchDx and notchDy. Lower ones are left
    // without dirMode 1 and get the default direction at the end of this routine.
    if (p.notch != 0 && makeNotchVertex(v, 0) && p.notch >= 8) {
      *v->dirPoint = makeDPt(v->pos.x + gerberToModel(p.notchDx), v->pos.y + gerberToModel(p.notchDy));
      v->dirMode = 1;  /* placed from the file; only its length is set below */
    }
    bool smooth = false, sharp = false;
    for (int32_t k = 0; k < p.codesKept; k++) {
      switch (p.codes[k]) {
        case 3:
          v->flags |= kVFlagImportRefPoint;
          if (rec) rec->refPoints++;
          break;
        case 9:
          sharp = true;
          break;
        // The position of code 10 decides its meaning. Among the first attr codes it marks a plain
        // smooth point; beyond them it marks a graded curve point. With attr 1 and codes {10}, k =
        // 0 is below 1 and the point is smooth; with attr 0 the same code counts as graded.
        case 10:
          if (k < p.attr) {
            smooth = true;
          } else if (!gGerberSettings.keepGradedCurvePoints) {
            sharp = true;
            gGerberWarnings.gradedCurvePoint = 1;
          } else {
            // Taken after the grade id and the point number were set, so the copy carries both
            // through the curve conversion until reinsertCurvePoint puts them back into the ring.
            VertexRec *copy = duplicateVertex(v);
            if (copy && copyVertexData(v, copy)) copies.push_back(copy);
            else disposeVertex(copy);
            smooth = true;
          }
          break;
        default:
          break;
      }
    }
    bool notch = v->kind == kVertexCurve;
    // Notches are not smoothed, and the two end points of an internal line stay as they are.
    // kVFlagSel1 serves here as the mark of the vertices that selVerticesToCurvePoints converts.
    if (!notch && (!lineMode || (i != 0 && i != n - 1))) {
      int side = 0;
      if (smooth) addNodeFlags(v, kVFlagSel1);
      else if (!sharp && p.attr != 0 && cosAngleAtPts(v->pos, v->next->pos, v->prev->pos, &side) < -0.5)
        addNodeFlags(v, kVFlagSel1);
    }
  }
  // Must run before the conversion to curve points, because the spans count edges between the
  // file's own points.
  if (!lineMode && rec) applySeamSegments(pat, rec);
  // The vertex before the first is the last point of an open line. It loses its mark so that the
  // conversion does not smooth across the gap.
  if (((*pat)->attrs & kAttrOpen) && (*pat)->outline) (*pat)->outline->prev->flags &= (uint16_t)~kVFlagSel1;
  VertexRec *first = selVerticesToCurvePoints((*pat)->outline, 0);
  if (!first) {
    for (VertexRec *c : copies) disposeVertex(c);
    return nullptr;
  }
  (*pat)->outline = first;
  // The notch directions below start from the in edge of each vertex, which a reversal of the ring
  // would change, so the orientation is settled first.
  assureCcwise(pat);
  for (VertexRec *c : copies) {
    reinsertCurvePoint(pat, c);
    disposeVertex(c);
  }
  forRing((*pat)->outline, [](VertexRec *w) {
    if (w->kind != kVertexCurve || !w->dirPoint) return;
    if (w->dirMode == 1) setDirPointDist(w, 5.0 * gNotchLength);
    else setDefaultNotchDir(w, w->inEdge);
  });
  return pat;
}

/* ---------------------------------------------------------------- seam segments */

void setVertexCorner(VertexRec *v, const GerberSeamSeg *seg) {
  // Corner codes missing from the switch give type 0. Codes 7 and 13 share type 4.
  int32_t type = 0;
  switch (seg->cornerCode) {
    case 1: type = 1; break;
    case 3: type = 7; break;
    case 4: type = 8; break;
    case 5: type = 10; break;
    case 7: type = 4; break;
    case 10: type = 6; break;
    case 13: type = 4; break;
    case 16: type = 13; break;
    default: type = 0; break;
  }
  // Kind 2 selects the neighbouring type one lower: code 5 gives type 10, and with corner1Kind 2
  // it ends as 9.
  if ((type == 4 || type == 6 || type == 10 || type == 12) && seg->corner1Kind == 2) type -= 1;
  v->cornerType = type;
  v->cornerParam1 = gerberToModel(seg->corner1Value);
  if (type == 13) v->cornerParam2 = gerberToModel(seg->corner2Value);
}

void applySeamSegments(PatRec **pat, const GerberPieceRec *rec) {
  VertexRec *v = (*pat)->outline;
  bool seamed = false, otherSide = false;
  /* The spans of a sound file cover the outline once; a damaged one cannot make the walk go
     round it more often than that. */
  long edgesLeft = (long)ringSnapshot(v).size();
  // seamCount can be negative for a piece without seam data. The loop is then skipped, the two
  // seam flags are cleared and the routine returns with no seam set.
  for (int i = 0; v && i < rec->seamCount; i++) {
    const GerberSeamSeg &s = rec->seams[i];
    double w = 0;
    if (s.widthFlag && s.width != 0) {
      seamed = true;
      w = gerberToModel(s.width);
      // A negative width puts the seam on the other side. The edges store the magnitude while the
      // sign survives only in the pattern's flags: raw -3937 gives a width of 5 with otherSide
      // set.
      if (w < 0) {
        otherSide = true;
        w = -w;
      }
    }
    // A span counts points, both ends included, so span 4 covers three edges. The walk stops on
    // the end point, which takes the corner below and also starts the next segment.
    for (int e = 0; e < s.span - 1 && v->outEdge && edgesLeft > 0; e++, edgesLeft--) {
      v->outEdge->ringSeamWidth = w;
      if (otherSide) v->outEdge->seamWidth = w;
      v = v->next;
    }
    if (s.widthFlag && s.cornerCode > 0) setVertexCorner(v, &s);
  }
  (*pat)->status &= (uint8_t)~kStatusSeamStale;
  (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
  if (!seamed) return;
  // kStatusSeamStale is what later makes pieceToPattern call applyPatSeam. With a negative width
  // it stays clear, and kUpkeepNegSeam records the case instead.
  if (!otherSide) {
    (*pat)->status |= kStatusSeamStale;
    (*pat)->seamMode |= kSeamExchanged;
  } else {
    (*pat)->upkeep |= kUpkeepNegSeam;
    (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  }
  (*pat)->upkeep |= kUpkeepHasSeam | kUpkeepEdited;
}

/* ---------------------------------------------------------------- internals */

namespace {

void addInternalPoint(PatRec **pat, char letter, const GerberPoint &p) {
  if (gGerberSettings.onlyDPoints && letter != 'D') return;
  DPoint at = modelPt(p);
  VertexRec *v = addPatPoint(at.x, at.y, pat);
  if (!v) return;
  setVertexGradeId(v, gerberGradeId(&p));
  // Letters outside pointStyleLetters swap the box for a cross. With onlyDPoints on, the style
  // addPatPoint gave is left alone.
  if (!gGerberSettings.onlyDPoints && !letterIn(gGerberSettings.pointStyleLetters, letter)) {
    v->flags2 &= (uint16_t)~kVFlag2Boxed;
    v->flags2 |= kVFlag2Crossed;
  }
}

void addInternalLine(PatRec **pat, const GerberInternal &in, GerberPieceRec *rec) {
  if (in.pointCount < 2) return;
  // The line becomes a pattern of its own, built in line mode and linked to the piece. H lines are
  // closed from the start; others begin open and close only when their last point returns to the
  // first. Passing rec lets reference points on the line count towards rec->refPoints.
  PatRec **line = buildPieceOutline(rec->name, in.pointCount, in.points, 0, 1, in.letter != 'H', rec);
  if (!line) return;
  if (!linkChildPat(line, pat, 0, 0)) return;
  /* The cut-out mark of a linked line: drawn in the alternate copy colour, carried by the
     marker into its inner polygon link. */
  if (isLineLetter(in.letter)) (*line)->seamMode |= kSeamAltCopyColour;
  /* A line below O is owned by its piece: it goes when the piece is deleted. */
  if (in.letter < 'O') {
    for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
      if (l->object == (void *)line) l->linkFlags |= kLinkOwned;
  }
}

}  // namespace

void setPieceGrain(PatRec **pat, DPoint p0, DPoint p1) {
  // A line with equal y at both ends leaves the grain values of the pattern as they are.
  if (fabs(p0.y - p1.y) < kSameCoord) return;
  if (fabs(p0.x - p1.x) < kSameCoord) {
    (*pat)->rotCos = 0;
    (*pat)->rotSin = 1;
    calcPatGrainLine(gCurPatDoc, pat);
    return;
  }
  // The cosine is (x1 - x0) / L and the sine is (y0 - y1) / L, so the sine has its sign turned:
  // from (0,0) to (3,4) they become 0.6 and -0.8.
  double a = 0, b = 0;
  if (!unitNormal(p0, p1, &a, &b)) return;
  (*pat)->rotCos = b;
  (*pat)->rotSin = a;
}

void addPieceInternals(PatRec **pat, GerberPieceRec *rec) {
  for (int i = 0; i < rec->internalCount; i++) {
    const GerberInternal &in = rec->internals[i];
    switch (in.letter) {
      case 'D':
        if (in.pointCount >= 1) addInternalPoint(pat, in.letter, in.points[0]);
        break;
      // Number 0 is the grain line. Other G lines are left for makeNodeGRule, which looks them up
      // as grade reference lines.
      case 'G':
        if (in.number == 0 && in.pointCount >= 2)
          setPieceGrain(pat, modelPt(in.points[0]), modelPt(in.points[1]));
        break;
      // Left for setPieceMirrorLine, which runs after the grading because it gives rules to the
      // ends of the mirror edge.
      case 'M':
        break;
      case 'O':
        if (in.pointCount == 1) addInternalPoint(pat, in.letter, in.points[0]);
        else addInternalLine(pat, in, rec);
        break;
      case 'S':
        if (gGerberSettings.sInternalsAsLines) addInternalLine(pat, in, rec);
        break;
      default:
        // With onlyDPoints on, a single point may fall through to addInternalLine, which returns
        // at once for fewer than two points, so nothing is made of it.
        if (in.pointCount == 1 && !gGerberSettings.onlyDPoints)
          addInternalPoint(pat, in.letter, in.points[0]);
        else if (gGerberSettings.internalsAsLines || isLineLetter(in.letter))
          addInternalLine(pat, in, rec);
        break;
    }
  }
}

/* ---------------------------------------------------------------- grading */

namespace {

struct GradeRun {
  PatRec **pat;
  GerberPieceRec *rec;
  GRuleRec **sizeRule;
  std::vector<int32_t> ruleAt;  /* by rule number + 32768: the first rule of that number, -1 */
};

/* The node's rule becomes g; the size rule that gives the pattern its sizes stays alive until
   the grading ends. */
void giveNodeRule(VertexRec *v, GRuleRec **g, const GradeRun &run) {
  if (v->gRule && v->gRule != run.sizeRule) removeVertexGRules(v);
  v->gRule = g;
}

/* A new proportional rule, computed later from the graded neighbours. */
void giveInterpolatedRule(PatRec **pat, VertexRec *v, const GradeRun &run) {
  GRuleRec **g = newGRuleForPat(pat);
  if (!g) return;
  (*g)->kind = kGRuleProportional;
  giveNodeRule(v, g, run);
}

const GerberInternal *gradeRefLine(const GerberPieceRec *rec, int32_t number) {
  for (int i = 0; i < rec->internalCount; i++) {
    const GerberInternal &in = rec->internals[i];
    if (in.letter == 'G' && in.number == number && in.pointCount >= 2) return &in;
  }
  return nullptr;
}

// Gives v its rule from the file's table and returns true when v ended up with one. The pairs of
// the table become signed steps, are interpolated over the sizes between, summed into offsets from
// the base size and turned to the reference line. The rule is attached last, so an early failure
// leaves v as it was.
bool makeNodeGRule(PatRec **pat, VertexRec *v, const GradeRun &run) {
  const GerberPieceRec *rec = run.rec;
  int32_t id = vertexGradeId(v);
  int16_t r = ruleNumberOf(id);
  // Rule 0 needs no table entry: the new rule is attached as created, and the vertex counts as
  // graded.
  if (r == 0) {
    GRuleRec **zero = newGRuleForPat(pat);
    if (!zero) return false;
    giveNodeRule(v, zero, run);
    return true;
  }
  // Adding 32768 maps the signed 16-bit numbers onto slots 0 to 65535; rule 5 reads slot 32773.
  int32_t at = run.ruleAt[(size_t)(r + 32768)];
  const GerberGradeRule *rule = at >= 0 ? &rec->rules[at] : nullptr;
  if (!rule) {
    gGerberWarnings.missingRule = 1;
    return false;
  }
  GRuleRec **g = newGRuleForPat(pat);
  if (!g) return false;
  int32_t n = (*g)->sizeCount < rec->sizeCount ? (*g)->sizeCount : rec->sizeCount;
  int32_t base = rec->baseSize, steps = rec->stepCount + 1;
  int32_t j = 0;
  bool ended = false;
  for (int32_t s = 0; s < n; s++) {
    uint8_t brk = rec->sizes[s].breakFlag;
    (*g)->deltas[s] = makeDPt(0, 0);
    // The file gives pairs for the first, the last and the break sizes. A base that is no break
    // lies inside one range, so the pair used below it is taken again above it. With five sizes,
    // base 2, no breaks and one pair, size 0 uses pair 0, j steps back from 1 to 0, and size 4
    // uses pair 0 again. If the base is a break, size 4 takes pair 1.
    if (s == base) {
      if (brk == 0 && s != n - 1 && j > 0) j--;
    } else if (brk == 0 && s != 0 && s != n - 1) {
      (*g)->isExplicit[s] = 0;
    } else {
      // Running out of pairs ends the loop with a warning; pairs left over after the loop raise
      // the same one.
      if (j == steps) {
        gGerberWarnings.sizeSteps = 1;
        ended = true;
        break;
      }
      // A pair states the change towards larger sizes, so sizes below the base take it negated:
      // raw 3937 is 1 cm, giving -1 below the base and +1 above.
      double sign = s < base ? -1.0 : 1.0;
      (*g)->deltas[s] = makeDPt(sign * gerberToCm(rule->pairs[j][0]), sign * gerberToCm(rule->pairs[j][1]));
      (*g)->isExplicit[s] = 1;
      j++;
    }
  }
  if (!ended && j != steps) gGerberWarnings.sizeSteps = 1;
  gRuleFromSteps(g);
  interpolateGRule(g);
  gRuleToSteps(g);
  GRuleRec *q = *g;
  int32_t b = q->baseSize;
  DPoint stepsAt[kGerberMaxSizes];
  for (int32_t s = 0; s < q->sizeCount && s < kGerberMaxSizes; s++) stepsAt[s] = q->deltas[s];
  for (int32_t s = b + 1; s < q->sizeCount; s++)
    q->deltas[s] = makeDPt(q->deltas[s - 1].x + stepsAt[s].x, q->deltas[s - 1].y + stepsAt[s].y);
  if (b >= 0 && b < q->sizeCount) q->deltas[b] = makeDPt(0, 0);
  // Works outwards from the base, each size adding its own step to the total of its larger
  // neighbour: steps of -1 and -1 below the base become -1 and -2.
  for (int32_t s = b - 1; s >= 0; s--)
    q->deltas[s] = makeDPt(q->deltas[s + 1].x + stepsAt[s].x, q->deltas[s + 1].y + stepsAt[s].y);
  // The low byte of the grade reference names a G line; 0 means the rule is not turned.
  int32_t k = id & 0xff;
  const GerberInternal *ref = k != 0 ? gradeRefLine(rec, k) : nullptr;
  double a = 0, bb = 0;
  if (ref && unitNormal(makeDPt(ref->points[0].x, ref->points[0].y),
                        makeDPt(ref->points[1].x, ref->points[1].y), &a, &bb)) {
    // Combines the grain direction with that of the reference line, so setPieceGrain must have run
    // before. A reference line parallel to the grain has a = rotSin and bb = rotCos, which gives
    // factors 1 and 0 and leaves the rule unturned.
    double p = (*pat)->rotCos, qs = (*pat)->rotSin;
    rotateGRule(g, qs * a + p * bb, qs * bb - a * p);
  }
  giveNodeRule(v, g, run);
  return true;
}

// Works in two passes: vertices with a rule number get their table rules first, then those with -1
// get proportional ones. Without one success in the first pass, or with fewer than two graded
// vertices in a piece outline, there is nothing to interpolate between and the second pass is
// skipped.
void gradeRing(PatRec **pat, VertexRec *ring, bool pieceMode, const GradeRun &run) {
  bool any = false;
  forRing(ring, [&](VertexRec *v) {
    if (vertexGradeId(v) >= 0 && makeNodeGRule(pat, v, run)) any = true;
  });
  if (!any) return;
  if (pieceMode && countGradedVertices(pat) < 2) return;
  forRing(ring, [&](VertexRec *v) {
    if (ruleNumberOf(vertexGradeId(v)) == -1) giveInterpolatedRule(pat, v, run);
  });
  recomputeDerivedGRules(pat, 0);
}

}  // namespace

void gradePiece(PatRec **pat, GerberPieceRec *rec) {
  int32_t n = rec->sizeCount;
  if (n < 1) return;  /* a piece without a size table stays ungraded */
  GRuleRec **sizeRule = newGRule(rec->baseSize, n);
  bool named = sizeRule != nullptr;
  for (int32_t s = 0; named && s < n; s++) {
    char label[16];
    // With labelKind 0 the first byte of the label is the size as a number, so a byte of 8 becomes
    // " 8". Other kinds hold text.
    if (rec->labelKind == 0) snprintf(label, sizeof label, "%2d", (unsigned char)rec->sizes[s].label[0]);
    else snprintf(label, sizeof label, "%s", rec->sizes[s].label);
    (*sizeRule)->sizeNames[s] = dupSizeName(label, nullptr);
    if (!(*sizeRule)->sizeNames[s]) named = false;
  }
  if (!named) {
    disposeGRule(sizeRule);
    gerberNamedAlert(rec->name, kGerberNoGradeRules);
    return;
  }
  VertexRec *first = (*pat)->outline;
  if (first->gRule) removeVertexGRules(first);
  // The first vertex carries the size rule from here on. A piece that has sizes but no grade rules
  // keeps it and returns below.
  first->gRule = sizeRule;
  if (rec->ruleCount < 1) return;
  GradeRun run{pat, rec, sizeRule, std::vector<int32_t>(65536, -1)};
  // Counting down lets a lower index overwrite a higher one, so of two rules with the same number
  // the first in the file stays.
  for (int32_t i = rec->ruleCount - 1; i >= 0; i--) run.ruleAt[(size_t)(rec->rules[i].number + 32768)] = i;
  gradeRing(pat, (*pat)->outline, true, run);
  // Inner points take table rules only; a point without a rule number is not interpolated.
  forRing((*pat)->innerPoints, [&](VertexRec *v) {
    if (vertexGradeId(v) >= 0) makeNodeGRule(pat, v, run);
  });
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **line = (PatRec **)l->object;
    if (line) gradeRing(line, (*line)->outline, false, run);
  }
  // When the first vertex received a rule of its own, giveNodeRule replaced the size rule without
  // freeing it, so it is freed here. Otherwise the vertex still uses it.
  if ((*pat)->outline->gRule != sizeRule) disposeGRule(sizeRule);
}

/* ---------------------------------------------------------------- mirror line */

namespace {

// Looks for the first outline vertex at p0, then tries both of its neighbours for p1, so the line
// may run either way round the ring. Only a single edge between the two qualifies; a further
// vertex between them ends in the alert.
bool markMirrorEdge(PatRec **pat, const GerberPieceRec *rec, DPoint p0, DPoint p1) {
  VertexRec *found = nullptr;
  forRing((*pat)->outline, [&](VertexRec *v) {
    if (!found && distSqDPt(v->pos, p0) < kOnPointSq) found = v;
  });
  EdgeRec *edge = nullptr;
  if (found && distSqDPt(found->next->pos, p1) < kOnPointSq) edge = found->outEdge;
  else if (found && distSqDPt(found->prev->pos, p1) < kOnPointSq) edge = found->inEdge;
  if (!edge) {
    gerberNamedAlert(rec->name, kGerberMirrorNotFound);
    return false;
  }
  edge->start->flags |= kVFlagImportMirrorEnd;
  edge->end->flags |= kVFlagImportMirrorEnd;
  setMirrorLineEdge(edge);
  return true;
}

void fixMirrorLineEnds(PatRec **pat) {
  bool graded = patHasGRules(pat) != 0;
  forRing((*pat)->outline, [&](VertexRec *v) {
    if (!(v->flags & kVFlagImportMirrorEnd)) return;
    if (v->kind == kVertexCurve && v->dirPoint) {
      // The length is measured before setDefaultNotchDir replaces the direction point, then given
      // back, so the notch changes direction but not size.
      double d = sqrt(distSqDPt(*v->dirPoint, v->pos));
      setDefaultNotchDir(v, v->inEdge);
      setDirPointDist(v, d);
    }
    if (graded && ruleNumberOf(vertexGradeId(v)) == -1) {
      GRuleRec **g = newGRuleForPat(pat);
      if (g) {
        (*g)->kind = kGRuleProportional;
        if (v->gRule) removeVertexGRules(v);
        v->gRule = g;
      }
    }
    v->flags &= (uint16_t)~kVFlagImportMirrorEnd;
  });
}

}  // namespace

void setPieceMirrorLine(PatRec **pat, const GerberPieceRec *rec) {
  for (int i = 0; i < rec->internalCount; i++) {
    const GerberInternal &in = rec->internals[i];
    if (in.letter != 'M') continue;
    // A mirror line with another point count raises an alert and the search goes on. The first one
    // with two points ends it, whether or not its edge was found.
    if (in.pointCount != 2) {
      gerberNamedAlert(rec->name, kGerberMirrorUnexpected);
      continue;
    }
    if (markMirrorEdge(pat, rec, modelPt(in.points[0]), modelPt(in.points[1]))) fixMirrorLineEnds(pat);
    return;
  }
}

/* ---------------------------------------------------------------- reference points */

void alignPieceToRefPoints(PatRec **pat, GerberPieceRec *rec) {
  std::vector<VertexRec *> found;
  auto look = [&](VertexRec *ring) {
    forRing(ring, [&](VertexRec *v) {
      if (v->flags & kVFlagImportRefPoint) found.push_back(v);
    });
  };
  look((*pat)->outline);
  look((*pat)->innerPoints);
  // Two marks on the piece itself are enough; the linked lines are searched only otherwise.
  if (found.size() != 2)
    for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
      PatRec **line = (PatRec **)l->object;
      if (!line) continue;
      look((*line)->outline);
      look((*line)->innerPoints);
    }
  /* The marks live only while the piece is translated: every one found goes. */
  for (VertexRec *v : found) v->flags &= (uint16_t)~kVFlagImportRefPoint;
  // Both counts must be two: refPoints counts the marks read from the file, found the vertices
  // that still carry one after the ring was rebuilt.
  if (rec->refPoints != 2 || found.size() != 2) return;
  VertexRec *first = found.front(), *last = found.back();
  // (rx, ry) chooses the axis the two points are turned onto: y by default, x when the document's
  // grain is horizontal. With first at (0,0) and last at (0,10), a is 1 and b is 0, so the default
  // gives cosine 1 and sine 0 and the piece does not turn.
  double rx = 1, ry = 0;
  if (gCurPatDoc && (*gCurPatDoc)->grainDir == kGrainHorizontal) {
    rx = 0;
    ry = 1;
  }
  double a = 0, b = 0;
  if (!unitNormal(last->pos, first->pos, &a, &b)) return;
  rotatePat(pat, first->pos, rx * a + ry * b, a * ry - rx * b);
  int32_t sizes = 0;
  alignSizesToLine(first, last, &sizes, nullptr, nullptr);
}

/* ---------------------------------------------------------------- the whole piece */

int pieceToPattern(const char *name, GerberPieceRec *rec) {
  unsigned char trackFlips = gTrackFlips;
  // Flip tracking is off while the piece is built and restored on both ways out.
  gTrackFlips = 0;
  PatRec **pat = buildPieceOutline(rec->name, rec->pointCount, rec->points, rec->closing, 0, 0, rec);
  if (!pat) {
    gTrackFlips = trackFlips;
    return 0;
  }
  uint8_t stale = 0, edited = 0;
  // The seam flags set with the outline are held aside, since the steps below may alter them, and
  // are put back just before the seam is applied.
  getPatSeamFlags(pat, &stale, &edited);
  addPieceInternals(pat, rec);
  gradePiece(pat, rec);
  setPieceMirrorLine(pat, rec);
  alignPieceToRefPoints(pat, rec);
  setPatName(pat, name ? name : rec->name);
  // Comes after the mirror and alignment steps, which find their vertices by file position or by
  // mark.
  cleanPatRings(pat);
  setPatSeamFlags(pat, stale, edited);
  if (!((*pat)->attrs & kAttrLinkedCopy)) flipPat(pat, 2);
  // The seam is built last, on the flipped and aligned shape. A negative result raises a warning
  // but the pattern stays.
  if (((*pat)->status & kStatusSeamStale) && applyPatSeam(pat, 1) < 0) gGerberWarnings.seam = 1;
  deselectPat(pat, 1);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) deselectPat((PatRec **)l->object, 1);
  (*pat)->upkeep &= (uint8_t)~kUpkeepMirrored;
  rotatePatBackAboutCenter(pat);
  (*pat)->modTime = rec->modified + kGerberStampOffset;
  (*pat)->createTime = rec->created + kGerberStampOffset;
  gTrackFlips = trackFlips;
  return 1;
}

int importGerberPiece(long start, const char *name, uint32_t created, uint32_t modified,
                      const uint8_t *buf, long end) {
  GerberPieceRec *rec = (GerberPieceRec *)calloc(1, sizeof(GerberPieceRec));
  if (!rec) return 0;
  rec->created = created;
  rec->modified = modified;
  // The time stamps were set beforehand because the reader keeps them while it clears the rest.
  // After a failed read the record is already emptied, so disposing it again does nothing.
  int ok = readGerberPieceRec(start, buf, end, rec) && pieceToPattern(name, rec);
  disposeGerberPieceRec(rec);
  free(rec);
  return ok;
}
