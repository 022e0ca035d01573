// The shared out-of-memory flag and the provisional message log.
#include <gtest/gtest.h>

#include <string>

#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

// Checks that a nil allocation raises gMemFailed, and that failures and negative error numbers
// reach the message log, whose newest record lastText turns from a length-prefixed text into a
// string.
std::string lastText() {
  AlertLogRec rec;
  if (!alertLogGet(alertLogCount() - 1, &rec)) return "<none>";
  return std::string((const char *)rec.text + 1, rec.text[0]);
}

TEST(MemFail, AllocFailedSetsTheFlagOnlyForNil) {
  gMemFailed = 0;
  int x = 0;
  EXPECT_EQ(allocFailed(&x), 0);
  EXPECT_EQ(gMemFailed, 0);
  EXPECT_EQ(allocFailed(nullptr), 1);
  EXPECT_EQ(gMemFailed, 1);
  gMemFailed = 0;
}

TEST(MemFail, ReportResErrorShowsTheResultCodeOnlyAfterAFailure) {
  alertLogClear();
  Handle h = NewHandle(4);
  EXPECT_EQ(reportResError(), 0);
  EXPECT_EQ(alertLogCount(), 0);
  // Growing from 4 to 1000 bytes is made to fail, and the failure is disarmed before
  // reportResError runs; the logged -108 is the toolbox's memory-full code.
  tbMemFailAfter(1, 0);
  SetHandleSize(h, 1000);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(reportResError(), 1);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, 3);
  EXPECT_EQ(lastText(), "-108");
  DisposeHandle(h);
}

TEST(Alerts, NegativeErrorNumberBecomesAnInternalMessage) {
  alertLogClear();
  static const unsigned char kText[] = "\x05hello";
  errorMessage(-1, kText);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogInternal);
  EXPECT_EQ(lastText(), "hello");
  for (int i = 0; i < 100; i++) internalMessage(kText);  // the log keeps the latest
  // The count includes dropped records: 1 + 100 messages give 101, so index 100 is the newest
  // while index 0 can no longer be read.
  EXPECT_EQ(alertLogCount(), 101);
  EXPECT_FALSE(alertLogGet(0, &rec));
  EXPECT_TRUE(alertLogGet(100, &rec));
}

}  // namespace
