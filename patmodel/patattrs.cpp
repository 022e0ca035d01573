/*
 * patattrs.cpp: names, colour, time stamps, the deferred graded rebuild and the import
 * information block of patterns (see patattrs.h).
 */
#include "patmodel/patattrs.h"

#include <string.h>

#include "patmodel/gradedbound.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"

/* ---- Name ---- */

/* An owned copy of the first n bytes of text, terminated; nil when memory is short. */
static char *copyName(const char *text, size_t n) {
  // The extra byte holds the terminator, so n counts the text alone and an empty name still gets a
  // block.
  char *name = NewPtr((Size)(n + 1));
  if (allocFailed(name)) return nullptr;
  memcpy(name, text, n);
  name[n] = 0;
  return name;
}

// Takes ownership of name and frees the old one. Callers finish their copy first, so a failed
// allocation leaves the old name in place and the source text may lie inside it.
static void installName(PatRec **pat, char *name) {
  DisposePtr((*pat)->name);
  (*pat)->name = name;
}

int setPatName(PatRec **pat, const char *name) {
  if (pat == nullptr || name == nullptr) return 0;
  char *copy = copyName(name, strlen(name));
  if (copy == nullptr) return 0;
  installName(pat, copy);
  return 1;
}

int updatePatName(PatRec **pat, const char *prefix, int skip) {
  const char *name = pat ? (*pat)->name : nullptr;
  if (name == nullptr || prefix == nullptr) return 0;
  size_t n = strlen(prefix);
  // A name shorter than the prefix fails here at its terminator, so the step past n bytes stays
  // within the name. An empty prefix matches every name.
  if (strncmp(name, prefix, n) != 0) return 0;
  const char *rest = name + n;
  // With prefix "A" and skip set, "A-Front" becomes "Front". A name equal to the prefix becomes
  // empty, because the terminator is not skipped.
  if (skip && *rest) rest++;
  char *copy = copyName(rest, strlen(rest));
  if (copy == nullptr) return 0;
  installName(pat, copy);
  return 1;
}

int addPatNamePrefix(PatRec **pat, const char *prefix) {
  if (pat == nullptr || prefix == nullptr) return 0;
  const char *old = (*pat)->name ? (*pat)->name : "";
  char text[kPatNameMax + 1];
  size_t np = strlen(prefix), no = strlen(old);
  // The prefix is cut first so that the unsigned subtraction for the old name cannot wrap. A
  // prefix of 200 and a name of 100 bytes give 200 + 55 = 255; a prefix of 300 fills all 255 and
  // leaves nothing of the old name.
  if (np > (size_t)kPatNameMax) np = (size_t)kPatNameMax;
  if (no > (size_t)kPatNameMax - np) no = (size_t)kPatNameMax - np;
  memcpy(text, prefix, np);
  memcpy(text + np, old, no);
  // The working buffer is not terminated; the length passed here bounds the copy, which adds the
  // terminator.
  char *copy = copyName(text, np + no);
  if (copy == nullptr) return 0;
  installName(pat, copy);
  return 1;
}

/* ---- Colour and time stamps ---- */

void setPatColor(PatRec **pat, int16_t index, const RGBColor *color) {
  (*pat)->colorIndex = index;
  (*pat)->color = *color;
}

void stampPatTimes(PatRec **pat) {
  uint32_t now;
  GetDateTime(&now);
  (*pat)->createTime = (*pat)->modTime = now;
}

static void stampTexts(uint32_t seconds, StringPtr dateText, StringPtr timeText) {
  secondsToDateText(seconds, dateText, timeText);
  // Byte 0 holds the length, so translation starts at byte 1 and leaves the length out.
  translateChars(dateText[0], dateText + 1, kToFileChars);
  translateChars(timeText[0], timeText + 1, kToFileChars);
}

void getPatCreatedText(PatRec **pat, StringPtr dateText, StringPtr timeText) {
  stampTexts((*pat)->createTime, dateText, timeText);
}

void getPatModifiedText(PatRec **pat, StringPtr dateText, StringPtr timeText) {
  stampTexts((*pat)->modTime, dateText, timeText);
}

/* ---- Deferred rebuild of graded outlines ---- */

int markGradedStale(PatRec **pat) {
  (*pat)->seamMode |= kSeamCmdMark;
  return 1;
}

int clearGradedStale(PatRec **pat) {
  (*pat)->seamMode &= (uint8_t)~kSeamCmdMark;
  return 1;
}

// The result is 1 whether or not the mark was set, so it does not tell if graded outlines exist.
int markGradedStaleIfGraded(PatRec **pat) {
  if ((*pat)->gradedBounds != nullptr) markGradedStale(pat);
  return 1;
}

int rebuildGradedIfStale(PatRec **pat) {
  if (!((*pat)->seamMode & kSeamCmdMark)) return 0;
  // The old bounds are cleared before the build, so a failed build does not keep them as a
  // fallback.
  clearGradedBounds(pat);
  int ok = buildGradedBounds(pat);
  // The mark goes even when the build failed; another attempt needs the pattern to be marked
  // again.
  clearGradedStale(pat);
  return ok ? 1 : 0;
}

/* ---- Import information block ---- */

int newPatInfoBlock(PatRec **pat) {
  // Zero filling makes the owned pointers start as nil and the values as 0, so a setter can fill
  // in one field and leave the others defined.
  PatInfoBlock *info = (PatInfoBlock *)NewPtrClear(sizeof(PatInfoBlock));
  if (allocFailed(info)) return 0;
  (*pat)->importInfo = info;
  return 1;
}

void disposePatInfoBlock(PatRec **pat) {
  PatInfoBlock *info = pat ? (*pat)->importInfo : nullptr;
  if (info == nullptr) return;
  // The texts and further blocks are reachable only through this block, so they are released
  // before it. Clearing the pattern's reference at the end makes a second call return early.
  for (char *text : info->texts) DisposePtr(text);
  for (Ptr block : info->blocks) DisposePtr(block);
  DisposePtr((Ptr)info);
  (*pat)->importInfo = nullptr;
}

/* The pattern's block, made when it has none; nil when memory is short. */
static PatInfoBlock *ensureInfoBlock(PatRec **pat) {
  if ((*pat)->importInfo == nullptr && !newPatInfoBlock(pat)) return nullptr;
  return (*pat)->importInfo;
}

// Storing any value, even 0, creates the block when there is none; 0 comes back only when that
// allocation fails.
int setPatFrameFlag(PatRec **pat, int32_t value) {
  PatInfoBlock *info = ensureInfoBlock(pat);
  if (info == nullptr) return 0;
  info->isFrame = value;
  return 1;
}

int setPatInnerLevel(PatRec **pat, int32_t value) {
  PatInfoBlock *info = ensureInfoBlock(pat);
  if (info == nullptr) return 0;
  info->containment = value;
  return 1;
}

int setPatInfoRelatedId(PatRec **pat, int32_t value) {
  PatInfoBlock *info = ensureInfoBlock(pat);
  if (info == nullptr) return 0;
  info->relatedId = value;
  return 1;
}

// Reading does not create a block, so a pattern without one gives the same answer as one whose
// flag is 0.
int32_t getPatFrameFlag(PatRec **pat) {
  return (*pat)->importInfo ? (*pat)->importInfo->isFrame : 0;
}
