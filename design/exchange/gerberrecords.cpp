/*
 * gerberrecords.cpp: readers of the Gerber object records (see gerberrecords.h).
 *
 * A Cursor walks one object; its first failed read makes every later read fail too, so that a
 * reader checks once at the end of a step. Counts are weighed against the bytes left with the
 * smallest size their items can have before the items are allocated.
 */
#include "design/exchange/gerberrecords.h"

#include <stdlib.h>
#include <string.h>

#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberfile.h"

namespace {

// Decodes piece, model, order, size code and alteration objects from a byte range into records
// with heap arrays. Each reader clears its record, walks the range through one Cursor and, on
// failure, shows one alert, frees what it had through the matching dispose routine and returns 0.
// A count enters the record only together with its array, and the arrays start zeroed, so
// disposing a half-read record stays within what was allocated. The caller owns the arrays of a
// successful read and releases them with the same dispose routine.
struct Cursor {
  const uint8_t *buf;
  long pos;
  long end;
  bool ok;

  // The short circuit keeps a failed cursor from moving or writing, so the destination retains its
  // old value, which is zero in a freshly cleared record.
  bool bytes(long n, void *dst) { return ok = ok && bufReadBytes(buf, &pos, end, n, dst); }
  bool u8(uint8_t *dst) { return bytes(1, dst); }
  bool i16(int16_t *dst) { return ok = ok && bufReadShort(buf, &pos, end, dst); }
  bool i32(int32_t *dst) { return ok = ok && bufReadLong(buf, &pos, end, dst); }
  bool str(long n, char *dst) { return ok = ok && bufReadString(buf, &pos, end, n, dst); }
  bool name20(char *dst) { return ok = ok && bufReadName20(buf, &pos, end, dst); }
  bool skip(long n) { return ok = ok && bufSkip(buf, &pos, end, n); }
  long left() const { return end - pos; }
  /* Whether count items of at least itemBytes each can still follow. */
  bool room(long count, long itemBytes) const { return count <= left() / itemBytes; }
};

// A null buffer is accepted for an empty range alone, the case readPoint creates for a point
// without an extra block. A negative start or an end before the start yields a cursor that has
// already failed.
Cursor cursor(long start, const uint8_t *buf, long end) {
  Cursor c{buf, start, end, start >= 0 && end >= start && (buf || end == start)};
  return c;
}

// Returns nullptr for a count of zero as well as for lack of memory, so callers test the count
// before taking nullptr as a failure.
template <typename T>
T *allocItems(long n) {
  return n > 0 ? (T *)calloc((size_t)n, sizeof(T)) : nullptr;
}

/* Reads one point with its extra block; 0 on a short read or when the block cannot be had
   (after its alert; *allocFailed tells which). */
bool readPoint(Cursor &c, GerberPoint *p, bool *allocFailed) {
  uint8_t reserved = 0;
  c.i16(&p->number);
  c.i32(&p->x);
  c.i32(&p->y);
  c.u8(&p->attr);
  c.u8(&p->notch);
  c.u8(&p->codeCount);
  c.u8(&reserved);
  if (!c.ok) return false;
  // attr 0 adds six bytes of rule fields and a notch of 8 or more adds eight bytes of direction.
  // With attr 0, notch 8 and three codes the block is 6 + 3 + 8 = 17 bytes.
  long withRules = p->attr == 0 ? 6 : 0;
  long withNotch = p->notch >= 8 ? 8 : 0;
  long length = withRules + p->codeCount + withNotch;
  // Tested before the allocation, so a damaged length costs no memory and ends as a short read.
  if (length > c.left()) {
    c.ok = false;
    return false;
  }
  if (length > 0) {
    p->block = (uint8_t *)malloc((size_t)length);
    if (!p->block) {
      gerberAlert(kGerberNoPointData);
      *allocFailed = true;
      return false;
    }
    p->blockLength = (int32_t)length;
    c.bytes(length, p->block);
  }
  // A second cursor splits the block in its fixed order: notch direction, rule fields, codes. The
  // main cursor already stands on the next point.
  Cursor b = cursor(0, p->block, length);
  p->notchDx = p->notchDy = 0;
  if (withNotch) {
    b.i32(&p->notchDx);
    b.i32(&p->notchDy);
  }
  if (withRules) {
    b.i16(&p->ruleNumber);
    b.i16(&p->gradeRef);
    b.skip(2);
  } else {
    // These two values make gerberGradeId return -1, which the grading takes as a point without a
    // rule of its own.
    p->ruleNumber = -1;
    p->gradeRef = -1;
  }
  // Codes beyond the fixed array remain in the block only. The block was read at its full length,
  // so dropping them does not shift the points that follow.
  p->codesKept = p->codeCount < kGerberMaxCodes ? (int32_t)p->codeCount : (int32_t)kGerberMaxCodes;
  b.bytes(p->codesKept, p->codes);
  return c.ok && b.ok;
}

// n may include points that were not reached by a failed read; their block is still null from the
// zeroed allocation.
void freePoints(GerberPoint *points, long n) {
  if (!points) return;
  for (long i = 0; i < n; i++) free(points[i].block);
  free(points);
}

// Cuts spaces and control characters from the end but keeps the first character, so a name of
// three blanks becomes one blank. The unsigned cast keeps characters above 127 from counting as
// negative and being cut.
void cutTrailing(char *name) {
  long n = (long)strlen(name);
  while (n > 1 && (unsigned char)name[n - 1] < 33) name[--n] = 0;
}

/* The alert of a failed reader that has not shown its own. */
void pastEof(bool alerted) {
  if (!alerted) gerberAlert(kGerberPastEof);
}

}  // namespace

/* ---------------------------------------------------------------- piece */

void disposeGerberPieceRec(GerberPieceRec *rec) {
  if (!rec) return;
  free(rec->rules);
  freePoints(rec->points, rec->pointCount);
  if (rec->internals) {
    for (long i = 0; i < rec->internalCount; i++)
      freePoints(rec->internals[i].points, rec->internals[i].pointCount);
    free(rec->internals);
  }
  free(rec->seams);
  // The stamps come from the caller and not from the object's bytes, so they outlive the clearing.
  // With the pointers nulled, a second call is harmless.
  uint32_t created = rec->created, modified = rec->modified;
  memset(rec, 0, sizeof *rec);
  rec->created = created;
  rec->modified = modified;
}

namespace {

// A segment has 8 fixed bytes, 14 more when widthFlag is set and another 20 when the corner code
// is above 0, so 8, 22 or 42 before its text. Fields that are absent stay zero from the
// allocation.
bool readSeamSeg(Cursor &c, GerberSeamSeg *s) {
  c.i16(&s->span);
  c.u8(&s->widthFlag);
  c.skip(1);
  c.i16(&s->textFlag);
  c.skip(2);
  if (c.ok && s->widthFlag) {
    c.i32(&s->width);
    c.skip(4);
    c.i16(&s->cornerCode);
    c.skip(4);
    if (c.ok && s->cornerCode > 0) {
      c.u8(&s->corner1Kind);
      c.skip(1);
      c.i32(&s->corner1Value);
      c.skip(4);
      c.skip(2);
      c.i32(&s->corner2Value);
      c.skip(4);
    }
  }
  if (c.ok && s->textFlag > 0) c.str(kGerberTextBytes, s->text);
  return c.ok;
}

/* The body of readGerberPieceRec; alerted tells whether a failure already showed its alert. */
bool readPieceBody(Cursor &c, GerberPieceRec *rec, bool *alerted) {
  c.str(20, rec->name);
  c.str(20, rec->text2);
  c.u8(&rec->closing);
  c.skip(1);
  c.i16(&rec->sizeCount);
  c.i16(&rec->stepCount);
  c.skip(8);
  c.i16(&rec->baseSize);
  c.u8(&rec->labelKind);
  c.skip(2 + 20 + 1);
  c.i16(&rec->ruleCount);
  c.skip(2);
  c.i16(&rec->pointCount);
  c.skip(2);
  c.i16(&rec->internalCount);
  c.skip(8);
  if (!c.ok) return false;
  int16_t n = rec->sizeCount, s = rec->stepCount;
  /* Counts are taken as read; those that cannot be right are damage, so that nothing is
     allocated or stored from them. */
  int16_t r = rec->ruleCount, p = rec->pointCount, in = rec->internalCount;
  // The counts leave the record until their arrays exist; disposeGerberPieceRec would otherwise
  // trust counts that have nothing behind them.
  rec->ruleCount = rec->pointCount = rec->internalCount = 0;
  // The base size must index an existing size. With no sizes any base from 0 up passes, since
  // gradePiece returns before using it.
  if (n < 0 || s < 0 || r < 0 || p < 0 || in < 0 || rec->baseSize < 0 ||
      (n > 0 && rec->baseSize >= n)) {
    gerberNamedAlert(rec->name, kGerberDamagedCount);
    *alerted = true;
    return false;
  }
  // Sizes and pairs go into arrays of fixed length, and a rule holds one pair more than stepCount,
  // hence s + 1.
  if (n > kGerberMaxSizes || s + 1 > kGerberMaxSizes) {
    gerberNamedAlert(rec->name, kGerberDamagedSizes);
    *alerted = true;
    return false;
  }
  for (int i = 0; i < n; i++) {
    c.str(8, rec->sizes[i].label);
    c.u8(&rec->sizes[i].breakFlag);
    c.skip(1);
  }
  if (!c.ok) return false;

  // A rule takes 2 bytes of number, 2 skipped, 22 of name and 8 for each pair: 42 bytes with
  // stepCount 1.
  long ruleBytes = 26 + 8L * (s + 1);
  if (!c.room(r, ruleBytes)) return false;
  if (r > 0) {
    rec->rules = allocItems<GerberGradeRule>(r);
    if (!rec->rules) {
      gerberAlert(kGerberNoPointData);
      *alerted = true;
      return false;
    }
    rec->ruleCount = r;
    for (int i = 0; i < r && c.ok; i++) {
      GerberGradeRule *g = &rec->rules[i];
      c.i16(&g->number);
      c.skip(2);
      c.str(22, g->name);
      // Runs up to and including s, which matches the stepCount + 1 pairs that makeNodeGRule uses
      // up.
      for (int j = 0; j <= s; j++) {
        c.i32(&g->pairs[j][0]);
        c.i32(&g->pairs[j][1]);
      }
    }
    if (!c.ok) return false;
  }

  // 14 bytes are the fixed part of a point, the least it can occupy without its extra block.
  if (!c.room(p, 14)) return false;
  if (p > 0) {
    rec->points = allocItems<GerberPoint>(p);
    if (!rec->points) {
      gerberAlert(kGerberNoPointData);
      *alerted = true;
      return false;
    }
    // Set before the points are read, so that after a failure halfway the blocks already allocated
    // are freed with the array.
    rec->pointCount = p;
    for (int i = 0; i < p; i++)
      if (!readPoint(c, &rec->points[i], alerted)) return false;
  }

  // An internal without points or text is 10 bytes long: number, letter, a skipped byte, count,
  // text flag and two skipped bytes.
  if (!c.room(in, 10)) return false;
  if (in > 0) {
    rec->internals = allocItems<GerberInternal>(in);
    if (!rec->internals) {
      gerberAlert(kGerberNoInternals);
      *alerted = true;
      return false;
    }
    rec->internalCount = in;
    for (int i = 0; i < in; i++) {
      GerberInternal *t = &rec->internals[i];
      int16_t count = 0;
      c.i16(&t->number);
      c.bytes(1, &t->letter);
      c.skip(1);
      c.i16(&count);
      c.i16(&t->textFlag);
      c.skip(2);
      if (!c.ok) return false;
      if (count < 0) {
        gerberNamedAlert(rec->name, kGerberDamagedCount);
        *alerted = true;
        return false;
      }
      if (count > 0) {
        if (!c.room(count, 14)) return false;
        t->points = allocItems<GerberPoint>(count);
        if (!t->points) {
          gerberAlert(kGerberNoInternals);
          *alerted = true;
          return false;
        }
        t->pointCount = count;
        for (int k = 0; k < count; k++)
          if (!readPoint(c, &t->points[k], alerted)) return false;
      }
      if (t->textFlag > 0 && !c.str(kGerberTextBytes, t->text)) return false;
    }
  }

  int16_t q = 0;
  if (!c.i16(&q)) return false;
  rec->seamCount = q;
  // A negative seam count is no damage here: the piece is complete without seam data, and the
  // negative count stays in the record.
  if (q < 0) return true;
  rec->seamCount = 0;
  c.skip(4);
  if (!c.ok || !c.room(q, 8)) return false;
  if (q > 0) {
    rec->seams = allocItems<GerberSeamSeg>(q);
    if (!rec->seams) {
      gerberAlert(kGerberNoPointData);
      *alerted = true;
      return false;
    }
    rec->seamCount = q;
    for (int i = 0; i < q; i++)
      if (!readSeamSeg(c, &rec->seams[i])) return false;
  }
  return true;
}

}  // namespace

int readGerberPieceRec(long start, const uint8_t *buf, long end, GerberPieceRec *rec) {
  // Reads the stamps before clearing, so the caller must have initialised rec. Arrays that rec
  // still held would be lost, so it has to come in empty.
  uint32_t created = rec->created, modified = rec->modified;
  memset(rec, 0, sizeof *rec);
  rec->created = created;
  rec->modified = modified;
  Cursor c = cursor(start, buf, end);
  bool alerted = false;
  if (readPieceBody(c, rec, &alerted)) return 1;
  pastEof(alerted);
  disposeGerberPieceRec(rec);
  return 0;
}

namespace {

/* The items of a count just read: a negative count is damage (named alert after name), a count
   that cannot fit in the bytes left fails the read; otherwise the zeroed items (nil for 0). */
template <typename T, typename N>
bool countedItems(Cursor &c, N count, long minBytes, const char *name, T **items, N *countOut,
                  bool *alerted) {
  // After an earlier failure count was not read, so nothing may be judged by it.
  if (!c.ok) return false;
  if (count < 0) {
    gerberNamedAlert(name, kGerberDamagedCount);
    *alerted = true;
    return c.ok = false;
  }
  if (!c.room(count, minBytes)) return c.ok = false;
  // A failed allocation also fails the cursor, which sends the caller to its common failure exit.
  if (count > 0 && !(*items = allocItems<T>(count))) return c.ok = false;
  *countOut = count;
  return true;
}

}  // namespace

/* ---------------------------------------------------------------- model */

void disposeGerberModelRec(GerberModelRec *rec) {
  if (!rec) return;
  free(rec->pieces);
  memset(rec, 0, sizeof *rec);
}

int readGerberModelRec(long start, const uint8_t *buf, long end, GerberModelRec *rec) {
  memset(rec, 0, sizeof *rec);
  Cursor c = cursor(start, buf, end);
  int16_t n = 0;
  c.str(40, rec->name);
  c.str(40, rec->text2);
  c.i16(&n);
  c.skip(4 + 14);
  bool alerted = false;
  // 30 bytes are a short entry: 9 skipped, 20 of name and 1 flag. A full entry adds 11 for
  // quantities and materials. The result can be ignored because a failure clears c.ok, which the
  // loop tests.
  countedItems(c, n, 30, rec->name, &rec->pieces, &rec->pieceCount, &alerted);
  for (int i = 0; c.ok && i < rec->pieceCount; i++) {
    GerberModelPiece *m = &rec->pieces[i];
    c.skip(2 + 7);
    c.str(20, m->name);
    c.u8(&m->shortEntry);
    if (!c.ok) break;
    cutTrailing(m->name);
    // A short entry has no quantities or materials in the file; they stay zero from the
    // allocation.
    if (m->shortEntry == 0) {
      c.bytes(4, m->quantity);
      c.skip(3);
      for (int k = 0; k < 4; k++) c.str(1, m->material[k]);
    }
  }
  if (c.ok) return 1;
  pastEof(alerted);
  disposeGerberModelRec(rec);
  return 0;
}

/* ---------------------------------------------------------------- order */

void disposeGerberOrderRec(GerberOrderRec *rec) {
  if (!rec) return;
  if (rec->lines) {
    // Each line owns its own array of sizes, which has to go before the lines do.
    for (long i = 0; i < rec->lineCount; i++) free(rec->lines[i].sizes);
    free(rec->lines);
  }
  memset(rec, 0, sizeof *rec);
}

int readGerberOrderRec(long start, const uint8_t *buf, long end, GerberOrderRec *rec) {
  memset(rec, 0, sizeof *rec);
  Cursor c = cursor(start, buf, end);
  int32_t m = 0;
  for (auto &n : rec->names) c.name20(n);
  c.skip(1);
  c.i32(&rec->values[0]);
  c.i32(&rec->values[1]);
  c.skip(50);
  for (auto &n : rec->names2) c.name20(n);
  c.u8(&rec->orderType);
  c.name20(rec->name3);
  c.skip(2);
  c.i32(&m);
  bool alerted = false;
  countedItems(c, m, 128, rec->names[0], &rec->lines, &rec->lineCount, &alerted);
  for (long i = 0; c.ok && i < rec->lineCount; i++) {
    GerberOrderLine *l = &rec->lines[i];
    for (auto &n : l->names) c.name20(n);
    for (auto &v : l->values) c.i16(&v);
    for (auto &ch : l->chars) c.str(1, ch);
    c.skip(4);
    c.i32(&l->longs[0]);
    c.i32(&l->longs[1]);
    c.skip(22);
    int16_t k = 0;
    // The third short of the line is the number of its sizes, so the values must be read first. On
    // failure c.ok is false, and the break leads to the disposal below.
    if (!countedItems(c, l->values[2], 52, rec->names[0], &l->sizes, &k, &alerted)) break;
    for (int j = 0; j < k; j++) {
      GerberOrderSize *z = &l->sizes[j];
      c.str(8, z->label);
      c.skip(2);
      c.i16(&z->value);
      c.name20(z->name);
      c.skip(19);
    }
  }
  if (c.ok) return 1;
  pastEof(alerted);
  disposeGerberOrderRec(rec);
  return 0;
}

/* ---------------------------------------------------------------- size codes */

void disposeSizeCodeRec(GerberSizeCodeRec *rec) {
  if (!rec) return;
  if (rec->entries) {
    for (long i = 0; i < rec->count; i++) free(rec->entries[i].rules);
    free(rec->entries);
  }
  memset(rec, 0, sizeof *rec);
}

int readSizeCodeRec(long start, const uint8_t *buf, long end, GerberSizeCodeRec *rec) {
  memset(rec, 0, sizeof *rec);
  Cursor c = cursor(start, buf, end);
  int16_t n = 0;
  c.i16(&n);
  bool alerted = false;
  // The minimum of 14 is two size labels of 6 bytes and a 2-byte count. The rules below also weigh
  // 14, from a 10-byte name and a 4-byte value.
  countedItems(c, n, 14, "", &rec->entries, &rec->count, &alerted);
  for (int i = 0; c.ok && i < rec->count; i++) {
    GerberSizeCode *e = &rec->entries[i];
    int16_t m = 0;
    c.str(6, e->size1);
    c.str(6, e->size2);
    c.i16(&m);
    if (!countedItems(c, m, 14, e->size1, &e->rules, &e->ruleCount, &alerted)) break;
    // m is a usable bound here because countedItems returned true, so exactly m entries were
    // allocated. A short read inside the loop fails the cursor and is caught once after it.
    for (int k = 0; k < m; k++) {
      c.str(10, e->rules[k].name);
      c.i32(&e->rules[k].value);
    }
  }
  if (c.ok) return 1;
  pastEof(alerted);
  disposeSizeCodeRec(rec);
  return 0;
}

/* ---------------------------------------------------------------- alterations */

void disposeAlterRec(GerberAlterRec *rec) {
  if (!rec) return;
  if (rec->rules) {
    for (long i = 0; i < rec->count; i++) free(rec->rules[i].points);
    free(rec->rules);
  }
  memset(rec, 0, sizeof *rec);
}

int readAlterRec(long start, const uint8_t *buf, long end, GerberAlterRec *rec) {
  memset(rec, 0, sizeof *rec);
  Cursor c = cursor(start, buf, end);
  int16_t n = 0;
  c.i16(&n);
  bool alerted = false;
  // 14 bytes are the 10-byte name, the type and the point count. A point also takes 14: type, a
  // skipped byte, two point numbers and two 4-byte offsets.
  countedItems(c, n, 14, "", &rec->rules, &rec->count, &alerted);
  for (int i = 0; c.ok && i < rec->count; i++) {
    GerberAlterRule *r = &rec->rules[i];
    int16_t m = 0;
    c.str(10, r->name);
    c.i16(&r->type);
    c.i16(&m);
    if (!countedItems(c, m, 14, r->name, &r->points, &r->pointCount, &alerted)) break;
    for (int k = 0; k < m; k++) {
      GerberAlterPoint *p = &r->points[k];
      c.u8(&p->type);
      c.skip(1);
      c.i16(&p->firstPoint);
      c.i16(&p->lastPoint);
      c.i32(&p->dx);
      c.i32(&p->dy);
    }
  }
  // Checked once for the whole object: a short read in the last point ends here just like a
  // refused count, and the partly filled rules are released together.
  if (c.ok) return 1;
  pastEof(alerted);
  disposeAlterRec(rec);
  return 0;
}
