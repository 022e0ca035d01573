/*
 * pgsreader.cpp: pieces, field records, models and size sets of PGS and EXP files (see
 * pgsreader.h).
 */
#include "design/exchange/pgsreader.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cctype>

#include "design/exchange/gerberfile.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

// Turns the bytes of a PGS or EXP file into pieces, a model and size sets. openPgsRun fills the
// global run and picks its mode; readPgsPiece is then called until it reports the end. Each call
// takes a piece from the whole file, from the next selected stream or, in a damaged container,
// from the next signature found. Fields and points are read through gPgsCursor, so a routine that
// visits another stream in mid-read has to put it back. Size sets are built on first use and
// shared until the run is replaced.
PgsRun gPgsRun;

namespace {

/* The point classes of the piece being read: the kind of each declared class index, and the
   object counter they share with the points. */
int gClassKind[kPgsClasses];
long gObjectCounter = 0;

// Unused indices hold -1 because 0 is a real kind, the first name in kindOfClass.
void resetClasses() {
  for (int &k : gClassKind) k = -1;
  gObjectCounter = 0;
}

// The rd routines share the cursor and return false when a read fails; callers give up the record
// at once, since the position then no longer matches the layout.
bool rdBytes(long n, void *dst) {
  return bufReadBytes(gPgsCursor.data, &gPgsCursor.pos, gPgsCursor.size, n, dst);
}
bool rdByte(uint8_t *b) { return rdBytes(1, b); }
bool rdShort(int16_t *v) { return bufReadShort(gPgsCursor.data, &gPgsCursor.pos, gPgsCursor.size, v); }
bool rdLong(int32_t *v) { return bufReadLong(gPgsCursor.data, &gPgsCursor.pos, gPgsCursor.size, v); }
bool rdSkip(long n) { return bufSkip(gPgsCursor.data, &gPgsCursor.pos, gPgsCursor.size, n); }

bool rdFloat(float *f) {
  int32_t bits;
  if (!rdLong(&bits)) return false;
  float v;
  memcpy(&v, &bits, 4);
  // Refuses NaN and infinity here, so that coordinates, seams and grading steps are finite
  // everywhere after reading.
  if (!isfinite(v)) return false;
  *f = v;
  return true;
}

/* A text with a 1-byte (or 2-byte) length. */
bool rdText(std::string *s, bool wide = false) {
  long n;
  if (wide) {
    int16_t w;
    if (!rdShort(&w)) return false;
    // Through uint16_t, a length of 0x8000 or more stays positive instead of turning negative and
    // passing the check below.
    n = (uint16_t)w;
  } else {
    uint8_t b;
    if (!rdByte(&b)) return false;
    n = b;
  }
  // Compares with the bytes left rather than adding n to the position; an oversized length fails
  // before anything is copied.
  if (n > gPgsCursor.size - gPgsCursor.pos) return false;
  s->assign((const char *)gPgsCursor.data + gPgsCursor.pos, (size_t)n);
  gPgsCursor.pos += n;
  return true;
}

// The index found is itself the kind, so the order of the names must match the constants in
// readPoint's switch. An unknown class becomes kPgsPointOther and is read as a plain point.
int kindOfClass(const std::string &name) {
  static const char *names[5] = {"CPuntoPGS", "CPuntoAtributos", "CPuntoPiquete", "CPuntoTexto",
                                 "CPuntoTacon"};
  for (int k = 0; k < 5; k++)
    if (name == names[k]) return k;
  return kPgsPointOther;
}

// n breaks part the sizes into n + 1 steps, each with its own dx and dy: n = 2 reads 2 breaks and
// 3 pairs, n = 0 a single pair.
bool readGradeTable(PgsGradeTable *t) {
  int16_t zero;
  if (!rdShort(&zero) || !rdShort(&t->n)) return false;
  if (t->n < 0 || t->n + 1 > kPgsMaxSteps) return false;
  t->breaks.resize((size_t)t->n);
  for (int16_t &b : t->breaks)
    if (!rdShort(&b)) return false;
  t->dx.resize((size_t)t->n + 1);
  t->dy.resize((size_t)t->n + 1);
  for (int i = 0; i <= t->n; i++)
    if (!rdFloat(&t->dx[(size_t)i]) || !rdFloat(&t->dy[(size_t)i])) return false;
  return true;
}

// Reads a tag, the position and word common to all points, then the part belonging to the kind.
// The tag 0xFFFF brings a class name with it; otherwise it is 0x80 in the high byte and the index
// of a class declared earlier in the same piece in the low one.
bool readPoint(PgsPoint *p) {
  int16_t tag;
  if (!rdShort(&tag)) return false;
  bool declares = false;
  if ((uint16_t)tag == 0xFFFF) {
    int16_t schema;
    std::string name;
    if (!rdShort(&schema) || !rdText(&name, true)) return false;
    p->classRef = 0xFF;
    p->kind = kindOfClass(name);
    declares = true;
  } else {
    if (((uint16_t)tag >> 8) != 0x80) return false;
    const int index = (uint16_t)tag & 0xFF;
    if (gClassKind[index] < 0) return false;
    p->classRef = (uint8_t)index;
    p->kind = gClassKind[index];
  }
  int16_t word;
  if (!rdFloat(&p->x) || !rdFloat(&p->y) || !rdShort(&word)) return false;
  p->word = (uint16_t)word;
  gObjectCounter++;
  // Points and classes draw numbers from the same counter. The first point declares its class: the
  // counter goes to 1, the class gets index 1 and the counter moves to 2. A second point of that
  // class carries 0x8001 and makes it 3; a new class declared by the third point then gets index
  // 4. Leaving out either step would make later tags name the wrong class.
  if (declares) {
    if (gObjectCounter >= kPgsClasses) return false;
    gClassKind[gObjectCounter] = p->kind;
    gObjectCounter++;
  }
  switch (p->kind) {
    case kPgsPointAttr: {
      int16_t zero;
      uint8_t flags[4];
      if (!rdText(&p->attr.text) || !rdShort(&zero) || !rdBytes(4, flags)) return false;
      for (int i = 0; i < 4; i++) {
        p->attr.has[i] = flags[i] != 0;
        if (p->attr.has[i] && !readGradeTable(&p->attr.tables[i])) return false;
      }
      return true;
    }
    case kPgsPointNotch:
      if (!rdByte(&p->notch.type)) return false;
      // Type 2 carries two values and type 4 four; other types have none.
      if (p->notch.type == 2 || p->notch.type == 4)
        if (!rdFloat(&p->notch.v[0]) || !rdFloat(&p->notch.v[1])) return false;
      if (p->notch.type == 4)
        if (!rdFloat(&p->notch.v[2]) || !rdFloat(&p->notch.v[3])) return false;
      return true;
    case kPgsPointText: {
      uint8_t two[2];
      if (!rdText(&p->text) || !rdBytes(2, two)) return false;
      return two[0] == 0 && two[1] == 0;
    }
    case kPgsPointDrill: {
      PgsDrill &d = p->drill;
      if (!rdByte(&d.firstType)) return false;
      if (d.firstType == 2 && (!rdFloat(&d.u) || !rdFloat(&d.v))) return false;
      if (!rdByte(&d.cornerType)) return false;
      // A corner type of 0 ends the point here, without even the sub-type byte; types 5 and 6 add
      // values after it.
      if (d.cornerType == 0) return true;
      if (!rdByte(&d.subType)) return false;
      if (d.cornerType == 5) return rdFloat(&d.cornerValue);
      if (d.cornerType == 6)
        for (float &f : d.extra)
          if (!rdFloat(&f)) return false;
      return true;
    }
    default:
      return true;
  }
}

bool readLine(PgsLine *l) {
  int16_t zero;
  if (!rdText(&l->name) || !rdShort(&zero) || !rdFloat(&l->seam) || !rdShort(&l->count)) return false;
  for (int16_t i = 0; i < l->count; i++) {
    // A point takes at least 12 bytes: a count beyond what is left is a damaged line.
    if (gPgsCursor.size - gPgsCursor.pos < 12) return false;
    l->points.emplace_back();
    if (!readPoint(&l->points.back())) return false;
  }
  if (!rdByte(&l->endKind)) return false;
  if (l->endKind == 1) return rdShort(&l->endValues[0]);
  if (l->endKind == 2) return rdShort(&l->endValues[0]) && rdShort(&l->endValues[1]);
  return true;
}

bool readHeader(PgsHeader *h) {
  char sig[10];
  uint8_t zero;
  if (!rdBytes(10, sig) || !rdByte(&zero) || !rdBytes(11, h->raw) || !rdByte(&zero)) return false;
  h->signature.assign(sig, strnlen(sig, 10));
  if (!rdText(&h->name)) return false;
  for (int16_t &d : h->dims)
    if (!rdShort(&d)) return false;
  // The trailing values are read only to move the cursor to the flags of the special lines.
  int32_t v32;
  int16_t v16;
  return rdText(&h->text1) && rdText(&h->sizeName) && rdByte(&h->symmetry) && rdLong(&v32) &&
         rdShort(&v16) && rdShort(&v16);
}

/* The closing record: a non-zero byte where zeros stand, or a short read, ends it there. */
void readClosing(PgsPiece *piece) {
  auto zeros = [](long n) {
    for (long i = 0; i < n; i++) {
      uint8_t b;
      if (!rdByte(&b) || b) return false;
    }
    return true;
  };
  uint8_t flag;
  if (!zeros(2) || !rdByte(&piece->closingKind) || !zeros(8) || !rdByte(&flag)) return;
  // These skips and the zero byte belong to the record only when the flag is set.
  if (flag && (!rdSkip(1) || !rdSkip(4) || !rdSkip(2) || !rdSkip(2) || !zeros(1))) return;
  if (gPgsCursor.pos >= gPgsCursor.size) return;
  std::string text;
  if (!rdText(&text) || !rdByte(&flag)) return;
  if (flag) {
    // Read into a local and dropped; the piece does not keep this line.
    PgsLine line;
    readLine(&line);
  }
}

// Splits at byte 3 and keeps empty fields, so an empty record gives one empty field. Fields beyond
// kPgsMaxFields are dropped, but the loop still runs to the end of the record.
bool splitFields(const std::string &record, std::vector<std::string> *fields) {
  fields->clear();
  size_t from = 0;
  while (true) {
    const size_t at = record.find('\x03', from);
    if ((long)fields->size() < kPgsMaxFields)
      fields->push_back(record.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return true;
}

/* The d-th dot-separated part of a size name (d from 0). */
std::string namePart(const std::string &name, int d) {
  // Part 1 of "M.32.L" is "32"; part 3 does not exist and gives "".
  size_t from = 0;
  for (int i = 0; i < d; i++) {
    const size_t at = name.find('.', from);
    if (at == std::string::npos) return "";
    from = at + 1;
  }
  const size_t at = name.find('.', from);
  return name.substr(from, at == std::string::npos ? std::string::npos : at - from);
}

// Joins two tables: SETS gives the set's texts and SIMS its sizes. Moves gPgsCursor, so it is
// called through readPgsSizeSet, which restores it. A null result means that the set is missing,
// malformed or too large.
std::unique_ptr<PgsSizeSet> buildSizeSet(const std::string &name) {
  PgsDirectory &dir = gPgsRun.dir;
  if (findGroupStream(&dir, kPgsGroupTables, "SETS") < 0) return nullptr;
  auto set = std::make_unique<PgsSizeSet>();
  std::vector<std::string> f;
  bool found = false;
  while (gPgsCursor.pos < gPgsCursor.size && readPgsFields(&f)) {
    if (f.empty() || f[0] != name) continue;
    if (f.size() != 3) return nullptr;
    set->name = f[0];
    set->text1 = f[1];
    set->text2 = f[2];
    found = true;
    break;
  }
  if (!found || findGroupStream(&dir, kPgsGroupTables, "SIMS") < 0) return nullptr;
  bool started = false;
  while (gPgsCursor.pos < gPgsCursor.size && readPgsFields(&f)) {
    if (f.empty() || f[0] != name) {
      // The sizes of a set are taken from one unbroken run of records; the first record of another
      // set ends it.
      if (started) break;
      continue;
    }
    started = true;
    if (f.size() < 7) continue;
    // A record with no name and a first dimension of "0" is an empty place, not a size.
    if (f[2].empty() && f[3] == "0") continue;
    PgsSize s;
    s.number = f[1];
    s.name = f[2];
    for (int d = 0; d < 4; d++) s.dims[d] = atof(f[3 + (size_t)d].c_str());
    set->sizes.push_back(s);
    // Tested after the push, so a set that reaches kPgsMaxSizes is refused, not cut short.
    if ((long)set->sizes.size() >= kPgsMaxSizes) return nullptr;
  }
  if (set->sizes.empty()) return nullptr;
  bool oneDim = true;
  for (const PgsSize &s : set->sizes)
    if (s.dims[1] != 0 || s.dims[2] != 0 || s.dims[3] != 0) oneDim = false;
  // With only the first dimension in use, sizes are sorted by it and equal values all stay. The
  // other dimensions get a single 0 and an empty name, so each has one entry.
  if (oneDim) {
    std::stable_sort(set->sizes.begin(), set->sizes.end(),
                     [](const PgsSize &a, const PgsSize &b) { return a.dims[0] < b.dims[0]; });
    for (const PgsSize &s : set->sizes) {
      set->values[0].push_back(s.dims[0]);
      set->names[0].push_back(s.name);
    }
    for (int d = 1; d < 4; d++) {
      set->values[d].push_back(0);
      set->names[d].push_back("");
    }
    return set;
  }
  set->multi = true;
  size_t product = 1;
  for (int d = 0; d < 4; d++) {
    std::vector<std::pair<double, std::string>> distinct;
    for (const PgsSize &s : set->sizes) {
      bool seen = false;
      // A value counts once per dimension, and the first size that has it gives its name part.
      for (const auto &v : distinct) seen = seen || v.first == s.dims[d];
      if (!seen) distinct.push_back({s.dims[d], namePart(s.name, d)});
    }
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &v : distinct) {
      set->values[d].push_back(v.first);
      set->names[d].push_back(v.second);
    }
    product *= distinct.size();
  }
  // The sizes must be as many as the combinations: 3 values by 2 by 1 by 1 needs 6 sizes, and a
  // set with 5 is refused.
  if (product != set->sizes.size()) return nullptr;
  return set;
}

}  // namespace

int (*gPgsQuestionHook)(const std::string &text) = nullptr;

// Gives the name in the form compared with stream names: byte 5 becomes "*", and other bytes below
// 31 or above 127 become blanks.
std::string pgsPieceLineName(const std::vector<std::string> &line) {
  std::string name = line.empty() ? "" : line[0];
  for (char &c : name) {
    const uint8_t b = (uint8_t)c;
    if (b == 5) c = '*';
    else if (b < 31 || b > 127) c = ' ';
  }
  return name;
}

// Only questions go to the hook; plain messages are shown in any case and return 0. Callers take a
// non-zero answer as yes.
int pgsMessage(const std::string &text, bool ask) {
  if (ask && gPgsQuestionHook) return gPgsQuestionHook(text);
  Str255 p;
  CopyCStringToPascal(text.c_str(), p);
  if (ask) return askText(p, 0);
  internalMessage(p);
  return 0;
}

// Looks at the last four characters in any case: "A.PGS" is a PGS file, while "A.PGSX" gives -1.
int pgsFileKind(const std::string &name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return -1;
  std::string ext = name.substr(name.size() - 3);
  for (char &c : ext) c = (char)tolower((unsigned char)c);
  if (ext == "pgs") return kPgsModePgs;
  if (ext == "exp") return kPgsModeExp;
  return -1;
}

int openPgsRun(const std::string &name, const uint8_t *bytes, long size) {
  gPgsRun = PgsRun{};
  const int kind = pgsFileKind(name);
  if (kind < 0) {
    pgsMessage("Wrong file type -- not an export or PGS file.", false);
    return 0;
  }
  gPgsRun.mode = kind;
  // Copied because callers may free their buffer on return, while recovery and PGS mode read from
  // the run later.
  gPgsRun.file.assign(bytes, bytes + (size > 0 ? size : 0));
  if (kind == kPgsModePgs) return 1;
  std::string why;
  if (readPgsContainer(gPgsRun.file.data(), (long)gPgsRun.file.size(), &gPgsRun.dir, &why)) return 1;
  // A failed read may have filled part of the directory, so it is emptied before recovery is
  // offered.
  gPgsRun.dir = PgsDirectory{};
  pgsMessage("Reading EXP data failed. ", false);
  if (!pgsMessage(" Reading Directory data failed - Attempt to recover patterns?", true)) {
    gPgsRun = PgsRun{};
    return 0;
  }
  gPgsRun.mode = kPgsModeRecover;
  return 1;
}

// Takes the next zero-terminated record and leaves the cursor after its zero. On 0 the cursor has
// not moved, so a loop must stop then or it would meet the same bytes for ever.
int readPgsFields(std::vector<std::string> *fields) {
  const uint8_t *p = gPgsCursor.data + gPgsCursor.pos;
  const long left = gPgsCursor.size - gPgsCursor.pos;
  // The extra byte is for the terminator: a record of exactly kPgsMaxRecord bytes still passes, a
  // longer one counts as unreadable.
  const uint8_t *z = left > 0 ? (const uint8_t *)memchr(p, 0, (size_t)std::min<long>(left, kPgsMaxRecord + 1)) : nullptr;
  if (!z) return 0;
  splitFields(std::string((const char *)p, (size_t)(z - p)), fields);
  gPgsCursor.pos += (z - p) + 1;
  return 1;
}

int readPgsPieceBody(PgsPiece *piece) {
  // Class indices start afresh in each piece; those of the piece before would give tags a wrong
  // kind.
  resetClasses();
  if (!readHeader(&piece->header)) return 0;
  for (int s = 0; s < kPgsSpecialLines; s++) {
    uint8_t flag;
    if (!rdByte(&flag)) return 0;
    piece->hasSpecial[s] = flag == 1;
    if (flag == 1 && !readLine(&piece->special[s])) return 0;
  }
  int16_t count;
  if (!rdShort(&count)) return 0;
  // A negative count gives no lines, and the test of the bytes left stops a count too large for
  // the data.
  for (int16_t i = 0; i < count; i++) {
    if (gPgsCursor.size - gPgsCursor.pos < 8) return 0;
    piece->outline.emplace_back();
    if (!readLine(&piece->outline.back())) return 0;
  }
  readClosing(piece);
  return 1;
}

// The pointer belongs to the run and dies with it. A set that could not be built is stored as null
// too, so its tables are not searched again for every piece.
const PgsSizeSet *readPgsSizeSet(const std::string &name) {
  auto it = gPgsRun.sizeSets.find(name);
  if (it != gPgsRun.sizeSets.end()) return it->second.get();
  const PgsCursor keep = gPgsCursor;
  auto set = buildSizeSet(name);
  gPgsCursor = keep;
  const PgsSizeSet *got = set.get();
  gPgsRun.sizeSets[name] = std::move(set);
  return got;
}

int readPgsModel(void) {
  PgsDirectory &dir = gPgsRun.dir;
  // Starts again from the front of the group, so the chosen model is found wherever an earlier
  // search stopped.
  dir.groupCursor[kPgsGroupModels] = 0;
  const long i = nextGroupStream(&dir, kPgsGroupModels, true);
  if (i < 0) return 0;
  auto m = std::make_unique<PgsModel>();
  m->streamName = dir.streams[(size_t)i].name;
  std::vector<std::string> f;
  if (!readPgsFields(&m->header)) return 0;
  while (gPgsCursor.pos < gPgsCursor.size && readPgsFields(&f)) m->lines.push_back(f);
  // The set's name is field 5, or field 1 in a shorter header. A set that is not found leaves the
  // pointer null without failing the model.
  const std::string setName = m->header.size() > 5 ? m->header[5] : (m->header.size() > 1 ? m->header[1] : "");
  m->sizeSet = readPgsSizeSet(setName);
  gPgsRun.model = std::move(m);
  return 1;
}

// Null with done 0 means that this piece was damaged and the user wants to go on; null with done 1
// ends the run. The caller has to test both.
std::unique_ptr<PgsPiece> readPgsPiece(int *done) {
  *done = 0;
  PgsRun &run = gPgsRun;
  std::string streamName;
  if (run.mode == kPgsModePgs) {
    // A PGS file is one piece, so here the search position serves merely as a mark that it has
    // been read.
    if (run.searchPos) {
      *done = 1;
      return nullptr;
    }
    run.searchPos = 1;
    gPgsCursor = {run.file.data(), (long)run.file.size(), 0};
  } else if (run.mode == kPgsModeExp) {
    const long i = nextGroupStream(&run.dir, kPgsGroupPieces, true);
    if (i < 0) {
      *done = 1;
      return nullptr;
    }
    streamName = run.dir.streams[(size_t)i].name;
  } else {
    const long size = (long)run.file.size();
    // Streams start on 64-byte units, so only these places are tried: a position of 70 would round
    // up to 128.
    long at = (run.searchPos + 63) / 64 * 64;
    while (at + 6 <= size && memcmp(run.file.data() + at, "PGSWIN", 6) != 0) at += 64;
    if (at + 6 > size) {
      *done = 1;
      return nullptr;
    }
    run.searchPos = at + 64;
    // With the directory lost, the piece is read straight on from its signature to at most the end
    // of the file.
    gPgsCursor = {run.file.data(), size, at};
  }
  auto piece = std::make_unique<PgsPiece>();
  // Counted before reading, so damaged pieces use up a number and messages match the order in the
  // file.
  piece->number = ++run.pieceCount;
  piece->streamName = streamName;
  if (!readPgsPieceBody(piece.get())) {
    if (!pgsMessage(" Reading PGS failed - Pattern " + std::to_string(piece->number) + ". Continue? ", true))
      *done = 1;
    return nullptr;
  }
  if (run.mode != kPgsModeExp) return piece;
  // The attributes are fetched after the body, because finding their stream moves the cursor off
  // the piece.
  if (findGroupStream(&run.dir, kPgsGroupAttributes, streamName) >= 0 && readPgsFields(&piece->attrs))
    piece->hasAttrs = true;
  if (piece->hasAttrs) {
    const std::vector<std::string> &a = piece->attrs;
    if ((a.size() >= 2 && a[1] != "0") || !piece->header.text1.empty())
      piece->sizeSet = readPgsSizeSet(a.size() >= 2 ? a[1] : "");
    // A piece whose own set is missing takes the model's, under the same field rule as
    // readPgsModel.
    if (!piece->sizeSet && run.model) {
      const std::vector<std::string> &h = run.model->header;
      piece->sizeSet = readPgsSizeSet(h.size() > 5 ? h[5] : (h.size() > 1 ? h[1] : ""));
    }
  }
  return piece;
}
