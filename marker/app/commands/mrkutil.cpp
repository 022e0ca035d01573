/*
 * mrkutil.cpp: the marker's small shared routines (see mrkutil.h).
 */
#include "marker/app/commands/mrkutil.h"

#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/lines.h"
#include "output/plot/plotfile.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"
#include "storage/files/primitives.h"

namespace {

// This one tolerance serves two tests in mirrorPtAcrossLine: the distance at which a point counts
// as on the line, and the difference in x or y below which the line counts as vertical or
// horizontal.
const double kOnLineTol = 0.0001;
const unsigned char kEllipsis = 0xC9;
const short kGreekRegion = 20;
const size_t kGreekInputLimit = 256;  /* characters written before input stops */
const long kPointRecordBytes = 3 * 8 + 1;

} // namespace

// The value passes through 32 bits first, so it must lie in that range; the short then keeps the
// low 16 bits. -3.9 gives -3, and 40000.7 gives 40000, which is stored as -25536.
void dPtToPtTrunc(double x, double y, Point *out) {
  out->h = (short)(int32_t)trunc(x);
  out->v = (short)(int32_t)trunc(y);
}

void rectToDoubles(Point topLeft, Point botRight, double *x0, double *y0, double *x1, double *y1) {
  *x0 = topLeft.h;
  *y0 = topLeft.v;
  *x1 = botRight.h;
  *y1 = botRight.v;
}

Boolean isNotRightAngle(DPoint p1, DPoint p2, DPoint p3, double tol) {
  /* The side only turns the cosine's sign, which a test against a band around 0 ignores. */
  int side = 0;
  // The vertex p2 goes first, then the ends of the two sides.
  double c = cosAngleAtPts(p2, p1, p3, &side);
  // The tolerance is on the cosine and not on the angle: 0.01 allows about 0.57 degrees either
  // way. In this negated form a cosine that is not a number also answers true.
  return !(-tol < c && c < tol);
}

// The vertical and horizontal cases reflect one coordinate and leave the other exactly as it was:
// p.x = 3 across a line at x = 5 gives 2 * 5 - 3 = 7.
int mirrorPtAcrossLine(DPoint p, DPoint a, DPoint b, double *x, double *y) {
  if (ptOnLineTol(a, b, p, kOnLineTol)) {
    *x = p.x;
    *y = p.y;
  } else if (fabs(a.x - b.x) < kOnLineTol) {
    *x = 2 * a.x - p.x;
    *y = p.y;
  } else if (fabs(a.y - b.y) < kOnLineTol) {
    *x = p.x;
    *y = 2 * a.y - p.y;
  } else {
    double fx = 0, fy = 0, t = 0;
    // (fx, fy) is the foot of the perpendicular from p, the midpoint between p and its image, so
    // the image is twice the foot less p. The parameter t is not needed.
    projectPtOnLine(p, a, b, &fx, &fy, &t);
    *x = 2 * fx - p.x;
    *y = 2 * fy - p.y;
  }
  return 1;
}

// With n = 4 and k = 0 the result is points 1, 2, 3, 0 and then the images of 3 and 2. The fold's
// two ends lie on the mirror line, so they appear once and the total is 2 * (4 - 1) = 6.
Handle unfoldPolyAtEdge(Handle points, long n, long k, long *count) {
  *count = 0;
  if (!points || n < 2 || k < 0 || k >= n) return nullptr;
  if (GetHandleSize(points) < (Size)(n * (long)sizeof(DPoint))) return nullptr;
  long total = 2 * (n - 1);
  Handle out = NewHandle((Size)(total * (long)sizeof(DPoint)));
  if (allocFailed(out)) return nullptr;
  // Both pointers are taken after NewHandle, because an allocation may move the blocks that
  // handles refer to. Nothing in the loops below allocates through the Memory Manager.
  const DPoint *src = (const DPoint *)*points;
  DPoint *dst = (DPoint *)*out;
  long next = (k + 1) % n;
  long w = 0;
  for (long i = 0; i < n; i++) dst[w++] = src[(next + i) % n];
  DPoint a = src[k], b = src[next];
  // Adding n before the remainder keeps the index from going negative when k or i is 0. With n = 2
  // the output is already full here and nothing is mirrored.
  for (long i = (k - 1 + n) % n; w < total; i = (i - 1 + n) % n) {
    DPoint m = {0, 0};
    mirrorPtAcrossLine(src[i], a, b, &m.x, &m.y);
    dst[w++] = m;
  }
  *count = total;
  return out;
}

// The walk ends at a null link as well as on return to first, so an open chain is numbered too. A
// chain that loops back to some vertex other than first would never end.
void numberVertexRing(VertexRec *first) {
  if (!first) return;
  int16_t index = 0;
  VertexRec *v = first;
  do {
    v->auxShort = index++;
    v = v->next;
  } while (v && v != first);
}

// The sign of a itself is not dropped first: signLike(-3, -1) gives 3.
double signLike(double a, double b) { return b < 0.0 ? -a : a; }

PatRec **newMrkPat(void) {
  if (!gCurPatDoc) return nullptr;
  PatRec **pat = (PatRec **)NewHandleClear(sizeof(PatRec));
  if (allocFailed(pat)) return nullptr;
  /* The size list is the other block; made before the id is taken, so that a failure uses up
     no id. */
  SizeListRec *sizes = newSizeList();
  if (!sizes) {
    // The record has no other block yet, so disposing of its handle undoes everything.
    DisposeHandle((Handle)pat);
    return nullptr;
  }
  (*pat)->sizeList = sizes;
  (*pat)->rotCos = 1.0;
  (*pat)->rotSin = 0.0;
  (*pat)->id = (*gCurPatDoc)->nextPatId++;
  // This has to follow the setting of the id, from which the name is made.
  setDefaultPatName(pat);
  stampPatTimes(pat);
  return pat;
}

void fileNameFromPath(const char *path, StringPtr out) {
  size_t len = strlen(path);
  const char *slash = strrchr(path, '\\'), *host = strrchr(path, '/');
  // The later of the two separators wins, so a path that mixes them is still cut at its last one.
  if (host && (!slash || host > slash)) slash = host;
  size_t n = slash ? len - (size_t)(slash + 1 - path) : len;
  // n < len holds only when a separator was found, so slash is not null in the copy. A path that
  // ends in a separator gives an empty string. The caller's buffer must have room for 256 bytes.
  if (n < len && n < 256) {
    out[0] = (unsigned char)n;
    memcpy(out + 1, slash + 1, n);
    return;
  }
  size_t m = len < 255 ? len : 255;
  out[0] = (unsigned char)m;
  memcpy(out + 1, path, m);
}

// A string of 250 characters takes 4 spaces, making 254, but refuses 5.
int padPStr(StringPtr s, long n) {
  if (n < 1 || s[0] + n > 254) return 0;
  memset(s + 1 + s[0], ' ', (size_t)n);
  s[0] = (unsigned char)(s[0] + n);
  return 1;
}

void fitPStrToWidth(StringPtr s, short width) {
  if (StringWidth(s) <= width) return;
  // The room can come out negative in a very narrow field; the loop then stops at an empty string
  // and the ellipsis stands alone.
  short room = (short)(width - CharWidth(kEllipsis));
  while (s[0] > 0 && StringWidth(s) > room) s[0]--;
  s[++s[0]] = kEllipsis;
}

void blankHighChars(unsigned char *buffer, long n) {
  for (long i = 0; i < n; i++)
    if (buffer[i] >= 128) buffer[i] = ' ';
}

void transliterateGreek(char *text, size_t cap) {
  if (gRegionCode != kGreekRegion || !text || cap == 0) return;
  // The result is built apart from the text because a replacement is longer than the byte it
  // replaces and would overwrite input not yet read. At 255 characters written a pair can still
  // follow, making 257, and the last byte of the 258 is spare.
  char out[kGreekInputLimit + 2];
  size_t limit = cap - 1 < sizeof out - 1 ? cap - 1 : sizeof out - 1;
  size_t w = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p && w < kGreekInputLimit; p++) {
    const char *z = nullptr;
    switch (*p) {
      case 0xA3: z = "TH"; break;
      case 0xA5: z = "KS"; break;
      case 0xBE: z = "PS"; break;
      case 0xF5: z = "th"; break;
      case 0xEA: z = "ks"; break;
      case 0xE3: z = "ps"; break;
      default: break;
    }
    size_t n = z ? 2 : 1;
    // The whole rest of the text is dropped here, even if a single character would still fit: with
    // cap = 4 and two characters written, a pair would make 4 against a limit of 3.
    if (w + n > limit) break;
    if (z) memcpy(out + w, z, 2);
    else out[w] = (char)*p;
    w += n;
  }
  memcpy(text, out, w);
  text[w] = 0;
}

int writeTranslatedCStr(const char *text, short ref) {
  if (!text) return writePlotCStr(nullptr, ref);
  size_t n = strlen(text);
  char *copy = (char *)NewPtr((Size)n + 1);
  if (allocFailed(copy)) return 0;
  memcpy(copy, text, n + 1);
  // The translation works in place, hence the copy; the closing zero is left out of the count.
  translateChars((long)n, (unsigned char *)copy, kToHostChars);
  int result = writePlotCStr(copy, ref);
  DisposePtr(copy);
  return result;
}

int writeTranslatedPStr(ConstStringPtr text, short ref) {
  Str255 copy;
  // The length byte and at most 255 characters fill a Str255 exactly. Only the characters are
  // translated, never the length.
  memcpy(copy, text, (size_t)text[0] + 1);
  translateChars(copy[0], copy + 1, kToHostChars);
  return writePlotPStr(copy, ref);
}

void copyShortsToLongs(const int16_t *source, int32_t *dest, long n) {
  for (long i = 0; i < n; i++) dest[i] = source[i];
}

// The destination must already hold n 32-bit values and be a different block: widening in place
// would overwrite shorts not yet read.
void copyShortsToLongsH(Handle source, Handle dest, long n) {
  if (!source || !dest) return;
  copyShortsToLongs((const int16_t *)*source, (int32_t *)*dest, n);
}

int skipPointRecords(short ref) {
  int32_t count = 0;
  if (!readBELong(&count, ref)) return 0;
  /* A count that runs past the end of the file fails at once instead of reading to the end. */
  long left = docFileBytesLeft(ref);
  // Dividing the bytes left avoids an overflow in count * 25. With 60 bytes left, 60 / 25 = 2, so
  // a count of 3 fails. A negative number of bytes left skips the test, and a count of 0 or less
  // reads no records and succeeds.
  if (count > 0 && left >= 0 && (long)count > left / kPointRecordBytes) return 0;
  for (; count > 0; count--) {
    double d = 0;
    uint8_t b = 0;
    if (!readBEDouble(&d, ref) || !readBEDouble(&d, ref) || !readBEDouble(&d, ref) ||
        !readFileByte(&b, ref))
      return 0;
  }
  return 1;
}

void showDialogWithDefault(DialogPtr dialog) {
  // Flushing comes before the window appears, so that a click made earlier cannot land on one of
  // its buttons. The outline is drawn after ShowWindow, since drawing in a hidden window leaves
  // nothing on the screen.
  FlushEvents(mDownMask | mUpMask, 0);
  ShowWindow(dialog);
  outlineDefaultButton(dialog);
  InitCursor();
}

// MemError reports on the latest Memory Manager call, so call this directly after the operation to
// be checked.
void checkMemErr(void) {
  OSErr err = MemError();
  if (err != noErr) fatalErrorAlert(err);
}
