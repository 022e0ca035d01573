// Small AAMA DXF files written group by group, in the structures other systems write: blocks of
// chained or closed boundary polylines, points with depth, angle and width, lines, texts, and
// inserts that may be turned and scaled. Shared by the exchange tests and the whole-program
// round trips.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_AAMABUILDER_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_AAMABUILDER_H

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

struct AamaPt {
  double x, y;
};

class AamaBuilder {
 public:
  /* Header texts go to ENTITIES, after the inserts. */
  void header(const std::string &text) { headers.push_back(text); }

  void beginBlock(const std::string &name) {
    add({"0", "BLOCK", "8", "1", "2", name, "70", "0", "10", "0.0", "20", "0.0"});
  }
  void endBlock() { add({"0", "ENDBLK"}); }

  void polyline(const std::string &layer, const std::vector<AamaPt> &pts, bool closed = false) {
    add({"0", "POLYLINE", "8", layer, "66", "1", "70", closed ? "1" : "0"});
    for (AamaPt p : pts) add({"0", "VERTEX", "8", layer, "10", num(p.x), "20", num(p.y)});
    add({"0", "SEQEND"});
  }
  /* A point; depth (30), angle (50) and width (39) only when given (not NAN). */
  void point(const std::string &layer, AamaPt p, double depth = NAN, double angle = NAN,
             double width = NAN) {
    add({"0", "POINT", "8", layer, "10", num(p.x), "20", num(p.y)});
    if (!isnan(depth)) add({"30", num(depth)});
    if (!isnan(width)) add({"39", num(width)});
    if (!isnan(angle)) add({"50", num(angle)});
  }
  void line(const std::string &layer, AamaPt a, AamaPt b) {
    add({"0", "LINE", "8", layer, "10", num(a.x), "20", num(a.y), "11", num(b.x), "21", num(b.y)});
  }
  void text(const std::string &layer, AamaPt p, const std::string &value, double rotation = 0) {
    add({"0", "TEXT", "8", layer, "10", num(p.x), "20", num(p.y), "40", "10.0"});
    if (rotation != 0) add({"50", num(rotation)});
    add({"1", value});
  }
  /* An INSERT of the block, turned (degrees, 50) and scaled (41, 42) when asked. */
  void insert(const std::string &name, AamaPt at, double rotation = 0, double sx = 1, double sy = 1) {
    std::vector<std::string> g = {"0", "INSERT", "8", "1", "2", name, "10", num(at.x), "20", num(at.y)};
    if (sx != 1) g.insert(g.end(), {"41", num(sx)});
    if (sy != 1) g.insert(g.end(), {"42", num(sy)});
    if (rotation != 0) g.insert(g.end(), {"50", num(rotation)});
    inserts.insert(inserts.end(), g.begin(), g.end());
  }

  /* The whole file, every line ended with eol. */
  std::string text(const char *eol = "\n") const {
    std::vector<std::string> all = {"0", "SECTION", "2", "BLOCKS"};
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.insert(all.end(), {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
    all.insert(all.end(), inserts.begin(), inserts.end());
    for (const std::string &h : headers)
      all.insert(all.end(), {"0", "TEXT", "8", "1", "10", "0.0", "20", "0.0", "40", "10.0", "1", h});
    all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
    std::string s;
    for (const std::string &z : all) s += z + eol;
    return s;
  }

  static std::string num(double v) {
    char z[40];
    snprintf(z, sizeof z, "%.6f", v);
    return z;
  }

 private:
  void add(std::initializer_list<std::string> items) { blocks.insert(blocks.end(), items); }
  std::vector<std::string> blocks, inserts, headers;
};

#endif
