// The checked-in Gerber storage area of the command-line and end-to-end runs
// (fixtures/gerber/SHIRT): model SHIRT of three pieces FRONT, BACK and SLEEVE, each graded in
// sizes S, M, L and XL, SLEEVE cut in materials 1 and 3, in piece.ctl / piece001.pce and
// model.ctl / model001.mod; an alteration LONGER in alter.ctl / alter001.alt with its size codes
// in sizpt.ctl / sizpt001.siz.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERSHIRT_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERSHIRT_H

#include <filesystem>
#include <string>
#include <vector>

#include "gerberfixture.h"

namespace gerberfix {

/* A square piece graded in four sizes, points numbered 1 to 4, one rule moving every point. */
inline Piece shirtPiece(const std::string &name, int32_t side) {
  Piece p = squarePiece(name, side);
  p.labels = {"S", "M", "L", "XL"};
  p.breaks = {1, 1, 1, 1};
  p.base = 1;
  p.steps = 2;  /* S + 1 pairs: one per size other than the base */
  Rule g;
  g.number = 1;
  g.name = "R1";
  g.pairs = {{3937, 0}, {3937, 3937}, {7874, 7874}};
  p.rules.push_back(g);
  for (Point &q : p.points) {
    q.attr = 0;
    q.rule = 1;
  }
  return p;
}

inline std::vector<std::pair<std::string, Bytes>> shirtArea() {
  std::vector<DataObject> pieces = {{"FRONT", piece(shirtPiece("FRONT", 78740))},
                                    {"BACK", piece(shirtPiece("BACK", 78740))},
                                    {"SLEEVE", piece(shirtPiece("SLEEVE", 39370))}};
  ModelPiece front{"FRONT"}, back{"BACK"}, sleeve{"SLEEVE"};
  front.materials = "1";
  back.materials = "1";
  sleeve.materials = std::string("1\0" "3", 3);
  sleeve.q[0] = 2;
  std::vector<DataObject> models = {{"SHIRT", model("SHIRT", {front, back, sleeve})}};
  AlterRule longer;
  longer.name = "LEN";
  AlterPoint pt;
  pt.first = 3;
  pt.last = 4;
  pt.dy = 100000;
  longer.points.push_back(pt);
  std::vector<DataObject> alters = {{"LONGER", alterations({longer})}};
  std::vector<DataObject> codes = {
      {"M-CODES", sizeCodes({{"M", "ALT-1", {{"LEN", 0}}}, {"M", "ALT-2", {{"LEN", 3937}}}})}};
  return {{"piece.ctl", catalog(catalogFor(pieces))},   {"piece001.pce", dataFile(pieces)},
          {"model.ctl", catalog(catalogFor(models))},   {"model001.mod", dataFile(models)},
          {"alter.ctl", catalog(catalogFor(alters))},   {"alter001.alt", dataFile(alters)},
          {"sizpt.ctl", catalog(catalogFor(codes))},    {"sizpt001.siz", dataFile(codes)}};
}

inline void writeShirtArea(const std::filesystem::path &dir) {
  std::filesystem::create_directories(dir);
  for (auto &f : shirtArea()) writeFile(dir / f.first, f.second);
}

}  // namespace gerberfix

#endif
