// The import's error log: one line per error in the application-data folder, never in the
// current folder, with texts from the file kept as they are.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "design/exchange/pgserrlog.h"
#include "services/ui/alerts.h"

namespace {

// Points the data folder and the current folder at two separate temporary places, logs one garment
// and one piece error, then compares the log's full text and checks that nothing landed in the
// current folder.
TEST(PgsErrLog, AppendsInTheApplicationDataFolder) {
  namespace fs = std::filesystem;
  const fs::path top = fs::temp_directory_path() / ("pgslog_" + std::to_string(getpid()));
  const fs::path work = top / "work";
  fs::create_directories(work);
  const fs::path oldCwd = fs::current_path();
  fs::current_path(work);
  const char *old = getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
  // whether the variable was set.
  const std::string keep = old ? old : "";
  setenv("XDG_DATA_HOME", (top / "data").c_str(), 1);
  alertLogClear();

  PgsModel model;
  model.lines = {{"FRONT"}, {"PO%sCKET%n"}};
  // Index 1 picks the second line, whose percent signs would be altered if the name were used as a
  // format.
  logPgsGarmentError(model, 1, "SHIRT.EXP", "Set garment info: can't find pattern in file.");
  PgsPiece piece;
  piece.number = 3;
  logPgsPieceError(piece, "SHIRT.EXP", "  :  Seam could not be added!");

  const std::string path = pgsErrLogPath();
  ASSERT_FALSE(path.empty());
  // rfind from position 0 gives 0 only when the path starts with the data folder.
  EXPECT_EQ(fs::path(path).parent_path().string().rfind((top / "data").string(), 0), 0u) << path;
  std::ifstream in(path);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(),
            "FILE: SHIRT.EXP\t\tPO%sCKET%nSet garment info: can't find pattern in file.\n"
            "FILE: SHIRT.EXP\tPattern: 3\t\tPattern 3  :  Seam could not be added!\n");
  EXPECT_FALSE(fs::exists(work / "invErrLog.txt"));
  EXPECT_EQ(alertLogCount(), 2);

  // Leave work before it is deleted.
  fs::current_path(oldCwd);
  if (old)
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  fs::remove_all(top);
}

}  // namespace
