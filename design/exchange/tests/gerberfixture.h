// The fixture generator of the Gerber tests: builds catalogs, data files with their eight-entry
// directory, export data files and the five kinds of object byte for byte from the layouts the
// readers follow (little-endian integers, fixed-width text fields), and writes a small storage
// area into a folder.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERFIXTURE_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERFIXTURE_H

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gerberfix {

using Bytes = std::vector<uint8_t>;

// Each call appends at the end of b and returns the same object, so a chain of calls reads in the
// order of the fields in the file. There is no seeking back: counts and offsets must be known
// before they are written.
struct Out {
  Bytes b;
  Out &u8(uint32_t v) {
    b.push_back((uint8_t)v);
    return *this;
  }
  // Writes the low byte first and drops everything above 16 bits, so -1 gives ff ff and 70000
  // (0x11170) gives 70 11.
  Out &i16(int32_t v) {
    u8(v & 0xff);
    return u8((v >> 8) & 0xff);
  }
  // The 64-bit parameter takes unsigned times and size_t offsets as well as negative coordinates;
  // the cast keeps the low 32 bits, in two's complement for negative values.
  Out &i32(int64_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) u8((u >> (8 * i)) & 0xff);
    return *this;
  }
  // Writes exactly n bytes: a shorter text is padded with zeros, a longer one is cut. A text of n
  // or more characters therefore has no terminating zero inside its field.
  Out &str(const std::string &s, size_t n) {
    for (size_t i = 0; i < n; i++) u8(i < s.size() ? (uint8_t)s[i] : 0);
    return *this;
  }
  Out &zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Out &bytes(const Bytes &x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
};

/* ---- Catalogs ---- */
struct CtlEntry {
  std::string name;
  std::string fileNumber = "001";
  // Index of the object in the eight-entry directory of the data file that fileNumber names.
  uint8_t slot = 0;
  uint16_t versionKey = 0;
  uint32_t created = 1000;
  int32_t length = 0;  /* written as 16 bits */
};

/* The entries and the last block, which the reader does not read. */
inline Bytes catalog(const std::vector<CtlEntry> &entries) {
  // One entry is 64 bytes: 20 name, 3 file number, 1 slot, 2 version key, 4 created, 4 zeros and 2
  // length make 36, and the zeros fill the rest. An empty list still gives the 64-byte last block.
  Out o;
  for (const CtlEntry &e : entries) {
    o.str(e.name, 20).str(e.fileNumber, 3).u8(e.slot).i16(e.versionKey).i32(e.created).zeros(4);
    // Only the low 16 bits of the length fit, so an object of 70000 bytes is listed with 4464.
    o.i16(e.length & 0xffff).zeros(64 - 36);
  }
  o.zeros(64);
  return o.b;
}

/* ---- Data files ---- */
struct DataObject {
  std::string name;
  Bytes bytes;
  uint16_t versionKey = 0;
  uint32_t modified = 2000;
  uint32_t created = 1000;
};

/* A data file of file type 3 or 4 with the objects behind the directory in order. */
inline Bytes dataFile(const std::vector<DataObject> &objects, uint8_t type = 3) {
  Out dir;
  // Object offsets count from the start of the file, and the first object follows the directory of
  // 8 entries of 64 bytes, at 512. With a first object of 100 bytes the second is at 612.
  size_t offset = 8 * 64;
  for (size_t i = 0; i < 8; i++) {
    Out e;
    // The file type stands only in the first directory entry; the same byte of the other seven is
    // zero.
    e.u8(i == 0 ? type : 0).zeros(15);
    if (i < objects.size()) {
      const DataObject &d = objects[i];
      e.i32((int64_t)offset).i32((int64_t)d.bytes.size()).str(d.name, 20).i16(d.versionKey);
      e.i32(d.modified).i32(d.created).zeros(10);
      offset += d.bytes.size();
    } else {
      // An unused entry keeps its full 64 bytes (16 already written plus 48), since the offsets
      // computed above rely on a directory of fixed size.
      e.zeros(48);
    }
    dir.bytes(e.b);
  }
  // The objects follow without gaps, in the order their offsets were handed out. The directory has
  // room for eight, so a ninth object would be written with no entry pointing to it.
  for (const DataObject &d : objects) dir.bytes(d.bytes);
  return dir.b;
}

/* The catalog entries that describe a data file's objects (file number, slots in order). */
inline std::vector<CtlEntry> catalogFor(const std::vector<DataObject> &objects,
                                        const std::string &fileNumber = "001") {
  std::vector<CtlEntry> v;
  for (size_t i = 0; i < objects.size(); i++) {
    CtlEntry e;
    e.name = objects[i].name;
    e.fileNumber = fileNumber;
    // The slot is the position in the vector, which matches the directory only when dataFile gets
    // the same objects in the same order.
    e.slot = (uint8_t)i;
    e.versionKey = objects[i].versionKey;
    e.created = objects[i].created;
    e.length = (int32_t)objects[i].bytes.size();
    v.push_back(e);
  }
  return v;
}

/* ---- Export data ---- */
inline Bytes exportFile(int kind, const std::string &name, const Bytes &object,
                        const std::string &signature = "GGT IXPORT DB3.0", int length = -1) {
  // The header takes 54 bytes: 16 signature, 5 zeros, 20 name, 1 zero, 2 kind, 2 zeros, 2 length
  // and 6 zeros. The object starts right behind it.
  Out o;
  o.str(signature, 16).zeros(5).str(name, 20).zeros(1).i16(kind).zeros(2);
  // A negative length stands for the object's real size; passing another value lets a test make
  // the header disagree with the bytes that follow.
  o.i16(length < 0 ? (int32_t)object.size() : length).zeros(6).bytes(object);
  return o.b;
}

/* ---- Piece objects ---- */
struct Point {
  int16_t number = 0;
  // Raw file units, of which 3937 make a centimetre; the import turns that centimetre into 5 model
  // units.
  int32_t x = 0, y = 0;
  uint8_t attr = 1;          /* A; 0 writes the rule fields */
  uint8_t notch = 0;         /* C; 8 or more writes the notch offset */
  std::vector<uint8_t> codes;
  int32_t notchDx = 0, notchDy = 0;
  // The rule is looked up by the number stored in Rule, not by its place in the list. Both fields
  // reach the file only when attr is 0.
  int16_t rule = 0, gradeRef = 0;
};

struct Internal {
  int16_t number = 0;
  char letter = 'D';
  std::vector<Point> points;
  std::string text;          /* written when not empty */
};

struct Seam {
  // Counts points including both ends, so a span of 2 covers one edge and a span of 5 covers all
  // four edges of a square.
  int16_t span = 2;
  uint8_t widthFlag = 0;
  int32_t width = 0;
  int16_t corner = 0;
  uint8_t kind = 0;
  int32_t value1 = 0, value2 = 0;
  std::string text;
};

struct Rule {
  int16_t number = 1;
  std::string name = "R";
  std::vector<std::pair<int32_t, int32_t>> pairs;  /* S + 1 of them */
};

struct Piece {
  std::string name = "FRONT";
  uint8_t closing = 1;
  std::vector<std::string> labels = {"M"};
  // One flag for each label; where this list is shorter than labels, piece() writes 1 for the
  // rest.
  std::vector<uint8_t> breaks = {1};
  int16_t steps = 0;         /* S */
  int16_t base = 0;          /* B */
  uint8_t labelKind = 1;
  std::vector<Rule> rules;
  std::vector<Point> points;
  std::vector<Internal> internals;
  int16_t seamCount = -1;    /* Q: -1 ends the object, else the seams' count */
  std::vector<Seam> seams;
  /* Overrides of the header counts, for damaged objects (-999 keeps the real one) */
  int32_t sizeCountOverride = -999, ruleCountOverride = -999, pointCountOverride = -999;
};

// A point has no fixed size: 14 bytes, plus 8 for the notch offset, 6 for the rule fields and one
// for each code. With notch 9, attr 0 and three codes it takes 14 + 8 + 6 + 3 = 31 bytes, so a
// wrong flag shifts everything behind it.
inline void point(Out &o, const Point &p) {
  o.i16(p.number).i32(p.x).i32(p.y).u8(p.attr).u8(p.notch).u8((uint8_t)p.codes.size()).u8(0);
  if (p.notch >= 8) o.i32(p.notchDx).i32(p.notchDy);
  if (p.attr == 0) o.i16(p.rule).i16(p.gradeRef).zeros(2);
  for (uint8_t c : p.codes) o.u8(c);
}

inline Bytes piece(const Piece &p) {
  Out o;
  // An override changes only the count in the header. The tables below still hold the real
  // entries, which is how a test gets a count that contradicts its data.
  int32_t n = p.sizeCountOverride != -999 ? p.sizeCountOverride : (int32_t)p.labels.size();
  int32_t r = p.ruleCountOverride != -999 ? p.ruleCountOverride : (int32_t)p.rules.size();
  int32_t np = p.pointCountOverride != -999 ? p.pointCountOverride : (int32_t)p.points.size();
  // The header built by the next three statements is 98 bytes long. The damage test in
  // gerberpiece_test.cpp uses that number as its limit, so a change of the header must be carried
  // over there.
  o.str(p.name, 20).str("second", 20).u8(p.closing).u8(0).i16(n).i16(p.steps).str("text", 8);
  o.i16(p.base).u8(p.labelKind).zeros(2).str("unused", 20).u8(0).i16(r).zeros(2).i16(np);
  o.zeros(2).i16((int32_t)p.internals.size()).str("text", 8);
  for (size_t i = 0; i < p.labels.size(); i++)
    o.str(p.labels[i], 8).u8(i < p.breaks.size() ? p.breaks[i] : 1).u8(0);
  // The number of pairs is not written with the rule. It follows from the header's step count, so
  // p.steps must be one less than the size of each rule's pairs.
  for (const Rule &g : p.rules) {
    o.i16(g.number).i16(0).str(g.name, 22);
    for (auto &pr : g.pairs) o.i32(pr.first).i32(pr.second);
  }
  for (const Point &pt : p.points) point(o, pt);
  for (const Internal &in : p.internals) {
    o.i16(in.number).u8((uint8_t)in.letter).u8(0).i16((int32_t)in.points.size());
    o.i16(in.text.empty() ? 0 : 1).i16(0);
    for (const Point &pt : in.points) point(o, pt);
    if (!in.text.empty()) o.str(in.text, 26);
  }
  // The count is taken from seamCount and not from the seams vector, so a caller sets both. With
  // -1 these two bytes are the last of the object.
  o.i16(p.seamCount);
  if (p.seamCount >= 0) {
    o.i16(0).i16(0);
    for (const Seam &s : p.seams) {
      // A seam is 8 bytes without a width, 22 with one and 42 with a corner too; a text adds 26.
      // The corner block depends on the width block, so a corner code without widthFlag is not
      // written.
      o.i16(s.span).u8(s.widthFlag).u8(0).i16(s.text.empty() ? 0 : 1).i16(0);
      if (s.widthFlag) {
        o.i32(s.width).i32(0).i16(s.corner).i16(0).i16(0);
        if (s.corner > 0) {
          o.u8(s.kind).u8(0).i32(s.value1).i32(0);
          o.zeros(2).i32(s.value2).i32(0);
        }
      }
      if (!s.text.empty()) o.str(s.text, 26);
    }
  }
  return o.b;
}

/* A square piece 0..side (raw units) with four numbered corners, ungraded, one size. */
inline Piece squarePiece(const std::string &name = "FRONT", int32_t side = 39370) {
  Piece p;
  p.name = name;
  // The corners run around the square from the origin, first along x, and get the numbers 1 to 4
  // in that order. Tests pick corners by these numbers.
  int32_t xy[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int i = 0; i < 4; i++) {
    Point q;
    q.number = (int16_t)(i + 1);
    q.x = xy[i][0];
    q.y = xy[i][1];
    p.points.push_back(q);
  }
  return p;
}

/* ---- Model, order, size-code and alteration objects ---- */
struct ModelPiece {
  std::string name;
  bool shortEntry = false;
  // The four quantity bytes of a full entry; a short entry leaves them out together with the
  // materials.
  uint8_t q[4] = {1, 0, 0, 0};
  std::string materials = "A";   /* up to four characters */
};

inline Bytes model(const std::string &name, const std::vector<ModelPiece> &pieces) {
  Out o;
  // The header is 100 bytes. A short entry then takes 30 bytes and a full one 41, so the flag byte
  // decides where the next entry begins.
  o.str(name, 40).str("description", 40).i16((int32_t)pieces.size()).zeros(4 + 14);
  for (const ModelPiece &m : pieces) {
    o.zeros(2).str("xxxxxxx", 7).str(m.name, 20).u8(m.shortEntry ? 1 : 0);
    if (!m.shortEntry) {
      for (uint8_t q : m.q) o.u8(q);
      o.zeros(3);
      // Goes by the string's size and not by a terminator, so a zero byte inside materials is
      // written in its place and later characters keep their positions.
      for (int i = 0; i < 4; i++) o.u8(i < (int)m.materials.size() ? (uint8_t)m.materials[i] : 0);
    }
  }
  return o.b;
}

// The extra zero ends the name even when it fills all 20 characters.
inline void name21(Out &o, const std::string &s) { o.str(s, 20).u8(0); }

inline Bytes order(int lines, int sizesPerLine) {
  Out o;
  name21(o, "ORDER1");
  name21(o, "MARKER");
  name21(o, "FABRIC");
  o.u8(0).i32(11).i32(22).zeros(50);
  for (int i = 0; i < 6; i++) name21(o, "N" + std::to_string(i));
  o.u8(1);
  name21(o, "LAST");
  o.zeros(2).i32(lines);
  for (int l = 0; l < lines; l++) {
    for (int i = 0; i < 4; i++) name21(o, "L" + std::to_string(l) + std::to_string(i));
    o.i16(5).i16(6).i16(sizesPerLine).u8('a').u8('b').u8('c').u8('d').zeros(4).i32(7).i32(8);
    o.zeros(22);
    for (int k = 0; k < sizesPerLine; k++) {
      o.str("S" + std::to_string(k), 8).zeros(2).i16(k + 1);
      name21(o, "SZ");
      o.zeros(19);
    }
  }
  return o.b;
}

struct SizeCode {
  std::string size1, size2;
  std::vector<std::pair<std::string, int32_t>> rules;
};

inline Bytes sizeCodes(const std::vector<SizeCode> &codes) {
  Out o;
  // Two bytes of count, then 14 bytes for each code and 14 for each of its rules.
  o.i16((int32_t)codes.size());
  for (const SizeCode &c : codes) {
    o.str(c.size1, 6).str(c.size2, 6).i16((int32_t)c.rules.size());
    for (auto &r : c.rules) o.str(r.first, 10).i32(r.second);
  }
  return o.b;
}

struct AlterPoint {
  uint8_t type = 4;
  int16_t first = 1, last = 1;
  int32_t dx = 0, dy = 0;
};

struct AlterRule {
  std::string name;
  int16_t type = 2;
  std::vector<AlterPoint> points;
};

inline Bytes alterations(const std::vector<AlterRule> &rules) {
  Out o;
  // Two bytes of count, then 14 bytes for each rule and 14 for each of its points; the number of
  // points stands in the rule's own header.
  o.i16((int32_t)rules.size());
  for (const AlterRule &r : rules) {
    o.str(r.name, 10).i16(r.type).i16((int32_t)r.points.size());
    for (const AlterPoint &p : r.points) o.u8(p.type).u8(0).i16(p.first).i16(p.last).i32(p.dx).i32(p.dy);
  }
  return o.b;
}

/* ---- Files ---- */
inline void writeFile(const std::filesystem::path &path, const Bytes &bytes) {
  // Binary mode keeps the bytes as they are on platforms that would translate line ends, and
  // opening the file this way replaces an earlier one of the same name.
  std::ofstream f(path, std::ios::binary);
  f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

/* A graded piece with a notch, a curve run, a drill point, a grain line and a seam. */
inline Piece gradedPiece(const std::string &name = "BACK") {
  Piece p = squarePiece(name, 78740);
  p.labels = {"S", "M", "L"};
  p.breaks = {1, 1, 1};
  // The base is an index into labels, so 1 means "M".
  p.base = 1;
  // Two steps call for the three pairs that the rule gets below.
  p.steps = 2;
  Rule g;
  g.number = 1;
  g.name = "R1";
  g.pairs = {{3937, 0}, {3937, 3937}, {0, 0}};
  p.rules.push_back(g);
  for (Point &q : p.points) {
    q.attr = 0;
    q.rule = 1;
  }
  p.points[1].notch = 1;
  Internal drill;
  drill.letter = 'D';
  drill.points.push_back(Point{});
  drill.points[0].x = 39370;
  drill.points[0].y = 39370;
  p.internals.push_back(drill);
  Internal grain;
  grain.letter = 'G';
  grain.number = 0;
  Point a, b;
  a.x = 39370;
  a.y = 10000;
  b.x = 39370;
  b.y = 60000;
  grain.points = {a, b};
  p.internals.push_back(grain);
  p.seamCount = 1;
  Seam s;
  // Four corners with the first counted again at the end: one seam, a centimetre wide, around the
  // whole outline.
  s.span = 5;
  s.widthFlag = 1;
  s.width = 3937;
  p.seams.push_back(s);
  return p;
}

/* The small storage area: piece.ctl with two pieces in piece001.pce, model.ctl with one model
   of those pieces in model001.mod, and one piece as export data. */
inline void writeStorageArea(const std::filesystem::path &dir) {
  std::filesystem::create_directories(dir);
  std::vector<DataObject> pieces = {{"FRONT", piece(squarePiece("FRONT"))},
                                    {"BACK", piece(gradedPiece("BACK"))}};
  // The 001 in the file name has to agree with the default file number that catalogFor writes,
  // since that is how a catalog entry leads to its data file.
  writeFile(dir / "piece001.pce", dataFile(pieces));
  writeFile(dir / "piece.ctl", catalog(catalogFor(pieces)));
  std::vector<DataObject> models = {
      {"SHIRT", model("SHIRT", {ModelPiece{"FRONT"}, ModelPiece{"BACK"}})}};
  writeFile(dir / "model001.mod", dataFile(models));
  writeFile(dir / "model.ctl", catalog(catalogFor(models)));
  // SLEEVE appears in no catalog, so a test that finds it knows it came through the export data.
  writeFile(dir / "SLEEVE.tmp", exportFile(20, "SLEEVE", piece(squarePiece("SLEEVE"))));
}

}  // namespace gerberfix

#endif
