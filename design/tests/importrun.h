// What the command-line import and export runs share: the exchange formats' fixtures of the
// source tree, one run of design with its standard output and error, and its JSON summary.
#ifndef VESTAMO_DESIGN_TESTS_IMPORTRUN_H
#define VESTAMO_DESIGN_TESTS_IMPORTRUN_H

#include <nlohmann/json.hpp>

#include "programrun.h"

/* The reader's fixtures, beside the exchange formats' tests of the source tree. */
inline std::string fixture(const std::string &name) {
  return std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/exchange/tests/fixtures/" + name;
}

struct ImportRun {
  int exitCode = -1;
  std::string out, err;
};

/* Runs design with the arguments, its standard output and error kept in the folder. */
inline ImportRun runDesign(const RunFolder &folder, const std::vector<std::string> &aArg,
                           int nSeconds = 60) {
  static int nRun = 0;
  std::string outPath = folder.path("stdout" + std::to_string(++nRun) + ".txt");
  Started run = start(folder, "", aArg, "headless", "", {}, outPath);
  ImportRun r;
  r.exitCode = finish(run, nSeconds);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  return r;
}

inline nlohmann::json summaryOf(const ImportRun &r) {
  nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not one JSON line: " << r.out << "\n" << r.err;
  return j.is_discarded() ? nlohmann::json::object() : j;
}

/* What ezdxf reads in the file. */
inline nlohmann::json ezdxfRead(const RunFolder &folder, const std::string &path) {
  static int nRun = 0;
  const std::string out = folder.path("ezdxf" + std::to_string(++nRun) + ".json");
  const std::string script = std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/tests/dxfcheck.py";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string text = readFile(out);
  EXPECT_EQ(rc, 0) << text;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << text;
  return j.is_discarded() ? nlohmann::json::object() : j;
}

#endif
