// What the marker's database tests share: the marker's resources (alerts, string lists and
// the login dialog) compiled and open, a saved current marker of rectangles on 150 cm fabric
// with garment entries whose garments have style codes, sizes and quantities, the pictures the
// program sends, and the texts the user was shown.
#ifndef VESTAMO_MARKER_FILES_TESTS_DB_MRKDBFIXTURE_H
#define VESTAMO_MARKER_FILES_TESTS_DB_MRKDBFIXTURE_H

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbexportfixture.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkdbstore.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/tests/placedfixture.h"
#include "output/draw/drawcolors.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/util/environment.h"
#include "services/util/ospaths.h"
#include "services/util/program.h"
#include "storage/database/dbpicture.h"

namespace mrkdb {

namespace fs = std::filesystem;

constexpr unsigned kReturnKey = 0x24;

using dbexport::pText;

inline std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The texts shown as error entry n (n > 0), or as internal messages (n == 0).
using dbexport::shown;

inline std::string joined(const std::vector<std::string> &a) {
  std::string z;
  for (const std::string &s : a) z += s + "\n";
  return z;
}

class MarkerDbTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources((readSource("alerts.txt") + readSource("strings.txt") + readSource("database.txt")).c_str());
    SetFrameSize(1024, 768);
    alertLogClear();
    clearMessageLog();
    gQuietAlerts = 0;
    gMemFailed = 0;
    savedProgram = gProgram;
    gProgram = kProgramMarker;
    gColorOn = 1;
    initMarkerColors();
    if (!gSizeNames[0]) initSizeTables();
    installMarkerDbCommands();
    root = fs::path(::testing::TempDir()) / ("mrkdb_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    m = new MarkerFixture();
    MrkOptionRec *o = *(*doc())->options;
    o->fabricRect = {0, 0, 2500, 750};
    o->markerLength = 0;
    (*(*doc())->params)->fabricWidth = 1500.0001;
    (*(*doc())->params)->mmPerUnit = 2;
    (*(*doc())->patDoc)->units = kUnitsMetric;
    saveAs("SPRING.MRK");
    setGarment(m->garment, "COAT-1", {"S", "M", "L"}, {2, 3, 1});
  }
  void TearDown() override {
    delete m;
    gProgram = savedProgram;
    CopyCStringToPascal("", gDbServerHost);
    CopyCStringToPascal("", gDbServerAddress);
    gDbServerPort = -1;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  MrkDoc **doc() { return m->doc; }

  // The marker as saved under name in the test's folder.
  void saveAs(const std::string &name) {
    FileInfo &info = (*(*doc())->patDoc)->fileInfo;
    CopyCStringToPascal(name.c_str(), info.name);
    std::string colon = root.string() + "/";
    CopyCStringToPascal(colon.c_str(), info.folderPath);
    winPathToMacPath(info.folderPath[0], info.folderPath + 1);
    info.dirID = 2;
  }
  std::string hostPath(const std::string &name) const { return (root / name).string(); }

  // The entry's garment: style code, sizes and the entry's quantity of each size.
  void setGarment(MGarmentRec **entry, const char *code, const std::vector<std::string> &sizes,
                  const std::vector<int32_t> &quantities) {
    GarmentRec **g = newGarment(1);
    ASSERT_NE(g, nullptr);
    DisposePtr((*g)->styleName);
    (*g)->styleName = NewPtr((Size)strlen(code) + 1);
    strcpy((*g)->styleName, code);
    std::vector<char *> names;
    for (const std::string &s : sizes) names.push_back(const_cast<char *>(s.c_str()));
    GarmentRec **savedGarment = gCurGarment;
    gCurGarment = g;
    EXPECT_EQ(setGarmentSizes((int32_t)names.size(), 0, names.data(), g), 1);
    gCurGarment = savedGarment;
    if ((*entry)->garmentRec) disposeGarment((*entry)->garmentRec);
    (*entry)->garmentRec = g;
    for (size_t i = 0; i < quantities.size(); i++) (*entry)->sizeQty[i] = quantities[i];
  }
  // A further garment entry (marker-made when asked).
  MGarmentRec **addEntry(const char *code, bool markerMade) {
    appendMGarment(nullptr, doc());
    MGarmentRec **g = (*doc())->garments;
    while ((*g)->next) g = (*g)->next;
    if (markerMade) (*g)->flags |= kGarmentMarkerMade;
    setGarment(g, code, {"M"}, {1});
    return g;
  }
  // Two rectangles placed on the marker, the used length set to their right end.
  void placePieces() {
    MPieceRec **e = m->entry(0, 200, 100, 2);
    m->place(e, 0, 0, 0);
    m->place(e, 210, 0, 0);
    (*(*doc())->options)->markerLength = 410;
  }
  // Confirms the proposed style code (or types code over it) in the prompt that comes next.
  static void confirmCode(const char *code = nullptr) {
    if (code)
      for (const char *p = code; *p; p++) uitest::postKey((unsigned char)*p, 0);
    uitest::postKey(13, kReturnKey);
  }

  MarkerFixture *m = nullptr;
  fs::path root;
  ProgramKind savedProgram = kProgramDesign;
};

}  // namespace mrkdb

#endif
