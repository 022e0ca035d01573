/*
 * drivertest.h: what the nesting driver's tests of the queue and its windows share: marker's
 * resource sources compiled as the current resource file, the hooks the driver installs put
 * back afterwards, and the shirt fixture's garment on the current marker.
 */
#ifndef VESTAMO_MARKER_NESTING_TESTS_DRIVERTEST_H
#define VESTAMO_MARKER_NESTING_TESTS_DRIVERTEST_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/refresh.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "tools/rescomp/tests/compileonce.h"

/* Sources of resources/marker compiled and open as the current resource file while the object
   lives, so that alerts show and take posted clicks and pictures draw; closed afterwards so
   the other tests run unattended. */
class MarkerResources {
 public:
  explicit MarkerResources(std::initializer_list<const char *> names = {"alerts.txt", "strings.txt", "nestjobs.txt",
                                                                        "nestversions.txt", "jobwin.txt"}) {
    const std::string folder = std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/";
    std::string text;
    for (const char *name : names) {
      std::ifstream in(folder + name);
      std::stringstream ss;
      ss << in.rdbuf();
      text += ss.str() + "\n";
    }
    std::vector<uint8_t> bytes;
    std::string error;
    /* Named inside the folder, so that pictures are found by their names beside it. */
    EXPECT_TRUE(rescomptest::compileResourceTextOnce(text, folder + "test.txt", bytes, error)) << error;
    path_ = ::testing::TempDir() + "markerres_" + std::to_string(getpid()) + "_" + std::to_string(++count_) + ".rsrc";
    EXPECT_TRUE(rescomp::saveResourceFile(path_, bytes));
    EXPECT_EQ(OpenResFilePath(path_.c_str(), &ref_), noErr);
  }
  ~MarkerResources() {
    if (ref_ != -1) CloseResFile(ref_);
    std::filesystem::remove(path_);
  }
  MarkerResources(const MarkerResources &) = delete;
  MarkerResources &operator=(const MarkerResources &) = delete;

 private:
  static inline int count_ = 0;
  std::string path_;
  short ref_ = -1;
};

/* The hooks installNestJobs sets, put back when the scope ends. */
struct KeepDriverHooks {
  MrkMenuHooks menus = gMrkMenuHooks;
  MrkCmdHooks cmds = gMrkCmdHooks;
  MrkAppHooks app = gMrkAppHooks;
  MrkJobServices jobs = gMrkJobServices;
  MrkWindowFrameHooks frame = gMrkWindowFrameHooks;
  MrkJobWindowHooks jobWindow = gMrkJobWindowHooks;
  MrkKeyHooks keys = gMrkKeyHooks;
  void (*forget)(MrkDoc **) = gForgetMarkerExtras;
  int (*discard)(MrkDoc **) = gConfirmDiscardVersionsHook;
  void (*retarget)(MrkDoc **, MrkDoc **) = gRetargetNestJobHook;
  ~KeepDriverHooks() {
    gMrkMenuHooks = menus;
    gMrkCmdHooks = cmds;
    gMrkAppHooks = app;
    gMrkJobServices = jobs;
    gMrkWindowFrameHooks = frame;
    gMrkJobWindowHooks = jobWindow;
    gMrkKeyHooks = keys;
    gForgetMarkerExtras = forget;
    gConfirmDiscardVersionsHook = discard;
    gRetargetNestJobHook = retarget;
  }
};

/* The shirt's garment (SHIRT.GAR in the folder) on the current marker, one of each of its four
   sizes; nil when it could not be added. */
inline MGarmentRec **addShirtInFourSizes(int16_t vol, int32_t dirID) {
  Str255 name;
  CopyCStringToPascal("SHIRT.GAR", name);
  MGarmentRec **g = addGarmentFile(name, vol, dirID, 0);
  if (!g) return nullptr;
  for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
  return refreshMarkerPieces() == 1 ? g : nullptr;
}

#endif
