/*
 * ibafile.cpp: the IBA file reader (see ibafile.h). Every word is read through a bounds check
 * against the file's size: the file is outside input, and its length words, section offsets and
 * counts decide where the reader looks next.
 */
#include "design/exchange/ibafile.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "design/exchange/ibatranslate.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "design/exchange/gerberalerts.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"

// Reads the bytes of an IBA file into tables of sizes, entities and point blocks and hands them to
// buildIbaPattern. readIbaFile loads the file, parseIbaData owns its bytes and the tables, and
// readIbaTables walks the sections in file order, because the place of each later section follows
// from words read before it. Whatever is allocated hangs at once on the zeroed IbaTables, so a
// reader can return 0 at any step and leave the release to freeIbaTables. Alerts carry the file's
// name, and some only warn while reading goes on.
void ibaNamedAlert(const char *name, const char *text) { gerberNamedAlert(name, text); }

// High byte first and signed: FF FE gives -2. It checks no bounds, so the caller must know that
// two bytes are there.
int16_t readBE16(const uint8_t *p) { return (int16_t)(uint16_t)((p[0] << 8) | p[1]); }

// These versions are read more leniently: the length word, the step flag and a bad annotation text
// are not complained about, and the block section ends after one block fewer than there are
// entities.
int ibaOldVersion(int16_t version) {
  return version == kIbaVersion0181 || version == kIbaVersion0101;
}

// Each word packs three characters in base 40: 1683 = 1 * 1600 + 2 * 40 + 3 gives "ABC". Codes
// from 30 on are digits, 30 + 18 being '0'. The result is a Pascal string of up to nine characters
// with its trailing spaces dropped.
void decodeRadixName(const uint8_t *words, unsigned char name[10]) {
  /* Codes 27 to 29 take the DEC table's '$', '.' and '%'. */
  static const char kExtra[3] = {'$', '.', '%'};
  char out[9];
  int n = 0;
  for (int w = 0; w < 3; w++) {
    // The word must be unsigned here: a first letter U alone is 21 * 1600 = 33600, which would be
    // negative as a signed word and spoil the divisions.
    unsigned v = (unsigned)(uint16_t)readBE16(words + 2 * w);
    const unsigned codes[3] = {v / 1600, (v % 1600) / 40, v % 40};
    for (unsigned c : codes) {
      if (c == 0)
        out[n++] = ' ';
      else if (c <= 26)
        out[n++] = (char)('A' + c - 1);
      else if (c <= 29)
        out[n++] = kExtra[c - 27];
      else
        out[n++] = (char)(c + 18);
    }
  }
  while (n > 0 && out[n - 1] == ' ') n--;
  name[0] = (unsigned char)n;
  memcpy(name + 1, out, (size_t)n);
}

namespace {

/* The word at offset off of a span of avail bytes; 0 when it lies outside. */
bool wordAt(const uint8_t *base, size_t avail, long off, int16_t *out) {
  // Both bytes must fit: with 10 bytes available, offset 8 is good and 9 is refused. On failure
  // the output is left untouched.
  if (off < 0 || (size_t)off + 2 > avail) return false;
  *out = readBE16(base + off);
  return true;
}

const char kEndOfFile[] = "Unexpected end of file.";

}  // namespace

// d is the offset of the entity's trailer word, and avail counts the bytes from data to the end of
// the file. Returns 0 after an alert or a failed allocation. An unknown grade type is no failure:
// it sets gradeFlag and leaves the entity without grade points.
int readIbaEntity(const char *alertName, const uint8_t *data, int32_t d, size_t avail,
                  IbaEntity *entity, uint8_t *gradeFlag, int16_t version) {
  if (avail < 2) {
    ibaNamedAlert(alertName, kEndOfFile);
    return 0;
  }
  entity->pointType = data[0];
  entity->gradeType = data[1];
  const uint8_t g = entity->gradeType;
  const bool valid = g == 1 || g == 3 || g == 4 || g == 5;
  *gradeFlag = valid ? 0 : 1;
  int16_t w, a, b;
  if (!wordAt(data, avail, d, &w)) {
    ibaNamedAlert(alertName, kEndOfFile);
    return 0;
  }
  // The trailer word gives the length t of the grade points. With a word of 14, t is 8: two points
  // fill bytes 2 to 9, value A is at 10, the text flag at 12 and value B at 14.
  const int32_t t = (int16_t)(w - 6);
  if (!wordAt(data, avail, (long)t + 2, &a) || !wordAt(data, avail, (long)t + 6, &b) ||
      (size_t)t + 5 > avail) {
    ibaNamedAlert(alertName, kEndOfFile);
    return 0;
  }
  entity->valueA = a;
  entity->valueB = b;
  const uint8_t textFlag = data[t + 4];
  const int32_t count = t / 4;
  if (count >= 1 && valid) {
    if ((size_t)2 + 4 * (size_t)count > avail) {
      ibaNamedAlert(alertName, kEndOfFile);
      return 0;
    }
    double *pts = (double *)NewPtrClear((Size)count * 2 * (Size)sizeof(double));
    if (allocFailed(pts)) return 0;
    for (int32_t j = 0; j < count; j++) {
      // Coordinates are stored in hundredths, so a word of 250 becomes 2.5.
      pts[2 * j] = readBE16(data + 2 + 4 * j) / 100.0;
      pts[2 * j + 1] = readBE16(data + 4 + 4 * j) / 100.0;
    }
    entity->gradePts = pts;
    entity->gradeCount = (int16_t)count;
  }
  if (textFlag == 1) {
    const int32_t k = t + 22;
    int16_t len = 0;
    const bool haveLen = wordAt(data, avail, k, &len);
    // The length word counts its own two bytes: 7 means five characters.
    const int32_t n = (int32_t)len - 2;
    if (haveLen && n >= 0 && n + k <= d && d > 0 && (size_t)k + 2 + (size_t)n <= avail) {
      char *text = (char *)NewPtrClear((Size)n + 1);
      if (allocFailed(text)) return 0;
      memcpy(text, data + k + 2, (size_t)n);
      entity->text = text;
    } else if (!ibaOldVersion(version)) {
      ibaNamedAlert(alertName, "unexpected annotation text definition");
    }
  }
  return 1;
}

namespace {

/* The size value after v by the step rule of the range. */
int32_t nextSizeValue(const IbaSizeRec *s, int32_t v) {
  // The comparisons are strict, so a value equal to a boundary already takes the next range's
  // step: with second 36, step1 2 and step2 4, the values run 34, 36, 40.
  if (v < s->second) return v + s->step1;
  if (v < s->third) return v + s->step2;
  return v + s->step3;
}

// A step of zero adds no sizes and avoids a division by zero.
int32_t stepQuotient(int32_t from, int32_t to, uint8_t step) { return step ? (to - from) / step : 0; }

}  // namespace

// Reads up to byte 69, so the caller must have checked the header's length. The count and the
// value walk must follow the same step rule, since readIbaSizeNames repeats the walk.
int readIbaSizeSteps(const char *alertName, const uint8_t *bytes, IbaSizeRec *s, int16_t version) {
  s->step1 = bytes[59];
  s->step2 = bytes[58];
  s->stepFlag = bytes[60];
  s->step3 = bytes[61];
  s->first = readBE16(bytes + 62);
  s->second = readBE16(bytes + 64);
  s->third = readBE16(bytes + 66);
  s->last = readBE16(bytes + 68);
  if (!ibaOldVersion(version) && s->stepFlag != 0)
    ibaNamedAlert(alertName, "unexpected size step definitions.");
  // One size for the first value plus the steps of each range. For 30, 36, 44, 50 with steps 2, 4,
  // 3 this is 3 + 2 + 2 + 1 = 8 sizes: 30, 32, 34, 36, 40, 44, 47, 50.
  const int32_t n = stepQuotient(s->first, s->second, s->step1) +
                    stepQuotient(s->second, s->third, s->step2) +
                    stepQuotient(s->third, s->last, s->step3) + 1;
  // Boundaries that run downwards give negative quotients and can end here.
  if (n < 1) {
    ibaNamedAlert(alertName, "size range without sizes - can't handle.");
    return 0;
  }
  // This limit also protects the names array, which is filled up to count.
  if (n > kIbaMaxSizes) {
    ibaNamedAlert(alertName, "more than 80 sizes in this file - can't handle.");
    return 0;
  }
  s->count = (int16_t)n;
  int32_t v = s->first;
  for (int32_t k = 0; k < n; k++) {
    // The index is set only when the walk lands exactly on the boundary, otherwise it keeps the
    // zero of the cleared record. In the example above baseIndex is 3 and thirdIndex 5.
    if (v == s->second) s->baseIndex = (int16_t)k;
    if (v == s->third) s->thirdIndex = (int16_t)k;
    v = nextSizeValue(s, v);
  }
  return 1;
}

int readIbaSizeNames(const char *alertName, int32_t tableLen, const uint8_t *table, size_t avail,
                     IbaSizeRec *s) {
  bool alpha = false;
  int32_t start = 0;
  if (tableLen != 0) {
    // The table is entered by the first size's value, six bytes per entry: a first size of 8
    // starts at byte 48, and five sizes then need a table of at least 78 bytes.
    start = s->first > 0 ? 6 * s->first : 0;
    alpha = tableLen > 0 && (size_t)tableLen <= avail && start + 6 * (int32_t)s->count <= tableLen;
    // An unusable table is not fatal: the sizes are named by their numbers, as they are when there
    // is no table.
    if (!alpha) ibaNamedAlert(alertName, "Could not read alfa size data");
  }
  int32_t v = s->first;
  for (int32_t k = 0; k < s->count; k++) {
    char name[16];
    if (alpha) {
      const uint8_t *at = table + start + 6 * k;
      int n = 0;
      while (n < 6 && at[n] != ' ') n++;
      // A name ends at its first space or after six characters, with no terminator in the file.
      memcpy(name, at, (size_t)n);
      name[n] = 0;
    } else {
      snprintf(name, sizeof name, "%d", (int)v);
    }
    const size_t len = strlen(name);
    char *copy = (char *)NewPtrClear((Size)len + 1);
    // The names made so far already belong to the record and are released with it.
    if (allocFailed(copy)) return 0;
    memcpy(copy, name, len);
    s->names[k] = copy;
    v = nextSizeValue(s, v);
  }
  return 1;
}

// On failure the tables stay partly filled, and the caller must still pass them to freeIbaTables.
int readIbaTables(const char *alertName, const uint8_t *bytes, size_t size, IbaTables *tb) {
  // Both arrays get their full size, cleared, so the release can walk every slot without knowing
  // how far reading came.
  tb->blocks = (IbaDataBlock *)NewPtrClear((Size)kIbaMaxBlocks * (Size)sizeof(IbaDataBlock));
  if (allocFailed(tb->blocks)) return 0;
  tb->entities = (IbaEntity *)NewPtrClear((Size)kIbaMaxEntities * (Size)sizeof(IbaEntity));
  if (allocFailed(tb->entities)) return 0;
  /* The header up to the sync word of the entity section. */
  if (size < 78) {
    ibaNamedAlert(alertName, "This is not an .iba file");
    return 0;
  }
  const int16_t length = readBE16(bytes);
  const int32_t endS = readBE16(bytes + 2);
  const int16_t version = readBE16(bytes + 4);
  const int32_t k = readBE16(bytes + 70);
  const int32_t j = readBE16(bytes + 72);
  const int32_t e = k + j;
  tb->version = version;
  const bool old = ibaOldVersion(version);
  if (version != kIbaVersion0115 && version != kIbaVersion0215 && version != kIbaVersion4115 && !old)
    ibaNamedAlert(alertName, "unknown file version, proceeding anyway.");
  // The length is a signed 16-bit word, so a file of a newer version above 32767 bytes cannot
  // match and is refused.
  if (!old && (long)length != (long)size) {
    ibaNamedAlert(alertName, "This is not an .iba file");
    return 0;
  }
  if (e <= 0) {
    ibaNamedAlert(alertName, "no entities in this file.");
    return 0;
  }
  // A negative count is caught here as well, since -5 and 10 still give a positive sum.
  if (k < 0 || j < 0 || e > kIbaMaxEntities) {
    ibaNamedAlert(alertName, "more than 1000 entities in this file - can't handle.");
    return 0;
  }
  tb->entityCount = e;
  tb->outlineCount = k;
  decodeRadixName(bytes + 6, tb->firstName);
  decodeRadixName(bytes + 12, tb->secondName);
  tb->sizes = (IbaSizeRec *)NewPtrClear((Size)sizeof(IbaSizeRec));
  if (allocFailed(tb->sizes)) return 0;
  if (!readIbaSizeSteps(alertName, bytes, tb->sizes, version)) return 0;

  /* The entity section: E - 1 framed entities, the sync word -c, the last entity up to S. */
  if (endS < 78 || (size_t)endS + 6 > size) {
    ibaNamedAlert(alertName, "problem in entitiy section, attempt to go beyond the end");
    return 0;
  }
  // The sync word is kept until its negative is looked for after the framed entities.
  const int16_t c = readBE16(bytes + 74);
  long p = 76;
  for (int32_t i = 0; i < e - 1; i++) {
    // The frame length covers its own word, the data, the trailer word and the check word. A frame
    // of 20 at 76 has data from 78 to 91, its trailer at 92 and its check at 94; the next one
    // starts at 96.
    const int32_t frame = readBE16(bytes + p);
    p += 2;
    /* The frame (data, trailer word, check word) must lie before S. */
    if (frame < 6 || p + frame - 2 > endS) {
      ibaNamedAlert(alertName, "problem in entitiy section, attempt to go beyond the end");
      return 0;
    }
    uint8_t flag = 0;
    if (!readIbaEntity(alertName, bytes + p, frame - 6, size - (size_t)p, &tb->entities[i], &flag,
                       version))
      return 0;
    p += frame - 6 + 2;
    // The check word repeats the frame length negated, which shows that the walk is still in step
    // with the file.
    if (readBE16(bytes + p) != (int16_t)-frame) {
      ibaNamedAlert(alertName, "checksum problem: end entity");
      return 0;
    }
    p += 2;
    // Something must remain before S, because the sync word and the last entity follow.
    if (p >= endS) {
      ibaNamedAlert(alertName, "problem in entitiy section, attempt to go beyond the end");
      return 0;
    }
  }
  if (p + 2 > endS || readBE16(bytes + p) != (int16_t)-c) {
    ibaNamedAlert(alertName, "problem in entitiy section: not in sync at end");
    return 0;
  }
  uint8_t lastFlag = 0;
  // The last entity has no frame of its own: its trailer word is the one at S, so its data length
  // is the distance to S.
  if (!readIbaEntity(alertName, bytes + p + 2, endS - (int32_t)(p + 2), size - (size_t)(p + 2),
                     &tb->entities[e - 1], &lastFlag, version))
    return 0;
  if (lastFlag) ibaNamedAlert(alertName, "Warning - unknown grade type.");

  /* The size names. */
  const int32_t nameData = readBE16(bytes + endS + 2);
  const int32_t cWord = readBE16(bytes + endS + 4);
  // The length word counts itself: 62 means a table of 60 bytes, or ten names. The name section is
  // then expected to be 30 bytes longer, 90 in all; another length only brings a warning, because
  // the blocks are found through nameData.
  int32_t table = cWord > 0 ? cWord - 2 : cWord;
  if (version == kIbaVersion0215) table = 0;
  if ((version == kIbaVersion4115 && table == 0) || (version == kIbaVersion0115 && table != 0))
    ibaNamedAlert(alertName, "problem in alpha sizes: incosistent file type");
  if (table != 0 && nameData - table != 30)
    ibaNamedAlert(alertName, "Unexpected data in file - it will be skipped");
  const long names = endS + 6;
  if (!readIbaSizeNames(alertName, table, bytes + names, size - (size_t)names, tb->sizes)) return 0;

  /* The point blocks, one per entity. */
  p = names + nameData;
  // A negative section length would lead back into bytes already read.
  if (p < names || (size_t)p > size) {
    ibaNamedAlert(alertName, kEndOfFile);
    return 0;
  }
  int32_t i = 0;
  while ((size_t)p < size) {
    // For the old versions, bytes after the first e - 1 blocks are ignored.
    if (old && i >= e - 1) break;
    if (i >= kIbaMaxBlocks) {
      ibaNamedAlert(alertName, "more than 1000 data blocks in this file - can't handle.");
      return 0;
    }
    int16_t word;
    if (!wordAt(bytes, size, p, &word)) {
      ibaNamedAlert(alertName, kEndOfFile);
      return 0;
    }
    // The block's length word counts itself: 18 leaves 16 bytes, or four points of two words.
    const int32_t n = (int32_t)word - 2;
    p += 2;
    if ((size_t)(p + n) > size) {
      ibaNamedAlert(alertName, kEndOfFile);
      return 0;
    }
    if (n % 4 != 0 || n < 0) {
      ibaNamedAlert(alertName, "number of data bytes not a multiple of data size - can't handle.");
      return 0;
    }
    const int32_t count = n / 4;
    // An empty block gets no points but still takes its slot, so later blocks keep their index.
    if (count > 0) {
      int16_t *pts = (int16_t *)NewPtrClear((Size)count * 2 * (Size)sizeof(int16_t));
      if (allocFailed(pts)) return 0;
      // Unlike the grade points, these stay as the file's whole numbers.
      for (int32_t q = 0; q < 2 * count; q++) pts[q] = readBE16(bytes + p + 2 * q);
      tb->blocks[i].points = pts;
      tb->blocks[i].count = (int16_t)count;
    }
    p += n;
    i++;
    tb->blockCount = i;
  }
  return 1;
}

// Works on tables filled to any stage, unused slots being null. The entities and blocks must be
// walked before their arrays go, and the final clearing makes a second call harmless.
void freeIbaTables(IbaTables *tb) {
  if (tb->entities) {
    for (int32_t i = 0; i < kIbaMaxEntities; i++) {
      DisposePtr((Ptr)tb->entities[i].gradePts);
      DisposePtr((Ptr)tb->entities[i].text);
    }
    DisposePtr((Ptr)tb->entities);
  }
  if (tb->blocks) {
    for (int32_t i = 0; i < kIbaMaxBlocks; i++) DisposePtr((Ptr)tb->blocks[i].points);
    DisposePtr((Ptr)tb->blocks);
  }
  if (tb->sizes) {
    for (char *name : tb->sizes->names) DisposePtr((Ptr)name);
    DisposePtr((Ptr)tb->sizes);
  }
  memset(tb, 0, sizeof *tb);
}

// Takes over bytes and frees them whether or not reading succeeded. That can happen before the
// pattern is built because the tables hold copies.
int parseIbaData(const char *alertName, uint8_t *bytes, size_t size) {
  IbaTables tb;
  // Must come before reading, which can fail on its first allocation and leave the other pointers
  // as set here.
  memset(&tb, 0, sizeof tb);
  const int ok = readIbaTables(alertName, bytes, size, &tb);
  DisposePtr((Ptr)bytes);
  int made = 0;
  if (ok) made = buildIbaPattern(alertName, &tb);
  freeIbaTables(&tb);
  return made;
}

// Returns null when the file cannot be opened or read; otherwise the caller owns the block. The
// file is closed in both read outcomes.
uint8_t *readIbaFileBytes(const unsigned char *fileName, short volume, long directory, size_t *size) {
  short ref = 0;
  /* Read access is enough: a read-only file imports like any other. */
  if (!openDocFile(fileName, volume, directory, &ref, kOpenRead, kBufNone)) return nullptr;
  long n = 0;
  Ptr bytes = readWholeDocFile(ref, &n);
  closeDocFile(ref, volume);
  *size = bytes ? (size_t)n : 0;
  return (uint8_t *)bytes;
}

int readIbaFile(const unsigned char *fileName, short volume, long directory) {
  size_t size = 0;
  uint8_t *bytes = readIbaFileBytes(fileName, volume, directory, &size);
  if (!bytes) return 0;
  // Room for the 255 characters a Pascal string can hold and the terminator.
  char name[256];
  memcpy(name, fileName + 1, fileName[0]);
  name[fileName[0]] = 0;
  // The bytes are freed by this call, so they must not be used or disposed afterwards.
  return parseIbaData(name, bytes, size);
}
