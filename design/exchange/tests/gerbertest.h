// What the Gerber reader tests share: a temporary folder of their own with its volume and
// directory id, the alert log as texts, and a leak check of pointer blocks.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERTEST_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_GERBERTEST_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gerberfixture.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"

/* A temporary folder of the running test, with its volume and directory id. */
struct GerberFolder {
  std::filesystem::path dir;
  short vol = 0;
  long dirID = 0;
  void make() {
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("vestamo_gerber_" + std::to_string(getpid()) + "_" + t->test_suite_name() + "_" +
           t->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int16_t v = 0;
    int32_t d = 0;
    ASSERT_EQ(PathToDirID(dir.c_str(), &v, &d), noErr);
    vol = v;
    dirID = d;
  }
  void remove() const { std::filesystem::remove_all(dir); }
  void put(const std::string &name, const gerberfix::Bytes &bytes) const {
    gerberfix::writeFile(dir / name, bytes);
  }
};

/* The alert log's texts, oldest first, and the last of them ("" for none). */
inline std::vector<std::string> gerberAlerts() {
  std::vector<std::string> v;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r)) v.emplace_back((const char *)r.text + 1, r.text[0]);
  }
  return v;
}
inline std::string gerberLastAlert() {
  std::vector<std::string> v = gerberAlerts();
  return v.empty() ? std::string() : v.back();
}

class GerberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    live = tbMemLiveBlocks();
    folder.make();
    dir = folder.dir;
    vol = folder.vol;
    dirID = folder.dirID;
  }
  void TearDown() override {
    folder.remove();
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  static std::vector<std::string> alerts() { return gerberAlerts(); }
  static std::string lastAlert() { return gerberLastAlert(); }
  void put(const std::string &name, const gerberfix::Bytes &bytes) { folder.put(name, bytes); }
  GerberFolder folder;
  std::filesystem::path dir;
  short vol = 0;
  long dirID = 0;
  long live = 0;
};

#endif
