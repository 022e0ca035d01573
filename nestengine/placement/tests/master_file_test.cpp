// The master file: read only from the engine's own folder (here a test folder), refused when
// it is a link or writable by others, its lines bounded and checked, each bad line reported
// with its number and skipped whole, each applied line noted; then the queue applied in its
// fixed order over the presets.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "nestengine/foundation/error_catalogue.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/master_settings.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"

namespace {

std::vector<std::string> gMessages;

int32_t remember(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  gMessages.push_back(zText);
  return 0;
}

const char kHeader[] = "# NESTING MASTER FORMAT 1.0\n";
const char kHeaderNote[] = "Changing nesting behaviour according to file 'nestmast.dat'";

class MasterFile : public ::testing::Test {
 protected:
  std::string sDir;
  void SetUp() override {
    char zTemplate[] = "/tmp/nestmastXXXXXX";
    ASSERT_NE(mkdtemp(zTemplate), nullptr);
    sDir = zTemplate;
    set_master_file_folder(sDir.c_str());
    gMessages.clear();
    clear_error_list();
    error_message_callback = remember;
    apply_pending_master_settings();  // an empty queue
    set_named_param_base_values();
  }
  void TearDown() override {
    error_message_callback = nullptr;
    set_master_file_folder(nullptr);
    unlink((sDir + "/nestmast.dat").c_str());
    unlink((sDir + "/elsewhere.dat").c_str());
    rmdir(sDir.c_str());
    apply_pending_master_settings();
    free_named_param_registry();
  }
  void write(const std::string &sText, mode_t mode = 0644) {
    std::string sPath = sDir + "/nestmast.dat";
    FILE *pFile = fopen(sPath.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    fwrite(sText.data(), 1, sText.size(), pFile);
    fclose(pFile);
    ASSERT_EQ(chmod(sPath.c_str(), mode), 0);
  }
  static int32_t pending_count() {
    int32_t n = 0;
    for (int32_t id = 1; id <= 9; id++) n += master_setting_pending(id);
    return n;
  }
  static std::vector<std::string> notes() {
    std::vector<std::string> v;
    for (int32_t i = 0; i < error_list.count; i++)
      if (strcmp(error_list.entries[i]->function_name, "read_master_file") == 0)
        v.push_back(error_list.entries[i]->text);
    return v;
  }
};

TEST_F(MasterFile, SettingsAreQueuedAndAppliedInOrder) {
  write(std::string(kHeader) +
        "1 6 4.25\n"
        "1 3 2.9\n"
        "1 5 -2.9\n"
        "1 7 0\n"
        "1 9 5\n");
  ASSERT_EQ(read_master_file(), 0);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0], kHeaderNote);
  EXPECT_EQ(notes().size(), 5u);
  EXPECT_EQ(notes()[0], "Line 2 of file 'nestmast.dat': master setting 6 = 4.25 queued");
  compaction = 1;
  apply_pending_master_settings();
  EXPECT_STREQ(named_param_text("arf_exp"), "4.250000");
  EXPECT_DOUBLE_EQ(g_arf_exp.value.d, 4.25);
  EXPECT_STREQ(named_param_text("hglr"), "2");
  EXPECT_STREQ(named_param_text("hgas"), "-2");
  EXPECT_EQ(compaction, 0);
  EXPECT_EQ(hodo_option_mask, 5);
  hodo_option_mask = 0;
  EXPECT_EQ(pending_count(), 0);
}

TEST_F(MasterFile, HeaderIllegalActionsEmptyLinesAndUnknownIds) {
  struct Case {
    std::string text;
    std::vector<std::string> messages;
    int32_t pending;  // ids queued afterwards
  } aCases[] = {
      // Only 27 characters of the header are compared.
      {"# NESTING MASTER FORMAT 1.0 with a comment\n1 4 1\n", {kHeaderNote}, 1},
      {"# NESTING MASTER FORMAT 1.1\n1 4 1\n", {}, 0},
      {"1 4 1\n", {}, 0},
      {"", {}, 0},
      // Another action is reported and the reading goes on; an empty line ends it.
      {std::string(kHeader) + "2 3 5\n1 4 1\n\n1 5 1\n",
       {kHeaderNote,
        "Error 1, level 5: 'Action '2' in file 'nestmast.dat' is not a legal value'"},
       1},
      // A line of blanks has an empty first field: action 0.
      {std::string(kHeader) + "   \n1 4 1\n",
       {kHeaderNote,
        "Error 1, level 5: 'Action '0' in file 'nestmast.dat' is not a legal value'"},
       1},
      // An unknown id is passed on and reported by the export.
      {std::string(kHeader) + "1 12 5\n",
       {kHeaderNote, "Error 1, level 5: 'id '12' for action_id '1' unknown.'"},
       0},
      // A file written with carriage returns reads the same; a missing value counts as 0.
      {std::string("# NESTING MASTER FORMAT 1.0\r\n1 4\r\n"), {kHeaderNote}, 1},
  };
  for (const Case &c : aCases) {
    gMessages.clear();
    write(c.text);
    read_master_file();
    EXPECT_EQ(gMessages, c.messages) << c.text;
    EXPECT_EQ(pending_count(), c.pending) << c.text;
    apply_pending_master_settings();
  }
  EXPECT_STREQ(named_param_text("fixts"), "0");
}

TEST_F(MasterFile, BadLinesAreReportedWithTheirNumberAndApplyNothing) {
  struct Case {
    std::string line;
    std::string why;
  } aCases[] = {
      {std::string("1 3 ") + std::string(4996, '7') + "\n",
       "the line is longer than 999 characters"},
      {"1 x 3\n", "a field is no number"},
      {"1 3 4abc\n", "a field is no number"},
      {"1 7 nan\n", "a value is not a finite number"},
      {"1 7 inf\n", "a value is not a finite number"},
      {"1 3 3e9\n", "a value lies outside the range of a 32-bit integer"},
      {"1 4294967297 3\n", "a value lies outside the range of a 32-bit integer"},
  };
  for (const Case &c : aCases) {
    gMessages.clear();
    clear_error_list();
    // The bad line is line 3; the good line after it still applies, so the long line is not
    // read on as a second one.
    write(std::string(kHeader) + "1 8 1\n" + c.line + "1 2 1\n");
    read_master_file();
    ASSERT_EQ(gMessages.size(), 2u) << c.why;
    EXPECT_EQ(gMessages[1], "Error 1, level 5: 'Line 3 of file 'nestmast.dat' is skipped: " +
                                c.why + "'");
    EXPECT_EQ(pending_count(), 2) << c.why;
    EXPECT_EQ(master_setting_pending(8) + master_setting_pending(2), 2) << c.why;
    EXPECT_EQ(notes().size(), 2u) << c.why;
    apply_pending_master_settings();
  }
  // Exactly 999 characters before the line feed is a line.
  std::string s999 = "1 3 " + std::string(995, '0') + "\n";
  ASSERT_EQ(s999.size(), 1000u);
  gMessages.clear();
  write(std::string(kHeader) + s999);
  read_master_file();
  EXPECT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(master_setting_pending(3), 1);
}

TEST_F(MasterFile, AtMostAThousandLinesAreRead) {
  std::string s = kHeader;
  for (int32_t i = 2; i <= 1001; i++) s += i == 1000 ? "1 4 9\n" : i == 1001 ? "1 5 9\n" : "1 8 1\n";
  write(s);
  read_master_file();
  EXPECT_EQ(master_setting_pending(4), 1);
  EXPECT_EQ(master_setting_pending(5), 0);
  ASSERT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMessages[1], "Error 1, level 5: 'File 'nestmast.dat' has more than 1000 lines; "
                          "the rest is not read'");
}

TEST_F(MasterFile, LinksAndFilesOthersCanWriteAreRefused) {
  const std::string sGood = std::string(kHeader) + "1 4 1\n";
  struct Case {
    const char *what;
    mode_t mode;
    bool link;
    const char *notice;
  } aCases[] = {
      {"group-writable", 0664, false, "The settings file 'nestmast.dat' can be written by others and is not read"},
      {"world-writable", 0646, false, "The settings file 'nestmast.dat' can be written by others and is not read"},
      {"a link", 0644, true, "The settings file 'nestmast.dat' is a link and is not read"},
  };
  for (const Case &c : aCases) {
    gMessages.clear();
    if (c.link) {
      FILE *p = fopen((sDir + "/elsewhere.dat").c_str(), "wb");
      ASSERT_NE(p, nullptr);
      fputs(sGood.c_str(), p);
      fclose(p);
      ASSERT_EQ(symlink("elsewhere.dat", (sDir + "/nestmast.dat").c_str()), 0);
    } else {
      write(sGood, c.mode);
    }
    read_master_file();
    EXPECT_EQ(gMessages, std::vector<std::string>{c.notice}) << c.what;
    EXPECT_EQ(pending_count(), 0) << c.what;
    unlink((sDir + "/nestmast.dat").c_str());
  }
  // A folder in its place is no file either.
  ASSERT_EQ(mkdir((sDir + "/nestmast.dat").c_str(), 0755), 0);
  gMessages.clear();
  read_master_file();
  EXPECT_EQ(pending_count(), 0);
  EXPECT_EQ(gMessages.size(), 1u);
  rmdir((sDir + "/nestmast.dat").c_str());
}

TEST_F(MasterFile, AFileInTheWorkingDirectoryIsNeverRead) {
  char zOld[4096];
  ASSERT_NE(getcwd(zOld, sizeof zOld), nullptr);
  write(std::string(kHeader) + "1 4 1\n");
  ASSERT_EQ(chdir(sDir.c_str()), 0);
  // The engine's own folder (the test program's) holds no master file.
  set_master_file_folder(nullptr);
  read_master_file();
  EXPECT_EQ(pending_count(), 0);
  EXPECT_TRUE(gMessages.empty());
  ASSERT_EQ(chdir(zOld), 0);
}

}  // namespace
