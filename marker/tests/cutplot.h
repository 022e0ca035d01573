// The cut file and the HP-GL plot of a marker read as the cutter and the plotter read them:
// the knife's outline and slits of each piece, and the pen-down runs of the plot, in
// centimetres. Shared by the whole-program tests that cut and plot markers.
#ifndef VESTAMO_MARKER_TESTS_CUTPLOT_H
#define VESTAMO_MARKER_TESTS_CUTPLOT_H

#include <ctype.h>
#include <stdio.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cutplot {

/* The event script that opens the marker in its window, writes its cut file (Output item 10,
   the placement check answered, the name given) and plots it to a file (File > Plot, the
   device dialog and the plot settings taken as they are, the name given). */
inline std::string cutAndPlotScript(const std::string &marker, const std::string &cut, const std::string &plot) {
  return "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\n"
         "menu 1007 10\nwait asleep\nkey return\nwait asleep\ntext \"" + cut + "\"\nkey return\nwait asleep\n"
         "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\ntext \"" + plot +
         "\"\nkey return\nwait file " + plot + "\nwait asleep\n";
}

struct Pt {
  double x, y;
};

/* One piece of a cut file: the knife's outline and its slits, in centimetres. */
struct CutPiece {
  std::vector<Pt> outline;
  std::vector<std::pair<Pt, Pt>> slits;
};

/* The pieces of a cut file: each "N" block; "M14" lowers the knife, "M15" lifts it, the move
   after "M19" is a slit, positions are tenths of a millimetre. */
inline std::vector<CutPiece> cutPieces(const std::string &file) {
  std::vector<CutPiece> out;
  std::stringstream in(file);
  std::string word;
  bool down = false, slit = false;
  Pt at{0, 0};
  while (std::getline(in, word, '*')) {
    if (word.empty()) continue;
    if (word[0] == 'N' && word.size() > 1 && isdigit((unsigned char)word[1])) {
      out.emplace_back();
      down = slit = false;
    } else if (word == "M14") {
      down = true;
      if (!out.empty() && out.back().outline.empty()) out.back().outline.push_back(at);
    } else if (word == "M15") {
      down = false;
    } else if (word == "M19") {
      slit = true;
    } else if (word[0] == 'X' && !out.empty()) {
      double x = 0, y = 0;
      if (sscanf(word.c_str(), "X%lfY%lf", &x, &y) != 2) continue;
      const Pt p{x / 100, y / 100};
      if (down && slit) out.back().slits.push_back({at, p});
      else if (down) out.back().outline.push_back(p);
      slit = false;
      at = p;
    }
  }
  return out;
}

/* The closed pen-down runs of an HP-GL plot (the piece outlines), in centimetres at 400 plot
   units to the centimetre. */
inline std::vector<std::vector<Pt>> plotOutlines(const std::string &file) {
  std::vector<std::vector<Pt>> out;
  std::vector<Pt> run;
  auto endRun = [&] {
    if (run.size() >= 4 && std::fabs(run.front().x - run.back().x) < 1e-9 &&
        std::fabs(run.front().y - run.back().y) < 1e-9)
      out.push_back(run);
    run.clear();
  };
  size_t i = 0;
  while (i < file.size()) {
    const bool pu = file.compare(i, 2, "PU") == 0, pd = file.compare(i, 2, "PD") == 0;
    if (!pu && !pd) {
      if (isalpha((unsigned char)file[i]) && isalpha((unsigned char)file[i + 1])) endRun();
      i++;
      continue;
    }
    double x = 0, y = 0;
    int used = 0;
    const bool coords = sscanf(file.c_str() + i + 2, " %lf,%lf%n", &x, &y, &used) == 2;
    i += 2 + (coords ? used : 0);
    if (!coords) continue;
    const Pt p{x / 400, y / 400};
    if (pu) {
      endRun();
      run.push_back(p);
    } else {
      run.push_back(p);
    }
  }
  endRun();
  return out;
}

}  // namespace cutplot

#endif
