// What the import runs of block-per-size files share: the text of an AAMA file in millimetres
// that carries every size of every piece as a block of its own, each a box growing with the
// size, with its piece name, size and further texts, and the sample size in a header text.
#ifndef VESTAMO_DESIGN_TESTS_DXFSIZES_H
#define VESTAMO_DESIGN_TESTS_DXFSIZES_H

#include <string>
#include <utility>
#include <vector>

/* Piece p in size s is a box 400 + 100 p + 20 s wide and 600 + 30 s high. */
inline std::string blockPerSizeDxf(const std::vector<std::string> &pieces, const std::vector<std::string> &sizes,
                                   const std::string &sample, const std::vector<std::string> &texts = {}) {
  std::string t = "0\nSECTION\n2\nBLOCKS\n";
  auto text = [&t](const std::string &s) { t += "0\nTEXT\n8\n1\n10\n0\n20\n0\n1\n" + s + "\n"; };
  for (size_t p = 0; p < pieces.size(); p++)
    for (size_t s = 0; s < sizes.size(); s++) {
      const double w = 400.0 + 100.0 * p + 20.0 * s, h = 600.0 + 30.0 * s;
      t += "0\nBLOCK\n8\n1\n2\n" + pieces[p] + "_" + sizes[s] + "\n70\n0\n10\n0\n20\n0\n";
      t += "0\nPOLYLINE\n8\n1\n66\n1\n70\n1\n";
      for (std::pair<double, double> v : {std::pair<double, double>{0, 0}, {w, 0}, {w, h}, {0, h}})
        t += "0\nVERTEX\n8\n1\n10\n" + std::to_string(v.first) + "\n20\n" + std::to_string(v.second) + "\n";
      t += "0\nSEQEND\n8\n1\n";
      text("Piece Name: " + pieces[p]);
      text("Size: " + sizes[s]);
      for (const std::string &x : texts) text(x);
      t += "0\nENDBLK\n";
    }
  t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  text("UNITS: METRIC");
  text("SAMPLE SIZE: " + sample);
  return t + "0\nENDSEC\n0\nEOF\n";
}

#endif
