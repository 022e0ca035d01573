// The marker's steps of the shared shell: quitting asks the nesting driver before anything
// closes; the fatal quit always ends; the start-up memory check; failed allocations reported
// once per idle turn; the automatic save by interval, changed flag and the nesting driver's
// hold; and the open requests: only marker files, quoted paths, in the order given.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "marker/app/mrkapp.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkevents.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkstartup.h"
#include "marker/model/mrkdoc.h"
#include "platform/display/display.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "shell/app/aehandlers.h"
#include "shell/app/apphooks.h"
#include "shell/app/eventloop.h"
#include "shell/app/startup.h"

namespace {

int gnClosed = 0, gnNestAsked = 0, gnAutosaved = 0, gnUntitled = 0;
// What the replaced hooks answer: 1 lets the quit go on, 0 refuses or cancels it; gQueued says
// whether a nesting job waits.
int gCloseAnswer = 1, gNestAnswer = 1, gQueued = 0;
MrkDoc **gFront = nullptr;

int countClose(WindowPtr) {
  gnClosed++;
  return gCloseAnswer;
}
int countNest(int mayStop) {
  EXPECT_EQ(mayStop, 1);
  gnNestAsked++;
  return gNestAnswer;
}
MrkDoc **frontDoc(WindowPtr) { return gFront; }
// Only counts. It leaves the document's dirty flag set, so a second save can be held back by
// nothing but the interval.
int countAutosave(MrkDoc **) {
  gnAutosaved++;
  return 1;
}
int queued(MrkDoc **) { return gQueued; }
void countUntitled(void) { gnUntitled++; }

/* The error list entries shown since the log was cleared. */
std::vector<short> errorsShown() {
  // Keeps only entries of the error kind, in the order they were logged. Comparing the whole list
  // also proves that nothing was reported twice.
  std::vector<short> a;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r) && r.kind == kAlertLogError) a.push_back(r.entry);
  }
  return a;
}

// Runs the real shell code with the marker's hooks installed and the outward ones replaced by
// counters. Both hook tables are kept and put back, so no other case sees the replacements.
class MarkerShell : public ::testing::Test {
 protected:
  void SetUp() override {
    gProgram = kProgramMarker;
    // Saved before installMarkerApp, which changes the tables.
    savedApp = gAppHooks;
    savedMrk = gMrkAppHooks;
    installMarkerApp();
    // Replaced after the install, which would otherwise overwrite the counters.
    gMrkAppHooks.closeAllMrkWindows = countClose;
    gMrkAppHooks.confirmQuitNesting = countNest;
    gMrkAppHooks.newUntitledMrkWindow = countUntitled;
    gnClosed = gnNestAsked = gnAutosaved = gnUntitled = 0;
    gCloseAnswer = gNestAnswer = 1;
    gQueued = 0;
    gQuitting = 0;
    alertLogClear();
    mrkOpenLogClear();
  }
  void TearDown() override {
    gAppHooks = savedApp;
    gMrkAppHooks = savedMrk;
    gQuitting = 0;
    gMemFailed = 0;
    gAutoSaveSeconds = kMrkFactoryAutoSaveSeconds;
    gProgram = kProgramDesign;
    tbMemSetFreeMem(-1);
  }
  AppHooks savedApp;
  MrkAppHooks savedMrk;
};

// Three quits in a row: refused by the nesting driver, cancelled at a save question, and allowed.
// gQuitting must stay 0 after the first two, so that the event loop goes on.
TEST_F(MarkerShell, QuitAsksTheNestingDriverBeforeClosingAnything) {
  gNestAnswer = 0;
  EXPECT_EQ(doQuit(), 0);
  EXPECT_EQ(gnNestAsked, 1);
  EXPECT_EQ(gnClosed, 0) << "a refusal closes nothing";
  EXPECT_EQ(gQuitting, 0);
  /* Allowed, then a save question cancelled: the program goes on. */
  gNestAnswer = 1;
  gCloseAnswer = 0;
  EXPECT_EQ(doQuit(), 0);
  EXPECT_EQ(gnClosed, 1);
  EXPECT_EQ(gQuitting, 0);
  gCloseAnswer = 1;
  EXPECT_EQ(doQuit(), 1);
  EXPECT_EQ(gQuitting, 1);
}

TEST_F(MarkerShell, TheFatalQuitEndsEvenWhenASaveQuestionIsCancelled) {
  gCloseAnswer = 0;
  // The call runs in a child process, which must end with status 1; the test program itself lives
  // on.
  EXPECT_EXIT(fatalQuit(), ::testing::ExitedWithCode(1), "");
}

TEST_F(MarkerShell, StartingNeeds200KiBFree) {
  // 200 * 1024 is 204800: one byte less is refused, and exactly that amount is enough.
  tbMemSetFreeMem(200 * 1024 - 1);
  EXPECT_EQ(enoughMemoryToStart(), 0);
  EXPECT_EQ(errorsShown(), std::vector<short>{kMrkErrNoMemory});
  // The alert and exit happen in the child process, so this process's log is unchanged.
  EXPECT_EXIT(checkMemory(), ::testing::ExitedWithCode(1), "");
  tbMemSetFreeMem(200 * 1024);
  // Set beforehand to show that a successful check clears it, so the first idle turn does not
  // report an old failure.
  gMemFailed = 1;
  EXPECT_EQ(enoughMemoryToStart(), 1);
  EXPECT_EQ(gMemFailed, 0);
}

TEST_F(MarkerShell, FailedAllocationsBetweenNullEventsGiveOneAlert) {
  allocFailed(nullptr);
  allocFailed(nullptr);
  ASSERT_EQ(gMemFailed, 1);
  // The first idle turn reports and clears the flag, the second finds nothing, so two failures
  // give one entry.
  doIdle();
  doIdle();
  EXPECT_EQ(errorsShown(), std::vector<short>{kMrkErrMemFailed});
  EXPECT_EQ(gMemFailed, 0);
}

TEST_F(MarkerShell, TheFrontMarkerIsSavedAtTheFirstNullEventPastTheInterval) {
  MrkDoc **doc = newMarkerDoc();
  ASSERT_NE(doc, nullptr);
  // The front-marker hook hands this document to the idle code, whatever window it is asked about.
  gFront = doc;
  gMrkAppHooks.frontMarker = frontDoc;
  gMrkAppHooks.autosaveMarker = countAutosave;
  gMrkAppHooks.findQueuedNestJob = queued;
  MrkStateRec **state = (*(*doc)->patDoc)->state;
  (*state)->flags |= kMrkStateDirty;
  tbAdvanceTestClock(0);
  gAutoSaveSeconds = 600;
  doIdle();  /* the marker is first seen: its interval starts now */
  // Reaching the interval is not enough: at 600 seconds nothing is saved, at 601 the save comes.
  tbAdvanceTestClock(600);
  doIdle();
  EXPECT_EQ(gnAutosaved, 0) << "not more than the interval yet";
  tbAdvanceTestClock(1);
  doIdle();
  EXPECT_EQ(gnAutosaved, 1);
  doIdle();
  EXPECT_EQ(gnAutosaved, 1) << "the next one waits a whole interval";

  // Each row but the last has one reason against saving; the last has none and shows that the
  // others were not held back by the setup.
  struct Case {
    const char *what;
    int32_t interval;
    uint8_t busy, dirty;
    int queued, nWant;
  } aCase[] = {
      {"no interval", 0, 0, 1, 0, 0},          {"a negative interval", -1, 0, 1, 0, 0},
      {"busy with a nesting job", 600, 1, 1, 0, 0}, {"a job waits for it", 600, 0, 1, 1, 0},
      {"unchanged", 600, 0, 0, 0, 0},          {"changed and free", 600, 0, 1, 0, 1},
  };
  for (const Case &c : aCase) {
    gnAutosaved = 0;
    gAutoSaveSeconds = c.interval;
    (*doc)->busy = c.busy;
    gQueued = c.queued;
    if (c.dirty) (*state)->flags |= kMrkStateDirty;
    else (*state)->flags &= (uint8_t)~kMrkStateDirty;
    // Far beyond the 600 seconds, so elapsed time is never what prevents a save in these rows.
    tbAdvanceTestClock(5000);
    doIdle();
    EXPECT_EQ(gnAutosaved, c.nWant) << c.what;
  }
  (*doc)->busy = 0;
  // Cleared before the disposal, so the hook cannot return a document that is gone.
  gFront = nullptr;
  disposeMarkerDoc(doc);
}

/* A folder of the test's own with a blank in its name, and files in it. */
struct Folder {
  std::string root;
  Folder() {
    root = ::testing::TempDir() + "marker shell " + std::to_string(getpid());
    mkdir(root.c_str(), 0755);
  }
  // The single quotes keep the path in one piece for the shell, as the folder's name contains
  // blanks.
  ~Folder() { std::system(("rm -rf '" + root + "'").c_str()); }
  std::string file(const std::string &name) const {
    std::string path = root + "/" + name;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when its path is returned.
    std::ofstream(path) << "x";
    return path;
  }
};

// Turns the Pascal name into a C++ string. An index without an entry gives "(none)", so the
// comparison fails readably instead of following a null pointer.
std::string loggedName(long i) {
  const FileInfo *info = mrkOpenLogAt(i);
  return info ? std::string((const char *)info->name + 1, info->name[0]) : "(none)";
}

TEST_F(MarkerShell, OnlyMarkerFilesOpenAndAQuotedPathLosesItsQuotes) {
  Folder folder;
  std::string mrk = folder.file("a.mrk"), pat = folder.file("b.PAT");
  std::string missing = folder.root + "/gone.MRK";
  openDocByPath(("\"" + mrk + "\"").c_str());
  openDocByPath(pat.c_str());
  openDocByPath(missing.c_str());  /* its name is a marker's: the file commands report it */
  // The quoted marker and the missing one are logged, the pattern file is not. The ending counts
  // in either case, .mrk as well as .MRK.
  ASSERT_EQ(mrkOpenLogCount(), 2);
  EXPECT_EQ(loggedName(0), "a.mrk");
  EXPECT_EQ(loggedName(1), "gone.MRK");
  int16_t vRef = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(folder.root.c_str(), &vRef, &dirID), noErr);
  EXPECT_EQ(mrkOpenLogAt(0)->dirID, dirID);
  // The lookup uses the bare path although the file was opened with quotes, so the quotes must be
  // gone from what was remembered.
  EXPECT_TRUE(wasOpenedByPath(mrk.c_str()));

  /* What an open command from a later start may do: open, pass over, or be refused aloud. */
  struct Case {
    std::string path;
    int openable, ignored;
  } aCase[] = {
      {"\"" + mrk + "\"", 1, 0}, {mrk, 1, 0}, {pat, 0, 1}, {missing, 0, 0},
      {folder.root, 0, 0}, {"/" + std::string(300, 'x') + ".MRK", 0, 0}, {"", 0, 0},
  };
  for (const Case &c : aCase) {
    EXPECT_EQ(isOpenablePath(c.path.c_str()), c.openable) << c.path;
    // Only paths that cannot be opened are put to ignoresPath. The pattern file is passed over
    // quietly; a missing file, a folder, a name longer than a Pascal string's 255 characters and
    // an empty path are not.
    if (!c.openable) {
      EXPECT_EQ(gAppHooks.ignoresPath(c.path.c_str()), c.ignored) << c.path;
    }
  }
}

TEST_F(MarkerShell, AnOpenDocumentsRequestOpensItsMarkersInOrder) {
  Folder folder;
  std::string a = folder.file("one.MRK"), b = folder.file("two.PAT"), c = folder.file("three.MRK"),
              d = folder.file("four.Mrk");
  displayStart();  /* the files of the request come from the display's drop queue */
  installAEHandlers();
  const char *az[] = {a.c_str(), b.c_str(), c.c_str(), d.c_str()};
  // Empties the queue so that the event fetched below is the one from the drop.
  FlushEvents(everyEvent, 0);
  displayDropFiles(4, az);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
  // Four files arrive in one request and three are logged: the pattern file is skipped without
  // stopping those after it.
  ASSERT_EQ(mrkOpenLogCount(), 3);
  EXPECT_EQ(loggedName(0), "one.MRK");
  EXPECT_EQ(loggedName(1), "three.MRK");
  EXPECT_EQ(loggedName(2), "four.Mrk");
}

TEST_F(MarkerShell, TheOpenApplicationRequestActsOnce) {
  // The handler marks the request as seen here, so the second call adds no second untitled window.
  gAppEventSeen = 0;
  EXPECT_EQ(handleOpenAppEvent(nullptr, nullptr, 0), noErr);
  EXPECT_EQ(handleOpenAppEvent(nullptr, nullptr, 0), noErr);
  EXPECT_EQ(gnUntitled, 1);
  EXPECT_EQ(gAppEventSeen, 1);
}

} // namespace

#include "marker/app/commands/mrkutil.h"

namespace {

int gnFatal = 0;
// Returns instead of ending the program, so the test can look at what was logged.
int countFatal(void) {
  gnFatal++;
  return 0;
}

TEST_F(MarkerShell, AMemoryErrorIsFatalAndASuccessIsNot) {
  FatalQuitProcPtr saved = gpFatalQuit;
  gpFatalQuit = countFatal;
  gnFatal = 0;
  Handle h = NewHandle(16);
  checkMemErr();
  EXPECT_EQ(gnFatal, 0);
  DisposeHandle(h);
  // Makes the next allocation fail. checkMemErr has to follow it directly, since it judges the
  // latest memory operation.
  tbMemFailAfter(1, 0);
  h = NewHandle(16);
  EXPECT_EQ(h, nullptr);
  checkMemErr();
  // Disarmed before anything else needs memory.
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gnFatal, 1);
  AlertLogRec r;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &r));
  EXPECT_EQ(r.kind, kAlertLogFatal);
  // The Toolbox's code for a full heap, logged as text in a Pascal string.
  EXPECT_EQ(std::string((const char *)r.text + 1, r.text[0]), "-108");
  gpFatalQuit = saved;
  gMemFailed = 0;
}

TEST_F(MarkerShell, APrintRequestPrintsNothingAndSaysSo) {
  // The request counts as handled, so the result is noErr although nothing is printed; the refusal
  // shows only in the last log entry, which is of the internal kind.
  EXPECT_EQ(handlePrintDocsEvent(nullptr, nullptr, 0), noErr);
  AlertLogRec r;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &r));
  EXPECT_EQ(r.kind, kAlertLogInternal);
  EXPECT_NE(std::string((const char *)r.text + 1, r.text[0]).find("Can't print"), std::string::npos);
}

} // namespace
