/*
 * grule.cpp: provisional bodies of disposeGRule and dupGRule.
 *
 * A rule is a relocatable block; its size names are not modelled yet (nothing can make a rule
 * with names), so freeing the block frees all there is. Copying needs the record's layout and
 * is refused with an internal message rather than faked. The grade-rule module replaces both.
 */
#include "patmodel/grule.h"

#include "platform/toolbox/memory.h"
#include "shell/ui/alerts.h"

void disposeGRule(GRuleRec **rule) {
  if (rule == nullptr) return;
  DisposeHandle((Handle)rule);
}

static const unsigned char kNoDupGRule[] = "\x1F" "dupGRule: grade rules not built";
static_assert(sizeof kNoDupGRule == 0x1F + 2, "length byte of kNoDupGRule");

GRuleRec **dupGRule(GRuleRec **source, GRuleRec ** /*unused*/, int /*mode*/) {
  if (source == nullptr) return nullptr;
  internalMessage(kNoDupGRule);
  return nullptr;
}
