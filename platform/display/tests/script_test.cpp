// Scripted input: each line becomes the events a person's action gives, fed only once the
// program has taken everything before it; waits hold the script on the program's condition;
// faulty lines are told with their number and skipped; the end of the script is the end of
// headless input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/backends.h"
#include "platform/display/headless.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"

namespace {

std::string writeScript(const std::string &text) {
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_script.txt";
  std::ofstream(path) << text;
  return path;
}

std::vector<EventRecord> drain() {
  std::vector<EventRecord> a;
  EventRecord e;
  for (int i = 0; i < 1000 && !tbNoMoreEvents(); i++)
    if (GetNextEvent(everyEvent, &e)) a.push_back(e);
  return a;
}

bool gbMet = false;
Boolean condition(const char *z) { return std::string(z) == "ready" && gbMet; }

TEST(EventScript, LinesBecomeEventsInOrder) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  headlessReset();
  displayRunScript(writeScript("# a comment\n\nclick 30 40 shift\nkey return cmd\ntext \"a1\"\n"
                               "key left\nclose\n").c_str());
  std::vector<EventRecord> a = drain();
  struct Want {
    EventKind what;
    uint32_t message;
    EventModifiers mods;
  } aWant[] = {
      {mouseDown, 0, shiftKey}, {mouseUp, 0, shiftKey}, {keyDown, 0x240D, cmdKey}, {keyUp, 0x240D, cmdKey},
      {keyDown, 0x0061, 0}, {keyUp, 0x0061, 0}, {keyDown, 0x1231, 0}, {keyUp, 0x1231, 0},
      {keyDown, 0x7B1C, 0}, {keyUp, 0x7B1C, 0}, {kHighLevelEvent, (uint32_t)kAECloseFrame, 0},
  };
  ASSERT_EQ(a.size(), sizeof aWant / sizeof aWant[0]);
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(a[i].what, aWant[i].what) << i;
    EXPECT_EQ(a[i].message, aWant[i].message) << i;
    EXPECT_EQ(a[i].modifiers, aWant[i].mods) << i;
  }
  EXPECT_EQ(a[0].where.h, 30);
  EXPECT_EQ(a[0].where.v, 40);
}

/* A text line is UTF-8, as typed text comes: letters beyond ASCII arrive in the program's (Mac)
   character set, with no key of their own; one the set lacks is left out. */
TEST(EventScript, TextBeyondAsciiArrivesInTheProgramsCharacterSet) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  headlessReset();
  displayRunScript(writeScript("text \"\xC3\x84r-\xC3\x9F\xC3\xA9\xD0\x96\xE2\x82\xAC\"\nclose\n").c_str());
  std::vector<uint32_t> got;
  for (const EventRecord &e : drain())
    if (e.what == keyDown) got.push_back(e.message);
  EXPECT_EQ(got, (std::vector<uint32_t>{0x7F80, 0x0F72, 0x1B2D, 0x7FA7, 0x7F8E, 0x7FDB}));
}

TEST(EventScript, ALineWaitsUntilTheProgramHasTakenThePreviousOnes) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  displayRunScript(writeScript("click 1 1\nclick 2 2\n").c_str());
  EventRecord e;
  ASSERT_TRUE(EventAvail(everyEvent, &e));   /* the first line is in */
  EventRecord peek;
  EXPECT_TRUE(EventAvail(everyEvent, &peek));
  EXPECT_EQ(peek.where.h, 1);                /* still the first: the queue was not empty */
  std::vector<EventRecord> a = drain();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[2].where.h, 2);
}

TEST(EventScript, AWaitHoldsTheScriptUntilItsConditionHolds) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  gbMet = false;
  displaySetScriptCondition(condition);
  displayRunScript(writeScript("wait ready\nclick 5 5\n").c_str());
  EventRecord e;
  for (int i = 0; i < 50; i++) EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  EXPECT_FALSE(tbNoMoreEvents()) << "input is not at its end while the script waits";
  gbMet = true;
  std::vector<EventRecord> a = drain();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].what, mouseDown);
  EXPECT_TRUE(tbNoMoreEvents());
  displaySetScriptCondition(nullptr);
}

TEST(EventScript, FaultyLinesAreToldWithTheirNumberAndSkipped) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  ::testing::internal::CaptureStderr();
  displayRunScript(writeScript("click 10\nkey nosuchkey\nhop 1 2\ntext abc\nclick 10 20 ctrl\n"
                               "click 7 8\n").c_str());
  std::vector<EventRecord> a = drain();
  std::string err = ::testing::internal::GetCapturedStderr();
  for (int line = 1; line <= 5; line++)
    EXPECT_NE(err.find("event script line " + std::to_string(line) + ":"), std::string::npos) << err;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].where.h, 7);
}

// A menu line queues its choice as the menu bar returns it, with one event each; a line
// without two positive numbers is a fault and queues nothing.
TEST(EventScript, AMenuLineQueuesTheChoiceAndAMenuEvent) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  while (displayNextMenuChoice()) {}
  ::testing::internal::CaptureStderr();
  displayRunScript(writeScript("menu 1002 1\nmenu 11\nmenu 0 3\nmenu 1006 x\nmenu 11 3\n").c_str());
  std::vector<EventRecord> a = drain();
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (int line = 2; line <= 4; line++)
    EXPECT_NE(err.find("event script line " + std::to_string(line) + ":"), std::string::npos) << err;
  ASSERT_EQ(a.size(), 2u);
  for (const EventRecord &e : a) {
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(e.message, (uint32_t)kMenuChoiceMsg);
  }
  EXPECT_EQ(displayNextMenuChoice(), (1002L << 16) | 1);
  EXPECT_EQ(displayNextMenuChoice(), (11L << 16) | 3);
  EXPECT_EQ(displayNextMenuChoice(), 0);
}

// A drop is told apart from the command line's open request by its message.
TEST(EventScript, ADropQueuesThePathAndADropEvent) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  char z[64];
  while (displayNextDroppedFile(z, sizeof z)) {}
  displayRunScript(writeScript("drop /tmp/a b.PAT\n").c_str());
  std::vector<EventRecord> a = drain();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].what, kHighLevelEvent);
  EXPECT_EQ(a[0].message, (uint32_t)kDropFilesMsg);
  EXPECT_EQ(displayDroppedFileCount(), 1);
  ASSERT_TRUE(displayNextDroppedFile(z, sizeof z));
  EXPECT_STREQ(z, "/tmp/a b.PAT");
  EXPECT_EQ(displayDroppedFileCount(), 0);
  const char *azLaunch[] = {"/tmp/c.GAR"};
  displayDropFiles(1, azLaunch);
  a = drain();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].message, (uint32_t)kAEOpenDocuments);
  while (displayNextDroppedFile(z, sizeof z)) {}
}

} // namespace

namespace {

struct RawSeen {
  short kind;
  Point where;
  short delta;
};
std::vector<RawSeen> gaRaw;
bool gbTakeSpaceClick = true;
Boolean recordRaw(short kind, Point where, short delta) {
  gaRaw.push_back(RawSeen{kind, where, delta});
  return kind == kRawSpaceClick ? gbTakeSpaceClick : 1;
}

TEST(EventScript, WheelMiddleButtonAndHeldSpaceBarReachTheRawInputProcedure) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  headlessReset();
  gaRaw.clear();
  SetRawInputProc(recordRaw);
  displayRunScript(writeScript("wheel 100 200 -2\nmiddle 30 40\nkeydown space\nclick 5 6\n"
                               "keyup space\nclick 7 8\nwheel 1 2\n").c_str());
  std::vector<EventRecord> a = drain();
  SetRawInputProc(nullptr);
  ASSERT_EQ(gaRaw.size(), 4u);
  EXPECT_EQ(gaRaw[0].kind, kRawWheel);
  EXPECT_EQ(gaRaw[0].where.h, 100);
  EXPECT_EQ(gaRaw[0].where.v, 200);
  EXPECT_EQ(gaRaw[0].delta, -2);
  EXPECT_EQ(gaRaw[1].kind, kRawMiddleDown);
  EXPECT_EQ(gaRaw[1].where.h, 30);
  EXPECT_EQ(gaRaw[2].kind, kRawSpaceDown);
  EXPECT_EQ(gaRaw[3].kind, kRawSpaceClick);
  EXPECT_EQ(gaRaw[3].where.h, 5);
  /* The space press and release pass as keys; the click taken leaves only its mouse-up; the
     click after the release is whole; "wheel 1 2" lacks its delta and is skipped. */
  std::vector<EventKind> kinds;
  for (const EventRecord &e : a) kinds.push_back(e.what);
  std::vector<EventKind> want = {keyDown, mouseUp, keyUp, mouseDown, mouseUp};
  EXPECT_EQ(kinds, want);
}

TEST(EventScript, APressHoldsTheButtonAndAMoveCarriesThePointerUntilTheRelease) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  headlessReset();
  struct Seen {
    bool bDown;
    short h, v;
  };
  std::vector<Seen> aSeen;
  displayRunScript(writeScript("press 10 20\nmove 40 50\nrelease 60 70\n").c_str());
  EventRecord e;
  for (int i = 0; i < 100 && !tbNoMoreEvents(); i++) {
    if (!GetNextEvent(everyEvent, &e)) continue;
    Point at = displayBackend()->xMouseLocation();
    aSeen.push_back(Seen{Button() != 0, at.h, at.v});
  }
  /* Each line is fed once the one before is taken, so each event sees the state it left. */
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_TRUE(aSeen[0].bDown);
  EXPECT_EQ(aSeen[0].h, 10);
  EXPECT_TRUE(aSeen[1].bDown);
  EXPECT_EQ(aSeen[1].h, 40);
  EXPECT_EQ(aSeen[1].v, 50);
  EXPECT_FALSE(aSeen[2].bDown);
  EXPECT_EQ(aSeen[2].h, 60);
}

TEST(EventScript, HeldKeysStayInTheKeyMapAndModifierKeysRideOnEveryEventUntilTheirKeyUp) {
  displayStart();
  if (std::string(displayBackendName()) != "headless") GTEST_SKIP();
  FlushEvents(everyEvent, 0);
  headlessReset();
  auto held = [](int code) {
    KeyMap map;
    GetKeys(map);
    return ((map[code / 8] >> (code % 8)) & 1) != 0;
  };
  struct Seen {
    EventKind what;
    EventModifiers mods;
    bool shiftKey, optionKey, cmdKey, sKey, tabKey, spaceKey;
  };
  std::vector<Seen> aSeen;
  displayRunScript(writeScript("keydown shift\nkeydown s\nkeydown tab\npress 10 20\nmove 30 40\n"
                               "release 30 40\nkeyup shift\nkeydown option\nkeydown cmd\n"
                               "keydown space\nclick 5 5\nkeyup option\nkeyup cmd\nkeyup s\n"
                               "keyup tab\nkeyup space\nclick 6 6\n")
                       .c_str());
  EventRecord e;
  for (int i = 0; i < 200 && !tbNoMoreEvents(); i++) {
    if (!GetNextEvent(everyEvent, &e)) continue;
    aSeen.push_back(Seen{e.what, e.modifiers, held(0x38), held(0x3A), held(0x37), held(1), held(0x30),
                         held(0x31)});
  }
  std::vector<Seen> mouse;
  for (const Seen &s : aSeen)
    if (s.what == mouseDown || s.what == mouseUp || s.what == osEvt) mouse.push_back(s);
  ASSERT_GE(mouse.size(), 5u);
  /* press, move, release with Shift, S and Tab held */
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(mouse[i].mods & shiftKey) << i;
    EXPECT_TRUE(mouse[i].shiftKey && mouse[i].sKey && mouse[i].tabKey) << i;
    EXPECT_FALSE(mouse[i].optionKey) << i;
  }
  /* the click with Option, Command and space held, Shift up */
  for (int i = 3; i < 5; i++) {
    EXPECT_FALSE(mouse[i].mods & shiftKey) << i;
    EXPECT_TRUE((mouse[i].mods & optionKey) && (mouse[i].mods & cmdKey)) << i;
    EXPECT_TRUE(mouse[i].optionKey && mouse[i].cmdKey && mouse[i].sKey) << i;
  }
  /* the last click with nothing held */
  const Seen &last = aSeen.back();
  EXPECT_EQ(last.what, mouseUp);
  EXPECT_EQ(last.mods & (shiftKey | optionKey | cmdKey), 0);
  EXPECT_FALSE(last.shiftKey || last.optionKey || last.cmdKey || last.sKey || last.tabKey || last.spaceKey);
}

} // namespace
