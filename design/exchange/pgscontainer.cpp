/*
 * pgscontainer.cpp: the compound-file container of EXP exports (see pgscontainer.h).
 */
#include "design/exchange/pgscontainer.h"

#include <string.h>

PgsCursor gPgsCursor;

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;  /* -2 */
constexpr uint32_t kFreeSect = 0xFFFFFFFFu;    /* -1 */
constexpr uint32_t kNoStream = 0xFFFFFFFFu;

uint32_t le32(const uint8_t *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

bool allZero(const uint8_t *p, long n) {
  for (long i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

struct Reader {
  const uint8_t *bytes;
  long size;
  std::vector<uint32_t> fat;
  std::vector<uint32_t> miniFat;
  std::vector<uint8_t> mini;  /* the mini stream */
  std::string *why;

  bool fail(const char *text) {
    if (why) *why = text;
    return false;
  }

  /* Offset of sector s, or -1 when not even its first byte lies inside the file. */
  long sectorOffset(uint32_t s) const {
    const long off = ((long)s + 1) * kPgsSector;
    return off < size ? off : -1;
  }

  /* The sectors of the chain from start in table t, at most limit of them (the table's size
     when limit is negative); -2 ends it. A sector outside the table, a loop or a chain longer
     than limit fails. */
  bool chain(const std::vector<uint32_t> &t, uint32_t start, long limit, std::vector<uint32_t> *out,
             const char *what) {
    out->clear();
    const long most = limit < 0 ? (long)t.size() : limit;
    uint32_t s = start;
    while (s != kEndOfChain) {
      if (s >= t.size()) return fail(what);
      if ((long)out->size() >= most) return fail(what);
      out->push_back(s);
      s = t[s];
    }
    return true;
  }

  /* Copies the sectors of the chain: every one must lie whole inside the file, except that the
     last may be cut short by the file's end when lastMayBeShort. */
  bool copySectors(const std::vector<uint32_t> &sectors, long length, bool lastMayBeShort,
                   std::vector<uint8_t> *out, const char *what) {
    out->assign((size_t)length, 0);
    long done = 0;
    for (size_t i = 0; i < sectors.size(); i++) {
      const long off = sectorOffset(sectors[i]);
      if (off < 0) return fail(what);
      long n = kPgsSector;
      const bool last = i + 1 == sectors.size();
      if (off + n > size && !(last && lastMayBeShort)) return fail(what);
      if (off + n > size) n = size - off;
      if (n > length - done) n = length - done;
      memcpy(out->data() + done, bytes + off, (size_t)n);
      done += n;
    }
    if (done < length) return fail(what);
    return true;
  }

  bool readFat() {
    const int32_t count = (int32_t)le32(bytes + 44);
    if (count < 1) return fail("no FAT sectors");
    /* The further FAT sectors would be listed in a DIFAT chain, which is not read: such a file
       is refused rather than read past the header's table. */
    if (count > kPgsHeaderFat) return fail("more FAT sectors than the header lists");
    fat.reserve((size_t)count * (kPgsSector / 4));
    for (int32_t i = 0; i < count; i++) {
      const uint32_t s = le32(bytes + 76 + 4 * i);
      const long off = s >= kEndOfChain - 1 ? -1 : sectorOffset(s);
      if (off < 0 || off + kPgsSector > size) return fail("a FAT sector outside the file");
      for (int k = 0; k < kPgsSector / 4; k++) fat.push_back(le32(bytes + off + 4 * k));
    }
    if (fat.back() != kFreeSect && fat.back() != kEndOfChain) return fail("a damaged FAT");
    return true;
  }
};

/* Entry names are UTF-16 read as 8-bit text: zero bytes dropped, 32 to 127 kept, 5 a star,
   every other byte a blank; at most 63 characters. */
std::string entryName(const uint8_t *p) {
  std::string s;
  for (int i = 0; i < 64 && s.size() < 63; i++) {
    const uint8_t c = p[i];
    if (c == 0) continue;
    if (c == 5)
      s.push_back('*');
    else if (c >= 32 && c <= 127)
      s.push_back((char)c);
    else
      s.push_back(' ');
  }
  return s;
}

bool isNone(uint32_t id) { return id == kNoStream; }

/* The streams reachable from start through left and right links. An id below the fixed head or
   outside the directory, or more ids than there are streams (a loop), gives nothing. */
std::vector<uint32_t> walkTree(const PgsDirectory &dir, uint32_t start) {
  std::vector<uint32_t> found;
  if (isNone(start) || start == 1) return found;
  const long n = (long)dir.streams.size();
  const long streams = n - kPgsFixedEntries;
  std::vector<uint32_t> todo{start};
  while (!todo.empty()) {
    const uint32_t id = todo.back();
    todo.pop_back();
    if (id < kPgsFixedEntries || (long)id >= n || (long)found.size() >= streams) return {};
    found.push_back(id);
    const PgsDirEntryIds &l = dir.links[id];
    if (!isNone(l.right) && l.right != 1) todo.push_back(l.right);
    if (!isNone(l.left)) todo.push_back(l.left);
  }
  return found;
}

void pointCursorAt(const PgsStream &s) {
  gPgsCursor.data = s.data.data();
  gPgsCursor.size = (long)s.data.size();
  gPgsCursor.pos = 0;
}

}  // namespace

int readPgsContainer(const uint8_t *bytes, long size, PgsDirectory *dir, std::string *why) {
  *dir = PgsDirectory{};
  Reader r{bytes, size, {}, {}, {}, why};
  if (!bytes || size < kPgsSector) return r.fail("shorter than a header");
  if (!r.readFat()) return 0;

  /* The directory. */
  std::vector<uint32_t> sectors;
  if (!r.chain(r.fat, le32(bytes + 48), -1, &sectors, "a damaged directory chain")) return 0;
  std::vector<uint8_t> dirBytes;
  if (!r.copySectors(sectors, (long)sectors.size() * kPgsSector, false, &dirBytes,
                     "a directory sector outside the file"))
    return 0;
  const long entries = (long)dirBytes.size() / kPgsDirEntry;
  if (entries < kPgsFixedEntries) return r.fail("a directory without its fixed entries");

  /* The mini FAT: exactly the header's count of sectors. */
  const int32_t miniCount = (int32_t)le32(bytes + 64);
  if (miniCount < 0) return r.fail("a damaged mini FAT");
  if (!r.chain(r.fat, le32(bytes + 60), miniCount, &sectors, "a damaged mini FAT chain") ||
      (long)sectors.size() != miniCount)
    return r.fail("a damaged mini FAT chain");
  std::vector<uint8_t> miniFatBytes;
  if (!r.copySectors(sectors, (long)sectors.size() * kPgsSector, false, &miniFatBytes,
                     "a mini FAT sector outside the file"))
    return 0;
  for (size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) r.miniFat.push_back(le32(&miniFatBytes[i]));

  /* The root entry gives the mini stream. */
  const uint32_t rootStart = le32(dirBytes.data() + 116);
  const uint32_t rootSize = le32(dirBytes.data() + 120);
  if (rootSize > 0) {
    const long need = ((long)rootSize + kPgsSector - 1) / kPgsSector;
    if (need > (long)r.fat.size()) return r.fail("a mini stream larger than the file");
    if (!r.chain(r.fat, rootStart, need, &sectors, "a damaged mini stream chain") ||
        (long)sectors.size() != need)
      return r.fail("a damaged mini stream chain");
    if (!r.copySectors(sectors, (long)rootSize, true, &r.mini, "a mini stream sector outside the file"))
      return 0;
  }

  dir->streams.resize((size_t)entries);
  dir->links.resize((size_t)entries);
  for (long i = 0; i < entries; i++) {
    const uint8_t *e = dirBytes.data() + i * kPgsDirEntry;
    PgsStream &s = dir->streams[(size_t)i];
    dir->links[(size_t)i] = {le32(e + 68), le32(e + 72), le32(e + 76)};
    if (!allZero(e + 80, 20) || !allZero(e + 124, 4)) return r.fail("a damaged directory entry");
    if (i >= kPgsFixedEntries && !allZero(e + 100, 16)) return r.fail("a damaged directory entry");
    s.name = entryName(e);
    s.start = le32(e + 116);
    s.size = le32(e + 120);
    s.used = !(s.name.empty() && s.start == 0 && s.size == 0);
    if (i < kPgsFixedEntries || !s.used || s.size == 0) continue;
    if (s.size >= (uint32_t)kPgsMiniCutoff) {
      const long need = ((long)s.size + kPgsSector - 1) / kPgsSector;
      if (need > (long)r.fat.size() ||
          !r.chain(r.fat, s.start, need, &sectors, "a damaged stream chain") ||
          (long)sectors.size() != need)
        return r.fail("a stream chain that does not fit its size");
      if (!r.copySectors(sectors, (long)s.size, true, &s.data, "a stream sector outside the file"))
        return 0;
    } else {
      const long need = ((long)s.size + kPgsMiniSector - 1) / kPgsMiniSector;
      if (!r.chain(r.miniFat, s.start, need, &sectors, "a damaged mini chain") ||
          (long)sectors.size() != need)
        return r.fail("a mini chain that does not fit its size");
      s.data.assign(s.size, 0);
      long done = 0;
      for (size_t k = 0; k < sectors.size(); k++) {
        const long off = (long)sectors[k] * kPgsMiniSector;
        long n = kPgsMiniSector;
        if (n > (long)s.size - done) n = (long)s.size - done;
        if (off + n > (long)r.mini.size()) return r.fail("a mini sector outside the mini stream");
        memcpy(s.data.data() + done, r.mini.data() + off, (size_t)n);
        done += n;
      }
    }
  }

  /* The groups: the trees below the fixed entries' children, and the tables beside entry 2. */
  for (int g = 0; g < kPgsGroups; g++) {
    const uint32_t start = g < 6 ? dir->links[(size_t)g + 1].child : dir->links[2].left;
    for (uint32_t id : walkTree(*dir, start))
      if (dir->streams[id].used) dir->streams[id].group = g;
  }
  return 1;
}

long nextGroupStream(PgsDirectory *dir, int group, bool selectedOnly) {
  if (group < 0 || group >= kPgsGroups) return -1;
  for (long i = dir->groupCursor[group]; i < (long)dir->streams.size(); i++) {
    PgsStream &s = dir->streams[(size_t)i];
    if (s.group != group || (selectedOnly && !s.selected)) continue;
    dir->groupCursor[group] = i + 1;
    pointCursorAt(s);
    return i;
  }
  dir->groupCursor[group] = (long)dir->streams.size();
  return -1;
}

long findGroupStream(PgsDirectory *dir, int group, const std::string &name) {
  for (long i = 0; i < (long)dir->streams.size(); i++) {
    const PgsStream &s = dir->streams[(size_t)i];
    if (s.group == group && s.name == name) {
      pointCursorAt(s);
      return i;
    }
  }
  return -1;
}
