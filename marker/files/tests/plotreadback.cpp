/*
 * plotreadback.cpp: a plot file read back by the HP-GL import (see plotreadback.h).
 */
#include "marker/files/tests/plotreadback.h"

#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"

std::vector<std::pair<long, long>> plotPointsReadBack(const std::string &path, int *status) {
  std::vector<std::pair<long, long>> out;
  HpglPlotRec *rec = readPlotFile(path.c_str(), status);
  if (!rec) return out;
  for (int32_t i = 0; i < rec->pointCount; i++) out.emplace_back(rec->points[i].x, rec->points[i].y);
  disposePlotRec(rec);
  return out;
}
