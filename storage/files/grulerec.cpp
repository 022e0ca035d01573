/*
 * grulerec.cpp: the grade-rule record (layout in grulerec.h).
 */
#include "storage/files/grulerec.h"

#include <stdint.h>
#include <string.h>

#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "patmodel/sizelists.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

Boolean gMarkerGRuleNames = 0;
Boolean gMarkerSkipGRuleNames = 0;

namespace {

bool markerSkipsNames() { return gProgram == kProgramMarker && gMarkerSkipGRuleNames; }

/* Bytes a record of n sizes holds at least after its size count: base, setting, n points,
   n flags, the reserved value and n names (a length byte and a zero byte each), which
   marker's skipping reader does not need. */
long minRecordTail(int32_t n) { return 12L + 16L * n + n + (markerSkipsNames() ? 0 : 2L * n); }

/* The record is damaged: say which field and what it held. */
int refuse(const char *what, long value) {
  fileInternalMessage(what, value);
  return 0;
}

/* strlen(name) > kSizeNameMax without measuring the whole name: a rule reads a short name per
   size, and a call of strlen for each was a fortieth of reading a graded document. */
bool longerThanSizeName(const char *name) {
  for (int i = 0; i <= kSizeNameMax; i++)
    if (name[i] == 0) return false;
  return true;
}

/* Reads one size name into place i of r; a name longer than a size name may be is shortened
   the way every holder shortens it. Like every size name, it is held in a block of
   kSizeNameBytes however short it is: a rule combined anew writes its new names into the blocks
   it already holds. 0 when the read failed or memory is short. */
int readSizeName(GRuleRec **rule, int32_t i, short ref) {
  char *name = readNameBlock(ref, kSizeNameBytes);
  if (name == kReadNameFailed) {
    fileInternalMessage("Damaged grade rule: size name ", i + 1);
    return 0;
  }
  if (name == nullptr) return 0;  /* memory: the name reader has set gMemFailed */
  if (longerThanSizeName(name)) fitSizeName(name, name, nullptr);
  (*rule)->sizeNames[i] = name;
  return 1;
}

/* The names marker stores: those of the current size list when the rule has as many sizes,
   else empty ones; none unless gMarkerGRuleNames asks for them. */
const char *markerSizeName(const GRuleRec *r, int32_t i) {
  if (r->sizeCount == gSizeCount && gSizeNames[i] != nullptr) return gSizeNames[i];
  return "";
}

int writeMarkerNames(const GRuleRec *r, short ref) {
  int32_t n = r->sizeCount;
  long bytes = 0;
  if (gMarkerGRuleNames)
    for (int32_t i = 0; i < n; i++) bytes += 2L + (long)strlen(markerSizeName(r, i));
  if (!writeBELong((int32_t)bytes, ref)) return 0;
  if (!gMarkerGRuleNames) return 1;
  for (int32_t i = 0; i < n; i++)
    if (!saveName(markerSizeName(r, i), ref)) return 0;
  return 1;
}

/* Marker's skip: the reserved value is the byte count of the names. */
int skipMarkerNames(int32_t reserved, short ref) {
  long left = docFileBytesLeft(ref);
  if (reserved < 0 || (left >= 0 && reserved > left))
    return refuse("Damaged grade rule: name bytes ", reserved);
  unsigned char buf[256];
  for (long done = 0; done < reserved;) {
    long chunk = reserved - done < 256 ? reserved - done : 256;
    if (!readFileBlock(buf, chunk, ref)) return 0;
    done += chunk;
  }
  return 1;
}

}  // namespace

int writeGRule(GRuleRec **rule, short ref) {
  if (rule == nullptr) return 1;
  GRuleRec *r = *rule;
  int32_t n = r->sizeCount;
  if (NEVER(n < 0 || n > kMaxSizes)) return 0;
  if (!writeBELong(n, ref) || !writeBELong(r->baseSize, ref) ||
      !writeBELong(r->formatMark, ref) || !writeBEDPointArray(r->deltas, n, ref) ||
      !writeFileBlock(r->isExplicit, n, ref) || !writeBELong(r->kind, ref))
    return 0;
  if (r->kind == kGRuleRelBefore || r->kind == kGRuleRelAfter) {
    if (!writeBELong(r->refOffset, ref) || !writeBEDoubleArray(r->dists, n, ref)) return 0;
  }
  if (gProgram == kProgramMarker) return writeMarkerNames(r, ref);
  if (!writeBELong(0, ref)) return 0;
  for (int32_t i = 0; i < n; i++) {
    const char *name = r->sizeNames[i];
    if (!saveName(name != nullptr ? name : "", ref)) return 0;
  }
  return 1;
}

int readGRule(GRuleRec **rule, short ref) {
  if (NEVER(rule == nullptr)) return 0;
  int32_t n;
  if (!readBELong(&n, ref)) return 0;
  if (n < 0 || n > kMaxSizes) return refuse("Damaged grade rule: size count ", n);
  long left = docFileBytesLeft(ref);
  if (left >= 0 && minRecordTail(n) > left)
    return refuse("Damaged grade rule: too short for its sizes ", n);

  /* The old names go whatever the new count; the places from n on stay empty. A new rule has
     none, which one pass over the places (without a branch per place) tells. */
  GRuleRec *r = *rule;
  uintptr_t anyName = 0;
  for (int i = 0; i < kMaxSizes; i++) anyName |= reinterpret_cast<uintptr_t>(r->sizeNames[i]);
  if (anyName != 0)
    for (int i = 0; i < kMaxSizes; i++)
      if (r->sizeNames[i] != nullptr) disposeSizeName(&r->sizeNames[i]);
  r->sizeCount = n;

  int32_t base, setting;
  if (!readBELong(&base, ref) || !readBELong(&setting, ref)) return 0;
  if (base < 0 || base >= (n > 0 ? n : 1))
    return refuse("Damaged grade rule: base size ", base);
  r->baseSize = base;
  r->formatMark = setting;
  if (!readBEDPointArray(r->deltas, n, ref) || !readFileBlock(r->isExplicit, n, ref)) return 0;

  if (gReadFileVersion >= kVerGRuleKind) {
    int32_t kind;
    if (!readBELong(&kind, ref)) return 0;
    if (kind < kGRuleAbsolute || kind > kGRuleRelAfter)
      return refuse("Damaged grade rule: kind ", kind);
    r->kind = kind;
    if (kind == kGRuleRelBefore || kind == kGRuleRelAfter) {
      if (!readBELong(&r->refOffset, ref) || !readBEDoubleArray(r->dists, n, ref)) return 0;
    }
  }

  int32_t reserved;
  if (!readBELong(&reserved, ref)) return 0;
  if (markerSkipsNames()) return skipMarkerNames(reserved, ref);
  for (int32_t i = 0; i < n; i++)
    if (!readSizeName(rule, i, ref)) return 0;
  return 1;
}

int writeGRuleSlot(GRuleRec **rule, short ref) {
  return writeBELong(rule != nullptr ? 1 : 0, ref) && writeGRule(rule, ref);
}

int readAllGRules(VertexRec *v, short ref, int place, int slot) {
  if (NEVER(v == nullptr || slot < 0 || slot > 2 ||
            (place != kGRulePlaceVertex && place != kGRulePlaceDirPoint)))
    return 0;
  int32_t present;
  if (!readBELong(&present, ref)) return 0;
  if (present == 0) return 1;
  if (present != 1) {
    fileInternalMessage("ReadAllGRules Failed", 0);
    return 0;
  }
  GRuleRec ***places[2][3] = {{&v->gRule, &v->gRuleAlt1, &v->gRuleAlt2},
                              {&v->dirGRule, &v->dirGRuleAlt1, &v->dirGRuleAlt2}};
  if (NEVER(*places[place][slot] != nullptr)) return 0;  /* would lose the rule it holds */
  GRuleRec **rule = newGRuleForPat(nullptr);
  if (rule == nullptr) return 0;  /* gMemFailed is set */
  if (!readGRule(rule, ref)) {
    disposeGRule(rule);
    return 0;
  }
  *places[place][slot] = rule;
  return 1;
}
