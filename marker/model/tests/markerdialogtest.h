/*
 * markerdialogtest.h: the fixture of the marker model's dialog tests: marker's own resources
 * compiled from their sources, the headless display, the marker's units for the length texts,
 * a current marker of the given fabric and length, and input posted where a dialog's items will
 * stand.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_MARKERDIALOGTEST_H
#define VESTAMO_MARKER_MODEL_TESTS_MARKERDIALOGTEST_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "marker/model/guidedialog.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/sound.h"
#include "placedfixture.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogrunner.h"
#include "services/util/numbertext.h"

class MarkerDialogTest : public uitest::UiTest {
 protected:
  static std::string markerSource(const char *zName) {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void SetUp() override {
    port_ = tbCurrentPort();
    UiTest::SetUp();
    static const std::string source =
        markerSource("guidelines.txt") + markerSource("strings.txt") + markerSource("alerts.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    keepUnits_ = gCurDocUnits;
    gCurDocUnits = currentMarkerUnits;
    beeps_ = tbSoundBeepCount();
    m_ = new MarkerFixture();
  }
  void TearDown() override {
    delete m_;
    gCurDocUnits = keepUnits_;
    FlushEvents(everyEvent, 0);
    UiTest::TearDown();
    /* The other tests of the model run without a port, as the model itself does. */
    SetPort(port_);
  }
  long beeps() const { return tbSoundBeepCount() - beeps_; }
  MrkDoc **doc() { return m_->doc; }
  void setMarker(MrkDRect fabric, double length) {
    (*(*doc())->options)->fabricRect = fabric;
    (*(*doc())->options)->markerLength = length;
  }

  /* The centre of the item (or a point dh pixels inside its right side) in global pixels, where
     the dialog will stand when it is run: made once here to learn it. Input posted before is
     kept. */
  static Point itemPoint(short dialogId, short item, short dh = -1) {
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), dialogId);
    DialogPtr d = GetNewDialog(dialogId, nullptr, kWindowInFront);
    EXPECT_NE(d, nullptr);
    short type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    Point p = {(short)((box.top + box.bottom) / 2),
               (short)(dh < 0 ? (box.left + box.right) / 2 : box.right - dh)};
    LocalToGlobalWindow(d, &p);
    DisposeDialog(d);
    return p;
  }
  static void click(short dialogId, short item) {
    const Point p = itemPoint(dialogId, item);
    uitest::postDown(p);
    uitest::postUp(p);
  }
  /* Replaces an edit text's contents: the caret at its end, everything before it deleted. */
  static void retype(short dialogId, short item, const std::string &text) {
    const Point p = itemPoint(dialogId, item, 3);
    uitest::postDown(p);
    uitest::postUp(p);
    for (int i = 0; i < 24; i++) uitest::postKey(8, 0x33);
    for (char c : text) uitest::postKey((unsigned char)c, 0x7F);
  }

  uint8_t (*keepUnits_)(void) = nullptr;
  long beeps_ = 0;
  GrafPtr port_ = nullptr;
  MarkerFixture *m_ = nullptr;
};

#endif
