// ibafixture.h: a writer of IBA and VET files for the tests, laid out field by field from the
// format tables (big-endian words, RADIX-50 names, framed entities, size-name table, point
// blocks), with knobs to break each field.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_IBAFIXTURE_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_IBAFIXTURE_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace ibafix {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes &b, long v) {
  b.push_back((uint8_t)(((uint16_t)v) >> 8));
  b.push_back((uint8_t)((uint16_t)v & 0xff));
}
inline void set16(Bytes &b, size_t at, long v) {
  b[at] = (uint8_t)(((uint16_t)v) >> 8);
  b[at + 1] = (uint8_t)((uint16_t)v & 0xff);
}

// Up to nine characters of blank, A-Z, $ . % and 0-9 as three RADIX-50 words.
inline void putRadix(Bytes &b, const std::string &s) {
  auto code = [](char c) -> unsigned {
    if (c >= 'A' && c <= 'Z') return (unsigned)(c - 'A' + 1);
    if (c == '$') return 27;
    if (c == '.') return 28;
    if (c == '%') return 29;
    if (c >= '0' && c <= '9') return (unsigned)(c - '0' + 30);
    return 0;
  };
  std::string p = s;
  p.resize(9, ' ');
  for (int w = 0; w < 3; w++)
    put16(b, (long)(code(p[3 * w]) * 1600 + code(p[3 * w + 1]) * 40 + code(p[3 * w + 2])));
}

struct Entity {
  int type = 1;
  int grade = 1;
  std::vector<std::pair<int, int>> gradePts;  // hundredths of a centimetre
  int a = 0, b = 0;
  std::string text;                           // written with text flag 1 when not empty
  std::vector<std::pair<int, int>> points;    // hundredths of a centimetre
};

struct File {
  int version = 0x0115;
  std::string first = "COAT", second = "FRONT";
  int step1 = 2, step2 = 2, step3 = 2, stepFlag = 0;
  int v1 = 34, v2 = 38, v3 = 42, v4 = 46;
  int outline = -1;                   // K; -1: every entity
  std::vector<Entity> entities;
  std::vector<std::string> alphaNames;  // the size-name table (6 bytes each), empty for none
  int tableWord = -1;                 // C; -1: from alphaNames
  bool lengthWord = true;             // the length word equals the size
  int lengthDelta = 0;
  int blocks = -1;                    // point blocks written; -1: every entity
};

// The entity's data bytes and its trailer word.
inline Bytes entityData(const Entity &e, int *trailer) {
  Bytes d;
  d.push_back((uint8_t)e.type);
  d.push_back((uint8_t)e.grade);
  for (auto [x, y] : e.gradePts) {
    put16(d, x);
    put16(d, y);
  }
  const int t = 4 * (int)e.gradePts.size();
  // t + 2 value A, t + 4 text flag, t + 6 value B, t + 22 text length + 2, t + 24 text.
  put16(d, e.a);
  d.push_back(e.text.empty() ? 0 : 1);
  d.push_back(0);
  put16(d, e.b);
  if (!e.text.empty()) {
    while ((int)d.size() < t + 22) d.push_back(0);
    put16(d, (long)e.text.size() + 2);
    d.insert(d.end(), e.text.begin(), e.text.end());
  }
  *trailer = t + 6;
  return d;
}

inline Bytes ibaBytes(const File &f) {
  Bytes b;
  put16(b, 0);  // length, set at the end
  put16(b, 0);  // S
  put16(b, f.version);
  putRadix(b, f.first);
  putRadix(b, f.second);
  b.resize(58, 0);
  b.push_back((uint8_t)f.step2);
  b.push_back((uint8_t)f.step1);
  b.push_back((uint8_t)f.stepFlag);
  b.push_back((uint8_t)f.step3);
  put16(b, f.v1);
  put16(b, f.v2);
  put16(b, f.v3);
  put16(b, f.v4);
  const int e = (int)f.entities.size();
  const int k = f.outline < 0 ? e : f.outline;
  put16(b, k);
  put16(b, e - k);
  const int c = 0x1234;
  put16(b, c);
  for (int i = 0; i + 1 < e; i++) {
    int w = 0;
    Bytes d = entityData(f.entities[(size_t)i], &w);
    const long frame = (long)d.size() + 6;
    put16(b, frame);
    b.insert(b.end(), d.begin(), d.end());
    put16(b, w);
    put16(b, -frame);
  }
  put16(b, -c);
  if (e > 0) {
    int w = 0;
    Bytes d = entityData(f.entities.back(), &w);
    b.insert(b.end(), d.begin(), d.end());
    set16(b, 2, (long)b.size());  // S
    put16(b, w);
  } else {
    set16(b, 2, (long)b.size());
    put16(b, 0);
  }
  Bytes table;
  for (const std::string &n : f.alphaNames) {
    std::string p = n;
    p.resize(6, ' ');
    table.insert(table.end(), p.begin(), p.end());
  }
  const long cWord = f.tableWord >= 0 ? f.tableWord : (table.empty() ? 0 : (long)table.size() + 2);
  const long nameData = table.empty() ? 0 : (long)table.size() + 30;
  put16(b, nameData);
  put16(b, cWord);
  b.insert(b.end(), table.begin(), table.end());
  if (nameData) b.resize(b.size() + 30, 0);
  const int blocks = f.blocks < 0 ? e : f.blocks;
  for (int i = 0; i < blocks && i < e; i++) {
    const auto &pts = f.entities[(size_t)i].points;
    put16(b, 4 * (long)pts.size() + 2);
    for (auto [x, y] : pts) {
      put16(b, x);
      put16(b, y);
    }
  }
  set16(b, 0, f.lengthWord ? (long)b.size() + f.lengthDelta : 0x7000);
  return b;
}

struct VetEntry {
  std::string name;
  int q1 = 1, q2 = 0;
  std::string material = "SH";
  int zero16 = 0;
  int angle = 0;
  int length = 62;  // entry data bytes
};

struct Vet {
  std::string garment = "COAT";
  int h48 = 6, h50 = 1, h52 = 0;
  std::vector<VetEntry> entries;
  bool endWord = true;
};

inline Bytes vetBytes(const Vet &v) {
  Bytes b;
  put16(b, 54);  // P
  putRadix(b, v.garment);
  b.resize(48, 0);
  put16(b, v.h48);
  put16(b, v.h50);
  put16(b, v.h52);
  for (const VetEntry &e : v.entries) {
    Bytes d;
    putRadix(d, e.name);
    put16(d, e.q1);
    put16(d, e.q2);
    d.push_back((uint8_t)(e.material.size() > 0 ? e.material[0] : ' '));
    d.push_back((uint8_t)(e.material.size() > 1 ? e.material[1] : ' '));
    put16(d, 0);
    put16(d, 0);
    put16(d, e.zero16);
    put16(d, e.angle);
    d.resize((size_t)e.length, 0);
    put16(b, (long)d.size() + 2);
    b.insert(b.end(), d.begin(), d.end());
  }
  if (v.endWord) put16(b, 0);
  return b;
}

}  // namespace ibafix

#endif

#ifndef VESTAMO_IBAFIXTURE_COAT
#define VESTAMO_IBAFIXTURE_COAT
namespace ibafix {

inline Entity ent(int type, std::vector<std::pair<int, int>> pts, int grade = 1,
                  std::vector<std::pair<int, int>> gradePts = {}) {
  Entity e;
  e.type = type;
  e.points = std::move(pts);
  e.grade = grade;
  e.gradePts = std::move(gradePts);
  return e;
}

// The checked-in set fixtures/iba/COAT/: a garment of three pieces in sizes 34 to 46 by 2.
inline std::vector<std::pair<std::string, Bytes>> coatFiles() {
  File front;
  front.first = "COAT";
  front.second = "FRONT";
  front.entities = {
      ent(1, {{0, 0}}, 3, {{-100, -150}, {200, 300}}),
      ent(1, {{2500, 0}}, 5, {{100, 0}, {50, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}}),
      ent(1, {{2500, 4000}, {2200, 4800}, {1800, 5200}}, 3, {{-80, -120}, {160, 240}}),
      ent(6, {{1200, 5400}, {1200, 5200}}),
      ent(7, {{0, 5400}}, 4, {{-50, -100}, {50, 100}, {100, 200}}),
      ent(11, {{1200, 2700}}),
      ent(11, {{1210, 2710}}),
      ent(9, {{2500, 2000}, {2300, 2000}}),
      ent(8, {{600, 3000}}),
      ent(8, {{900, 3000}}),
  };
  front.outline = 5;
  File back = front;
  back.second = "BACK";
  back.entities = {
      ent(1, {{0, 0}}, 4, {{-100, 0}, {100, 0}, {200, 0}}),
      ent(1, {{2600, 0}}),
      ent(1, {{2600, 5600}}, 3, {{-50, -100}, {100, 200}}),
      ent(1, {{0, 5600}}),
      ent(11, {{1300, 2800}}),
      ent(11, {{1310, 2810}}),
  };
  back.outline = 4;
  File sleeve = front;
  sleeve.version = 0x0181;
  sleeve.second = "SLEEVE";
  sleeve.lengthWord = false;
  sleeve.entities = {
      ent(1, {{0, 0}}),
      ent(1, {{1800, 0}}, 3, {{-60, 0}, {120, 0}}),
      ent(1, {{1800, 6000}}),
      ent(1, {{0, 6000}}),
      ent(11, {}),  // the old version's data section has no block for the last entity
  };
  sleeve.outline = 4;
  Vet vet;
  vet.garment = "COAT";
  for (const char *n : {"FRONT", "BACK", "SLEEVE"}) {
    VetEntry e;
    e.name = n;
    e.q1 = 2;
    vet.entries.push_back(e);
  }
  return {{"FRONT.IBA", ibaBytes(front)},
          {"BACK.IBA", ibaBytes(back)},
          {"SLEEVE.IBA", ibaBytes(sleeve)},
          {"COAT.VET", vetBytes(vet)}};
}

}  // namespace ibafix
#endif
