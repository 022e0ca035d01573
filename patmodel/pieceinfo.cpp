/*
 * pieceinfo.cpp: the piece information file beside a DXF import (see pieceinfo.h).
 *
 * The text is read through a cursor that never passes the end of the text, so a file cut
 * anywhere is read as far as it goes: a record is taken only when all its lines were there.
 * Numbers are converted with range checks (never scanf into counts), and every record slot is
 * zero-filled before it is parsed, so a refused or partial record leaves nothing behind.
 */
#include "patmodel/pieceinfo.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"

const char *gPieceInfoCursor = nullptr;
const char *gPieceInfoEnd = nullptr;
int32_t gTwoCharLineEnds = 0;

/* Lines read from the text's start, so that a refused line can be named. */
static long sLineNumber = 0;

/* Document kind of the open dialog for piece information files. */
static const short kPieceInfoFileKind = 8;

/* Value 3 bits of an article set from a piece information file */
enum {
  kArticleMarkA = 0x01,      /* the record's first mark */
  kArticleMarkB = 0x02,      /* its second mark */
  kArticleFromInfo = 0x04    /* updated from a piece information file */
};

/* The line buffer of the parse: far larger than any line that is accepted. */
static const long kParseBufferSize = 10000;

/* ================================ Reading the text ================================ */

void setPieceInfoText(const char *text, long length) {
  gPieceInfoCursor = text;
  gPieceInfoEnd = text + (length > 0 ? length : 0);
  sLineNumber = 0;
}

static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

int readTextLine(char *buffer, long size) {
  long n = 0;
  int cut = 0;
  sLineNumber++;
  while (n < size - 1) {
    if (gPieceInfoCursor >= gPieceInfoEnd || *gPieceInfoCursor == 0) break;
    char c = *gPieceInfoCursor;
    if ((unsigned char)c == 0xFF) {
      cut = 1;
      break;
    }
    gPieceInfoCursor++;
    if (isLineEnd(c)) {
      /* The partner of a pair, never a character of the next line. */
      if (gTwoCharLineEnds && gPieceInfoCursor < gPieceInfoEnd && isLineEnd(*gPieceInfoCursor) &&
          *gPieceInfoCursor != c)
        gPieceInfoCursor++;
      buffer[n] = 0;
      return 0;
    }
    buffer[n++] = c;
  }
  if (n == size - 1) cut = 1;
  buffer[n] = 0;
  return cut;
}

void detectLineEnds(void) {
  const char *start = gPieceInfoCursor;
  long lines = sLineNumber;
  char line[kPieceInfoLineRoom];
  gTwoCharLineEnds = 0;
  readTextLine(line, kPieceInfoLineRoom);
  long nLength = (long)strlen(line);
  gPieceInfoCursor = start;
  sLineNumber = lines;
  if (gPieceInfoEnd - start < nLength + 2) return;
  char c0 = start[nLength], c1 = start[nLength + 1];
  gTwoCharLineEnds = (c0 == '\n' && c1 == '\r') || (c0 == '\r' && c1 == '\n') ? 1 : 0;
}

/* The next whole line: 0 at the end of the text (a zero byte ends it too, since nothing past
   it can be read) and for a line that ends the reading. */
static bool nextLine(char *buffer) {
  if (gPieceInfoCursor >= gPieceInfoEnd || *gPieceInfoCursor == 0) return false;
  return readTextLine(buffer, kPieceInfoLineRoom) == 0;
}

/* ================================ The record table ================================ */

int newPieceInfoTable(PieceInfoTable *table) {
  table->count = 0;
  table->capacity = 0;
  table->records =
      (PieceInfoRec *)NewPtrClear((Size)(kPieceInfoTableRoom * (long)sizeof(PieceInfoRec)));
  if (allocFailed(table->records)) return 0;
  table->capacity = kPieceInfoTableRoom;
  return 1;
}

void disposePieceInfoTable(PieceInfoTable *table) {
  if (table->records != nullptr) {
    for (long i = 0; i < table->count; i++) DisposePtr(table->records[i].name);
    DisposePtr((Ptr)table->records);
  }
  table->records = nullptr;
  table->count = table->capacity = 0;
}

/* Room for one more record, doubling the block; false when memory is short. */
static bool growPieceInfoTable(PieceInfoTable *table) {
  if (table->count < table->capacity) return true;
  long room = table->capacity * 2;
  PieceInfoRec *bigger = (PieceInfoRec *)NewPtrClear((Size)(room * (long)sizeof(PieceInfoRec)));
  if (allocFailed(bigger)) return false;
  memcpy(bigger, table->records, (size_t)table->count * sizeof(PieceInfoRec));
  DisposePtr((Ptr)table->records);
  table->records = bigger;
  table->capacity = room;
  return true;
}

/* An owned zero-terminated copy of n characters; nil when memory is short. */
static char *newTextBlock(const char *text, size_t n) {
  char *copy = NewPtr((Size)(n + 1));
  if (allocFailed(copy)) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

/* A whole number as %d reads it, saturated to 32 bits; false when none starts at *p. */
static bool scanInt(const char **p, int32_t *out) {
  char *end;
  long long v = strtoll(*p, &end, 10);
  if (end == *p) return false;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *out = (int32_t)v;
  *p = end;
  return true;
}

static bool scanReal(const char **p, double *out) {
  char *end;
  double v = strtod(*p, &end);
  if (end == *p) return false;
  *out = v;
  *p = end;
  return true;
}

/* The numbers line into rec: true when all 17 numbers are there. */
static bool scanNumbersLine(const char *line, PieceInfoRec *rec) {
  /* Which numbers are real, in order (the rest are whole numbers). */
  static const bool kReal[kPieceInfoNumbers] = {false, false, false, false, false, false,
                                                true,  true,  true,  false, false, false,
                                                false, false, false, true,  true};
  int32_t ints[kPieceInfoNumbers] = {0};
  double reals[kPieceInfoNumbers] = {0};
  const char *p = line;
  for (int i = 0; i < kPieceInfoNumbers; i++) {
    bool ok = kReal[i] ? scanReal(&p, &reals[i]) : scanInt(&p, &ints[i]);
    if (!ok) return false;
  }
  rec->quantity = ints[0];
  rec->quantity2 = ints[1];
  rec->markA = (uint8_t)(ints[3] & 0xFF);
  rec->markB = (uint8_t)(ints[5] & 0xFF);
  rec->value1Src = reals[7];
  rec->extraA = reals[15];
  rec->extraB = reals[16];
  return true;
}

static void reportShortNumbersLine(long lineNumber) {
  char text[32];
  snprintf(text, sizeof text, "%ld", lineNumber);
  Str255 param;
  CopyCStringToPascal(text, param);
  errorMessage(kErrShortPieceInfoLine, param);
}

long parsePieceInfoRecords(PieceInfoTable *table) {
  char *line = NewPtr((Size)kParseBufferSize);
  if (allocFailed(line)) return 0;
  long parsed = 0, firstShortLine = 0;
  while (gPieceInfoCursor < gPieceInfoEnd && *gPieceInfoCursor != 0) {
    bool started = false;
    while (nextLine(line))
      if (line[0] == '+') {
        started = true;
        break;
      }
    if (!started || !growPieceInfoTable(table)) break;
    PieceInfoRec *rec = &table->records[table->count];
    memset(rec, 0, sizeof *rec);
    if (!nextLine(line)) break;
    char *name = newTextBlock(line, strlen(line));
    if (name == nullptr) break;
    bool whole = nextLine(line) && nextLine(line);
    long numbersLine = sLineNumber;
    bool numbersOk = whole && scanNumbersLine(line, rec);
    for (int i = 5; i <= kPieceInfoLines && whole; i++) whole = nextLine(line);
    if (!whole) {
      DisposePtr(name);
      memset(rec, 0, sizeof *rec);
      break;
    }
    if (!numbersOk) {
      /* Left out whole: never counts that were not in the file. */
      if (firstShortLine == 0) firstShortLine = numbersLine;
      DisposePtr(name);
      memset(rec, 0, sizeof *rec);
      continue;
    }
    rec->name = name;
    table->count++;
    parsed++;
  }
  DisposePtr(line);
  if (firstShortLine != 0) reportShortNumbersLine(firstShortLine);
  return parsed;
}

/* ================================ Applying records ================================ */

/* A value of the file as a whole count of an article: truncated toward zero, saturated. */
static int32_t truncToInt32(double v) {
  if (isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

int applyPieceInfoRecord(const PieceInfoRec *record, int useSuffix, ConstStringPtr suffix) {
  if (gCurGarment == nullptr || record->name == nullptr) return 0;
  ArticleRec **article = findArticleByName(record->name, (*gCurGarment)->articles);
  if (article == nullptr) return 0;
  ArticleRec **target = article;
  if ((*article)->value3 & kArticleFromInfo) {
    /* A further record of the same piece: a copy of the article carries its counts. */
    ArticleRec **last = getArticleFromIndex((*gCurGarment)->articleCount - 1, gCurGarment);
    if (last == nullptr) return 0;
    target = dupArticle(article);
    if (target == nullptr) return 0;
    (*target)->next = nullptr;
    (*last)->next = target;
    (*gCurGarment)->articleCount++;
    gAddGarmentListRowHook(32767, (*target)->name, (*gCurGarment)->articleCount);
  }
  ArticleRec *t = *target;
  t->quantity = record->quantity;
  t->quantity2 = record->quantity2;
  t->value1 = truncToInt32(record->value1Src);
  if (record->markA) t->value3 |= kArticleMarkA;
  if (record->markB) t->value3 |= kArticleMarkB;
  if (useSuffix) {
    /* The article whose counts the record set takes the text too, so that a copy for a second
       colour never carries the first colour's text. */
    char *text = newTextBlock((const char *)suffix + 1, suffix[0]);
    if (text != nullptr) {
      DisposePtr((*target)->text2);
      (*target)->text2 = text;
    }
  }
  (*target)->value3 |= kArticleFromInfo;
  return 1;
}

int applyPieceInfoRecords(PieceInfoTable *table, long count, int useSuffix,
                          ConstStringPtr suffix) {
  int any = 0;
  for (long i = 0; i < count && i < table->count; i++)
    if (applyPieceInfoRecord(&table->records[i], useSuffix, suffix)) any = 1;
  return any;
}

int suffixAfterStyleName(ConstStringPtr fileName, StringPtr suffix) {
  if (gCurGarment == nullptr) return 0;
  const char *style = (*gCurGarment)->styleName ? (*gCurGarment)->styleName : "";
  long nStyle = (long)strlen(style);
  if (nStyle > 255) nStyle = 255;
  long n = (long)fileName[0] - nStyle - 1;
  if (n < 1) return 0;
  suffix[0] = (unsigned char)n;
  memcpy(suffix + 1, fileName + 1 + (fileName[0] - n), (size_t)n);
  return 1;
}

/* ================================ The whole procedure ================================ */

/* The file's name beside the DXF: the DXF's name without ".DXF" (in any case). */
static void sidecarName(StringPtr name) {
  gImportFileNameHook(name);
  int n = name[0];
  if (n >= 4 && name[n - 3] == '.' && (name[n - 2] | 0x20) == 'd' && (name[n - 1] | 0x20) == 'x' &&
      (name[n] | 0x20) == 'f')
    name[0] = (unsigned char)(n - 4);
}

/* Opens name in (vol, dirID) for reading; the platform's result code. The toolbox refuses a
   name with a path separator, so the file is always one of that folder. */
static OSErr openInfoFile(ConstStringPtr name, short vol, long dirID, int16_t *ref) {
  if (name[0] == 0) return fnfErr;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, (int32_t)dirID, name, &spec);
  if (err == noErr) err = FSpOpenDF(&spec, fsRdPerm, ref);
  return err;
}

/* The error list entry for a failed open. */
static short openErrorEntry(OSErr err) {
  if (err == fnfErr) return 11;
  if (err == dirNFErr) return 13;
  if (err == nsvErr) return 12;
  if (err == permErr) return 8;
  return 10;
}

/* The whole file as a pointer block of *length bytes; nil when it cannot be read whole. */
static char *readInfoText(int16_t ref, long *length) {
  long eof = 0;
  if (GetEOF(ref, &eof) != noErr || eof < 0) return nullptr;
  char *text = NewPtr((Size)(eof + 1));
  if (allocFailed(text)) return nullptr;
  long count = eof;
  if (SetFPos(ref, fsFromStart, 0) != noErr || FSRead(ref, &count, text) != noErr ||
      count != eof) {
    DisposePtr(text);
    return nullptr;
  }
  text[eof] = 0;
  *length = eof;
  return text;
}

/* Reads the open file name and applies its records, with the suffix of its name when the user
   chose it; a file that cannot be read whole, or whose table cannot be made, is skipped. The
   table and every name are freed on every path. */
static void applyInfoFile(int16_t ref, ConstStringPtr name, bool chosen) {
  long length = 0;
  char *text = readInfoText(ref, &length);
  if (text == nullptr) {
    errorMessage(10, name);
    return;
  }
  setPieceInfoText(text, length);
  detectLineEnds();
  PieceInfoTable table;
  if (newPieceInfoTable(&table)) {
    long count = parsePieceInfoRecords(&table);
    if (count > 0) {
      Str255 suffix;
      int useSuffix = chosen && suffixAfterStyleName(name, suffix);
      applyPieceInfoRecords(&table, count, useSuffix, useSuffix ? suffix : nullptr);
    }
    disposePieceInfoTable(&table);
  }
  setPieceInfoText(nullptr, 0);
  DisposePtr(text);
}

int readDxfPieceInfo(short vol, long dirID) {
  Str255 name;
  sidecarName(name);
  int16_t ref = 0;
  bool automatic = openInfoFile(name, vol, dirID, &ref) == noErr;
  if (automatic) {
    applyInfoFile(ref, name, false);
    FSClose(ref);
    doMessage(kMsgPieceInfoApplied);
    return 0;
  }
  doMessage(kMsgNoPieceInfoFile);
  for (;;) {
    FileReplyRec reply{};
    if (askOpenFile(kPieceInfoFileKind, &reply) <= 0 || !reply.good) break;
    OSErr err = openInfoFile(reply.name, reply.vol, reply.dirID, &ref);
    if (err != noErr) {
      errorMessage(openErrorEntry(err), reply.name);
      continue;
    }
    applyInfoFile(ref, reply.name, true);
    FSClose(ref);
  }
  return 0;
}
