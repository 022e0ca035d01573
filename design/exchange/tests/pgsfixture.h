// pgsfixture.h: a writer of compound files (version 3) for the tests of the EXP container, laid
// out field by field: header, FAT sectors, directory, mini FAT, mini stream and the big
// streams' sectors, with knobs to break a chain.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_PGSFIXTURE_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_PGSFIXTURE_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace pgsfix {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kEnd = 0xFFFFFFFEu;

inline void put32(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}
inline void put16(Bytes &b, size_t at, uint16_t v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}

struct Entry {
  std::string name;
  uint8_t type = 2;  // 1 storage, 2 stream, 5 root
  uint32_t left = kNone, right = kNone, child = kNone;
  Bytes data;
};

struct Knobs {
  long longerChain = -1;  // this entry's chain gets one sector (or mini unit) too many
};

// The whole file for the entries (entry 0 the root, whose size and start are filled in).
inline Bytes writeCfb(std::vector<Entry> entries, const Knobs &knobs = {}) {
  const size_t n = entries.size();
  const size_t dirSectors = (n + 3) / 4;
  // The mini stream: small streams in 64-byte units.
  Bytes mini;
  std::vector<uint32_t> miniFat;
  std::vector<uint32_t> start(n, kEnd);
  for (size_t i = 1; i < n; i++) {
    if (entries[i].type != 2 || entries[i].data.empty() || entries[i].data.size() >= 4096) continue;
    size_t units = (entries[i].data.size() + 63) / 64 + ((long)i == knobs.longerChain ? 1 : 0);
    start[i] = (uint32_t)miniFat.size();
    for (size_t u = 0; u < units; u++) {
      miniFat.push_back(u + 1 < units ? (uint32_t)miniFat.size() + 1 : kEnd);
    }
    Bytes d = entries[i].data;
    d.resize(units * 64, 0);
    mini.insert(mini.end(), d.begin(), d.end());
  }
  const size_t miniFatSectors = (miniFat.size() + 127) / 128;
  const size_t miniSectors = (mini.size() + 511) / 512;
  std::vector<size_t> bigSectors(n, 0);
  size_t total = dirSectors + miniFatSectors + miniSectors;
  for (size_t i = 1; i < n; i++)
    if (entries[i].type == 2 && entries[i].data.size() >= 4096) {
      bigSectors[i] = (entries[i].data.size() + 511) / 512 + ((long)i == knobs.longerChain ? 1 : 0);
      total += bigSectors[i];
    }
  size_t fatSectors = 1;
  while (fatSectors * 128 < total + fatSectors) fatSectors++;
  std::vector<uint32_t> fat(fatSectors * 128, kNone);
  size_t next = 0;
  for (size_t i = 0; i < fatSectors; i++) fat[next++] = 0xFFFFFFFDu;  // FAT sectors
  auto alloc = [&](size_t count) -> uint32_t {
    if (!count) return kEnd;
    const uint32_t first = (uint32_t)next;
    for (size_t k = 0; k < count; k++, next++) fat[next] = k + 1 < count ? (uint32_t)next + 1 : kEnd;
    return first;
  };
  const uint32_t dirStart = alloc(dirSectors);
  const uint32_t miniFatStart = alloc(miniFatSectors);
  const uint32_t miniStart = alloc(miniSectors);
  for (size_t i = 1; i < n; i++)
    if (bigSectors[i]) start[i] = alloc(bigSectors[i]);
  Bytes file((1 + next) * 512, 0);
  // Header.
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  memcpy(file.data(), sig, 8);
  put16(file, 24, 0x3E);
  put16(file, 26, 3);
  put16(file, 28, 0xFFFE);
  put16(file, 30, 9);
  put16(file, 32, 6);
  put32(file, 44, (uint32_t)fatSectors);
  put32(file, 48, dirStart);
  put32(file, 56, 4096);
  put32(file, 60, miniFatStart);
  put32(file, 64, (uint32_t)miniFatSectors);
  put32(file, 68, kEnd);
  for (int i = 0; i < 109; i++) put32(file, 76 + 4 * (size_t)i, (size_t)i < fatSectors ? (uint32_t)i : kNone);
  auto at = [](uint32_t s) { return ((size_t)s + 1) * 512; };
  for (size_t i = 0; i < fat.size(); i++) put32(file, at((uint32_t)(i / 128)) + 4 * (i % 128), fat[i]);
  // Directory.
  for (size_t i = 0; i < dirSectors * 4; i++) {
    const size_t off = at(dirStart + (uint32_t)(i / 4)) + 128 * (i % 4);
    if (i >= n) {  // unused entries: no links
      put32(file, off + 68, kNone);
      put32(file, off + 72, kNone);
      put32(file, off + 76, kNone);
      continue;
    }
    const Entry &e = entries[i];
    for (size_t c = 0; c < e.name.size() && c < 31; c++) put16(file, off + 2 * c, (uint8_t)e.name[c]);
    put16(file, off + 64, (uint16_t)((e.name.size() + 1) * 2));
    file[off + 66] = e.type;
    file[off + 67] = 1;
    put32(file, off + 68, e.left);
    put32(file, off + 72, e.right);
    put32(file, off + 76, e.child);
    if (i == 0) {
      put32(file, off + 116, miniSectors ? miniStart : kEnd);
      put32(file, off + 120, (uint32_t)mini.size());
    } else if (e.type == 2) {
      put32(file, off + 116, start[i]);
      put32(file, off + 120, (uint32_t)e.data.size());
    }
  }
  for (size_t i = 0; i < miniFat.size(); i++)
    put32(file, at(miniFatStart + (uint32_t)(i / 128)) + 4 * (i % 128), miniFat[i]);
  for (size_t i = miniFat.size(); i < miniFatSectors * 128; i++)
    put32(file, at(miniFatStart + (uint32_t)(i / 128)) + 4 * (i % 128), kNone);
  for (size_t i = 0; i < mini.size(); i++) file[at(miniStart + (uint32_t)(i / 512)) + i % 512] = mini[i];
  for (size_t i = 1; i < n; i++) {
    if (!bigSectors[i]) continue;
    const Bytes &d = entries[i].data;
    for (size_t k = 0; k < d.size(); k++) file[at(start[i] + (uint32_t)(k / 512)) + k % 512] = d[k];
  }
  return file;
}

// The storages of the groups as the export names them in these fixtures.
inline const char *groupStorage(int g) {
  static const char *names[7] = {"PIECES", "MODELS", "GROUP2", "ATTRIBS", "GROUP4", "GROUP5", ""};
  return names[g];
}

// The EXP layout: the root, six group storages, one spare storage, then the streams of each
// group (group 6, the tables, beside storage 2 in the root's tree). Each group's streams are
// chained through their right links in the order given.
inline std::vector<Entry> expEntries(const std::vector<std::vector<std::pair<std::string, Bytes>>> &groups) {
  std::vector<Entry> e(8);
  e[0].name = "Root Entry";
  e[0].type = 5;
  e[0].child = 2;
  for (int g = 1; g <= 6; g++) {
    e[(size_t)g].name = groupStorage(g - 1);
    e[(size_t)g].type = 1;
  }
  e[7].name = "SPARE";
  e[7].type = 1;
  e[2].right = 1;
  e[1].right = 3;
  e[3].right = 4;
  e[4].right = 5;
  e[5].right = 6;
  e[6].right = 7;
  for (size_t g = 0; g < groups.size() && g < 7; g++) {
    uint32_t prev = kNone;
    for (const auto &s : groups[g]) {
      const uint32_t id = (uint32_t)e.size();
      Entry x;
      x.name = s.first;
      x.data = s.second;
      e.push_back(x);
      if (prev == kNone) {
        if (g < 6)
          e[g + 1].child = id;
        else
          e[2].left = id;
      } else {
        e[prev].right = id;
      }
      prev = id;
    }
  }
  return e;
}

// ---- Pieces ----
// A writer of piece bytes: little-endian words, floats, texts with 1- or 2-byte lengths.
struct PieceWriter {
  Bytes b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
  }
  void f32(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    u32(v);
  }
  void text(const std::string &s) {
    u8((uint8_t)s.size());
    b.insert(b.end(), s.begin(), s.end());
  }
  void wideText(const std::string &s) {
    u16((uint16_t)s.size());
    b.insert(b.end(), s.begin(), s.end());
  }
  // The header, with the piece's name, dimension values, size name and symmetry byte.
  void header(const std::string &name, const int16_t dims[4], const std::string &sizeName, uint8_t symmetry = 0) {
    const char sig[10] = {'P', 'G', 'S', 'W', 'I', 'N', '3', '.', '0', 0};
    b.insert(b.end(), sig, sig + 10);
    u8(0);
    for (int i = 0; i < 11; i++) u8(0);
    u8(0);
    text(name);
    for (int i = 0; i < 4; i++) u16((uint16_t)dims[i]);
    text("");
    text(sizeName);
    u8(symmetry);
    u32(0);
    u16(0xC800);
    u16(0x0200);
  }
  // The start of a point: a class declaration or a reference, then x, y and the word.
  void declare(const std::string &className, float x, float y) {
    u16(0xFFFF);
    u16(1);
    wideText(className);
    f32(x);
    f32(y);
    u16(0);
  }
  void refer(uint8_t index, float x, float y) {
    u16((uint16_t)(0x8000 | index));
    f32(x);
    f32(y);
    u16(0);
  }
  void lineStart(const std::string &name, float seam, int16_t count) {
    text(name);
    u16(0);
    f32(seam);
    u16((uint16_t)count);
  }
  void lineEnd() { u8(0); }
  void closing() {
    u16(0);
    u8(1);
    for (int i = 0; i < 8; i++) u8(0);
    u8(0);
  }
};

// A field record: the fields joined by byte 3, ended by a zero byte.
inline void putRecord(Bytes &b, const std::vector<std::string> &fields) {
  for (size_t i = 0; i < fields.size(); i++) {
    if (i) b.push_back(3);
    b.insert(b.end(), fields[i].begin(), fields[i].end());
  }
  b.push_back(0);
}

// ---- The SHIRT fixtures ----
// A rectangular piece in size M of the one-dimensional set S, M, L, as the other system writes
// one: four straight outline segments of two points each, every corner the end of one and the
// start of the next (the points between a segment's ends are its curve points), the corner at
// (w, h) graded by a step of 5 mm in x between each size.
inline Bytes shirtPiece(const std::string &name, float w, float h) {
  PieceWriter p;
  const int16_t dims[4] = {2, 0, 0, 0};
  p.header(name, dims, "M");
  p.u8(1);  // slot 0: a vertical grain line
  p.lineStart("", 0, 2);
  p.declare("CPuntoPGS", w / 2, 10);
  p.refer(1, w / 2, h - 10);
  p.lineEnd();
  for (int s = 1; s < 10; s++) p.u8(0);
  p.u16(4);
  p.lineStart("BOTTOM", 10, 2);
  p.refer(1, 0, 0);
  p.refer(1, w, 0);
  p.lineEnd();
  p.lineStart("SIDE", 10, 2);
  p.refer(1, w, 0);
  p.declare("CPuntoAtributos", w, h);
  p.text("");
  p.u16(0);
  p.u8(0), p.u8(1), p.u8(0), p.u8(0);
  p.u16(0);
  p.u16(1);
  p.u16(2);  // one break, at M
  p.f32(-5), p.f32(0), p.f32(5), p.f32(0);
  p.lineEnd();
  p.lineStart("TOP", 10, 2);
  p.refer(1, w, h);
  p.refer(1, 0, h);
  p.lineEnd();
  p.lineStart("FOLD", 10, 2);
  p.refer(1, 0, h);
  p.refer(1, 0, 0);
  p.lineEnd();
  p.closing();
  return p.b;
}

inline Bytes shirtPgs() { return shirtPiece("FRONT", 400, 600); }

// The export of model SHIRT: FRONT x1, BACK x1, SLEEVE x2 in sizes S, M, L.
inline Bytes shirtExp() {
  Bytes model, sets, sims;
  putRecord(model, {"SHIRT", "SIZES", "", "", ""});
  putRecord(model, {"FRONT", "1", "", "0", "1", "0", "0"});
  putRecord(model, {"SLEEVE", "3", "", "0", "2", "0", "0"});
  putRecord(model, {"BACK", "2", "", "0", "1", "0", "0"});
  putRecord(sets, {"SIZES", "Shirt sizes", ""});
  const char *names[3] = {"S", "M", "L"};
  for (int i = 0; i < 3; i++)
    putRecord(sims, {"SIZES", std::to_string(i + 1), names[i], std::to_string(i + 1), "0", "0", "0"});
  std::vector<std::pair<std::string, Bytes>> pieces = {{"FRONT", shirtPiece("FRONT", 400, 600)},
                                                       {"BACK", shirtPiece("BACK", 420, 620)},
                                                       {"SLEEVE", shirtPiece("SLEEVE", 300, 500)}};
  std::vector<std::pair<std::string, Bytes>> attrs;
  for (const auto &pc : pieces) {
    Bytes a;
    putRecord(a, {pc.first, "SIZES", "", "2024-01-02-03-04-05", "2024-01-02-03-04-05"});
    attrs.push_back({pc.first, a});
  }
  return writeCfb(expEntries({pieces, {{"SHIRT", model}}, {}, attrs, {}, {}, {{"SETS", sets}, {"SIMS", sims}}}));
}

}  // namespace pgsfix

#endif
