/*
 * pattexts.cpp: pattern texts and grain line (see pattexts.h).
 */
#include "output/draw/pattexts.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/textstate.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "services/ui/strutils.h"

// Puts a pattern's labels and grain line on screen and takes them off again. Each label has one
// helper that serves both passes: its erasing flag only switches the text mode, so an erase lands
// where the drawing did as long as pattern, zoom and display options are unchanged. The helpers
// check the options and labelsAllowed first, then place their text around patTextCentre. The grain
// line is erased by running its normal drawing inside an erase style. Positions assume the origin
// already stands at the pattern, except in drawGrainLineAtPos, which moves it there and back.
uint32_t gChangedSince = 0;

namespace {

/* A grain line whose first two points are closer than this (squared, model units) is
   computed again before it is drawn. */
constexpr double kGrainDegenerateSq = 0.000001;

// Halves are rounded up, so a width of 7 gives 4 and a width of 6 gives 3.
short halfWidth(short w) { return (short)floor(w / 2.0 + 0.5); }

/* No labels for linked copies, nor for patterns hidden by the hide command: those are drawn
   grey where they lie, often under a piece (an import's size twins lie under theirs), and
   their names would stack on the piece's own. */
bool labelsAllowed(PatRec **pat) {
  return !((*pat)->attrs & (kAttrLinkedCopy | kAttrLocked)) && !gFeedbackDrawing &&
         !gFeedbackXorDrawing && !gDrawingMirroredHalf;
}

void appendP(StringPtr s, const char *z) {
  size_t n = strlen(z);
  // Byte 0 holds the length, so a string ends at 255 characters and the surplus is cut: with 250
  // present and 10 to add, n becomes 5.
  if (s[0] + n > 255) n = 255 - s[0];
  memcpy(s + 1 + s[0], z, n);
  s[0] = (unsigned char)(s[0] + n);
}

void appendPStr(StringPtr s, ConstStringPtr t) {
  size_t n = t[0];
  if (s[0] + n > 255) n = 255 - s[0];
  memcpy(s + 1 + s[0], t + 1, n);
  s[0] = (unsigned char)(s[0] + n);
}

/* The label font at the large size, saved state in ts. */
void beginLabelText(TextStateRec *ts, bool erasing) {
  saveTextState(ts);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  // srcBic clears the pixels the glyphs cover instead of inking them, so the same text at the same
  // place removes itself.
  if (erasing) TextMode(srcBic);
}

void nameLabel(PatRec **pat, bool erasing) {
  const DocStateRec *st = drawDocState();
  if (!st || !(st->dispA & kDispAPatNames) || !labelsAllowed(pat)) return;
  const char *name = (*pat)->name;
  if (!name || !name[0]) return;
  Str255 text = {0};
  appendP(text, name);
  TextStateRec ts;
  beginLabelText(&ts, erasing);
  // The name is centred by its own width before the id is appended, so showing ids does not move
  // it. The id simply continues from where DrawString left the pen.
  Point c = patTextCentre(pat);
  MoveTo((short)(c.h - halfWidth(StringWidth(text))), c.v);
  DrawString(text);
  if (gShowPatIds) {
    char buf[24];
    snprintf(buf, sizeof buf, " [%ld]", (long)(*pat)->id);
    Str255 id = {0};
    appendP(id, buf);
    DrawString(id);
  }
  restoreTextState(&ts);
}

void dateLabel(PatRec **pat, bool erasing) {
  const DocStateRec *st = drawDocState();
  if (!st || !(st->dispB & kDispBDates) || !labelsAllowed(pat)) return;
  const bool recent = (st->dispB & kDispBRecentOnly) != 0;
  // A pattern changed exactly at gChangedSince still gets its label.
  if (recent && (*pat)->modTime < gChangedSince) return;
  Str255 date, time;
  getPatModifiedText(pat, date, time);
  TextStateRec ts;
  beginLabelText(&ts, erasing);
  if (recent) {
    // Bold must be set before StringWidth is called below, or the date would be centred by the
    // narrower plain width.
    TextFace(bold);
    setPenColor(kPenRecentDate);
  }
  Point c = patTextCentre(pat);
  // Only the date is centred; the time starts at the same left edge, 15 pixels further down.
  short h = (short)(c.h - halfWidth(StringWidth(date))), v = (short)(c.v + 20);
  MoveTo(h, v);
  DrawString(date);
  MoveTo(h, (short)(v + 15));
  DrawString(time);
  if (recent) restorePenColor();
  restoreTextState(&ts);
}

void sizeLabel(PatRec **pat, bool erasing) {
  const DocStateRec *st = drawDocState();
  if (!st || !labelsAllowed(pat)) return;
  const bool base = (st->dispB & kDispBBaseSize) != 0, pair = (st->dispC & kDispCValuePair) != 0;
  if (!base && !pair) return;
  Str255 text = {0};
  if (base) getPatBaseSizeName(pat, text);
  if (pair) {
    Str255 values;
    formatPatXYPair(pat, values, 1);
    appendPStr(text, values);
  }
  TextStateRec ts;
  beginLabelText(&ts, erasing);
  setPenColor(kPenCopyAlt);
  Point c = patTextCentre(pat);
  // The labels share one centre and are kept apart by height: size at -20, name at 0, date at +20
  // and time at +35 pixels.
  MoveTo((short)(c.h - halfWidth(StringWidth(text))), (short)(c.v - 20));
  DrawString(text);
  restorePenColor();
  restoreTextState(&ts);
}

void grainPolyline(PatRec **pat) {
  Point a, b, c;
  modelToViewPt((*pat)->grainStart, &a);
  modelToViewPt((*pat)->grainEnd, &b);
  modelToViewPt((*pat)->grainArrow, &c);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
  LineTo(c.h, c.v);
}

}  // namespace

Point patTextCentre(PatRec **pat) {
  Rect box = {0, 0, 0, 0};
  // The region's bounds are preferred and the outline's are the fallback. With neither, the box
  // stays empty and the centre becomes (0, -3).
  if ((*pat)->region) GetRegionBounds((*pat)->region, &box);
  else if ((*pat)->outline) boundToRect((*pat)->outline, &box);
  DPoint c = makeDPt((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0 - 3.0);
  Point p;
  modelToViewPt(c, &p);
  return p;
}

void drawPatTexts(PatRec **pat) {
  drawPatName(pat);
  drawPatDateLabel(pat);
  drawPatSizeLabel(pat);
  drawGrainLine(pat);
}

// Call this before changing the display options: each eraser tests them again, and a label
// switched off beforehand would stay on screen.
void erasePatTexts(PatRec **pat) {
  erasePatName(pat);
  erasePatDateLabel(pat);
  erasePatSizeLabel(pat);
  eraseGrainLine(pat);
}

void drawPatName(PatRec **pat) { nameLabel(pat, false); }
void drawPatDateLabel(PatRec **pat) { dateLabel(pat, false); }
void drawPatSizeLabel(PatRec **pat) { sizeLabel(pat, false); }
void erasePatName(PatRec **pat) { nameLabel(pat, true); }
void erasePatDateLabel(PatRec **pat) { dateLabel(pat, true); }
void erasePatSizeLabel(PatRec **pat) { sizeLabel(pat, true); }

void drawGrainLine(PatRec **pat) {
  const DocStateRec *st = drawDocState();
  if (!st || !(st->dispC & kDispCGrainLines)) return;
  if (((*pat)->attrs & (kAttrLinkedCopy | kAttrOpen)) || gDrawingMirroredHalf) return;
  double dx = (*pat)->grainEnd.x - (*pat)->grainStart.x;
  double dy = (*pat)->grainEnd.y - (*pat)->grainStart.y;
  // The squared limit stands for a length of 0.001 model units. grainPolyline reads the points
  // from the pattern itself, after this call, not from dx and dy.
  if (dx * dx + dy * dy < kGrainDegenerateSq) calcPatGrainLineNow(gCurPatDoc, pat);
  grainPolyline(pat);
}

void eraseGrainLine(PatRec **pat) {
  const DocStateRec *st = drawDocState();
  if (!st || !(st->dispC & kDispCGrainLines)) return;
  EraseStyleRec es;
  beginEraseStyle(&es, 0);
  // drawGrainLine may still return without drawing, for an open pattern for example; the erase
  // style is ended either way.
  drawGrainLine(pat);
  endEraseStyle(&es);
}

void drawGrainLineAtPos(PatRec **pat) {
  short h, v;
  patViewPos(pat, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  drawGrainLine(pat);
  shiftOrigin(h, v);
}
