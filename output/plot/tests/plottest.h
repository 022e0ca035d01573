/*
 * plottest.h: what the plot output tests share: a recording driver that logs the moves and
 * draws it is handed, a configuration in gCurPlotConfig, and a scratch folder with a
 * save-dialog stand-in that picks it.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TESTS_PLOTTEST_H
#define VESTAMO_OUTPUT_PLOT_TESTS_PLOTTEST_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/plot/plotdriver.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* The commands the recording driver was handed: "M x y" for moves, "L x y" for lines. */
inline std::vector<std::string> gRecorded;
inline void recordMove(int32_t x, int32_t y) {
  gRecorded.push_back("M " + std::to_string(x) + " " + std::to_string(y));
}
inline void recordLine(int32_t x, int32_t y) {
  gRecorded.push_back("L " + std::to_string(x) + " " + std::to_string(y));
}
/* A pen slot that records what reaches it unfiltered ("P x y down"). */
inline void recordPen(int32_t x, int32_t y, uint8_t down) {
  gRecorded.push_back("P " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(down));
}

/* A configuration with the factory values in gCurPlotConfig for the test's life. */
class PlotConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    config = (PlotConfig **)NewHandleClear(sizeof(PlotConfig));
    initPlotConfig(nullptr, config);
    saved = gCurPlotConfig;
    gCurPlotConfig = config;
    gRecorded.clear();
    gOutputKind = kOutputFile;
  }
  void TearDown() override {
    gCurPlotConfig = saved;
    disposePlotConfig(config);
    gOutputKind = kOutputFile;
    gPlotUnitScale = 1.0;
  }
  PlotConfig *cfg() { return *config; }

  PlotConfig **config = nullptr;
  PlotConfig **saved = nullptr;
};

/* A scratch folder, removed at the end. */
class ScratchFolder {
 public:
  ScratchFolder() {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("vestamo-plot-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PathToDirID(dir.c_str(), &vol, &dirID);
  }
  ~ScratchFolder() { std::filesystem::remove_all(dir); }
  std::string read(const std::string &name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string &name, const std::string &bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto &e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
};

#endif
