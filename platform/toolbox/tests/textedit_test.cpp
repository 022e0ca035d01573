// Text-edit records and the scrap: typing and editing keys, wrapping of multi-line records and
// the sideways slide of single-line ones, clicks with extend, the caret, and copy and paste
// through the scrap and the system clipboard.
#include "platform/toolbox/textedit.h"

#include <string>

#include "platform/display/display.h"
#include "platform/toolbox/backend.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tests/pixels.h"

namespace {

std::string textOf(TEHandle te) {
  Handle h = TEGetText(te);
  return h ? std::string(*h, static_cast<size_t>(TEGetTextLength(te))) : std::string();
}

void type(TEHandle te, const std::string &keys) {
  for (char c : keys) TEKey(static_cast<unsigned char>(c), te);
}

struct Record {
  explicit Record(Rect dest, Rect view) : world(32, Rect{0, 0, 200, 300}) {
    te = TENew(&dest, &view);
  }
  ~Record() { TEDispose(te); }
  tbtest::World world;
  TEHandle te = nullptr;
};

TEST(TextEdit, KeysEditTheTextAtTheSelection) {
  Record r(Rect{10, 10, 100, 290}, Rect{10, 10, 100, 290});
  TEHandle te = r.te;
  TESetText("Front panel", 11, te);
  TESetSelect(0, 5, te);
  type(te, "Back");
  EXPECT_EQ(textOf(te), "Back panel");
  long a, b;
  TEGetSelect(&a, &b, te);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  struct Case {
    const char *zKeys;
    const char *zWant;
    long caret;
  } aCase[] = {
      {"\x08", "Bac panel", 3},          /* Backspace before the caret */
      {"\x1D\x1D\x7F", "Bac pnel", 5},   /* right twice, Delete forward */
      {"\x1C\x1C\x1C\x1C\x1C\x1C\x1C\x08", "Bac pnel", 0}, /* stops at the start */
      {"\r", "\rBac pnel", 1},           /* Return: a new line */
      {"\x01", "\rBac pnel", 1},         /* other control characters are not text */
  };
  for (const Case &c : aCase) {
    type(te, c.zKeys);
    EXPECT_EQ(textOf(te), c.zWant);
    TEGetSelect(&a, &b, te);
    EXPECT_EQ(a, c.caret) << c.zWant;
    EXPECT_EQ(b, c.caret);
  }
  EXPECT_EQ(TECountLines(te), 2);
  TESetSelect(-5, 900, te);  /* clamped */
  TEGetSelect(&a, &b, te);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 9);
}

TEST(TextEdit, MultiLineWrapsAtSpacesAndSingleLineSlides) {
  Record r(Rect{10, 10, 100, 110}, Rect{10, 10, 100, 110});
  const std::string text = "Seam allowance added to every edge of the sleeve";
  TESetText(text.data(), static_cast<long>(text.size()), r.te);
  EXPECT_GT(TECountLines(r.te), 2);
  EXPECT_GT(TEGetLineHeight(r.te), 10);
  /* Each line after the first starts at the left edge with a word. */
  short iSleeve = static_cast<short>(text.find("sleeve"));
  Point p = TEGetPoint(iSleeve, r.te);
  EXPECT_LE(p.h, 110);
  EXPECT_EQ(TEGetOffset(Point{static_cast<short>(p.v - 2), static_cast<short>(p.h + 1)}, r.te), iSleeve);

  TESetSingleLine(r.te, 1);
  EXPECT_EQ(TECountLines(r.te), 1);
  TESetText(text.data(), static_cast<long>(text.size()), r.te);
  Rect dest;
  TEGetDestRect(r.te, &dest);
  EXPECT_LT(dest.left, 10);  /* slid left so the caret at the end shows */
  Point caret = TEGetPoint(static_cast<short>(text.size()), r.te);
  EXPECT_LT(caret.h, 110);
  EXPECT_GE(caret.h, 10);
  TEKey('\r', r.te);
  EXPECT_EQ(textOf(r.te), text);  /* Return is not text in a single line */
}

// One style covers the whole text and is read back as set; the point of a Return is where
// its line's text ends, and the point after the last character is that character's point
// plus its width, in the record's style.
TEST(TextEdit, StyleIsReadBackAndLineEndsAreWhereTheTextEnds) {
  Record r(Rect{10, 10, 190, 290}, Rect{10, 10, 190, 290});
  TextStyle big = {times, bold, 24, {0, 0, 0}};
  TESetStyle(doFont | doFace | doSize, &big, 1, r.te);
  TESetText("AB\rWWWW\rC", 9, r.te);
  TextStyle got = {};
  TEGetStyle(&got, r.te);
  EXPECT_EQ(got.tsFont, times);
  EXPECT_EQ(got.tsFace, bold);
  EXPECT_EQ(got.tsSize, 24);
  TextFont(times);
  TextFace(bold);
  TextSize(24);
  EXPECT_EQ(TEGetPoint(2, r.te).h, 10 + TextWidth("AB", 0, 2));
  EXPECT_EQ(TEGetPoint(7, r.te).h, 10 + TextWidth("WWWW", 0, 4));
  EXPECT_EQ(TEGetPoint(8, r.te).h + CharWidth('C'), TEGetPoint(9, r.te).h);
  EXPECT_EQ(TECountLines(r.te), 3);
  TEKey('\r', r.te);
  EXPECT_EQ(TECountLines(r.te), 4) << "a Return at the end opens an empty line";
  TextStyle none = {};
  TEGetStyle(&none, nullptr);
  EXPECT_EQ(none.tsSize, 12) << "no record: the default style";
}

TEST(TextEdit, ClickPlacesTheCaretAndExtendSelects) {
  Record r(Rect{10, 10, 100, 290}, Rect{10, 10, 100, 290});
  TESetText("Front panel", 11, r.te);
  TEActivate(r.te);
  Point at6 = TEGetPoint(6, r.te);
  at6.v = static_cast<short>(at6.v - 3);
  TEClick(at6, 0, r.te);  /* headless: nothing more can come, so the press ends at once */
  long a, b;
  TEGetSelect(&a, &b, r.te);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 6);
  Point at2 = TEGetPoint(2, r.te);
  at2.v = static_cast<short>(at2.v - 3);
  TEClick(at2, 1, r.te);
  TEGetSelect(&a, &b, r.te);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 6);
  /* The selection of an active record is drawn inverted. */
  Point mid = TEGetPoint(4, r.te);
  EXPECT_TRUE(r.world.ink(mid.h, mid.v - 4));
}

// A record that is not active draws nothing until it is asked to: its text, selection, style
// and rectangles change without a pixel of its port (a document's entry field is made in
// whatever port is current, a temporary record copies text to the scrap over the current port).
// Activated it shows its text and selection, and deactivated it takes the highlight away.
TEST(TextEdit, AnInactiveRecordDrawsOnlyWhenUpdated) {
  Record r(Rect{10, 10, 100, 290}, Rect{10, 10, 100, 290});
  Rect all = Rect{0, 0, 200, 300};
  PaintRect(&all);
  const std::vector<uint32_t> painted = r.world.snapshot();
  TESetSingleLine(r.te, 1);
  TESetText("Front panel", 11, r.te);
  TESetSelect(0, 32767, r.te);
  TextStyle ts = {systemFont, normal, 16, {0, 0, 0}};
  TESetStyle(doFont | doSize, &ts, 1, r.te);
  Rect moved = Rect{20, 20, 90, 280};
  TESetDestRect(r.te, &moved);
  TESetViewRect(r.te, &moved);
  EXPECT_EQ(r.world.snapshot(), painted) << "nothing drawn while inactive";
  TEActivate(r.te);
  const std::vector<uint32_t> active = r.world.snapshot();
  EXPECT_NE(active, painted) << "activated: text and selection shown";
  TEDeactivate(r.te);
  EXPECT_NE(r.world.snapshot(), active) << "deactivated: the highlight goes";
  TEUpdate(&moved, r.te);
  EXPECT_FALSE(r.world.ink(moved.left + 1, moved.bottom - 2)) << "an update draws it, erased";
}

TEST(TextEdit, CopyAndPasteGoThroughTheScrapAndTheSystemClipboard) {
  displayStart();  /* the system clipboard is the backend's */
  Record r(Rect{10, 10, 100, 290}, Rect{10, 10, 100, 290});
  TESetText("Collar\rCuff", 11, r.te);
  TESetSelect(0, 11, r.te);
  TECopy(r.te);
  Handle h = NewHandle(0);
  long offset;
  EXPECT_EQ(GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset), 11);
  EXPECT_EQ(std::string(*h, 11), "Collar\rCuff");
  char sys[32];
  size_t n = displayBackend()->xGetClipboardText(sys, sizeof sys);
  EXPECT_EQ(std::string(sys, n), "Collar\nCuff");  /* the system's line ends */

  /* Another program puts text on the system clipboard: the next paste takes it. */
  displayBackend()->xPutClipboardText("Yoke\nHem", 8);
  TESetSelect(0, 0, r.te);
  TEPaste(r.te);
  EXPECT_EQ(textOf(r.te), "Yoke\rHemCollar\rCuff");
  TESetSelect(0, 8, r.te);
  TECut(r.te);
  EXPECT_EQ(textOf(r.te), "Collar\rCuff");
  EXPECT_EQ(GetScrap(nullptr, FOUR_CC('T', 'E', 'X', 'T'), &offset), 8);
  DisposeHandle(h);
}

TEST(Scrap, KeepsItemsOfSeveralTypesUntilZeroed) {
  short count = InfoScrap()->scrapCount;
  ZeroScrap();
  EXPECT_NE(InfoScrap()->scrapCount, count);
  const char kPict[] = "\x00\x0A\x00\x00";
  EXPECT_EQ(PutScrap(4, FOUR_CC('P', 'I', 'C', 'T'), kPict), noErr);
  EXPECT_EQ(PutScrap(3, FOUR_CC('D', 'A', 'V', 'U'), "abc"), noErr);
  long offset;
  Handle h = NewHandle(0);
  EXPECT_EQ(GetScrap(h, FOUR_CC('P', 'I', 'C', 'T'), &offset), 4);
  EXPECT_EQ(GetScrap(h, FOUR_CC('D', 'A', 'V', 'U'), &offset), 3);
  EXPECT_EQ(std::string(*h, 3), "abc");
  EXPECT_EQ(InfoScrap()->scrapSize, 7);
  EXPECT_EQ(PutScrap(-1, FOUR_CC('D', 'A', 'V', 'U'), "abc"), paramErr);
  EXPECT_EQ(PutScrap(5, FOUR_CC('D', 'A', 'V', 'U'), nullptr), paramErr);
  ZeroScrap();
  EXPECT_EQ(GetScrap(h, FOUR_CC('P', 'I', 'C', 'T'), &offset), noTypeErr);
  DisposeHandle(h);
}

} // namespace
