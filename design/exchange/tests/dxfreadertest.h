// What the reader's tests share: DXF text from groups, a read on an exact-size copy of the
// text (so that a read past its end is caught by the address sanitizer), the messages shown
// and the codes recorded, and the fixtures on disk.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_DXFREADERTEST_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_DXFREADERTEST_H

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"
#include "services/ui/alerts.h"

/* The groups (code, value, code, value, ...) as DXF text with the line end given. */
inline std::string dxfText(std::initializer_list<const char *> aLine, const char *zEnd = "\n") {
  std::string s;
  for (const char *line : aLine) s += std::string(line) + zEnd;
  return s;
}

/* The result of one read. */
struct DxfRead {
  DxfModel *model = nullptr;
  std::vector<std::string> aShown;  /* internal messages shown, in order */
  std::vector<int32_t> aCode;       /* message codes recorded, in order */
  DxfRead() = default;
  DxfRead(const DxfRead &) = delete;
  DxfRead &operator=(const DxfRead &) = delete;
  ~DxfRead() { disposeDxfModel(model); }
  bool shown(const std::string &text) const {
    for (const std::string &s : aShown)
      if (s == text) return true;
    return false;
  }
  long count(int32_t code) const {
    long n = 0;
    for (int32_t c : aCode) n += c == code;
    return n;
  }
  DxfBlock *block(int i) const { return dxfAt<DxfBlock>(model->blocks, i); }
};

/* Reads the text in the mode from a heap block of exactly its size (no terminating NUL). */
inline void readDxf(DxfRead &r, const std::string &text, DxfReadMode mode = kDxfReadAama) {
  std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
  memcpy(exact.get(), text.data(), text.size());
  resetDxfWarnings();
  alertLogClear();
  gDxfMemFailed = 0;
  gDxfReadMode = mode;
  r.model = readDXFFile(exact.get(), (long)text.size());
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec)) r.aShown.emplace_back((const char *)rec.text + 1, rec.text[0]);
  }
  for (long i = 0; i < dxfMessageCodeCount(); i++) r.aCode.push_back(dxfMessageCodeAt(i));
}

inline std::string fixturePath(const std::string &name) {
  return std::string(VESTAMO_SOURCE_DIR) + "/design/exchange/tests/fixtures/" + name;
}

inline std::string readFixture(const std::string &name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#endif
