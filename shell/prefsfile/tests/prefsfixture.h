/*
 * prefsfixture.h: preferences files of any version built field by field from the file's layout,
 * independently of the code that reads and writes them: an encoder of the mixed byte order, the
 * plot devices and the fixture whose values every built file carries.
 */
#ifndef VESTAMO_SHELL_PREFSFILE_TESTS_PREFSFIXTURE_H
#define VESTAMO_SHELL_PREFSFILE_TESTS_PREFSFIXTURE_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace prefsfixture {

using Bytes = std::vector<unsigned char>;

/* An encoder of the layout, independent of the code under test. */
struct Enc {
  Bytes b;
  void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
  void le16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
  void be32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) u8((u >> s) & 0xFF);
  }
  void dbl(double d) {
    uint64_t u;
    memcpy(&u, &d, 8);
    for (int s = 56; s >= 0; s -= 8) u8(static_cast<unsigned>((u >> s) & 0xFF));
  }
  void pstr(const std::string &s) { u8(static_cast<unsigned>(s.size())); b.insert(b.end(), s.begin(), s.end()); }
  void name(const std::string &s) { pstr(s); u8(0); }
  void rgb(unsigned r, unsigned g, unsigned bl) { be32(r); be32(g); be32(bl); }
};

struct Dev {
  double w = 111.0, len = 222.0, scale = 0.5;
  unsigned type = 6;
  double p1 = 3.0, p2 = 4.0;
  int32_t i1 = 5, i2 = 6;
  std::string suffix = "HPG", name = "Cutter";
  unsigned o84 = 1, o81 = 1, o96 = 0, useFolder = 1;
  std::string folder = "/plots";
};

/* Values every fixture carries; the encoder writes those its version holds. */
struct Fix {
  int version = 48;
  unsigned units = 2;
  std::vector<std::string> sizes = {"34", "36", "38"};
  int32_t base = 1;
  std::vector<std::string> sizes2 = {"A", "B"};
  int32_t base2 = 1;
  int32_t outChoiceA = 3;
  unsigned newDocMode = 2;
  std::vector<Dev> devs = {Dev{}, Dev{}};
  int32_t devDefault = 1;
  /* the inline device of files before 36, and the inline folder of files up to 36 */
  Dev inl;
  unsigned inlUseFolder = 1;
  std::string inlFolder = "/inline";
  int32_t labelFont = 9;
  unsigned patColorOn = 1, backColorOn = 0;
  double pageDim1 = 118 * 2.54, pageDim2 = 59 * 2.54;  /* centimetres */
  /* The tail after the device list, written when tailVersion is above 0; then the extra bytes
     (what a newer tail version adds, or bytes of another kind). */
  int tailVersion = 0;
  double seamWidth = 0.75, notchLength = 0.4;
  unsigned notchStyle = 1, flipNotch = 1, internalLines = 0, sewLines = 0, textMarksOff = 1;
  std::string markLetters = "K,L,M";
  unsigned separateSizes = 1, stripPrefix = 1, stripSeparator = 1, companionList = 1;
  Bytes tailExtra;

  Bytes bytes() const {
    const int v = version;
    Enc e;
    e.le16(static_cast<unsigned>(v));
    if (v >= 13) { e.be32(640); e.be32(20); }
    e.u8(units);
    e.u8(newDocMode);
    e.dbl(2.5);                       /* hitTolerance */
    if (v < 10) e.be32(outChoiceA);
    if (v >= 41) e.dbl(0.25);         /* arrowKeyStep */
    if (v >= 8) e.u8(1);              /* autoScroll */
    if (v >= 9) e.u8(0);              /* gradeRuleMode */
    if (v >= 14) e.u8(1);
    if (v >= 19) e.u8(1);
    if (v >= 24) e.u8(0);
    if (v >= 34) e.u8(1);             /* toolOption */
    if (v >= 11) e.be32(9);           /* undoDepth */
    if (v >= 18) e.be32(120);         /* autosave */
    if (v >= 21) e.u8(0xA7);          /* reserved */
    e.be32(21); e.be32(14);           /* textFont, textSize */
    e.le16(21); e.u8(5); e.u8(0); e.le16(14); e.le16(0x1234); e.le16(0x5678); e.le16(0x9ABC);
    e.u8(0);                          /* outMetric */
    if (v < 36) { e.dbl(inl.w); e.dbl(inl.len); }
    e.dbl(0.7);                       /* outLenA */
    if (v >= 5) e.dbl(1.7);
    if (v < 36) { e.dbl(99.0); e.dbl(inl.scale); }
    if (v >= 10) { e.be32(outChoiceA); e.u8(1); e.be32(3); e.dbl(0.9); e.be32(1); e.dbl(0.8); }
    if (v < 36) {
      e.dbl(inl.p1); e.dbl(inl.p2);
      if (v >= 7) { e.be32(inl.i1); e.be32(inl.i2); }
      if (v >= 29) e.pstr(inl.suffix);
      if (v >= 30) e.u8(inl.o84);
    }
    if (v < 37) { e.u8(inlUseFolder); e.pstr(inlFolder); }
    e.u8(1); e.u8(0); e.u8(1);        /* outFlags 1-3 */
    if (v >= 35) e.u8(0);
    if (v >= 39) e.u8(0);
    for (int i = 0; i < 8; i++) e.u8(i & 1);
    if (v >= 5) e.u8(0);              /* outFlags 15 */
    if (v < 36) {
      if (v >= 12) e.u8(inl.o81);
      e.u8(inl.type);
    }
    if (v >= 23) { e.u8(0); e.dbl(3.5); e.dbl(4.5); }
    if (v >= 24) e.dbl(1.25);
    e.dbl(0.3);                       /* secondTolerance */
    e.u8(0);                          /* newPatOption */
    if (v >= 42) { e.be32(8080); e.pstr("db.example"); }
    if (v >= 6) { e.be32(labelFont); e.be32(11); e.be32(7); e.be32(16); }
    if (v >= 14) e.u8(patColorOn);
    if (v >= 15) { e.rgb(1, 2, 3); e.u8(backColorOn); e.rgb(4, 5, 6); }
    if (v >= 25) { e.be32(5); e.be32(3); }
    if (v >= 31) for (int i = 0; i < 11; i++) e.u8(1);
    if (v >= 35) { e.u8(1); e.u8(1); }
    if (v >= 32) { e.dbl(pageDim1); e.dbl(pageDim2); }
    if (v >= 16) { e.u8(3); e.u8(1); e.u8(0); }
    if (v >= 38) e.u8(1);
    if (v >= 22) e.u8(1);
    if (v >= 26) for (int i = 0; i < 4; i++) e.u8(1);
    if (v >= 27) e.name("|");
    if (v >= 28) { e.u8(0); e.name("X,Y"); }
    if (v >= 33) { e.u8(1); e.u8(0); e.name("Q"); }
    e.be32(static_cast<int32_t>(sizes.size()));
    e.be32(base);
    if (v >= 17) { e.be32(static_cast<int32_t>(sizes2.size())); e.be32(base2); }
    if (v >= 17) {
      for (size_t i = 0; i < sizes.size(); i++) e.u8(i == 0 ? 0 : 1);
      for (size_t i = 0; i < sizes2.size(); i++) e.u8(0);
    }
    e.name("Article");
    for (auto &s : sizes) e.name(s);
    if (v >= 17) for (auto &s : sizes2) e.name(s);
    if (v >= 20) e.u8(1);             /* fileOption */
    if (v >= 36) {
      e.be32(static_cast<int32_t>(devs.size()));
      e.be32(devDefault);
      for (auto &d : devs) {
        e.dbl(d.w); e.dbl(d.len); e.dbl(d.scale); e.u8(d.type); e.dbl(d.p1); e.dbl(d.p2);
        e.be32(d.i1); e.be32(d.i2); e.pstr(d.suffix); e.u8(d.o84); e.u8(d.o81);
        if (v >= 40) e.u8(d.o96);
        e.pstr(d.name);
        if (v >= 37) { e.u8(d.useFolder); e.pstr(d.folder); }
      }
    }
    if (tailVersion > 0) {
      e.u8('V'); e.u8('X'); e.u8('T'); e.u8('R');
      e.u8(0); e.u8(static_cast<unsigned>(tailVersion));
      e.dbl(seamWidth); e.dbl(notchLength);
      e.u8(notchStyle); e.u8(flipNotch); e.u8(internalLines); e.u8(sewLines); e.u8(textMarksOff);
      e.name(markLetters);
      e.u8(separateSizes); e.u8(stripPrefix); e.u8(stripSeparator); e.u8(companionList);
    }
    e.b.insert(e.b.end(), tailExtra.begin(), tailExtra.end());
    return e.b;
  }
};

}  // namespace prefsfixture

#endif
