/*
 * aamaformat.cpp: layer slots, keys and authoring systems of AAMA DXF files (see
 * aamaformat.h).
 */
#include "design/exchange/aamaformat.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Turns the raw numbers and texts of an AAMA DXF file into slots, enum keys and factors, and slots
// back into layer numbers. The functions work from their arguments and constant tables alone, so
// they can be called in any order. The two key lookups share splitKeyText, then walk a table in
// which the first word found wins, so the order of the rows is part of the result. A missing text
// gives a default instead of an error.
constexpr int32_t kSlotOfUnknownLayer = 7;

/* The key part of a text (before its first colon) in upper case, cut to the buffer; false for
   a text without a colon. *value points after the colon and the colons and blanks after it. */
bool splitKeyText(const char *text, char *key, size_t keyBytes, const char **value) {
  if (!text) return false;
  const char *colon = strchr(text, ':');
  if (!colon) return false;
  size_t n = (size_t)(colon - text);
  // With a 256-byte buffer the first 255 characters of a long key stay and can still be searched.
  if (n >= keyBytes) n = keyBytes - 1;
  // The cast matters because toupper is undefined for the negative values a plain char can hold.
  for (size_t i = 0; i < n; i++) key[i] = (char)toupper((unsigned char)text[i]);
  key[n] = 0;
  // Starts on the colon itself, so the loop below skips it together with what follows.
  const char *v = colon;
  while (*v == ':' || *v == ' ') v++;
  if (value) *value = v;
  return true;
}

bool equalNoCase(const char *a, const char *b) {
  for (; *a && *b; a++, b++)
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
  // Equal only when both end together: "inch" against "inches" compares 0 with 'e' here and fails.
  return *a == *b;
}

/* The integer at s (leading blanks allowed), into *out; false when no digit follows. */
bool readInt(const char *s, long *out) {
  char *end = nullptr;
  long n = strtol(s, &end, 10);
  if (end == s) return false;
  *out = n;
  return true;
}

}  // namespace

int32_t dxfLayerToSlot(int32_t layer, int32_t *code) {
  int32_t c = 0, slot;
  // Layer 0 would come out as slot -1 by the formula below, so it is taken first and read as the
  // boundary slot.
  if (layer == 0) {
    slot = 0;
    c = 8;
  } else {
    // Layer 14 gives 13, 80 gives 15 and 87 gives 22. Layers 24 to 79, those above 87 and negative
    // ones fall outside 0 to 22 and are sent to the fallback slot.
    slot = layer < 80 ? layer - 1 : layer - 65;
    if (slot < 0 || slot > 22) {
      slot = kSlotOfUnknownLayer;
      c = 7;
    }
  }
  if (code) *code = c;
  return slot;
}

// Not a full inverse: layer 16 is read into slot 15, which is written as layer 80. The slot is not
// range checked.
int32_t dxfSlotToLayer(int32_t slot) { return slot < 15 ? slot + 1 : slot + 65; }

DxfHeaderKey dxfHeaderKey(const char *text, const char **value) {
  static const struct {
    const char *word;
    DxfHeaderKey key;
  } kaKey[] = {
      {"STYLE NAME", kDxfHeaderStyleName},       {"AUTHOR", kDxfHeaderAuthor},
      {"SAMPLE SIZE", kDxfHeaderSampleSize},     {"CREATION DATE", kDxfHeaderCreationDate},
      {"CREATION TIME", kDxfHeaderCreationTime}, {"RULE TABLE", kDxfHeaderRuleTable},
      {"UNITS", kDxfHeaderUnits},                {"VERSION", kDxfHeaderVersion},
      {"ASTM", kDxfHeaderAstm},                  {"TOLERANCE", kDxfHeaderTolerance},
      {"PRODUCT", kDxfHeaderProduct},
  };
  char key[256];
  if (!splitKeyText(text, key, sizeof key, value)) return kDxfHeaderNone;
  for (const auto &k : kaKey) {
    const char *at = strstr(key, k.word);
    if (!at) continue;
    // "ASTM VERSION" meets the VERSION row before the ASTM row, so the position of the word has to
    // decide: at the start it is the system's version, further in the ASTM one.
    if (k.key == kDxfHeaderVersion && at != key) return kDxfHeaderAstm;
    return k.key;
  }
  return kDxfHeaderNone;
}

DxfPieceAttrKey dxfPieceAttrKey(const char *text, const char **value) {
  static const struct {
    const char *word;
    DxfPieceAttrKey key;
  } kaKey[] = {
      {"QUANTITY", kDxfAttrQuantity}, {"PIECE NAME", kDxfAttrPieceName},
      {"ANNOTATION", kDxfAttrAnnotation}, {"CATEGORY", kDxfAttrCategory},
      {"SIZE", kDxfAttrSize},
  };
  static const struct {
    const char *word;
    DxfPieceAttrKey key;
  } kaLater[] = {
      {"MATERIAL", kDxfAttrMaterial}, {"ROTATION", kDxfAttrRotation}, {"FLIP", kDxfAttrFlip},
      {"TILT", kDxfAttrTilt},         {"FOLD", kDxfAttrFold},
  };
  char key[256];
  if (!splitKeyText(text, key, sizeof key, value)) return kDxfAttrNone;
  for (const auto &k : kaKey)
    if (strstr(key, k.word)) return k.key;
  // Catches keys such as "NAME OF PIECE", which hold both words but not the phrase. It runs before
  // the later table, so a piece name wins over words like FOLD.
  if (strstr(key, "PIECE") && strstr(key, "NAME")) return kDxfAttrPieceName;
  for (const auto &k : kaLater)
    if (strstr(key, k.word)) return k.key;
  return kDxfAttrNone;
}

DxfAuthor dxfAuthorSystem(const char *authorValue) {
  static const struct {
    const char *word;
    DxfAuthor author;
  } kaWord[] = {
      {"VESTAMO", kDxfAuthorVestamo},     {"GERBER", kDxfAuthorGerber},
      {"PAD", kDxfAuthorPad},             {"INVESTR", kDxfAuthorInvestr},
      {"BROWZWEAR", kDxfAuthorBrowzwear}, {"TRAVENIX", kDxfAuthorTravenix},
      {"LECTRA", kDxfAuthorLectra},       {"ASSYST", kDxfAuthorAssyst},
      {"OPTI", kDxfAuthorOpti},           {"SGS", kDxfAuthorOpti},
      {"F.K.", kDxfAuthorFk},             {"FK", kDxfAuthorFk},
      {"CONSULT", kDxfAuthorConsult},     {"TESAN", kDxfAuthorTesan},
      {"DESIGNCAD", kDxfAuthorDesigncad}, {"VETIGRAPH", kDxfAuthorVetigraph},
  };
  if (!authorValue) return kDxfAuthorUnknown;
  // Room for 11 characters and the terminator: "Gerber Technology" is searched as "GERBER TECH".
  char head[12];
  size_t n = 0;
  for (; n < 11 && authorValue[n]; n++) head[n] = (char)toupper((unsigned char)authorValue[n]);
  head[n] = 0;
  for (const auto &w : kaWord)
    if (strstr(head, w.word)) return w.author;
  return kDxfAuthorUnknown;
}

int dxfNewerAccumark(const char *authorValue, const char *versionText) {
  int n = 0;
  char dot = 0;
  // Both conversions must succeed and the second be a dot, so "9.0" after the prefix passes while
  // "9" and "8.5" do not.
  if (authorValue && sscanf(authorValue, "GERBER TECHNOLOGY ; ACCUMARK ; %d%c", &n, &dot) == 2 &&
      dot == '.' && n > 8)
    return 1;
  if (versionText && sscanf(versionText, "%d%c", &n, &dot) == 2 && dot == '.' && n > 8) return 1;
  return 0;
}

int32_t dxfAstmVersion(const char *astmText) {
  if (!astmText) return 0;
  const char *at = strstr(astmText, "D 6673 - ");
  // The length of the spelling searched for, so that reading starts at the number: "D 6673 - 04"
  // gives 4.
  size_t skip = 9;
  if (!at) {
    at = strstr(astmText, "D6673 - ");
    skip = 8;
  }
  long n = 0;
  if (!at || !readInt(at + skip, &n)) return 0;
  return (int32_t)n;
}

int dxfUnitsMetric(const char *unitsValue) {
  if (!unitsValue) return 1;
  static const char *const kaInches[] = {"english", "imperial", "inch", "inches"};
  for (const char *inches : kaInches)
    if (equalNoCase(unitsValue, inches)) return 0;
  return 1;
}

double dxfImportScale(int metric, DxfAuthor author) {
  // Ten millimetres become 5 units and one inch becomes 12.7; dxfExportUnitFactor is the
  // reciprocal.
  double scale = metric ? 5.0 / 10.0 : 5.0 * 2.54;
  return author == kDxfAuthorTravenix ? scale * 10.0 : scale;
}
