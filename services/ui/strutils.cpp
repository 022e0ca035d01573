/*
 * strutils.cpp: the string, text-buffer, number and port routines of strutils.h.
 */
#include "services/ui/strutils.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

// The character goes in behind the last one before the length byte counts it: with length 2 it
// lands in s[3] and the length becomes 3.
short appendChar(StringPtr s, unsigned char c) {
  s[s[0] + 1] = c;
  s[0] = static_cast<unsigned char>(s[0] + 1);
  return s[0];
}

/* Formats value into dst as a length-prefixed string. */
void formatReal(const char *format, double value, StringPtr dst) {
  // 256 bytes hold the longest text a length-prefixed string can carry, 255 characters, plus the
  // zero byte. snprintf cuts anything longer, such as a value near 1e300 written out in full.
  char aText[256];
  snprintf(aText, sizeof aText, format, value);
  CopyCStringToPascal(aText, dst);
}

/* What quadratic coefficients and discriminants below count as zero. */
constexpr double kQuadZero = 0.0001;

/* How far putTextInHandle grows a block in one step. */
constexpr long kTextGrowStep = 1024;

}  // namespace

void copyPStr(ConstStringPtr src, StringPtr dst) {
  // memmove allows the two buffers to overlap. The extra byte is the length byte, so an empty
  // string still copies one byte.
  if (src != dst) memmove(dst, src, static_cast<size_t>(src[0]) + 1);
}

// The count is clamped before it is used: a negative one would turn into a huge size_t in memset,
// and one above 255 would not fit the length byte.
void makeBlankPStr(long count, StringPtr dst) {
  if (count < 0) count = 0;
  if (count > 255) count = 255;
  memset(dst + 1, ' ', static_cast<size_t>(count));
  dst[0] = static_cast<unsigned char>(count);
}

short appendTab(StringPtr s) { return appendChar(s, 9); }
short appendSpace(StringPtr s) { return appendChar(s, 32); }
short appendCR(StringPtr s) { return appendChar(s, 13); }
short appendLF(StringPtr s) { return appendChar(s, 10); }

short appendCRLF(StringPtr s) {
  appendChar(s, 13);
  return appendChar(s, 10);
}

short appendLineEnd(StringPtr s) { return appendCRLF(s); }

// The result is built in a separate buffer because it outgrows the source while the source is
// still being read: a\b, 3 characters, becomes a\\b, 4 characters. A backslash that lands on
// position 255 stays single.
void escapeBackslashes(StringPtr s) {
  unsigned char aOut[256];
  int n = 0;
  for (int i = 1; i <= s[0] && n < 255; i++) {
    aOut[++n] = s[i];
    if (s[i] == '\\' && n < 255) aOut[++n] = '\\';
  }
  aOut[0] = static_cast<unsigned char>(n);
  memcpy(s, aOut, static_cast<size_t>(n) + 1);
}

// The length is cut to 255 before anything is copied, and a missing text handle or a negative
// length gives an empty string. The handle is dereferenced only at the copy itself.
void getTEText(TEHandle hTE, StringPtr dst) {
  long n = TEGetTextLength(hTE);
  if (n > 255) n = 255;
  Handle hText = TEGetText(hTE);
  if (hText == nullptr || n < 0) n = 0;
  if (n > 0) memcpy(dst + 1, *hText, static_cast<size_t>(n));
  dst[0] = static_cast<unsigned char>(n);
}

// The result is a count, not a position: start plus the result is the index of the CR, or end when
// there is none. For "ab", CR, "cd" from 0 to 5 it is 2.
long countToCR(const char *text, long start, long end) {
  long i = start;
  while (i < end && text[i] != 13) i++;
  return i - start;
}

// Each character is replaced on its own, so a CR LF pair becomes two spaces and the length and all
// offsets stay as they were.
void lineBreaksToSpaces(long start, long end, char *buffer) {
  for (long i = start; i < end; i++)
    if (buffer[i] == 13 || buffer[i] == 10) buffer[i] = ' ';
}

// The block is one byte larger than the text, for the zero byte. The caller owns it. A failed
// allocation is noted by allocFailed.
char *newCStrFromPStr(ConstStringPtr src) {
  Ptr p = NewPtr(static_cast<Size>(src[0]) + 1);
  if (allocFailed(p)) return nullptr;
  memcpy(p, src + 1, src[0]);
  p[src[0]] = 0;
  return p;
}

char *newCStrCopy(const char *src) {
  if (src == nullptr) return nullptr;
  size_t n = strlen(src);
  Ptr p = NewPtr(static_cast<Size>(n) + 1);
  if (allocFailed(p)) return nullptr;
  memcpy(p, src, n + 1);
  return p;
}

char *replaceChar(char *s, char oldChar, char newChar) {
  if (s == nullptr) return nullptr;
  // The search resumes one character behind each replacement, so it ends even when newChar equals
  // oldChar.
  for (char *p = strchr(s, oldChar); p != nullptr; p = strchr(p + 1, oldChar)) *p = newChar;
  return s;
}

void replaceChars(char *s, const char *set, char newChar) {
  if (s == nullptr || set == nullptr) return;
  for (char *p = s; *p; p++)
    if (strchr(set, *p) != nullptr) *p = newChar;
}

// Two passes: the first counts the characters that stay, so the block is allocated at its exact
// size, and the second copies them. "a,b" without ',' counts 2 and takes 3 bytes. The caller owns
// the block.
char *copyWithoutChar(const char *s, char c) {
  if (s == nullptr) return nullptr;
  size_t n = 0;
  for (const char *p = s; *p; p++)
    if (*p != c) n++;
  Ptr out = NewPtr(static_cast<Size>(n) + 1);
  if (allocFailed(out)) return nullptr;
  char *q = out;
  for (const char *p = s; *p; p++)
    if (*p != c) *q++ = *p;
  *q = 0;
  return out;
}

void appendToNameList(char *list, const char *item) {
  if (item == nullptr || item[0] == 0) return;
  size_t nList = strlen(list), nItem = strlen(item);
  // 251 leaves room for the separator and the zero byte: 251 + 2 + 1 = 254 of the 256 bytes. The
  // "..." fits by the same reckoning, since it is added only to a list below 252 characters.
  if (nList + nItem > 251) {
    if (nList < 252 && strstr(list, "...") == nullptr) strcat(list, "...");
    return;
  }
  if (strstr(list, item) != nullptr) return;
  if (nList > 0) strcat(list, ", ");
  strcat(list, item);
}

// position is the index just behind the dot. "a.txt" with position 2 has 3 characters behind it,
// so they are overwritten; "v1.final-cut" with position 3 has 9, so its dot counts as part of the
// name and a new extension is appended. The buffer needs room for the longer result.
void setFileExtension(char *name, long position, const char *ext) {
  long n = static_cast<long>(strlen(name));
  if (position > 0 && position <= n && n - position <= 4) {
    strcpy(name + position, ext);
    return;
  }
  strcat(name, ".");
  strcat(name, ext);
}

// The width in these formats is a minimum: short numbers are padded with spaces on the left, long
// ones are not cut. "%8.2f" turns 3.14159 into four spaces and "3.14". In "%2.1f" the width has no
// effect, as one digit, the point and one decimal already take three characters.
void realToText1(double value, StringPtr dst) { formatReal("%2.1f", value, dst); }
void realToText82(double value, StringPtr dst) { formatReal("%8.2f", value, dst); }
void realToText52(double value, StringPtr dst) { formatReal("%5.2f", value, dst); }
void realToText31(double value, StringPtr dst) { formatReal("%3.1f", value, dst); }
void realToText32(double value, StringPtr dst) { formatReal("%3.2f", value, dst); }
void realToText33(double value, StringPtr dst) { formatReal("%3.3f", value, dst); }

void textToReal(StringPtr text, double *value) {
  for (int i = 1; i <= text[0]; i++)
    if (text[i] == ',') text[i] = '.';
  char aText[256];
  CopyPascalStringToC(text, aText);
  // sscanf stops at the first character that cannot belong to the number, so "12,5 cm" gives 12.5.
  // Empty text returns EOF rather than 0, which is why the test is for anything but 1.
  if (sscanf(aText, "%lf", value) != 1) *value = 0.0;
}

// The block must already have a size above zero. text must not point into the block itself,
// because growing it may move it.
int putTextInHandle(const char *text, long length, Handle h, long offset) {
  Size size = GetHandleSize(h);
  if (size <= 0 || length < 0 || offset < 0) return 0;
  // Example: 1000 characters at offset 1043 in a block of 2048 bytes give 2048, which is not below
  // the size, so the block grows to 3072.
  if (length + offset + 5 >= size) {
    /* A piece longer than one step grows the block by as many steps as it needs. */
    Size grown = size + kTextGrowStep;
    while (length + offset + 5 >= grown) grown += kTextGrowStep;
    SetHandleSize(h, grown);
    if (MemError() != noErr) return 0;
  }
  // The handle is dereferenced only now, after SetHandleSize, which may have moved the block.
  memcpy(*h + offset, text, static_cast<size_t>(length));
  (*h)[offset + length] = 0;
  return 1;
}

int solveQuadratic(double a, double b, double c, double *roots) {
  // Without a usable square term the equation is b x + c = 0. If b counts as zero too, no root is
  // reported, whatever c is.
  if (a < kQuadZero && a > -kQuadZero) {
    if (b < kQuadZero && b > -kQuadZero) return 0;
    roots[0] = -c / b;
    return 1;
  }
  // Halved form: the roots are -h plus and minus the square root of h * h - c / a. For 1, -6, 8, h
  // is -3 and d is 9 - 8 = 1, giving 4 and then 2; the larger root comes first.
  double h = b / (2.0 * a);
  double d = h * h - c / a;
  // This test comes before the one for a negative d, so that a double root whose d rounding has
  // pushed just below zero is still found.
  if (d < kQuadZero && d > -kQuadZero) {
    roots[0] = -h;
    return 1;
  }
  if (d < 0) return 0;
  double root = sqrt(d);
  roots[0] = root - h;
  roots[1] = -root - h;
  return 2;
}

void getOrigin(long *h, long *v) {
  GrafPtr port = tbCurrentPort();
  // Without a current port the zero rectangle stands, and both results are 0.
  Rect r = {0, 0, 0, 0};
  if (port != nullptr) GetPortBounds(port, &r);
  *h = r.left;
  *v = r.top;
}

void shiftOrigin(short dh, short dv) {
  GrafPtr port = tbCurrentPort();
  if (port == nullptr) return;
  Rect r;
  GetPortBounds(port, &r);
  SetOrigin(static_cast<short>(r.left + dh), static_cast<short>(r.top + dv));
  // The clip region is kept in the port's own coordinates and does not follow SetOrigin. Without
  // the same offset it would cover other pixels than before.
  RgnHandle clip = NewRgn();
  if (allocFailed(clip)) return;
  GetClip(clip);
  OffsetRgn(clip, dh, dv);
  SetClip(clip);
  DisposeRgn(clip);
}

namespace {

/* The world of openOffscreen and the port and device that were current before it. */
GWorldPtr gOffscreenWorld = nullptr;
// Meaningful only while gOffscreenWorld is set; closeOffscreen hands both back to SetGWorld.
CGrafPtr gOffscreenSavedPort = nullptr;
GDHandle gOffscreenSavedDevice = nullptr;

}  // namespace

PicHandle openOffscreen(const Rect *r, short depth) {
  // A second open would overwrite the saved port and device, and the way back to the window would
  // be lost.
  if (gOffscreenWorld != nullptr) return nullptr;
  GetGWorld(&gOffscreenSavedPort, &gOffscreenSavedDevice);
  Rect bounds = *r;
  // The world's own rectangle starts at (0, 0): left 30, top 20, right 230, bottom 120 becomes 0,
  // 0, 200, 100.
  OffsetRect(&bounds, static_cast<short>(-r->left), static_cast<short>(-r->top));
  GWorldPtr world = nullptr;
  OSErr err = NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0);
  // Running out of memory is reported at once with an alert; a world missing for another reason is
  // only noted through allocFailed.
  if (err == memFullErr) {
    const unsigned char aEmpty[] = {0};
    errorMessage(kErrOutOfMemoryNumber, aEmpty);
    return nullptr;
  }
  if (world == nullptr) {
    allocFailed(world);
    return nullptr;
  }
  // The pixels must stay locked while drawing goes on. At this point gOffscreenWorld is not set
  // yet, so the world is freed here directly.
  if (!LockPixels(GetGWorldPixMap(world))) {
    DisposeGWorld(world);
    return nullptr;
  }
  gOffscreenWorld = world;
  SetGWorld(reinterpret_cast<CGrafPtr>(world), nullptr);
  // The clip is narrowed to the world before shiftOrigin moves it: a new port's clip spans nearly
  // the whole 16-bit coordinate range, and offsetting that would overflow.
  ClipRect(&bounds);
  // Acts on the world, which is the current port by now. Its top left corner takes the coordinates
  // of r's, so window drawing code works unchanged.
  shiftOrigin(r->left, r->top);
  PicHandle pic = OpenPicture(r);
  if (pic == nullptr) {
    closeOffscreen();
    allocFailed(pic);
  }
  return pic;
}

void closeOffscreen(void) {
  if (gOffscreenWorld == nullptr) return;
  // The recording belongs to the current port, so it is ended before the port changes.
  ClosePicture();
  // The old port is made current before the world is freed, so that the current port never points
  // at a disposed world.
  SetGWorld(gOffscreenSavedPort, gOffscreenSavedDevice);
  UnlockPixels(GetGWorldPixMap(gOffscreenWorld));
  DisposeGWorld(gOffscreenWorld);
  gOffscreenWorld = nullptr;
}

void copyTextToScrap(long length, Handle text) {
  GrafPtr port = tbCurrentPort();
  if (port == nullptr || text == nullptr || length < 0) return;
  Rect r;
  GetPortBounds(port, &r);
  TEHandle te = TENew(&r, &r);
  if (allocFailed(te)) return;
  TESetText(*text, length, te);
  // TECopy takes only the selection, so all of the text is selected first; 32767 is the most
  // characters a text-edit record holds.
  TESetSelect(0, 32767, te);
  TECopy(te);
  TEDispose(te);
}

// The fields are padded with zeros, so the texts have 10 and 8 characters for four-digit years,
// and textToSeconds can read them back.
void secondsToDateText(uint32_t seconds, StringPtr dateText, StringPtr timeText) {
  DateTimeRec d;
  SecondsToDate(seconds, &d);
  char aText[32];
  snprintf(aText, sizeof aText, "%04d-%02d-%02d", d.year, d.month, d.day);
  CopyCStringToPascal(aText, dateText);
  snprintf(aText, sizeof aText, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  CopyCStringToPascal(aText, timeText);
}

void secondsToDateTimeText(uint32_t seconds, StringPtr dst) {
  Str255 date, time;
  secondsToDateText(seconds, date, time);
  memcpy(dst, date, static_cast<size_t>(date[0]) + 1);
  appendSpace(dst);
  // After the space the length is 11, so the time starts at dst[12]; the length byte is then
  // raised to 19.
  memcpy(dst + dst[0] + 1, time + 1, time[0]);
  dst[0] = static_cast<unsigned char>(dst[0] + time[0]);
}

// No range is checked here; textToSeconds does that before it calls. The last 0 fills the day of
// the week.
int dateRecToSeconds(const LongDateRec *date, uint32_t *seconds) {
  DateTimeRec d{date->year, date->month, date->day, date->hour, date->minute, date->second, 0};
  DateToSeconds(&d, seconds);
  return 1;
}

namespace {

/* Reads exactly count numbers separated by sep from text (length bytes, no terminator needed),
   allowing spaces around them; false for anything else. */
bool readFields(const char *text, long length, char sep, int count, int *out) {
  char aText[64];
  // The length must stay below 64 so that the zero byte fits behind the copy.
  if (text == nullptr || length <= 0 || length >= static_cast<long>(sizeof aText)) return false;
  memcpy(aText, text, static_cast<size_t>(length));
  aText[length] = 0;
  const char *p = aText;
  for (int i = 0; i < count; i++) {
    while (*p == ' ') p++;
    // Each field needs at least one digit; a sign fails here, so no value is negative.
    if (*p < '0' || *p > '9') return false;
    // The limit keeps v from overflowing: "1234567" stops at 123456, and the 7 left over is
    // neither separator nor end, so the text is refused.
    long v = 0;
    while (*p >= '0' && *p <= '9' && v < 100000) v = v * 10 + (*p++ - '0');
    out[i] = static_cast<int>(v);
    while (*p == ' ') p++;
    if (i + 1 < count) {
      if (*p != sep) return false;
      p++;
    }
  }
  return *p == 0;
}

}  // namespace

int textToSeconds(const char *dateText, long dateLength, const char *timeText, long timeLength,
                  uint32_t *seconds) {
  int date[3], time[3];
  // The order matters: date and time are read only after both readFields calls have filled them.
  // Only upper limits are needed for the time, as fields are never negative. The years are bounded
  // because the seconds count from 1904 in 32 bits, which run out in 2040.
  bool ok = readFields(dateText, dateLength, '-', 3, date) &&
            readFields(timeText, timeLength, ':', 3, time) && date[1] >= 1 && date[1] <= 12 &&
            date[2] >= 1 && date[2] <= 31 && time[0] <= 23 && time[1] <= 59 && time[2] <= 59 &&
            date[0] >= 1904 && date[0] <= 2040;
  if (!ok) {
    *seconds = 0;
    return 0;
  }
  // The braces set the era and the unused fields to 0. The casts lose nothing, since the ranges
  // were checked above.
  LongDateRec rec{};
  rec.year = static_cast<short>(date[0]);
  rec.month = static_cast<short>(date[1]);
  rec.day = static_cast<short>(date[2]);
  rec.hour = static_cast<short>(time[0]);
  rec.minute = static_cast<short>(time[1]);
  rec.second = static_cast<short>(time[2]);
  return dateRecToSeconds(&rec, seconds);
}

// The whole extension must match, so one passed with its dot is not recognised; nil gives 0.
Boolean isNativeExtension(const char *ext) {
  static const char *const aNative[] = {"GAR", "PAT", "MRK", "GRL", "DXF"};
  for (const char *z : aNative) {
    if (ext && strcasecmp(ext, z) == 0) return 1;
  }
  return 0;
}

/* ---- Comparing texts as the user reads them ---- */

/* A character of the Mac character set as its plain lower-case letter. */
static unsigned char plainLetter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c - 'A' + 'a');
  static const struct {
    unsigned char code, base;
  } kMarked[] = {
      {0x80, 'a'}, {0x81, 'a'}, {0x82, 'c'}, {0x83, 'e'}, {0x84, 'n'}, {0x85, 'o'}, {0x86, 'u'},
      {0x87, 'a'}, {0x88, 'a'}, {0x89, 'a'}, {0x8A, 'a'}, {0x8B, 'a'}, {0x8C, 'a'}, {0x8D, 'c'},
      {0x8E, 'e'}, {0x8F, 'e'}, {0x90, 'e'}, {0x91, 'e'}, {0x92, 'i'}, {0x93, 'i'}, {0x94, 'i'},
      {0x95, 'i'}, {0x96, 'n'}, {0x97, 'o'}, {0x98, 'o'}, {0x99, 'o'}, {0x9A, 'o'}, {0x9B, 'o'},
      {0x9C, 'u'}, {0x9D, 'u'}, {0x9E, 'u'}, {0x9F, 'u'}, {0xCB, 'a'}, {0xCC, 'a'}, {0xCD, 'o'},
      {0xD8, 'y'}, {0xD9, 'y'}, {0xE5, 'a'}, {0xE6, 'e'}, {0xE7, 'a'}, {0xE8, 'e'}, {0xE9, 'e'},
      {0xEA, 'i'}, {0xEB, 'i'}, {0xEC, 'i'}, {0xED, 'i'}, {0xEE, 'o'}, {0xEF, 'o'}, {0xF1, 'o'},
      {0xF2, 'u'}, {0xF3, 'u'}, {0xF4, 'u'}};
  // Codes outside the table, such as digits and punctuation, come back unchanged and so must match
  // exactly.
  for (const auto &m : kMarked)
    if (m.code == c) return m.base;
  return c;
}

int equalTextIgnoringCaseAndMarks(ConstStringPtr a, ConstStringPtr b) {
  // Each character maps to exactly one letter, so texts of different length can never be equal.
  // Two empty texts are equal.
  if (a[0] != b[0]) return 0;
  for (int i = 1; i <= a[0]; i++)
    if (plainLetter(a[i]) != plainLetter(b[i])) return 0;
  return 1;
}
