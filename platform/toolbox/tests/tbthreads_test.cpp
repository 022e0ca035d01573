// Cooperative threads: switches only at yields, the re-entrant critical region, thread ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/toolbox/tbthreads.h"

namespace {

std::string gLog;
ThreadID gOther = kNoThreadID;

int32_t logAndYield(int32_t tag) {
  for (int i = 0; i < 3; i++) {
    gLog += static_cast<char>('a' + tag);
    gLog += static_cast<char>('a' + tag);  // two steps with no yield between them
    YieldToThread(kApplicationThreadID);
  }
  return tag * 10;
}

TEST(TbThreads, ThreadsInterleaveOnlyAtYieldsAndReportTheirEnd) {
  gLog.clear();
  int32_t r1 = -1, r2 = -1;
  ThreadID t1, t2;
  ASSERT_EQ(NewThread(kCooperativeThread, logAndYield, 1, 0, 4, &r1, &t1), noErr);
  ASSERT_EQ(NewThread(kCooperativeThread, logAndYield, 2, 0, 4, &r2, &t2), noErr);
  ThreadState st = 99;
  EXPECT_EQ(GetThreadState(t1, &st), noErr);
  EXPECT_EQ(st, kReadyThreadState);
  EXPECT_EQ(gLog, "");  // a new thread does not run before a yield
  ThreadID me;
  ASSERT_EQ(GetCurrentThread(&me), noErr);
  EXPECT_EQ(me, kApplicationThreadID);
  for (int round = 0; round < 4; round++) {
    gLog += 'M';
    YieldToThread(t1);
    gLog += 'm';
    YieldToThread(t2);
  }
  EXPECT_EQ(gLog, "MbbmccMbbmccMbbmccMm");
  EXPECT_EQ(r1, 10);
  EXPECT_EQ(r2, 20);
  EXPECT_EQ(GetThreadState(t1, &st), threadNotFoundErr);
  EXPECT_EQ(YieldToThread(t2), threadNotFoundErr);
  EXPECT_EQ(YieldToThread(kApplicationThreadID), noErr);  // to oneself: at once
}

int32_t endAtOnce(int32_t v) {
  ThreadID me = kNoThreadID;
  GetCurrentThread(&me);
  gOther = me;
  return v + 1;
}

TEST(TbThreads, AThreadEndingInsideItsFirstYieldHandsBackAndIsGone) {
  int32_t r = 0;
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, endAtOnce, 41, 0, 0, &r, &t), noErr);
  EXPECT_EQ(YieldToAnyThread(), noErr);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(gOther, t);
  ThreadState st;
  EXPECT_EQ(GetThreadState(t, &st), threadNotFoundErr);
  EXPECT_EQ(YieldToAnyThread(), noErr);  // nobody else: returns at once
  EXPECT_EQ(NewThread(2, endAtOnce, 0, 0, 0, &r, &t), threadProtocolErr);
}

int gCounter = 0;
int32_t countAndYield(int32_t n) {
  for (int i = 0; i < n; i++) {
    gCounter++;
    YieldToAnyThread();
  }
  return 0;
}

int32_t holdRegionAcrossYields(int32_t) {
  ThreadBeginCritical();
  ThreadBeginCritical();  // nested on the holder: no deadlock
  int before = gCounter;
  YieldToAnyThread();
  YieldToThread(kApplicationThreadID);
  EXPECT_EQ(gCounter, before);  // nobody else ran while the region was held
  EXPECT_EQ(tbCriticalDepth(), 2);
  ThreadEndCritical();
  YieldToThread(kApplicationThreadID);
  EXPECT_EQ(gCounter, before);
  ThreadEndCritical();
  EXPECT_EQ(tbCriticalDepth(), 0);
  YieldToThread(kApplicationThreadID);  // now the main thread runs again
  ThreadBeginCritical();
  return 0;  // ends inside the region: the region is given up
}

TEST(TbThreads, TheRegionNestsOnItsHolderAndKeepsTheOthersParked) {
  gCounter = 0;
  ThreadID holder, counter;
  ASSERT_EQ(NewThread(kCooperativeThread, holdRegionAcrossYields, 0, 0, 0, nullptr, &holder), noErr);
  ASSERT_EQ(NewThread(kCooperativeThread, countAndYield, 3, 0, 0, nullptr, &counter), noErr);
  YieldToThread(holder);  // runs to its yield after leaving the region
  EXPECT_EQ(gCounter, 0);
  YieldToThread(holder);  // re-enters and ends inside the region
  ThreadState st;
  EXPECT_EQ(GetThreadState(holder, &st), threadNotFoundErr);
  EXPECT_EQ(tbCriticalDepth(), 0);
  // The main thread holds the region now: its yields keep the counter parked.
  ThreadBeginCritical();
  YieldToAnyThread();
  EXPECT_EQ(gCounter, 0);
  ThreadEndCritical();
  ThreadEndCritical();  // unbalanced leave does nothing
  int guard = 0;
  while (GetThreadState(counter, &st) == noErr && guard++ < 10) YieldToAnyThread();
  EXPECT_EQ(gCounter, 3);
  EXPECT_EQ(GetThreadState(counter, &st), threadNotFoundErr);
}

}  // namespace
