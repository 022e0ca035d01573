/*
 * plotreadback.h: a plot file read back by the program's own HP-GL import (exchange/hpgl), for
 * tests that compare what a plot holds with what was plotted. Kept apart from the tests' own
 * HP-GL reader, whose point type shares the import's name.
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_PLOTREADBACK_H
#define VESTAMO_MARKER_FILES_TESTS_PLOTREADBACK_H

#include <string>
#include <utility>
#include <vector>

/* Every point the import recorded from the file, moves and draws, in plotter units (y up);
   status gets the reader's result. */
std::vector<std::pair<long, long>> plotPointsReadBack(const std::string &path, int *status);

#endif
