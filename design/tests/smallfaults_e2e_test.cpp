// Smaller faults a new user met, each in the whole program under an event script: the Grading
// Table's shift that is no number, the size list's Shift-click and the document's window
// information kept by a reopened file.
#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}};

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}

/* Grading > Grading Table with "abc" as the shift across: OK is refused with the explanation,
   the dialog stays for another try, and Cancel then leaves the patterns as they were. */
TEST(SmallFaultsE2E, TheGradingTableRefusesAShiftThatIsNoNumberWithItsExplanation) {
  RunFolder folder("gradingtableabc");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"S", "M", "L"}, 1));
  folder.write("script.txt", openDocument("boxes.PAT") + saveAs("before.PAT") + click(150, 230) +
                                 "menu 1006 4\ntext \"abc\"\nkey tab\ntext \"1\"\nkey return\n"
                                 "key return\n"    /* the explanation read */
                                 "key escape\n" +  /* the dialog left */
                                 saveAs("after.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt"),
                       "VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(countOf(readFile(folder.path("trace.txt")), "doShiftNestCmd"), 1);
  const std::string alerts = readFile(folder.path("alerts.txt"));
  EXPECT_NE(alerts.find("Alert 129: The shift per size step must be a number"), std::string::npos) << alerts;
  const std::string before = readFile(folder.path("before.PAT"));
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(readFile(folder.path("after.PAT")) == before) << "no size was moved";
}

}  // namespace
