/*
 * textedit.cpp: text-edit records: layout into lines, the selection and caret, typing and
 * clicking, drawing in the record's port, and copy and paste through the scrap.
 *
 * Layout is recomputed after every change (the texts of entry fields and help windows are
 * short); a line starts where the previous one ended, after a CR or at the last space that lets
 * the line fit the destination width. Drawing redraws the view whole, clipped to it, in the
 * port's own clip; a change draws only while the record is active. The caret is an inverted
 * one-pixel bar that TEIdle turns over every kCaretTicks.
 */
#include "platform/toolbox/textedit.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "platform/toolbox/controlsInt.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/uiGeomInt.h"

struct TERec {
  GrafPtr pPort = nullptr;       /* where it draws: the port current at TENew */
  Rect dest{};                   /* where the text is laid out; moved by scrolling */
  Rect view{};                   /* what is shown */
  std::string text;
  long selStart = 0, selEnd = 0;
  long anchor = 0;               /* the end of the selection that stays while extending */
  bool bSingle = false;          /* one line, no wrapping, no Return */
  bool bActive = false;
  bool bCaretOn = false;         /* the caret is drawn now */
  uint32_t lastBlink = 0;
  uint32_t lastClickTicks = 0;
  long lastClickOffset = -1;
  TextStyle style{systemFont, normal, 12, {0, 0, 0}};
  std::vector<long> aLineStart;  /* offset of each line's first byte; never empty */
  int lineHeight = 16, ascent = 12;
  Handle hText = nullptr;        /* TEGetText's copy */
  TEClickLoopProcPtr xClickLoop = nullptr;
};

namespace {

constexpr uint32_t kCaretTicks = 32;  /* caret blink: on and off about once a second */
constexpr char kReturn = 13;

std::vector<TERec *> gaRecord;

bool listed(const TERec *te) {
  return te && std::find(gaRecord.begin(), gaRecord.end(), te) != gaRecord.end();
}

/* Runs xWork with the record's port current and its style set, then gives both back. */
template <typename F>
void inStyle(TERec *te, F &&xWork) {
  GrafPtr pSaved = tbCurrentPort();
  if (te->pPort) SetPort(te->pPort);
  TextState saved;
  GetPortTextState(&saved);
  RGBColor savedFore;
  GetForeColor(&savedFore);
  TextFont(te->style.tsFont);
  TextFace(te->style.tsFace);
  TextSize(te->style.tsSize);
  TextMode(srcOr);
  RGBForeColor(&te->style.tsColor);
  xWork();
  RGBForeColor(&savedFore);
  SetPortTextState(&saved);
  if (pSaved) SetPort(pSaved);
}

int widthOf(const TERec *te, long from, long to) {
  return TextWidth(te->text.data() + from, 0, static_cast<short>(std::min<long>(to - from, 32767)));
}

long lineEnd(const TERec *te, size_t iLine) {
  return iLine + 1 < te->aLineStart.size() ? te->aLineStart[iLine + 1] : static_cast<long>(te->text.size());
}

/* Breaks the text into lines; must run inside inStyle. */
void layout(TERec *te) {
  FontInfo info;
  GetFontInfo(&info);
  te->ascent = info.ascent;
  te->lineHeight = info.ascent + info.descent + info.leading;
  te->aLineStart.assign(1, 0);
  if (te->bSingle) return;
  int room = te->dest.right - te->dest.left;
  long n = static_cast<long>(te->text.size()), start = 0, lastSpace = -1;
  for (long i = 0; i < n; i++) {
    char c = te->text[static_cast<size_t>(i)];
    if (c == kReturn) {
      start = i + 1;
      te->aLineStart.push_back(start);
      lastSpace = -1;
      continue;
    }
    if (c == ' ') lastSpace = i;
    if (widthOf(te, start, i + 1) <= room || i == start) continue;
    /* Too wide: break after the last space, or before this character inside a long word. */
    start = lastSpace >= start ? lastSpace + 1 : i;
    te->aLineStart.push_back(start);
    lastSpace = -1;
  }
}

size_t lineOf(const TERec *te, long offset) {
  size_t i = te->aLineStart.size() - 1;
  while (i > 0 && te->aLineStart[i] > offset) i--;
  return i;
}

Point pointOf(TERec *te, long offset) {
  size_t i = lineOf(te, offset);
  int h = te->dest.left + widthOf(te, te->aLineStart[i], offset);
  int v = te->dest.top + static_cast<int>(i) * te->lineHeight + te->ascent;
  return Point{static_cast<short>(v), static_cast<short>(h)};
}

long offsetAt(TERec *te, Point p) {
  int iLine = (p.v - te->dest.top) / std::max(1, te->lineHeight);
  if (p.v < te->dest.top) iLine = 0;
  size_t i = static_cast<size_t>(tbui::clampInt(iLine, 0, static_cast<int>(te->aLineStart.size()) - 1));
  long from = te->aLineStart[i], to = lineEnd(te, i);
  if (to > from && i + 1 < te->aLineStart.size()) to--;  /* before the CR or space that ends it */
  for (long k = from; k < to; k++) {
    int mid = te->dest.left + (widthOf(te, from, k) + widthOf(te, from, k + 1)) / 2;
    if (p.h < mid) return k;
  }
  return to;
}

Rect caretRect(TERec *te) {
  Point p = pointOf(te, te->selEnd);
  return tbui::makeRect(p.v - te->ascent, p.h, p.v - te->ascent + te->lineHeight, p.h + 1);
}

/* Single-line records slide sideways so the caret stays in view. */
void keepCaretInView(TERec *te) {
  if (!te->bSingle) return;
  Point p = pointOf(te, te->selEnd);
  int dh = 0;
  if (p.h >= te->view.right - 1) dh = te->view.right - 2 - p.h;
  else if (p.h < te->view.left) dh = te->view.left - p.h;
  if (dh && te->dest.left + dh > te->view.left) dh = te->view.left - te->dest.left;
  te->dest = tbui::offsetRect(te->dest, dh, 0);
}

void draw(TERec *te) {
  if (!te->pPort) return;
  GrafPtr pSaved = tbCurrentPort();
  SetPort(te->pPort);
  {
    tbui::NarrowedClip clip(te->view);
    EraseRect(&te->view);
    for (size_t i = 0; i < te->aLineStart.size(); i++) {
      long from = te->aLineStart[i], to = lineEnd(te, i);
      while (to > from && te->text[static_cast<size_t>(to - 1)] == kReturn) to--;
      int v = te->dest.top + static_cast<int>(i) * te->lineHeight;
      if (v > te->view.bottom || v + te->lineHeight < te->view.top) continue;
      MoveTo(te->dest.left, static_cast<short>(v + te->ascent));
      DrawText(te->text.data() + from, 0, static_cast<short>(std::min<long>(to - from, 32767)));
      long a = std::max(te->selStart, from), b = std::min(te->selEnd, to);
      if (te->bActive && te->selStart != te->selEnd && a < b) {
        Rect r = tbui::makeRect(v, te->dest.left + widthOf(te, from, a), v + te->lineHeight,
                                te->dest.left + widthOf(te, from, b));
        InvertRect(&r);
      }
    }
    if (te->bCaretOn) {
      Rect r = caretRect(te);
      InvertRect(&r);
    }
  }  /* the clip goes back to the record's port before the caller's port returns */
  if (pSaved) SetPort(pSaved);
}

/* After every change: lines, view, caret shown at once (a person sees where typing goes). Only
   an active record draws: one that is not (a field made in whatever port was current, a
   temporary record that copies text to the scrap) shows nothing until TEUpdate or TEActivate,
   so that changing it never draws into a port that is not its window's. bShow draws anyway
   (the deactivation that takes the highlight away). */
void changed(TERec *te, bool bShow = false) {
  inStyle(te, [&] {
    layout(te);
    keepCaretInView(te);
    te->bCaretOn = te->bActive && te->selStart == te->selEnd;
    te->lastBlink = TickCount();
    if (te->bActive || bShow) draw(te);
  });
}

void setSelection(TERec *te, long a, long b) {
  long n = static_cast<long>(te->text.size());
  te->selStart = tbui::clampInt(static_cast<int>(std::min(a, b)), 0, static_cast<int>(n));
  te->selEnd = tbui::clampInt(static_cast<int>(std::max(a, b)), 0, static_cast<int>(n));
}

void replaceSelection(TERec *te, const std::string &with) {
  std::string s = with;
  if (te->bSingle) s.erase(std::remove(s.begin(), s.end(), kReturn), s.end());
  size_t room = 32767 - (te->text.size() - static_cast<size_t>(te->selEnd - te->selStart));
  if (s.size() > room) s.resize(room);  /* the text stays within 16-bit offsets */
  te->text.replace(static_cast<size_t>(te->selStart), static_cast<size_t>(te->selEnd - te->selStart), s);
  te->selStart = te->selEnd = te->anchor = te->selStart + static_cast<long>(s.size());
}

/* The word around offset: letters and digits, for double clicks. */
void wordAround(const TERec *te, long offset, long *pA, long *pB) {
  auto isWord = [&](long i) {
    unsigned char c = static_cast<unsigned char>(te->text[static_cast<size_t>(i)]);
    return std::isalnum(c) || c >= 0x80;
  };
  long n = static_cast<long>(te->text.size()), a = offset, b = offset;
  while (a > 0 && isWord(a - 1)) a--;
  while (b < n && isWord(b)) b++;
  *pA = a;
  *pB = b;
}

} // namespace

/* ---- Making and disposing ---- */

TEHandle TENew(const Rect *destRect, const Rect *viewRect) {
  if (!destRect || !viewRect) return nullptr;
  auto *te = new (std::nothrow) TERec;
  if (!te) return nullptr;
  te->pPort = tbCurrentPort();
  te->dest = *destRect;
  te->view = *viewRect;
  gaRecord.push_back(te);
  inStyle(te, [&] { layout(te); });
  return te;
}

TEHandle TEStyleNew(const Rect *destRect, const Rect *viewRect) { return TENew(destRect, viewRect); }

void TEDispose(TEHandle hTE) {
  if (!listed(hTE)) return;
  gaRecord.erase(std::find(gaRecord.begin(), gaRecord.end(), hTE));
  DisposeHandle(hTE->hText);
  delete hTE;
}

void TESetSingleLine(TEHandle hTE, Boolean singleLine) {
  if (!listed(hTE)) return;
  hTE->bSingle = singleLine != 0;
  changed(hTE);
}

/* ---- Text and selection ---- */

void TESetText(const void *text, long length, TEHandle hTE) {
  if (!listed(hTE)) return;
  hTE->text.assign(text && length > 0 ? static_cast<const char *>(text) : "",
                   text && length > 0 ? static_cast<size_t>(std::min<long>(length, 32767)) : 0);
  hTE->selStart = hTE->selEnd = hTE->anchor = static_cast<long>(hTE->text.size());
  changed(hTE);
}

Handle TEGetText(TEHandle hTE) {
  if (!listed(hTE)) return nullptr;
  Size n = static_cast<Size>(hTE->text.size());
  if (!hTE->hText) hTE->hText = NewHandle(n);
  else SetHandleSize(hTE->hText, n);
  if (!hTE->hText || MemError() != noErr) return nullptr;
  hTE->text.copy(*hTE->hText, hTE->text.size());
  return hTE->hText;
}

long TEGetTextLength(TEHandle hTE) { return listed(hTE) ? static_cast<long>(hTE->text.size()) : 0; }

void TESetSelect(long selStart, long selEnd, TEHandle hTE) {
  if (!listed(hTE)) return;
  setSelection(hTE, selStart, selEnd);
  hTE->anchor = hTE->selStart;
  changed(hTE);
}

void TEGetSelect(long *pStart, long *pEnd, TEHandle hTE) {
  *pStart = listed(hTE) ? hTE->selStart : 0;
  *pEnd = listed(hTE) ? hTE->selEnd : 0;
}

void TEKey(short key, TEHandle hTE) {
  if (!listed(hTE)) return;
  TERec *te = hTE;
  unsigned char c = static_cast<unsigned char>(key & 0xFF);
  long n = static_cast<long>(te->text.size());
  bool bEmpty = te->selStart == te->selEnd;
  switch (c) {
    case 0x08:  /* Backspace */
      if (bEmpty && te->selStart > 0) te->selStart--;
      replaceSelection(te, "");
      break;
    case 0x7F:  /* Delete forward */
      if (bEmpty && te->selEnd < n) te->selEnd++;
      replaceSelection(te, "");
      break;
    case 0x1C:
    case 0x1D: {
      long to = bEmpty ? te->selEnd + (c == 0x1C ? -1 : 1) : (c == 0x1C ? te->selStart : te->selEnd);
      setSelection(te, to, to);
      te->anchor = te->selStart;
      break;
    }
    case 0x1E:
    case 0x1F: {
      long to = te->selEnd;
      inStyle(te, [&] {
        Point p = pointOf(te, te->selEnd);
        p.v = static_cast<short>(p.v - te->ascent + (c == 0x1E ? -te->lineHeight : te->lineHeight) + 1);
        to = c == 0x1E && lineOf(te, te->selEnd) == 0 ? 0
           : c == 0x1F && lineOf(te, te->selEnd) + 1 == te->aLineStart.size() ? n : offsetAt(te, p);
      });
      setSelection(te, to, to);
      te->anchor = to;
      break;
    }
    case kReturn:
    case 0x03:  /* Enter */
      if (te->bSingle) return;  /* the dialog's or the program's: not text */
      replaceSelection(te, std::string(1, kReturn));
      break;
    default:
      if (c < 0x20 && c != '\t') return;
      replaceSelection(te, std::string(1, static_cast<char>(c)));
      break;
  }
  changed(te);
}

void TEInsert(const void *text, long length, TEHandle hTE) {
  if (!listed(hTE) || !text || length <= 0) return;
  long a = hTE->selStart, b = hTE->selEnd;
  hTE->selEnd = hTE->selStart;
  replaceSelection(hTE, std::string(static_cast<const char *>(text), static_cast<size_t>(length)));
  long added = hTE->selStart - a;
  setSelection(hTE, a + added, b + added);
  changed(hTE);
}

void TEDelete(TEHandle hTE) {
  if (!listed(hTE)) return;
  replaceSelection(hTE, "");
  changed(hTE);
}

void TEClick(Point pt, Boolean fExtend, TEHandle hTE) {
  if (!listed(hTE)) return;
  TERec *te = hTE;
  long at = 0;
  inStyle(te, [&] { at = offsetAt(te, pt); });
  bool bDouble = !fExtend && at == te->lastClickOffset && TickCount() - te->lastClickTicks <= GetDblTime();
  te->lastClickOffset = at;
  te->lastClickTicks = TickCount();
  if (bDouble) {
    long a, b;
    wordAround(te, at, &a, &b);
    setSelection(te, a, b);
    te->anchor = a;
  } else if (fExtend) {
    setSelection(te, te->anchor, at);
  } else {
    setSelection(te, at, at);
    te->anchor = at;
  }
  changed(te);
  /* Dragging extends from where the press began. */
  Point g = pt;
  GrafPtr pSaved = tbCurrentPort();
  if (te->pPort) SetPort(te->pPort);
  LocalToGlobal(&g);
  if (pSaved) SetPort(pSaved);
  while (tbui::trackMouse(&g)) {
    if (te->xClickLoop && !te->xClickLoop()) break;
    Point p = g;
    if (te->pPort) SetPort(te->pPort);
    GlobalToLocal(&p);
    if (pSaved) SetPort(pSaved);
    inStyle(te, [&] { at = offsetAt(te, p); });
    setSelection(te, te->anchor, at);
    changed(te);
  }
}

void TESetClickLoop(TEClickLoopProcPtr clikProc, TEHandle hTE) {
  if (listed(hTE)) hTE->xClickLoop = clikProc;
}

/* ---- Scrap ---- */

void TECopy(TEHandle hTE) {
  if (!listed(hTE) || hTE->selStart == hTE->selEnd) return;
  ZeroScrap();
  PutScrap(hTE->selEnd - hTE->selStart, FOUR_CC('T', 'E', 'X', 'T'), hTE->text.data() + hTE->selStart);
}

void TECut(TEHandle hTE) {
  if (!listed(hTE) || hTE->selStart == hTE->selEnd) return;
  TECopy(hTE);
  TEDelete(hTE);
}

void TEPaste(TEHandle hTE) {
  if (!listed(hTE)) return;
  Handle h = NewHandle(0);
  if (!h) return;
  long offset;
  long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  if (n >= 0) {
    replaceSelection(hTE, std::string(*h, static_cast<size_t>(n)));
    changed(hTE);
  }
  DisposeHandle(h);
}

/* ---- Showing ---- */

void TEActivate(TEHandle hTE) {
  if (!listed(hTE) || hTE->bActive) return;
  hTE->bActive = true;
  changed(hTE);
}

void TEDeactivate(TEHandle hTE) {
  if (!listed(hTE) || !hTE->bActive) return;
  hTE->bActive = false;
  changed(hTE, true);
}

void TEIdle(TEHandle hTE) {
  if (!listed(hTE) || !hTE->bActive || hTE->selStart != hTE->selEnd) return;
  /* The program may wait for input meanwhile: the next blink asks for its turn. */
  if (TickCount() - hTE->lastBlink < kCaretTicks) {
    tbWakeBy(hTE->lastBlink + kCaretTicks);
    return;
  }
  tbWakeIn(kCaretTicks);
  hTE->lastBlink = TickCount();
  hTE->bCaretOn = !hTE->bCaretOn;
  inStyle(hTE, [&] { draw(hTE); });
}

void TEUpdate(const Rect *, TEHandle hTE) {
  if (listed(hTE)) inStyle(hTE, [&] { draw(hTE); });
}

void TEScroll(short dh, short dv, TEHandle hTE) {
  if (!listed(hTE) || (!dh && !dv)) return;
  hTE->dest = tbui::offsetRect(hTE->dest, dh, dv);
  inStyle(hTE, [&] { draw(hTE); });
}

void TESetStyle(short mode, const TextStyle *newStyle, Boolean fRedraw, TEHandle hTE) {
  if (!listed(hTE) || !newStyle) return;
  TextStyle &s = hTE->style;
  if (mode & doFont) s.tsFont = newStyle->tsFont;
  if (mode & doFace) s.tsFace = newStyle->tsFace;
  if (mode & doSize) s.tsSize = newStyle->tsSize > 0 ? newStyle->tsSize : 12;
  if (mode & doColor) s.tsColor = newStyle->tsColor;
  if (fRedraw) changed(hTE);
  else inStyle(hTE, [&] { layout(hTE); });
}

void TEGetStyle(TextStyle *style, TEHandle hTE) {
  if (!style) return;
  *style = listed(hTE) ? hTE->style : TextStyle{systemFont, normal, 12, {0, 0, 0}};
}

void TETextBox(const void *text, long length, const Rect *box, short just) {
  TextBox(text, length, box, just);
}

/* ---- Layout ---- */

short TECountLines(TEHandle hTE) {
  return listed(hTE) ? static_cast<short>(hTE->aLineStart.size()) : 0;
}
short TEGetLineHeight(TEHandle hTE) { return listed(hTE) ? static_cast<short>(hTE->lineHeight) : 0; }

short TEGetOffset(Point pt, TEHandle hTE) {
  if (!listed(hTE)) return 0;
  long at = 0;
  inStyle(hTE, [&] { at = offsetAt(hTE, pt); });
  return static_cast<short>(at);
}

Point TEGetPoint(short offset, TEHandle hTE) {
  Point p{0, 0};
  if (!listed(hTE)) return p;
  long at = tbui::clampInt(offset, 0, static_cast<int>(hTE->text.size()));
  inStyle(hTE, [&] {
    p = pointOf(hTE, at);
    p.v = static_cast<short>(p.v - hTE->ascent + hTE->lineHeight);
  });
  return p;
}

void TESetDestRect(TEHandle hTE, const Rect *destRect) {
  if (!listed(hTE) || !destRect) return;
  hTE->dest = *destRect;
  changed(hTE);
}
void TESetViewRect(TEHandle hTE, const Rect *viewRect) {
  if (!listed(hTE) || !viewRect) return;
  hTE->view = *viewRect;
  changed(hTE);
}
void TEGetDestRect(TEHandle hTE, Rect *destRect) { *destRect = listed(hTE) ? hTE->dest : Rect{0, 0, 0, 0}; }
void TEGetViewRect(TEHandle hTE, Rect *viewRect) { *viewRect = listed(hTE) ? hTE->view : Rect{0, 0, 0, 0}; }
