/*
 * bufdialog_test.cpp: the buffer dialog run as a user runs it (keys and clicks posted where the
 * dialog stands): Cancel after Apply, several selected pieces with fixed ones among them, and
 * the range list's refusals.
 */
#include "marker/app/prefs/bufdialog.h"

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/tests/bufpieces.h"
#include "marker/app/tests/prefstestutil.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/model/mgarment.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"
#include "services/util/program.h"
#include "platform/display/headless.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"

namespace {

using buftest::distancesOf;
using buftest::FakePat;
using buftest::ringWith;

using prefstest::readSource;

// Keys and clicks are queued before doBufferDialog is called, because the call does not return
// until the dialog ends; the queued events then drive it in the order posted. The pieces come from
// gSelection through selectionHook, so a test fills gSelection first and the fixture empties it
// afterwards. Results are read back from the garment's buffer definitions, the distances on the
// piece outlines and the alert log. The range and preview tests open the dialog themselves, fill
// the global gBufDlg by hand and call the routine under test directly.
std::vector<BufferSelection> gSelection;
// Returns the number written, not the number selected: a list longer than max is cut at max.
int32_t selectionHook(BufferSelection *out, int32_t max) {
  int32_t n = 0;
  for (const BufferSelection &s : gSelection)
    if (n < max) out[n++] = s;
  return n;
}

// The garment borrows the pattern handles of a, b and c as its pieces 0, 1 and 2; the FakePat
// members keep owning them.
class BufferDialog : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt") +
                         readSource("prefpages.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    g = newMGarment();
    ASSERT_NE(g, nullptr);
    (*g)->pieceCount = 3;
    for (int i = 0; i < 3; i++) (*g)->piecePats[i] = pats[i]->h;
    gBufferSelectionHook = selectionHook;
    alertLogClear();
    beeps = tbSoundBeepCount();
  }
  void TearDown() override {
    // Events a test posted but the dialog did not take would otherwise reach the next test's
    // dialog.
    FlushEvents(everyEvent, 0);
    // The borrowed handles are taken out before disposeMGarment, so the garment holds none of them
    // when it goes.
    for (int i = 0; i < 3; i++) (*g)->piecePats[i] = nullptr;
    disposeMGarment(g);
    gSelection.clear();
    UiTest::TearDown();
  }
  /* A click on an item of the dialog, posted where runDialogWithProc will place it. */
  static void postClick(short item) {
    // Has to come before the resource is read, since the top and left below must be those the
    // dialog opens with.
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kBufferDialogId);
    Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), kBufferDialogId);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
    // The rectangle is stored as big-endian shorts, top before left: bytes 1 and 44 give 300.
    const short top = (short)((p[0] << 8) | p[1]), left = (short)((p[2] << 8) | p[3]);
    Handle ditl = GetResource(FOUR_CC('D', 'I', 'T', 'L'), kBufferDialogId);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(*ditl);
    // Walks the item list from byte 2. An item is read as four shorts (top, left, bottom, right),
    // a byte passed over, a length byte at offset 9 and that many data bytes, so one with 4 data
    // bytes takes 14. The loop has no other end than finding the item, so its number must exist in
    // the list.
    size_t at = 2;
    for (int i = 1;; i++) {
      auto be = [&](size_t k) { return (short)((q[at + k] << 8) | q[at + k + 1]); };
      if (i == item) {
        // Item rectangles are relative to the dialog, so its corner is added: a dialog top of 100
        // and an item from 20 to 40 give a click at 130.
        Point c = uitest::pt(top + (be(0) + be(4)) / 2, left + (be(2) + be(6)) / 2);
        uitest::postDown(c);
        uitest::postUp(c);
        return;
      }
      at += 10 + q[at + 9];
    }
  }
  std::vector<short> errors() const {
    std::vector<short> e;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r) && r.kind == kAlertLogError) e.push_back(r.entry);
    }
    return e;
  }
  std::vector<double> sides(int i) const {
    uint32_t f;
    double l, r, b, t;
    getPieceBuffer(g, i, &f, &l, &r, &b, &t);
    return {l, r, b, t};
  }

  FakePat a{ringWith({0, 0, 0, 0})}, b{ringWith({0, 0, 0})}, c{ringWith({0, 0, 0, 0, 0})};
  FakePat *pats[3] = {&a, &b, &c};
  MGarmentRec **g = nullptr;
  long beeps = 0;
};

TEST_F(BufferDialog, CancelAfterApplyPutsBackTheSavedDefinition) {
  // Sets the definition alone; the outline's edges still carry 0, which is why the last distances
  // expected are 0 and not 5.
  setPieceBuffer(g, 0, kBufBitSides, 5, 5, 5, 5);
  gSelection = {{g, 0, 0}};
  /* Apply with the four sides shown, then Cancel. */
  postClick(kBufItemOneDistance);
  postClick(3);
  uitest::postKey(0x1B, 0x35);
  EXPECT_EQ(doBufferDialog(), 0);
  uint32_t f;
  double l, r, bo, t;
  getPieceBuffer(g, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ(f, static_cast<uint32_t>(kBufBitSides));
  EXPECT_EQ(sides(0), (std::vector<double>(4, 5)));
  EXPECT_EQ(distancesOf((*a.h)->outline), (std::vector<double>(4, 0)));
  EXPECT_TRUE(errors().empty());
}

TEST_F(BufferDialog, OkHandsTheDefinitionOnAndSkipsFixedPieces) {
  /* The first selected piece is fixed: the second is edited, the third follows it. */
  (*g)->pieceByte3[0] = 1;
  // Piece 1 gets both the definition and the matching edge distances, so confirming without an
  // edit has something to hand on to piece 2.
  setPieceBuffer(g, 1, kBufBitOneDistance, 5, 0, 0, 0);
  setEdgeBuffers((*b.h)->outline, 5, 0, 0);
  gSelection = {{g, 0, 0}, {g, 1, 1}, {g, 2, 1}};
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(doBufferDialog(), 1);
  EXPECT_EQ((*g)->pieceFlags[0], 0u);
  EXPECT_EQ(sides(0), (std::vector<double>(4, 0)));
  EXPECT_EQ((*g)->pieceFlags[2] & kBufKindMask, static_cast<uint32_t>(kBufBitOneDistance));
  EXPECT_EQ(sides(2)[0], 5);
  EXPECT_EQ(distancesOf((*c.h)->outline), (std::vector<double>(5, 5)));
  EXPECT_EQ(errors(), (std::vector<short>{kErrBufferSkipped}));

  /* Every selected piece fixed: none can take a buffer. */
  alertLogClear();
  (*g)->pieceByte3[1] = (*g)->pieceByte3[2] = 1;
  // No key is posted for this call, so its 0 has to come without any input.
  EXPECT_EQ(doBufferDialog(), 0);
  EXPECT_EQ(errors(), (std::vector<short>{kErrNoBufferPiece}));
}

TEST_F(BufferDialog, NewRangesMustBeWholeDistinctAndFree) {
  DialogPtr d = GetNewDialog(kBufferDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(d, nullptr);
  gBufDlg.rowCount = 1;
  gBufDlg.rows[0] = BufferRow{3, 6, 5};
  gBufDlg.list = nullptr;
  // The ranges are tried against the row 3 to 6. 2 to 4 runs into it, while 6 to 8 merely shares
  // its end and is accepted once the distance is not 0. 9 to 2 is accepted although its start is
  // the larger number.
  struct Case {
    const char *from, *to, *dist;
    bool ok;
  } cases[] = {{"3", "3", "1", false}, {"2", "4", "1", false}, {"6", "8", "0", false},
               {"x", "8", "1", false}, {"6", "8", "1", true},  {"9", "2", "1", true}};
  for (const Case &k : cases) {
    Str255 t;
    cStrToPStr(k.from, t);
    SetDialogItemText(d, 25, t);
    cStrToPStr(k.to, t);
    SetDialogItemText(d, 26, t);
    cStrToPStr(k.dist, t);
    SetDialogItemText(d, 27, t);
    // Accepted rows stay for the cases after them, so the count is compared with the one just
    // before the call and not with a fixed number.
    const int32_t before = gBufDlg.rowCount;
    EXPECT_EQ(addBufferRange(d), k.ok ? 1 : 0) << k.from << "-" << k.to;
    EXPECT_EQ(gBufDlg.rowCount, before + (k.ok ? 1 : 0));
  }
  EXPECT_EQ(gBufDlg.rows[1].distance, 5);  /* 1 cm in model units */
  EXPECT_EQ(GetDialogItemValue(d, kBufItemRanges), 1);
  DisposeDialog(d);
}

TEST_F(BufferDialog, ThePreviewDrawsTheBufferedOutlineInItsItem) {
  DialogPtr d = GetNewDialog(kBufferDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(d, nullptr);
  const ProgramKind savedProgram = gProgram;
  gProgram = kProgramMarker;  /* the drawing scale is the marker's */
  gBufDlg.garment = g;
  gBufDlg.piece = 0;
  gBufDlg.work = buftest::ringOf(buftest::Poly{{0, 0}, {100, 0}, {100, 40}, {0, 40}});
  // Ten units on each side turn the 100 by 40 ring into one from (-10, -10) to (110, 50).
  setPieceBuffer(g, 0, kBufBitSides, 10, 10, 10, 10);
  ASSERT_EQ(rebuildBufferPreview(), 1);
  ASSERT_NE(gBufDlg.preview, nullptr);
  GWorldPtr world = nullptr;
  Rect r = {0, 0, 320, 720};
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), 0);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  ShowWindow(d);
  SetPortWindowPort(d);
  Rect port;
  GetWindowPortBounds(d, &port);
  // Both ports are blanked first, so whatever is not white afterwards was drawn by the preview.
  EraseRect(&port);
  /* The dialog manager draws items with whatever port is current: the preview draws into its
     dialog all the same, and nothing into that other port. */
  SetGWorld((CGrafPtr)world, nullptr);
  EraseRect(&r);
  drawBufferPreview(d, 6);
  PixMapHandle pm = GetGWorldPixMap(world);
  const unsigned char *other = reinterpret_cast<const unsigned char *>(GetPixBaseAddr(pm));
  int otherInk = 0;
  for (int v = 0; v < 320; v++)
    for (int h = 0; h < 720; h++)
      otherInk += (((const uint32_t *)(other + (long)v * GetPixRowBytes(pm)))[h] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(otherInk, 0);
  const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(d));
  // Port coordinates become bitmap ones by taking off the bounds' corner. rowBytes is masked
  // because its high bits are flags, and the top byte of a pixel is left out of the comparison
  // with white.
  auto ink = [&](int h, int v) {
    const uint8_t *row = (const uint8_t *)bm->baseAddr + (size_t)(bm->rowBytes & rowBytesMask) * (v - bm->bounds.top);
    return (((const uint32_t *)row)[h - bm->bounds.left] & 0xFFFFFF) != 0xFFFFFF;
  };
  /* Item 6 spans (400, 20) to (700, 300): the ring of 120 by 60 units is drawn at 0.8 of the
     smaller ratio, centred there. */
  const double scale = 0.8 * std::min(300.0 / 120, 280.0 / 60);
  // The ratios are 300 / 120 = 2.5 and 280 / 60 = 4.67, so the scale is 2 and the corner (110, 50)
  // lands at (670, 220).
  const double cx = 550, cy = 160;
  for (const DPoint &p : buftest::ptsOf(gBufDlg.preview)) {
    const int h = (int)std::lround(cx + (p.x - 50) * scale), v = (int)std::lround(cy + (p.y - 20) * scale);
    // One pixel either way is allowed for rounding in the line drawing.
    bool near = false;
    for (int dv = -1; dv <= 1; dv++)
      for (int dh = -1; dh <= 1; dh++) near = near || ink(h + dh, v + dv);
    EXPECT_TRUE(near) << p.x << "," << p.y << " at " << h << "," << v;
  }
  /* Nothing beyond the buffered outline: a band 4 pixels outside it stays blank. */
  const int left = (int)std::lround(cx - 60 * scale), right = (int)std::lround(cx + 60 * scale);
  for (int v = 30; v < 290; v += 7) {
    EXPECT_FALSE(ink(left - 4, v)) << v;
    EXPECT_FALSE(ink(right + 4, v)) << v;
  }
  // The offscreen world is still the current port here, so the saved port is put back before the
  // world is disposed.
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  // gBufDlg outlives the test, so its rings are freed and the pointers cleared.
  disposeBound(gBufDlg.preview);
  gBufDlg.preview = nullptr;
  disposeBound(gBufDlg.work);
  gBufDlg.work = nullptr;
  gProgram = savedProgram;
  DisposeDialog(d);
}

}  // namespace
