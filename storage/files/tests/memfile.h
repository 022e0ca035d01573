/*
 * memfile.h: a document file in memory for the storage tests, and the bytes it holds.
 */
#ifndef VESTAMO_STORAGE_FILES_TESTS_MEMFILE_H
#define VESTAMO_STORAGE_FILES_TESTS_MEMFILE_H

#include <gtest/gtest.h>

#include <vector>

#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

/* A memory stream opened on given bytes; closed and freed at the end of the test. */
class MemFile {
 public:
  explicit MemFile(std::vector<unsigned char> bytes = {}) {
    ref = memStreamOpen(&mem, bytes.data(), static_cast<long>(bytes.size()));
  }
  ~MemFile() {
    if (ref) closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  std::vector<unsigned char> bytes() const { return {mem.aData, mem.aData + mem.nLen}; }
  void limitTo(long capacity) { mem.nCapacity = capacity; }

  MemStreamRec mem;
  short ref = 0;
};

/* Entry numbers of the error messages shown since the log was cleared. */
inline std::vector<short> shownErrors() {
  std::vector<short> out;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec)) out.push_back(rec.kind == kAlertLogError ? rec.entry : -1);
  }
  return out;
}

#endif
