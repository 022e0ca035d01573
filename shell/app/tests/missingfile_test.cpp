// End to end: opening a file that is not there shows the error alert with the quoted name over
// the program's windows, and Return dismisses it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "storage/files/docfiles.h"

namespace {

namespace fs = std::filesystem;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string itemText(DialogPtr d, short item) {
  Str255 t;
  GetDialogItemText(d, item, t);
  return std::string((char *)t + 1, t[0]);
}

int darkPixels(const Rect &r) {
  PixMapHandle pm = tbGetFramePixMap();
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  int rowBytes = GetPixRowBytes(pm), n = 0;
  for (int v = r.top; v < r.bottom; v++)
    for (int h = r.left; h < r.right; h++) {
      uint32_t p = *(const uint32_t *)(base + v * rowBytes + h * 4);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) n++;
    }
  return n;
}

struct Seen {
  int checks = 0;
  std::string message, param;
  int dark = 0;
} gSeen;
std::string gPngPath;

// The window under the alert asks to be drawn while the alert is up: look at the alert then,
// write the frame, and answer the alert with Return as a user would.
void updateUnderAlert(WindowPtr w) {
  BeginUpdate(w);
  EndUpdate(w);
  DialogPtr alert = FrontWindow();
  if (alert == w || !IsDialog(alert) || gSeen.checks++ > 0) return;
  gSeen.message = itemText(alert, 2);
  gSeen.param = itemText(alert, 3);
  Rect r;
  GetWindowContentRect(alert, &r);
  gSeen.dark = darkPixels(r);
  EXPECT_EQ(tbWritePixMapPNG(reinterpret_cast<const BitMap *>(*tbGetFramePixMap()),
                             gPngPath.c_str()),
            noErr);
  uitest::postKey(13, 0x24);
}

class MissingFile : public uitest::UiTest {};

TEST_F(MissingFile, OpeningShowsAlert502WithTheQuotedNameAndReturnDismissesIt) {
  std::string source = readSource("alerts.txt") + readSource("strings.txt");
  useResources(source.c_str());
  SetFrameSize(1024, 768);
  gPngPath = ::testing::TempDir() + "missing_file_alert.png";
  fs::path dir = fs::temp_directory_path() / ("vestamo-missing-" + std::to_string(getpid()));
  fs::create_directories(dir);
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);

  // A document window stands behind, waiting to be drawn again.
  Rect bounds{60, 40, 560, 740};
  WindowPtr doc = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\x06JACKET", true, 0,
                             reinterpret_cast<WindowPtr>(-1), true, 0);
  void (*savedUpdate)(WindowPtr) = gUpdateOwnWindow;
  gUpdateOwnWindow = updateUnderAlert;
  alertLogClear();
  gSeen = Seen{};
  Str255 name;
  CopyCStringToPascal("SKIRT.PAT", name);
  short ref = 0;
  EXPECT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 0);
  gUpdateOwnWindow = savedUpdate;

  EXPECT_EQ(gSeen.checks, 1) << "the alert was up while the window behind was drawn";
  EXPECT_EQ(gSeen.message, "The file could not be found.");
  EXPECT_EQ(gSeen.param, "  (\"SKIRT.PAT\") ");
  EXPECT_GT(gSeen.dark, 200) << "the alert's frame, button and texts are drawn";
  EXPECT_TRUE(fs::exists(gPngPath));
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, 11);
  // Return ended it: only the document window is left, and no key waits.
  EXPECT_EQ(FrontWindow(), doc);
  EventRecord e;
  EXPECT_FALSE(EventAvail(keyDownMask, &e));
  DisposeWindow(doc);
  fs::remove_all(dir);
}

}  // namespace
