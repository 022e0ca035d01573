/*
 * cutlabels.cpp: the label data block, the stroke-font labels and the cutter text labels of
 * cut files (see cutlabels.h).
 */
#include "marker/files/cutlabels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "marker/app/commands/mrkutil.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutprefs.h"
#include "marker/files/cutwriter.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinespots.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/queries.h"
#include "output/plot/outtext.h"
#include "output/plot/strokefont.h"

namespace {

/* The six field declarations, in field order. */
const char *const kLabelFields[6] = {"V,COUNT,1,5",        "V,MARKER CODE,2,32",
                                     "V,MODEL NAME,3,32",  "V,PIECE NAME,4,32",
                                     "V,PIECE NAME,5,12",  "V,BUNDLE,6,4"};

/* Tenths of a millimetre per centimetre (the file unit) and the step of cutter text lines. */
constexpr double kFileUnitsPerCm = 100.0;
// In file units of a tenth of a millimetre, so cutter text lines stand 2.5 mm apart whatever
// gCutLabelLineHeight is.
constexpr int32_t kCutterTextStep = 25;
constexpr double kLineStepFactor = 1.5;  /* label lines are 1.5 line heights apart */

/* The label texts of a piece: piece name, model name, size name, marker code, bundle. */
struct PieceTexts {
  std::string name, model, size, code, bundle;
};

/* The cutter reads ASCII: a program text as the device text spells it. */
std::string fromPStr(ConstStringPtr s) { return deviceText(s + 1, s[0]); }

// Gathers the texts that the data block, the stroke labels and the cutter text labels share, so
// all three spell a piece alike. Without a current marker or its parameters the marker code is
// empty.
PieceTexts textsOf(PatInstance **p) {
  PieceTexts t;
  Str255 name, style, size, bundle;
  pieceLabels(p, name, style, size);
  t.name = fromPStr(name);
  t.model = fromPStr(style);
  t.size = fromPStr(size);
  const char *code = gCurMarker && (*gCurMarker)->params ? (*(*gCurMarker)->params)->markerCode
                                                         : nullptr;
  t.code = code ? deviceText((const uint8_t *)code, (long)strlen(code)) : "";
  pieceBundleText(p, bundle);
  t.bundle = fromPStr(bundle);
  return t;
}

/* A line as it stands (its value made safe by the caller), then a line feed. */
int writeLine(const std::string &line) { return writeCutBlock(line.c_str()) && writeCutBlock("\n"); }

// Commas separate the fields of a label record, so one inside a value would split it; "A,B*"
// becomes "A B ". The text is cut at 511 characters.
std::string safeValue(const std::string &v) {
  char out[512];
  cutSafeText(v.c_str(), out, sizeof out, kCutTextDropCommas);
  return out;
}

// The label spot in piece coordinates. Without outline data it is (0, 0), which puts the label at
// the piece's own position.
DPoint anchorOf(PatInstance **p) {
  PieceOutlineRec **o = (*p)->outline;
  return o && outlineHoldsData(o) ? (*o)->labelSpot : DPoint{0, 0};
}

bool markerMade(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  return g && ((*g)->flags & kGarmentMarkerMade);
}

}  // namespace

/* ---------------------------------------------------------------- the label data block */

void pieceBundleText(PatInstance **p, StringPtr out) { bundleNumberText(pieceBundleNumber(p), out); }

// The result 0 has two meanings, and only *asked tells them apart: no label field is chosen and
// nothing was written, or a write failed.
int writeLabelHeader(Boolean *asked) {
  *asked = gLabelNumber || gLabelMarkerCode || gLabelModelName || gLabelPieceName || gLabelSize ||
           gLabelBundle;
  if (!*asked) return 0;
  if (!writeCutBlock("\n") || !writeLine("N,0001")) return 0;
  for (const char *f : kLabelFields)
    if (!writeLine(f)) return 0;
  return 1;
}

// Writes the record number, the anchor in file units and one line per chosen field. For k = 3 with
// the anchor at (1200, 450) the lines start "L,3" and "P,1200,450,0,0", then "D,1,3" if numbers
// are chosen.
int writeLabelRecord(PatInstance **p, int32_t k) {
  const LongPt at = cutPointOf(anchorOf(p), (*p)->position);
  const PieceTexts t = textsOf(p);
  const std::string num = std::to_string(k);
  if (!writeLine("L," + num) ||
      !writeLine("P," + std::to_string(at.x) + "," + std::to_string(at.y) + ",0,0"))
    return 0;
  // The number in each head is fixed, so leaving a field out does not renumber the ones after it.
  const struct {
    uint8_t on;
    const char *head;
    std::string value;
  } fields[6] = {{gLabelNumber, "D,1,", num},          {gLabelMarkerCode, "D,2,", t.code},
                 {gLabelModelName, "D,3,", t.model},   {gLabelPieceName, "D,4,", t.name},
                 {gLabelSize, "D,5,", t.size},         {gLabelBundle, "D,6,", t.bundle}};
  for (const auto &f : fields)
    if (f.on && !writeLine(f.head + safeValue(f.value))) return 0;
  return 1;
}

int writeLabelTrailer(int32_t count) {
  return writeLine("E," + std::to_string(count) + ",0") && writeLine("L0*");
}

int writeLabelBlock(void) {
  if (!gCutLabelData) return 1;
  Boolean asked = 0;
  // With no field chosen the block is left out and the result is 1, so the caller goes on; a
  // failed write gives 0.
  if (!writeLabelHeader(&asked)) return asked ? 0 : 1;
  int32_t k = 1;
  void *cursor = nullptr;
  for (PatInstance **p = firstCutPiece(&cursor); p; p = nextCutPiece(&cursor)) {
    // Skipped pieces do not advance k, so the records are numbered without gaps.
    if (((*p)->flags & kInstHidden) || !isPieceInCutSection(p)) continue;
    if (!writeLabelRecord(p, k)) return 0;
    k++;
  }
  // k is already one past the last record; with no piece written the trailer reads "E,0,0".
  return writeLabelTrailer(k - 1);
}

/* ---------------------------------------------------------------- stroke labels */

void placePieceLabelBox(PatInstance **p) {
  PieceOutlineRec **o = (*p)->outline;
  if (!o || !outlineHoldsData(o) || !((*o)->flags & kOutlineLabelStale)) return;
  // gCutLabelLineHeight is in centimetres and a centimetre is 5 marker units, so 0.5 gives 2.5.
  const double h = 5.0 * gCutLabelLineHeight;  /* one line, marker units */
  const PieceTexts t = textsOf(p);
  int lines = 0;
  size_t longest = 0;
  if (gLabelSize) {
    longest = std::max(longest, t.size.size());
    lines++;
  }
  // The bundle follows the size on the same line, so its allowance is added before the other texts
  // are compared: a size of 3 characters counts as 8.
  if (gLabelBundle) longest += 5;
  const struct {
    uint8_t on;
    const std::string *text;
  } more[3] = {{gLabelPieceName, &t.name}, {gLabelModelName, &t.model}, {gLabelMarkerCode, &t.code}};
  for (const auto &m : more)
    if (m.on) {
      longest = std::max(longest, m.text->size());
      lines++;
    }
  (*o)->flags &= (uint8_t)~(kOutlineLabelHalf | kOutlineLabelQuarter);
  // A character is taken as half a line height wide: 3 lines of at most 10 characters at h = 2.5
  // ask for 7.5 by 12.5 marker units.
  if (lines > 0) refitOutlineLabel(o, lines * h, (double)longest * h * 0.5);
  (*o)->flags &= (uint8_t)~kOutlineLabelStale;
}

// Greek is transliterated before the text is made safe, so "*" and control characters are blanked
// in the final spelling. The prefix goes on the first line only.
void labelLineText(const char *prefix, int firstLine, const char *text, char *out, size_t cap) {
  char expanded[512];
  std::snprintf(expanded, sizeof expanded, "%s", text);
  transliterateGreek(expanded, sizeof expanded);
  std::string line = firstLine ? std::string(prefix) + expanded : std::string(expanded);
  cutSafeText(line.c_str(), out, cap, kCutTextKeepHigh);
}

LongPt labelLinePos(PatInstance **p, int32_t line) {
  LongPt at = cutPointOf(anchorOf(p), (*p)->position);
  const double y = at.y + (line - 1) * gCutLabelLineHeight * kLineStepFactor * kFileUnitsPerCm;
  at.y = saturateToInt32(y);
  return at;
}

// Glyph points are in millimetres, hence the factor 10 to file units. The closing pen up keeps the
// move to the next glyph from drawing.
int emitStrokeChar(const GlyphRec *g) {
  for (int i = 0; i < g->count; i++)
    if (!cutCmdPenMove(g->x[i] * 10, g->y[i] * 10, g->pen[i])) return 0;
  return cutCmdPenUp();
}

// Takes x and y in file units but h in millimetres; the origin is turned into millimetres for
// strokeGlyph.
int emitStrokeText(const char *chars, long count, int32_t x, int32_t y, double h, double cosA,
                   double sinA) {
  // This comes to 0.7 h: 3.5 mm from one character to the next at a height of 5 mm.
  const double advance = h / 20.0 * 4.0 + h * 0.5;
  const DPoint origin{x * 0.1, y * 0.1};
  for (long i = 0; i < count; i++) {
    GlyphRec g;
    // A character for which strokeGlyph returns 0 writes nothing but keeps its place, because
    // positions come from i.
    if (strokeGlyph((uint8_t)chars[i], &g, h, (double)i * advance, origin.x, origin.y, cosA, sinA,
                    origin) &&
        !emitStrokeChar(&g))
      return 0;
  }
  return 1;
}

int strokeLabelLine(const char *prefix, const char *text, PatInstance **p, int32_t line,
                    double scale) {
  char out[512];
  labelLineText(prefix, line == 0, text, out, sizeof out);
  const LongPt at = labelLinePos(p, line);
  return emitStrokeText(out, (long)std::strlen(out), at.x, at.y, gCutLabelLineHeight * 10.0 * scale,
                        1.0, 0.0);
}

int strokePieceLabel(PatInstance **p, int32_t number) {
  // A piece left without a label counts as success, so the caller does not stop the file.
  if (markerMade(p)) return 1;
  PieceOutlineRec **o = (*p)->outline;
  if (!o || !outlineHoldsData(o)) return 1;
  // Refitting the label may move labelSpot, which labelLinePos reads for each line; the old spot
  // is put back at the end.
  const DPoint keptAnchor = (*o)->labelSpot;
  placePieceLabelBox(p);
  // The quarter flag is tested first, so it wins if both are set.
  const double scale = ((*o)->flags & kOutlineLabelQuarter) ? 0.25
                       : ((*o)->flags & kOutlineLabelHalf)  ? 0.5
                                                             : 1.0;
  char prefix[24] = "";
  if (gLabelNumber) std::snprintf(prefix, sizeof prefix, "%ld.", (long)number);
  const PieceTexts t = textsOf(p);
  std::string sizeLine;
  if (gLabelSize) sizeLine = t.size;
  // Size "40" and bundle "7" give "40 <7>"; without a size the line is "<7>".
  if (gLabelBundle) sizeLine += (gLabelSize && !t.size.empty() ? " <" : "<") + t.bundle + ">";
  const struct {
    bool on;
    const std::string *text;
  } lines[4] = {{gLabelMarkerCode != 0, &t.code},
                {gLabelPieceName != 0, &t.name},
                {gLabelSize || gLabelBundle, &sizeLine},
                {gLabelModelName != 0, &t.model}};
  // Counts written lines only, so an unchosen text leaves no gap and the number prefix lands on
  // the first line really drawn.
  int32_t k = 0;
  int ok = 1;
  for (const auto &l : lines) {
    if (!l.on) continue;
    ok = strokeLabelLine(prefix, l.text->c_str(), p, k, scale);
    // Leaves the loop instead of returning, so the kept anchor is restored after a failed write
    // too.
    if (!ok) break;
    k++;
  }
  (*o)->labelSpot = keptAnchor;
  return ok;
}

/* ---------------------------------------------------------------- cutter text labels */

int writeCutterLabelText(PatInstance **p, int32_t) {
  const PieceTexts t = textsOf(p);
  // Four entries are enough because size and bundle share one line.
  std::string lines[4];
  int n = 0;
  if (gLabelMarkerCode) lines[n++] = "O:" + t.code;
  if (gLabelModelName) lines[n++] = "M:" + t.model;
  if (gLabelPieceName) lines[n++] = "N:" + t.name;
  if (gLabelSize || gLabelBundle) {
    std::string s;
    if (gLabelSize) s = "S:" + t.size;
    if (gLabelBundle) s += " B:" + t.bundle;
    lines[n++] = s;
  }
  LongPt at = cutPointOf(anchorOf(p), (*p)->position);
  // The knife must be up before the first move, or the way to the label would be cut.
  if (!cutCmdKnifeUp()) return 0;
  for (int i = 0; i < n; i++) {
    // The cutter writes a text at its current position, so the move has to come before each text.
    if (!cutCmdPenUp() || !cutCmdMove(at.x, at.y) || !cutCmdText(lines[i].c_str())) return 0;
    at.y += kCutterTextStep;
  }
  return 1;
}
