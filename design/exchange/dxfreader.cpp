/*
 * dxfreader.cpp: the DXF reader (see dxfreader.h).
 */
#include "design/exchange/dxfreader.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <charconv>
#include <string>

#include "design/exchange/aamaformat.h"
#include "design/exchange/dxfmessages.h"
#include "platform/toolbox/codetables.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/util/progtext.h"
#include "storage/files/progress.h"

DxfReadMode gDxfReadMode = kDxfReadAama;

namespace {

constexpr long kCodeLineBytes = 1000;
constexpr int kMaxExtraLineEnd = 29;
/* Every group takes at least four bytes (a digit, a line end, a character, a line end): a
   count that needs more groups than the rest of the text could hold is refused. */
constexpr long kMinGroupBytes = 4;

/* ---- Reader state: one file at a time ---- */

const char *sStart = nullptr;  /* the text */
const char *sEnd = nullptr;    /* its end: the size given, or the first NUL before it */
const char *sPos = nullptr;    /* read position */
Boolean sEndFlag = 0;          /* a code line came back empty */
Boolean sPushedBack = 0;       /* the next group read was read before */
Boolean sBadCode = 0;          /* a code line was not a number: the read is over */
char sCharset[32] = "CP1252";  /* the text's character set, from the header ($DWGCODEPAGE, and
                                  UTF-8 from AutoCAD 2007's format, AC1021, on) */
int sExtraLineEnd = 0;         /* line-end characters after each line's own end */
/* Where the last group read began, and its line number: stepping back returns there exactly,
   whatever line ends the file mixes. */
const char *sGroupStart = nullptr;
long sLine = 1, sGroupLine = 1;

bool isPlain(void) { return gDxfReadMode == kDxfReadPlain; }

/* ---- Values ---- */

bool inRange(int32_t c, int32_t lo, int32_t hi) { return c >= lo && c <= hi; }

bool isRealCode(int32_t c) {
  return inRange(c, 10, 59) || inRange(c, 110, 149) || inRange(c, 210, 239) ||
         inRange(c, 460, 469) || inRange(c, 1010, 1059);
}

bool isIntCode(int32_t c) {
  return inRange(c, 60, 79) || inRange(c, 90, 99) || inRange(c, 170, 179) ||
         inRange(c, 270, 289) || inRange(c, 370, 389) || inRange(c, 400, 409) ||
         inRange(c, 420, 429) || inRange(c, 440, 449) || inRange(c, 1060, 1079);
}

const char *skipBlanks(const char *s) {
  while (*s == ' ' || *s == '\t') s++;
  return s;
}

/* The decimal number of the text, 0 when it has none; a point is the decimal separator. */
double textToReal(const char *s) {
  s = skipBlanks(s);
  if (*s == '+') s++;
  double d = 0;
  std::from_chars_result r = std::from_chars(s, s + strlen(s), d);
  return r.ec == std::errc() ? d : 0.0;
}

/* The integer of the text, cut to 32 bits' range; 0 when it has none. */
int32_t textToInt(const char *s) {
  s = skipBlanks(s);
  if (*s == '+') s++;
  long long n = 0;
  std::from_chars_result r = std::from_chars(s, s + strlen(s), n);
  if (r.ec == std::errc::result_out_of_range) n = (*s == '-') ? INT32_MIN : INT32_MAX;
  else if (r.ec != std::errc()) return 0;
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  return (int32_t)n;
}

/* The code line as a group code: a decimal integer with blanks around it. */
bool parseCode(const char *s, int32_t *code) {
  s = skipBlanks(s);
  const char *end = s + strlen(s);
  while (end > s && (end[-1] == ' ' || end[-1] == '\t')) end--;
  if (s == end) return false;
  const char *digits = (*s == '+') ? s + 1 : s;
  long long n = 0;
  std::from_chars_result r = std::from_chars(digits, end, n);
  if (r.ec != std::errc() || r.ptr != end || n < INT32_MIN || n > INT32_MAX) return false;
  *code = (int32_t)n;
  return true;
}

/* True for a group of that code whose value is the word (blanks around the value ignored). */
bool isGroup(const DxfGroup &g, int32_t code, const char *word) {
  if (g.code != code) return false;
  const char *v = skipBlanks(g.value);
  size_t n = strlen(word);
  if (strncmp(v, word, n) != 0) return false;
  return *skipBlanks(v + n) == 0;
}

bool isEntity(const DxfGroup &g, const char *word) { return isGroup(g, 0, word); }

/* ---- Lines ---- */

/* The next line into buffer as readDXFTextLine does; *cut tells whether the line went on past
   the buffer (its rest not consumed). */
long readLine(char *buffer, long size, bool *cut) {
  long n = 0;
  *cut = false;
  while (sPos < sEnd && n < size - 1) {
    char c = *sPos;
    if (c == '\r' || c == '\n') break;
    buffer[n++] = c;
    sPos++;
  }
  buffer[n] = 0;
  if (sPos < sEnd && (*sPos == '\r' || *sPos == '\n')) {
    /* The line's own end: CR LF, or a CR or LF alone, so that a file may change its line ends
       as it goes. */
    if (*sPos++ == '\r' && sPos < sEnd && *sPos == '\n') sPos++;
    /* The extra line-end characters: only CR and LF, never past the end. */
    for (int i = 0; i < sExtraLineEnd && sPos < sEnd && (*sPos == '\r' || *sPos == '\n'); i++)
      sPos++;
    sLine++;
  } else if (sPos < sEnd) {
    *cut = true;
  }
  return n;
}

/* Passes over the rest of a line that did not fit its buffer, line end included; its length. */
long dropRestOfLine(void) {
  long n = 0;
  while (sPos < sEnd && *sPos != '\r' && *sPos != '\n') {
    sPos++;
    n++;
  }
  bool cut = false;
  char none[1];
  readLine(none, 1, &cut);
  return n;
}

/* The number of CR and LF characters after the first line end of the text (at most 29),
   without moving the read position. A line end is CR LF, CR or LF: the extra ones are those of
   files that end each line with more (CR CR LF). */
int measureExtraLineEnd(void) {
  const char *p = sStart;
  while (p < sEnd && *p != '\r' && *p != '\n') p++;
  if (p >= sEnd) return 0;
  if (*p++ == '\r' && p < sEnd && *p == '\n') p++;
  int n = 0;
  while (p < sEnd && n < kMaxExtraLineEnd && (*p == '\r' || *p == '\n')) {
    p++;
    n++;
  }
  return n;
}

void sanitizeForMessage(char *s) {
  for (; *s; s++)
    if (!isprint((unsigned char)*s)) *s = '?';
}

/* ---- Entities ---- */

/* The groups every entity reader treats alike: the layer, and the codes it does not know. */
void otherEntityGroup(const DxfGroup &g) {
  if (isPlain()) {
    switch (g.code) {
      case 5: case 6: case 39: case 60: case 62: case 100: case 330: case 370: return;
      default: break;
    }
  }
  dxfWarn(nullptr, kDxfMsgUnknownGroup);
}

void takeLayer(const DxfGroup &g, int32_t *slot) { *slot = dxfLayerSlot(&g); }

/* Starts an entity reader: the slot before any group 8. */
void startSlot(int32_t *slot) { *slot = isPlain() ? 0 : -1; }

/* The value as a new string in *field, an earlier one freed; 0 when out of memory. */
int setString(char **field, const DxfGroup &g) {
  char *s = dupDXFValue(&g);
  if (!s) return 0;
  DisposePtr((Ptr)*field);
  *field = s;
  return 1;
}

/* Reads the next group of an entity: 1 for a group of its own, 0 at its end (a group 0,
   pushed back), -1 when the text ended inside it. */
int nextEntityGroup(DxfGroup *g) {
  if (!readDXFGroup(g)) return -1;
  if (g->code == 0) {
    unreadDXFGroup(g);
    return 0;
  }
  return 1;
}

/* The number after the first colon of an attribute definition's value, mapped as a layer. */
int32_t linkedSlotOf(const char *value) {
  const char *colon = value ? strchr(value, ':') : nullptr;
  if (!colon) return -1;
  const char *s = skipBlanks(colon + 1);
  if (!isdigit((unsigned char)*s) && !((*s == '-' || *s == '+') && isdigit((unsigned char)s[1])))
    return -1;
  return dxfLayerToSlot(textToInt(s), nullptr);
}

bool containsNoCase(const char *s, const char *word) {
  if (!s) return false;
  size_t n = strlen(word);
  for (; *s; s++)
    if (strncasecmp(s, word, n) == 0) return true;
  return false;
}

/* Whether the attribute definition is a link to be kept, and its link filled from the block. */
bool linkDxfAttdef(DxfAttdef *a, const DxfBlock *block) {
  if (a->flags != 2 || (a->hJustify != 3 && a->hJustify != 5)) return false;
  if (!containsNoCase(a->value, "LINK") || !containsNoCase(a->tag, "DEPENDENCY")) return false;
  a->linkSlot = linkedSlotOf(a->value);
  if (a->linkSlot >= 0 && a->linkSlot < kDxfLayerSlots && block) {
    const DxfList &points = block->layers[a->linkSlot]->points;
    if (points.count > 0) {
      const DxfPoint *p = dxfAt<DxfPoint>(points, points.count - 1);
      a->linkX = p->x;
      a->linkY = p->y;
      a->linkZ = p->z;
    }
  }
  return true;
}

enum AddResult { kAddFailed = 0, kAdded = 1, kDropped = 2 };

/* Makes, reads and files one entity of a block (the entity's group 0 just read). Entities
   whose reading fails either fail the section or are dropped, by kind. */
AddResult addBlockEntity(DxfBlock *block, const DxfGroup &g) {
  int32_t slot = -1;
#define DXF_ADD(Type, ctor, reader, dispose, append, dropOnFailure)   \
  {                                                                   \
    Type *r = ctor();                                                 \
    if (!r) {                                                         \
      dxfOutOfMemory();                                               \
      return kAddFailed;                                              \
    }                                                                 \
    if (!reader(r, &slot)) {                                          \
      dispose(r);                                                     \
      return (dropOnFailure) ? kDropped : kAddFailed;                 \
    }                                                                 \
    if (!checkLayerSpecified(slot)) {                                 \
      dispose(r);                                                     \
      return kAddFailed;                                              \
    }                                                                 \
    if (!append(block->layers[slot], r)) {                            \
      dispose(r);                                                     \
      dxfOutOfMemory();                                               \
      return kAddFailed;                                              \
    }                                                                 \
    return kAdded;                                                    \
  }
  if (isEntity(g, "POLYLINE"))
    DXF_ADD(DxfPolyline, newDxfPolyline, readDXFPolyline, disposeDxfPolyline, appendDxfPolyline, false)
  if (isEntity(g, "LINE")) DXF_ADD(DxfLine, newDxfLine, readDXFLine, disposeDxfLine, appendDxfLine, true)
  if (isEntity(g, "POINT"))
    DXF_ADD(DxfPoint, newDxfPoint, readDXFPoint, disposeDxfPoint, appendDxfPoint, false)
  if (isEntity(g, "CIRCLE"))
    DXF_ADD(DxfCircle, newDxfCircle, readDXFCircle, disposeDxfCircle, appendDxfCircle, true)
  if (isEntity(g, "ARC")) DXF_ADD(DxfArc, newDxfArc, readDXFArc, disposeDxfArc, appendDxfArc, true)
  if (isEntity(g, "ELLIPSE"))
    DXF_ADD(DxfEllipse, newDxfEllipse, readDXFEllipse, disposeDxfEllipse, appendDxfEllipse, true)
  if (isEntity(g, "SPLINE"))
    DXF_ADD(DxfSpline, newDxfSpline, readDXFSpline, disposeDxfSpline, appendDxfSpline, true)
  if (isEntity(g, "LWPOLYLINE"))
    DXF_ADD(DxfLwPolyline, newDxfLwPolyline, readDXFLwPolyline, disposeDxfLwPolyline,
            appendDxfLwPolyline, true)
#undef DXF_ADD
  if (isEntity(g, "TEXT")) {
    DxfText *t = newDxfText();
    if (!t) {
      dxfOutOfMemory();
      return kAddFailed;
    }
    Boolean label = 0;
    if (!readDXFText(t, &slot, &label) || !checkLayerSpecified(slot)) {
      disposeDxfText(t);
      return kAddFailed;
    }
    DxfLayerSet *set = block->layers[slot];
    if (!(label ? appendDxfGradeLabel(set, t) : appendDxfText(set, t))) {
      disposeDxfText(t);
      dxfOutOfMemory();
      return kAddFailed;
    }
    return kAdded;
  }
  if (isEntity(g, "ATTDEF")) {
    DxfAttdef *a = newDxfAttdef();
    if (!a) {
      dxfOutOfMemory();
      return kAddFailed;
    }
    if (!readDXFAttdef(a, &slot) || !checkLayerSpecified(slot)) {
      disposeDxfAttdef(a);
      return kAddFailed;
    }
    /* Only links are kept; dropping the others is no failure. */
    if (!linkDxfAttdef(a, block)) {
      disposeDxfAttdef(a);
      return kDropped;
    }
    if (!appendDxfAttdef(block->layers[slot], a)) {
      disposeDxfAttdef(a);
      dxfOutOfMemory();
      return kAddFailed;
    }
    return kAdded;
  }
  return kDropped;
}

/* The ENTITIES section's INSERT (into the model's inserts) and TEXT (its header texts). */
AddResult addModelEntity(DxfModel *model, const DxfGroup &g) {
  int32_t slot = 0;
  if (isEntity(g, "INSERT")) {
    DxfInsert *r = newDxfInsert();
    if (!r) {
      dxfOutOfMemory();
      return kAddFailed;
    }
    if (!readDXFInsert(r, &slot)) {
      disposeDxfInsert(r);
      return kAddFailed;
    }
    if (!appendDxfInsert(model, r)) {
      disposeDxfInsert(r);
      dxfOutOfMemory();
      return kAddFailed;
    }
    return kAdded;
  }
  DxfText *t = newDxfText();
  if (!t) {
    dxfOutOfMemory();
    return kAddFailed;
  }
  Boolean label = 0;
  if (!readDXFText(t, &slot, &label)) {
    disposeDxfText(t);
    return kDropped;
  }
  if (label) dxfWarn(nullptr, kDxfMsgGradeLabelInEntities);
  if (!appendDxfHeaderText(model, t)) {
    disposeDxfText(t);
    dxfOutOfMemory();
    return kAddFailed;
  }
  return kAdded;
}

bool isBlockEntityName(const DxfGroup &g) {
  return isEntity(g, "POLYLINE") || isEntity(g, "LINE") || isEntity(g, "POINT") ||
         isEntity(g, "TEXT") || isEntity(g, "ATTDEF") || isEntity(g, "CIRCLE");
}

bool isPlainEntityName(const DxfGroup &g) {
  return isEntity(g, "POLYLINE") || isEntity(g, "LINE") || isEntity(g, "POINT") ||
         isEntity(g, "ATTDEF") || isEntity(g, "CIRCLE") || isEntity(g, "SPLINE") ||
         isEntity(g, "ARC") || isEntity(g, "ELLIPSE") || isEntity(g, "LWPOLYLINE");
}

/* Remaining bytes of the text. */
long remainingBytes(void) { return (long)(sEnd - sPos); }

/* A count of entries that the rest of the text could fill, each taking groupsPer groups. */
bool plausibleCount(int32_t n, int groupsPer) {
  return n >= 0 && (long)n <= remainingBytes() / (kMinGroupBytes * groupsPer);
}

/* A new zeroed array of n entries (n may be 0) into *out; false when out of memory. */
template <typename T>
bool newArray(T **out, int32_t n) {
  *out = (T *)NewPtrClear((Size)((size_t)(n > 0 ? n : 1) * sizeof(T)));
  if (!*out) dxfOutOfMemory();
  return *out != nullptr;
}

}  // namespace

/* ---- Lines and groups ---- */

void startDXFRead(const char *text, long size) {
  sStart = text ? text : "";
  long n = text && size > 0 ? size : 0;
  const char *nul = n ? (const char *)memchr(sStart, 0, (size_t)n) : nullptr;
  sEnd = nul ? nul : sStart + n;
  sPos = sGroupStart = sStart;
  sEndFlag = sPushedBack = sBadCode = 0;
  snprintf(sCharset, sizeof sCharset, "CP1252");
  sLine = sGroupLine = 1;
  sExtraLineEnd = measureExtraLineEnd();
}

long readDXFTextLine(char *buffer, long size) {
  if (!buffer || size <= 0) return 0;
  bool cut = false;
  return readLine(buffer, size, &cut);
}

int readDXFGroup(DxfGroup *group) {
  if (sEndFlag || sBadCode) return 0;
  /* A termination request ends a long read as a damaged file does: nothing of it is kept. */
  if (tbTerminationRequested()) {
    sBadCode = 1;
    dxfReadFailed("The reading was ended by a termination request.");
    return 0;
  }
  sGroupStart = sPos;
  sGroupLine = sLine;
  const bool counted = !sPushedBack;
  char line[kCodeLineBytes];
  bool cut = false;
  long n = readLine(line, kCodeLineBytes, &cut);
  long codeLen = n + (cut ? dropRestOfLine() : 0);
  if (counted) advanceProgress(codeLen + 1);
  if (n == 0) {
    sEndFlag = 1;
    return 0;
  }
  if (!parseCode(line, &group->code)) {
    sBadCode = 1;
    char text[40];
    snprintf(text, sizeof text, "%.39s", line);
    sanitizeForMessage(text);
    char message[120];
    snprintf(message, sizeof message, "readDXFGroup failed: Line %ld is not a group code: \"%s\"",
             sGroupLine, text);
    dxfReadFailed(message);
    return 0;
  }
  group->codeLen = (int32_t)(codeLen + 1);
  /* The value line: a value keeps 255 characters and the rest of its line is dropped. */
  n = readLine(line, kCodeLineBytes, &cut);
  long valueLen = n + (cut ? dropRestOfLine() : 0);
  if (counted) advanceProgress(valueLen + 1);
  sPushedBack = 0;
  group->valueLen = (int32_t)(valueLen + 1);
  group->number.real = 0;
  if (n == 0 || inRange(group->code, 300, 308)) {
    group->value[0] = 0;
    return 1;
  }
  size_t keep = (size_t)n < kDxfValueBytes - 1 ? (size_t)n : kDxfValueBytes - 1;
  memcpy(group->value, line, keep);
  group->value[keep] = 0;
  if (isRealCode(group->code)) group->number.real = textToReal(group->value);
  else if (isIntCode(group->code)) group->number.integer = textToInt(group->value);
  return 1;
}

void unreadDXFGroup(const DxfGroup *) {
  /* The group read last began at sGroupStart, which lies inside the text. */
  sPos = sGroupStart;
  sLine = sGroupLine;
  sPushedBack = 1;
  sEndFlag = 0;
}

namespace {
bool acceptedSearchCode(int32_t code) { return inRange(code, 0, 9) || inRange(code, 999, 1009); }
}  // namespace

int skipTillGroup(int32_t code, const char *value) {
  if (!acceptedSearchCode(code)) return 0;
  DxfGroup g;
  while (readDXFGroup(&g)) {
    if (isGroup(g, code, value)) return 1;
    if (isGroup(g, 0, "EOF")) {
      dxfReadFailed("skipTillGroup failed: Unexpected EOF!");
      return 0;
    }
  }
  return 0;
}

int findDXFGroup(int32_t code, const char *value, int32_t stopCode, const char *stopValue) {
  if (!acceptedSearchCode(code) || !acceptedSearchCode(stopCode)) return 0;
  DxfGroup g;
  while (readDXFGroup(&g)) {
    if (isGroup(g, code, value)) return 1;
    if (isGroup(g, stopCode, stopValue)) return 0;
  }
  return 0;
}

int32_t dxfLayerSlot(const DxfGroup *group) {
  if (isPlain()) return 0;
  int32_t code = 0;
  int32_t slot = dxfLayerToSlot(textToInt(group->value), &code);
  if (code) dxfWarn(nullptr, code);
  return slot;
}

int checkLayerSpecified(int32_t slot) {
  if (slot >= 0) return 1;
  dxfReadFailed("checkLayerSpecified failed: No layer specified for an entity");
  return 0;
}

void readXYZCoords(const DxfGroup *group, double *x, double *y, double *z) {
  *x = group->number.real;
  DxfGroup g;
  if (!readDXFGroup(&g)) return;
  if (g.code != group->code + 10) {
    if (!isPlain()) dxfReadFailed("readXYZCoords failed: A y coord expected");
    unreadDXFGroup(&g);
    return;
  }
  *y = -g.number.real;
  if (!readDXFGroup(&g)) return;
  if (g.code == group->code + 20) *z = g.number.real;
  else unreadDXFGroup(&g);
}

namespace {

/* The code point of a \U+XXXX escape (four hex digits of either case) at text[i], or -1. */
long unicodeEscapeAt(const char *text, size_t n, size_t i) {
  if (i + 7 > n || text[i] != '\\' || text[i + 1] != 'U' || text[i + 2] != '+')
    return -1;
  long u = 0;
  for (size_t k = i + 3; k < i + 7; k++) {
    if (!isxdigit((unsigned char)text[k])) return -1;
    u = u * 16 + (isdigit((unsigned char)text[k]) ? text[k] - '0' : (tolower((unsigned char)text[k]) - 'a' + 10));
  }
  return u;
}

/* UTF-8 text with its \U+XXXX escapes replaced by their characters (an escape of a surrogate
   half stays as written). */
std::string withUnicodeEscapesDecoded(const std::string &utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const long u = unicodeEscapeAt(utf8.data(), utf8.size(), i);
    if (u < 0 || (u >= 0xD800 && u <= 0xDFFF)) {
      out += utf8[i++];
      continue;
    }
    char a[3];
    out.append(a, (size_t)tbUnicodeToUtf8((uint32_t)u, a));
    i += 7;
  }
  return out;
}

}  // namespace

char *dupDXFValue(const DxfGroup *group) {
  /* Sized by the text kept, which is never longer than the value buffer. */
  size_t n = strnlen(group->value, kDxfValueBytes - 1);
  char *s = (char *)NewPtr((Size)(n + 1));
  if (!s) {
    dxfOutOfMemory();
    return nullptr;
  }
  memcpy(s, group->value, n);
  s[n] = 0;
  /* Names and texts beyond ASCII (bytes of the file's character set, or \U+XXXX escapes of
     characters that set lacks) into the program's set. */
  for (size_t i = 0; i < n; i++) {
    if ((unsigned char)s[i] < 0x80 && unicodeEscapeAt(s, n, i) < 0) continue;
    const std::string text =
        utf8ToProgramText(withUnicodeEscapesDecoded(charsetToUtf8(std::string(s, n), sCharset)));
    const size_t m = text.size() < n ? text.size() : n;  /* never longer than the bytes read */
    memcpy(s, text.data(), m);
    s[m] = 0;
    break;
  }
  return s;
}

const char *dxfTextCharset(void) { return sCharset; }

void dxfReadFailed(const char *message) { internalMessageC(message); }

int skipDXFEntity(void) {
  DxfGroup g;
  int r;
  while ((r = nextEntityGroup(&g)) == 1) {
  }
  return r == 0;
}

/* ---- Entity readers ---- */

namespace {

/* What an entity reader's group handler answers. */
enum { kGroupRefused = -1, kGroupFailed = 0, kGroupTaken = 1 };

/* The shared loop of the entity readers: every group up to the next group 0 (pushed back) goes
   to take, after the layer group has given the slot. A failed group fails the entity at once;
   a refused one passes over the rest of the entity and fails it. */
template <typename F>
int readEntityGroups(int32_t *slot, F take) {
  startSlot(slot);
  DxfGroup g;
  int r;
  while ((r = nextEntityGroup(&g)) == 1) {
    if (g.code == 8) {
      takeLayer(g, slot);
      continue;
    }
    int taken = take(g);
    if (taken == kGroupFailed) return 0;
    if (taken == kGroupRefused) {
      skipDXFEntity();
      return 0;
    }
  }
  return r == 0;
}

/* The string groups: 1 taken, 0 out of memory. */
int takeString(char **field, const DxfGroup &g) { return setString(field, g) ? kGroupTaken : kGroupFailed; }

}  // namespace

int readDXFVertex(DxfVertex *v, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &v->x, &v->y, &v->z); break;
      case 40: v->startWidth = g.number.real; break;
      case 41: v->endWidth = g.number.real; break;
      case 42: v->bulge = g.number.real; break;
      case 50: v->tangent = g.number.real; break;
      case 70: v->flags = g.number.integer; break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

int readDXFPolyline(DxfPolyline *p, int32_t *slot) {
  startSlot(slot);
  DxfGroup g;
  for (;;) {
    if (!readDXFGroup(&g)) return 0;
    if (g.code == 0) {
      if (isEntity(g, "SEQEND")) {
        /* The SEQEND's own layer group belongs to it. */
        if (readDXFGroup(&g) && g.code != 8) unreadDXFGroup(&g);
        return 1;
      }
      if (isEntity(g, "VERTEX")) {
        if (!p->verticesFollow && !isPlain()) dxfWarn(nullptr, kDxfMsgVertexNotExpected);
        DxfVertex *v = newDxfVertex();
        if (!v) {
          dxfOutOfMemory();
          return 0;
        }
        int32_t vertexSlot = 0;
        if (!readDXFVertex(v, &vertexSlot) || !appendDxfVertex(p, v)) {
          disposeDxfVertex(v);
          return 0;
        }
      }
      continue;  /* any other group 0 inside a polyline is passed over */
    }
    switch (g.code) {
      case 8: takeLayer(g, slot); break;
      case 66:
        if (g.number.integer == 1) p->verticesFollow = 1;
        else dxfWarn(nullptr, kDxfMsgVerticesFollow);
        break;
      case 70: p->flags = g.number.integer; break;
      case 40: p->startWidth = g.number.real; break;
      case 41: p->endWidth = g.number.real; break;
      case 71: p->meshM = g.number.integer; break;
      case 72: p->meshN = g.number.integer; break;
      case 73: p->smoothM = g.number.integer; break;
      case 74: p->smoothN = g.number.integer; break;
      case 75: p->curveType = g.number.integer; break;
      case 10: case 20: case 30: break;  /* the polyline's own point means nothing here */
      default: otherEntityGroup(g); break;
    }
  }
}

int readDXFPoint(DxfPoint *p, int32_t *slot) {
  p->angle = p->elevation = p->thickness = kDxfNoValue;
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &p->x, &p->y, &p->z); break;
      case 38: p->elevation = g.number.real; break;
      case 39: p->thickness = g.number.real; break;
      case 50: p->angle = -g.number.real; break;
      case 230: dxfWarn(nullptr, kDxfMsgGroup230); break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

int readDXFLine(DxfLine *l, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &l->x1, &l->y1, &l->z1); break;
      case 11: readXYZCoords(&g, &l->x2, &l->y2, &l->z2); break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

int readDXFText(DxfText *t, int32_t *slot, Boolean *gradeLabel) {
  int ok = readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 1: return takeString(&t->string, g);
      case 7: return takeString(&t->style, g);
      case 10: readXYZCoords(&g, &t->x, &t->y, &t->z); break;
      case 11: readXYZCoords(&g, &t->x2, &t->y2, &t->z2); break;
      case 40: t->height = g.number.real; break;
      case 41: t->xScale = g.number.real; break;
      case 50: t->rotation = g.number.real; break;
      case 51: t->oblique = g.number.real; break;
      case 71: t->genFlags = g.number.integer; break;
      case 72: t->hJustify = g.number.integer; break;
      case 73: t->vJustify = g.number.integer; break;
      default: otherEntityGroup(g); break;
    }
    return (int)kGroupTaken;
  });
  *gradeLabel = t->string && t->string[0] == '#';
  return ok;
}

int readDXFInsert(DxfInsert *ins, int32_t *slot) {
  int ok = readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 2: return takeString(&ins->blockName, g);
      case 10: readXYZCoords(&g, &ins->x, &ins->y, &ins->z); break;
      case 41: ins->xScale = g.number.real; break;
      case 42: ins->yScale = g.number.real; break;
      case 43: ins->zScale = g.number.real; break;
      case 50: ins->rotation = g.number.real; break;
      default: otherEntityGroup(g); break;
    }
    return (int)kGroupTaken;
  });
  if (*slot > 0) dxfWarn(nullptr, kDxfMsgInsertNotLayer1);
  return ok;
}

int readDXFAttdef(DxfAttdef *a, int32_t *slot) {
  dxfWarn(nullptr, kDxfMsgAttdef);
  a->linkSlot = -1;
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 1: return takeString(&a->value, g);
      case 2: return takeString(&a->tag, g);
      case 3: return takeString(&a->prompt, g);
      case 10: readXYZCoords(&g, &a->x, &a->y, &a->z); break;
      case 11: readXYZCoords(&g, &a->x2, &a->y2, &a->z2); break;
      case 40: a->height = g.number.real; break;
      case 70: a->flags = g.number.integer; break;
      case 72: a->hJustify = g.number.integer; break;
      default: otherEntityGroup(g); break;
    }
    return (int)kGroupTaken;
  });
}

int readDXFCircle(DxfCircle *c, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &c->x, &c->y, &c->z); break;
      case 40: c->radius = g.number.real; break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

int readDXFArc(DxfArc *a, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &a->x, &a->y, &a->z); break;
      case 40: a->radius = g.number.real; break;
      case 50: a->startAngle = g.number.real; break;
      case 51: a->endAngle = g.number.real; break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

int readDXFEllipse(DxfEllipse *e, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 10: readXYZCoords(&g, &e->x, &e->y, &e->z); break;
      case 11: readXYZCoords(&g, &e->majorX, &e->majorY, &e->majorZ); break;
      case 40: e->ratio = g.number.real; break;
      case 41: e->startParam = g.number.real; break;
      case 42: e->endParam = g.number.real; break;
      default: otherEntityGroup(g); break;
    }
    return kGroupTaken;
  });
}

namespace {

/* A count group: the array made once with exactly n entries; refused when the array exists
   already, the count is negative or larger than the rest of the text could fill, or memory is
   out. */
template <typename T>
int takeCount(const DxfGroup &g, int32_t *count, T **array, int groupsPer) {
  int32_t n = g.number.integer;
  if (*array || !plausibleCount(n, groupsPer) || !newArray(array, n)) return kGroupRefused;
  *count = n;
  return kGroupTaken;
}

/* The next entry of an array filled by its own groups; nil (the entity refused) before the
   count or beyond it. */
template <typename T>
T *nextEntry(T *array, int32_t count, int32_t *filled) {
  if (!array || *filled >= count) return nullptr;
  return &array[(*filled)++];
}

/* A point group read and dropped (tangents, normals). */
void dropXYZ(const DxfGroup &g) {
  double x = 0, y = 0, z = 0;
  readXYZCoords(&g, &x, &y, &z);
}

}  // namespace

int readDXFSpline(DxfSpline *s, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    double z = 0;
    switch (g.code) {
      case 70: s->flags = g.number.integer; break;
      case 71: s->degree = g.number.integer; break;
      case 72: return takeCount(g, &s->knotCount, &s->knots, 1);
      case 73: return takeCount(g, &s->controlCount, &s->controls, 2);
      case 74: return takeCount(g, &s->fitCount, &s->fits, 2);
      case 40: {
        double *k = nextEntry(s->knots, s->knotCount, &s->knotsRead);
        if (!k) return (int)kGroupRefused;
        *k = g.number.real;
        break;
      }
      case 10: case 11: {
        DPoint *p = g.code == 10 ? nextEntry(s->controls, s->controlCount, &s->controlsRead)
                                 : nextEntry(s->fits, s->fitCount, &s->fitsRead);
        if (!p) return (int)kGroupRefused;
        readXYZCoords(&g, &p->x, &p->y, &z);
        break;
      }
      case 12: case 13: case 210: dropXYZ(g); break;
      case 41: case 42: case 43: case 44: case 100: break;
      default: otherEntityGroup(g); break;
    }
    return (int)kGroupTaken;
  });
}

int readDXFLwPolyline(DxfLwPolyline *p, int32_t *slot) {
  return readEntityGroups(slot, [&](const DxfGroup &g) {
    switch (g.code) {
      case 70: p->flags = g.number.integer; break;
      case 90: {
        int taken = takeCount(g, &p->pointCount, &p->points, 2);
        if (taken == (int)kGroupTaken && !newArray(&p->bulges, p->pointCount)) return (int)kGroupRefused;
        return taken;
      }
      case 42:
        /* The bulge of the edge from the last point read to the next. */
        if (p->bulges && p->pointsRead > 0 && p->pointsRead <= p->pointCount)
          p->bulges[p->pointsRead - 1] = g.number.real;
        break;
      case 38: p->elevation = g.number.real; break;
      case 39: p->thickness = g.number.real; break;
      case 10: {
        DPoint *pt = nextEntry(p->points, p->pointCount, &p->pointsRead);
        if (!pt) return (int)kGroupRefused;
        double z = 0;
        readXYZCoords(&g, &pt->x, &pt->y, &z);
        break;
      }
      case 210: dropXYZ(g); break;
      case 40: case 41: case 43: case 100: break;
      default: otherEntityGroup(g); break;
    }
    return (int)kGroupTaken;
  });
}

/* ---- Blocks and sections ---- */

int readDXFBlock(DxfBlock *block) {
  DxfGroup g;
  for (;;) {
    if (!readDXFGroup(&g)) return 0;
    switch (g.code) {
      case 0:
        if (isEntity(g, "ENDBLK")) return 1;
        if (isBlockEntityName(g)) {
          if (addBlockEntity(block, g) == kAddFailed) return 0;
        } else {
          dxfWarn(nullptr, kDxfMsgUnknownObject);
          if (isPlainEntityName(g)) block->outlinesPassedOver++;
          if (!skipDXFEntity()) return 0;
        }
        break;
      case 2:
        if (!setString(&block->name, g)) return 0;
        break;
      case 3:
        if (!setString(&block->secondName, g)) return 0;
        break;
      case 8:
        if (dxfLayerSlot(&g) != 0) dxfWarn(nullptr, kDxfMsgBlockNotLayer1);
        break;
      case 10: readXYZCoords(&g, &block->x, &block->y, &block->z); break;
      case 70: block->flags = g.number.integer; break;
      case 1: case 5: case 67: case 100: case 330:
        if (isPlain()) break;
        dxfWarn(nullptr, kDxfMsgUnknownGroup);
        break;
      default: dxfWarn(nullptr, kDxfMsgUnknownGroup); break;
    }
  }
}

int readDXFBlocks(DxfModel *model) {
  while (findDXFGroup(0, "BLOCK", 0, "ENDSEC")) {
    DxfBlock *block = newDxfBlock();
    if (!block) {
      dxfOutOfMemory();
      return 0;
    }
    if (!readDXFBlock(block) || !appendDxfBlock(model, block)) {
      disposeDxfBlock(block);
      return 0;
    }
  }
  return !sBadCode;
}

int readDXFEntities(DxfModel *model) {
  DxfGroup g;
  while (readDXFGroup(&g)) {
    if (g.code != 0) {
      dxfWarn(nullptr, kDxfMsgUnknownGroup);
      continue;
    }
    if (isEntity(g, "ENDSEC")) return 1;
    if (isEntity(g, "INSERT") || isEntity(g, "TEXT")) {
      if (addModelEntity(model, g) == kAddFailed) return 0;
    }
    /* Other entities: their groups arrive here one by one. */
  }
  return !sBadCode;
}

int readDXFAllEntities(DxfModel *model) {
  if (model->blocks.count == 0) {
    DxfBlock *block = newDxfBlock();
    if (!block) {
      dxfOutOfMemory();
      return 0;
    }
    if (!appendDxfBlock(model, block)) {
      disposeDxfBlock(block);
      return 0;
    }
  }
  DxfBlock *block0 = dxfAt<DxfBlock>(model->blocks, 0);
  DxfGroup g;
  while (readDXFGroup(&g)) {
    if (g.code != 0) {
      dxfWarn(nullptr, kDxfMsgUnknownGroup);
      continue;
    }
    if (isEntity(g, "ENDSEC")) return 1;
    if (isEntity(g, "INSERT") || isEntity(g, "TEXT")) {
      if (addModelEntity(model, g) == kAddFailed) return 0;
    } else if (isPlainEntityName(g)) {
      if (addBlockEntity(block0, g) == kAddFailed) return 0;
    } else {
      dxfWarn(nullptr, kDxfMsgUnknownObject);
      skipDXFEntity();
    }
  }
  return !sBadCode;
}

namespace {
int skipSection(const char *failure) {
  if (skipTillGroup(0, "ENDSEC")) return 1;
  /* An EOF group before the end has said so already; the section's own failure follows. */
  if (!sBadCode) dxfReadFailed(failure);
  return 0;
}
}  // namespace

int readDXFHeader(void) {
  /* The header's variables up to its end; only the text's character set is taken. */
  DxfGroup g;
  while (readDXFGroup(&g)) {
    if (isGroup(g, 0, "ENDSEC")) return 1;
    if (isGroup(g, 0, "EOF")) {
      dxfReadFailed("skipTillGroup failed: Unexpected EOF!");
      break;
    }
    if (g.code != 9) continue;
    const bool bCodePage = isGroup(g, 9, "$DWGCODEPAGE"), bVersion = isGroup(g, 9, "$ACADVER");
    if (!(bCodePage || bVersion) || !readDXFGroup(&g)) continue;
    const char *v = skipBlanks(g.value);
    if (bVersion && strncasecmp(v, "AC", 2) == 0 && atoi(v + 2) >= 1021) {
      snprintf(sCharset, sizeof sCharset, "UTF-8");
    } else if (bCodePage && strcmp(sCharset, "UTF-8") != 0) {
      /* "ANSI_1252" and its kin are Windows code pages; others are read as 1252. */
      const int page = strncasecmp(v, "ANSI_", 5) == 0 ? atoi(v + 5) : 0;
      snprintf(sCharset, sizeof sCharset, "CP%d", page > 0 ? page : 1252);
    }
  }
  if (!sBadCode) dxfReadFailed("readDXFHeader failed: No ENDSEC");
  return 0;
}
int readDXFTables(void) { return skipSection("readDXFTables failed: No ENDSEC"); }

int readDXFSection(DxfModel *model) {
  DxfGroup g;
  if (!readDXFGroup(&g)) {
    if (!sBadCode) dxfReadFailed("readDXFSection failed: No section info");
    return 0;
  }
  if (g.code != 2) {
    dxfReadFailed("readDXFSection failed: I was expecting group code 2");
    return 0;
  }
  if (isGroup(g, 2, "HEADER")) return readDXFHeader();
  if (isGroup(g, 2, "TABLES")) return readDXFTables();
  if (isGroup(g, 2, "BLOCKS")) return readDXFBlocks(model);
  if (isGroup(g, 2, "ENTITIES"))
    return isPlain() ? readDXFAllEntities(model) : readDXFEntities(model);
  if (isGroup(g, 2, "OBJECTS")) return skipSection("read OBjects section failed: no end section");
  if (isGroup(g, 2, "CLASSES")) return skipSection("read Classes section failed: no end section");
  dxfReadFailed("readDXFSection failed: Unknown section");
  return 0;
}

DxfModel *readDXFFile(const char *text, long size) {
  startDXFRead(text, size);
  gDxfMemFailed = 0;
  DxfModel *model = newDxfModel();
  if (!model) {
    dxfOutOfMemory();
    return nullptr;
  }
  int nSections = 0;
  for (;;) {
    if (!findDXFGroup(0, "SECTION", 0, "EOF")) break;
    if (!readDXFSection(model)) {
      disposeDxfModel(model);
      return nullptr;
    }
    nSections++;
  }
  /* A model that lost an entity to a failed allocation is not handed on as if complete. */
  if (sBadCode || gDxfMemFailed) {
    disposeDxfModel(model);
    return nullptr;
  }
  if (nSections == 0) {
    dxfReadFailed("All sections are missing");
    disposeDxfModel(model);
    return nullptr;
  }
  /* The search stopped at the end of the text, not at an EOF group. */
  if (sEndFlag) dxfWarn(nullptr, kDxfMsgUnexpectedData);
  return model;
}
