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

class GerberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    live = tbMemLiveBlocks();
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
  void TearDown() override {
    std::filesystem::remove_all(dir);
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  static std::vector<std::string> alerts() {
    std::vector<std::string> v;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r)) v.emplace_back((const char *)r.text + 1, r.text[0]);
    }
    return v;
  }
  static std::string lastAlert() {
    std::vector<std::string> v = alerts();
    return v.empty() ? std::string() : v.back();
  }
  void put(const std::string &name, const gerberfix::Bytes &bytes) {
    gerberfix::writeFile(dir / name, bytes);
  }
  std::filesystem::path dir;
  short vol = 0;
  long dirID = 0;
  long live = 0;
};

#endif
