// fuzz_grulefile.cpp: a grade-rule file read from a memory stream holding the input. A file that
// is accepted must write back into a file that reads as the same rule (names aside: a long name
// is shortened on reading), and nothing may be left allocated either way.
#include <cstdlib>
#include <string>

#include "design/commands/grulefile.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

namespace {

/* The rule of the bytes, or nil when the reader refused them. */
GRuleRec **readRule(const void *data, long size) {
  MemStreamRec mem = {};
  short ref = memStreamOpen(&mem, data, size);
  if (!ref) return nullptr;
  GRuleRec **rule = newGRuleForPat(nullptr);
  const int ok = rule && readGRuleFile(rule, ref);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  if (!ok) {
    disposeGRule(rule);
    return nullptr;
  }
  return rule;
}

}  // namespace

int fuzz_grulefile(const uint8_t *data, size_t size) {
  const long before = tbMemLiveBlocks();
  const long quiet = gQuietAlerts;
  gQuietAlerts = 1;
  alertLogClear();
  if (GRuleRec **rule = readRule(data, (long)size)) {
    if ((*rule)->sizeCount < 1 || (*rule)->sizeCount > kMaxSizes ||
        (*rule)->baseSize < 0 || (*rule)->baseSize >= (*rule)->sizeCount)
      std::abort();
    MemStreamRec out = {};
    short ref = memStreamOpen(&out, nullptr, 0);
    if (ref) {
      if (!writeGRuleFile(rule, ref)) std::abort();
      closeDocFile(ref, 0);
      GRuleRec **again = readRule(out.aData, out.nLen);
      if (!again || !equalGRules(rule, again)) std::abort();
      disposeGRule(again);
      memStreamFree(&out);
    }
    disposeGRule(rule);
  }
  alertLogClear();
  gMemFailed = 0;
  gQuietAlerts = quiet;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
