/*
 * error_catalogue.cpp: catalogue codes to message texts (see error_catalogue.h).
 *
 * The formats are filled by a small interpreter instead of handing them to printf whole: the
 * arguments are untyped blocks, so each conversion is printed on its own with the type its
 * letter names, into what is left of the caller's buffer. That keeps the output bounded and
 * never reads an argument the record does not have.
 *
 * Owns the table of texts (error_catalogue_texts.inc).
 */
#include "nestengine/foundation/error_catalogue.h"

#include <stdio.h>
#include <string.h>

namespace {

struct CatalogueRow {
  int32_t code;
  const char *zFormat;
};

const CatalogueRow aCatalogue[] = {
#include "nestengine/foundation/error_catalogue_texts.inc"
};

const char *const zDefaultText =
    "Encountered unspecified error (error code %d, level %d). Please contact your software "
    "provider.";

const char *catalogue_format(int32_t code) {
  for (const CatalogueRow &row : aCatalogue) {
    if (row.code == code) return row.zFormat;
  }
  return nullptr;
}

/* The output buffer and how much of it is used; appends stop at the end. */
struct TextSink {
  char *z;       /* the caller's buffer */
  size_t nSize;  /* its size, at least 1 */
  size_t nUsed;  /* characters written, below nSize */
};

void sink_append(TextSink *pSink, const char *zText, size_t n) {
  size_t nRoom = pSink->nSize - 1 - pSink->nUsed;
  if (n > nRoom) n = nRoom;
  memcpy(pSink->z + pSink->nUsed, zText, n);
  pSink->nUsed += n;
  pSink->z[pSink->nUsed] = '\0';
}

/* Prints one conversion (zSpec, e.g. "%.2f") of the argument block pArg into the sink. */
void sink_convert(TextSink *pSink, const char *zSpec, char cConv, const void *pArg) {
  char *zOut = pSink->z + pSink->nUsed;
  size_t nRoom = pSink->nSize - pSink->nUsed;
  int n = 0;
  if (cConv == 's') {
    n = snprintf(zOut, nRoom, zSpec, (const char *)pArg);
  } else if (cConv == 'd' || cConv == 'i') {
    int32_t v;
    memcpy(&v, pArg, sizeof v);
    n = snprintf(zOut, nRoom, zSpec, (int)v);
  } else {
    double v;
    memcpy(&v, pArg, sizeof v);
    n = snprintf(zOut, nRoom, zSpec, v);
  }
  if (n < 0) n = 0;
  pSink->nUsed += (size_t)n < nRoom ? (size_t)n : nRoom - 1;
}

/* Fills zFormat with the record's arguments, in order. */
void format_with_arguments(TextSink *pSink, const char *zFormat, const NestErrorDetails *pDetails) {
  int32_t iArg = 0;
  const char *z = zFormat;
  while (*z) {
    const char *zPercent = strchr(z, '%');
    if (zPercent == nullptr) {
      sink_append(pSink, z, strlen(z));
      return;
    }
    sink_append(pSink, z, (size_t)(zPercent - z));
    if (zPercent[1] == '%') {
      sink_append(pSink, "%", 1);
      z = zPercent + 2;
      continue;
    }
    /* Flags, width and precision are kept; length modifiers are dropped, since every integer
       argument is an int32 printed as int. */
    char zSpec[32] = "%";
    size_t nSpec = 1;
    const char *p = zPercent + 1;
    while (*p && strchr("-+ #0123456789.", *p) && nSpec < sizeof zSpec - 2) zSpec[nSpec++] = *p++;
    while (*p == 'l' || *p == 'h') p++;
    char cConv = *p;
    if (cConv == '\0' || !strchr("disfeEgG", cConv)) {
      sink_append(pSink, zPercent, (size_t)(p - zPercent));  /* not a conversion: as written */
      z = p;
      continue;
    }
    zSpec[nSpec++] = cConv;
    zSpec[nSpec] = '\0';
    if (iArg < pDetails->argument_count && pDetails->arguments[iArg]) {
      sink_convert(pSink, zSpec, cConv, pDetails->arguments[iArg]);
    }
    iArg++;
    z = p + 1;
  }
}

}  // namespace

void format_error_details(const NestErrorDetails *pDetails, char *zBuffer, size_t nSize) {
  if (nSize == 0) return;
  zBuffer[0] = '\0';
  int32_t code = pDetails->code, level = pDetails->level;
  const char *zFormat = (code >= 1 && code <= NEST_ERROR_CODE_LAST) ? catalogue_format(code) : nullptr;
  if (code == 1) {
    /* The raiser's own text; a missing argument counts as an empty text. */
    const char *zText = "";
    if (pDetails->argument_count > 0 && pDetails->arguments[0]) {
      zText = (const char *)pDetails->arguments[0];
    }
    if (level > 0) {
      snprintf(zBuffer, nSize, "Error %d, level %d: '%s'", (int)code, (int)level, zText);
    } else {
      snprintf(zBuffer, nSize, "%s", zText);
    }
    return;
  }
  if (zFormat == nullptr) {
    snprintf(zBuffer, nSize, zDefaultText, (int)code, (int)level);
    return;
  }
  TextSink sink = {zBuffer, nSize, 0};
  format_with_arguments(&sink, zFormat, pDetails);
}

int32_t textile_nesting_generate_error_message_from_error_details(NestErrorDetails *pDetails,
                                                                  int32_t iUnused,
                                                                  char *zBuffer) {
  (void)iUnused;
  format_error_details(pDetails, zBuffer, NEST_ERROR_TEXT_SIZE);
  return 0;
}
