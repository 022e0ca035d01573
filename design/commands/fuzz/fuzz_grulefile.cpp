// fuzz_grulefile.cpp: a grade-rule file read from a memory stream holding the input. A file that
// is accepted must write back into a file that reads as the same rule (names aside: a long name
// is shortened on reading), and nothing may be left allocated either way.
#include <cmath>
#include <cstdlib>
#include <cstring>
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

/* Whether a stored value of the rule is not a number. */
bool holdsNaN(GRuleRec **rule) {
  const GRuleRec *r = *rule;
  for (int i = 0; i < r->sizeCount; i++)
    if (std::isnan(r->deltas[i].x) || std::isnan(r->deltas[i].y) || std::isnan(r->dists[i]))
      return true;
  return false;
}

/* The bytes of rule written as a file, held by a closed stream for memStreamFree; none (nLen
   0) when memory was short. */
MemStreamRec writtenRule(GRuleRec **rule) {
  MemStreamRec out = {};
  short ref = memStreamOpen(&out, nullptr, 0);
  if (!ref) return out;
  if (!writeGRuleFile(rule, ref)) std::abort();
  closeDocFile(ref, 0);
  return out;
}

/* The rule read back is the one written. The record keeps every value bit for bit, a value
   that is not a number too, but such a value never compares equal to itself: for a rule that
   holds one the record's own equality holds instead, the same bytes written again. */
bool sameRuleAgain(GRuleRec **rule, GRuleRec **again, const MemStreamRec &first) {
  if (equalGRules(rule, again)) return true;
  if (!holdsNaN(rule)) return false;
  MemStreamRec second = writtenRule(again);
  const bool same = second.nLen == first.nLen &&
                    std::memcmp(second.aData, first.aData, (size_t)first.nLen) == 0;
  memStreamFree(&second);
  return same;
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
    MemStreamRec out = writtenRule(rule);
    if (out.nLen > 0) {
      GRuleRec **again = readRule(out.aData, out.nLen);
      if (!again || !sameRuleAgain(rule, again, out)) std::abort();
      disposeGRule(again);
    }
    memStreamFree(&out);
    disposeGRule(rule);
  }
  alertLogClear();
  gMemFailed = 0;
  gQuietAlerts = quiet;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
