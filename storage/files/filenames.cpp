/*
 * filenames.cpp: document extensions and file-name rules (see filenames.h).
 */
#include "storage/files/filenames.h"

#include <string.h>

namespace {

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

/* The last four characters of name equal the four of ext, regardless of case. */
bool endsWith4(ConstStringPtr name, const char *ext) {
  // The length test keeps the index below from reaching the length byte or going under it.
  if (name[0] < 4 || strlen(ext) != 4) return false;
  for (int i = 0; i < 4; i++) {
    // For the eight characters of "COAT.PAT" the index runs from 5 to 8.
    if (upper(name[name[0] - 3 + i]) != upper(static_cast<unsigned char>(ext[i]))) return false;
  }
  return true;
}

}  // namespace

Boolean isPatFileName(const FInfo *, ConstStringPtr name) { return endsWith4(name, ".PAT"); }
Boolean isGarFileName(const FInfo *, ConstStringPtr name) { return endsWith4(name, ".GAR"); }
Boolean isGrlFileName(const FInfo *, ConstStringPtr name) { return endsWith4(name, ".GRL"); }
Boolean isMrkFileName(const FInfo *, ConstStringPtr name) { return endsWith4(name, ".MRK"); }

Boolean hasFileExtension(ConstStringPtr name, const char *ext) {
  // Five characters mean a bare ".PAT" fails here, though isPatFileName accepts it.
  return name[0] >= 5 && endsWith4(name, ext);
}

Boolean isValidFileName(ConstStringPtr name) {
  for (int i = 1; i <= name[0]; i++) {
    // The count of 9 leaves out the literal's terminator, so a zero byte in the name is not
    // refused; an empty name passes.
    if (memchr("/\\:*?\"<>|", name[i], 9)) return 0;
  }
  return 1;
}

void makePlotFileName(StringPtr name, const char *suffix) {
  if (endsWith4(name, ".PAT") || endsWith4(name, ".MRK") || endsWith4(name, ".GAR")) name[0] -= 4;
  size_t nSuffix = strlen(suffix);
  // The stem gives way, not the suffix: with a three-character suffix it is cut to 251, and 251 +
  // 1 + 3 fills the 255.
  if (name[0] + 1 + nSuffix > 255) name[0] = static_cast<unsigned char>(255 - 1 - nSuffix);
  name[++name[0]] = '.';
  // The length already counts the dot, so the suffix lands right after it.
  memcpy(name + 1 + name[0], suffix, nSuffix);
  name[0] = static_cast<unsigned char>(name[0] + nSuffix);
}

// Any four equal final characters count, dot or not; on 0 both names are unchanged.
Boolean stripMatchingExtensions(StringPtr a, StringPtr b) {
  if (a[0] < 4 || b[0] < 4) return 0;
  for (int i = 0; i < 4; i++) {
    if (upper(a[a[0] - 3 + i]) != upper(b[b[0] - 3 + i])) return 0;
  }
  a[0] -= 4;
  b[0] -= 4;
  return 1;
}
