/*
 * error_details.cpp: the error-detail record, the error list and its writer (see
 * error_details.h).
 *
 * Owns the globals of the failure channel. The texts of reported errors come from the catalogue
 * (error_catalogue.cpp); line-feed removal from engine_strings.cpp.
 */
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/error_catalogue.h"

// Collects the arguments of one reported error in a single global record, turns that record into
// text, and stores the text as an entry of a growing list that can be dumped to a stream. Each
// report starts with error_details_begin, which discards the previous arguments, so a pointer to
// the record describes an error only until the next begin. Free texts skip the record and go
// straight to append_error_entry. clear_error_list returns the list, the record and the
// out-of-memory flag to their load state together.
NestErrorList error_list = {nullptr, 0, -1};
NestErrorMessageCallback error_message_callback = nullptr;

static NestErrorDetails gErrorDetails = {0, 0, nullptr, 0};
/* Error 9 was reported since the list was last cleared. */
static bool gOutOfMemoryReported = false;

/* ------------------------------------------------------------------------------------------ */
/* The error-detail record                                                                    */
/* ------------------------------------------------------------------------------------------ */

int32_t error_details_begin(int32_t code, int32_t level) {
  // The blocks are freed before the array that holds their addresses. Pointer and count are then
  // reset together, so the next add starts from an empty array and a second begin frees nothing
  // twice.
  for (int32_t i = 0; i < gErrorDetails.argument_count; i++) ne_free(gErrorDetails.arguments[i]);
  ne_free(gErrorDetails.arguments);
  gErrorDetails.arguments = nullptr;
  gErrorDetails.argument_count = 0;
  gErrorDetails.code = code;
  gErrorDetails.level = level;
  return 0;
}

/* Appends a copy of nBytes at pValue as the record's next argument. */
static int32_t error_details_add_block(const void *pValue, size_t nBytes) {
  // The value is copied because callers pass the address of a local variable or a string that need
  // not outlive the call.
  void *pBlock = ne_malloc(nBytes);
  if (pBlock == nullptr) return 99;
  void **aGrown = (void **)grow_or_alloc_array(gErrorDetails.arguments,
                                               gErrorDetails.argument_count,
                                               gErrorDetails.argument_count + 1, sizeof(void *));
  if (aGrown == nullptr) {
    ne_free(pBlock);
    return 99;
  }
  memcpy(pBlock, pValue, nBytes);
  // The record changes only here, after both allocations have succeeded, so argument_count never
  // includes a slot without a block.
  gErrorDetails.arguments = aGrown;
  gErrorDetails.arguments[gErrorDetails.argument_count++] = pBlock;
  return 0;
}

int32_t error_details_add_int(int32_t value) {
  return error_details_add_block(&value, sizeof value);
}

int32_t error_details_add_double(double value) {
  return error_details_add_block(&value, sizeof value);
}

int32_t error_details_add_string(const char *zValue) {
  // The terminator is copied too, so "abc" takes 4 bytes and the formatter can read the block as a
  // C string. A null zValue would already fail in strlen.
  return error_details_add_block(zValue, strlen(zValue) + 1);
}

NestErrorDetails *error_details_get(void) { return &gErrorDetails; }

int32_t report_error_args(const char *zFunction, int32_t dl, int32_t pz, int32_t code,
                          int32_t level, const char *zTypes, va_list args) {
  error_details_begin(code, level);
  // The letters must match the types actually passed, since va_arg reads blindly. A letter other
  // than i, d or s is skipped without consuming an argument.
  for (const char *z = zTypes; *z; z++) {
    if (*z == 'i') error_details_add_int(va_arg(args, int32_t));
    else if (*z == 'd') error_details_add_double(va_arg(args, double));
    else if (*z == 's') error_details_add_string(va_arg(args, const char *));
  }
  return report_error_details(zFunction, dl, pz, &gErrorDetails);
}

/* ------------------------------------------------------------------------------------------ */
/* The error list                                                                             */
/* ------------------------------------------------------------------------------------------ */

int32_t report_error_details(const char *zFunction, int32_t dl, int32_t pz,
                             NestErrorDetails *pDetails) {
  // The text is built on the stack and append_error_entry makes its own copy, so nothing here has
  // to be freed.
  char zText[NEST_ERROR_TEXT_SIZE];
  format_error_details(pDetails, zText, sizeof zText);
  int32_t rc = append_error_entry(zFunction, dl, pz, zText);
  /* The host hears of the error even when its entry could not be stored. */
  if (error_message_callback) error_message_callback(pDetails);
  return rc;
}

int32_t report_out_of_memory(const char *zFunction, int32_t dl, int32_t pz) {
  if (gOutOfMemoryReported) return 0;
  // The flag is set before reporting, so even a report that itself fails for lack of memory is not
  // tried again until the list is cleared. Error 9 carries no arguments and therefore needs no
  // argument blocks.
  gOutOfMemoryReported = true;
  error_details_begin(NEST_ERROR_OUT_OF_MEMORY, 9);
  return report_error_details(zFunction, dl, pz, &gErrorDetails);
}

int32_t append_error_entry(const char *zFunction, int32_t dl, int32_t pz, const char *zText) {
  NestErrorEntry *pEntry = (NestErrorEntry *)ne_malloc(sizeof *pEntry);
  char *zName = string_duplicate(zFunction ? zFunction : "");
  char *zCopy = string_duplicate(zText ? zText : "");
  NestErrorEntry **aGrown = nullptr;
  // The list is grown only once the entry and both strings exist. A failure at either stage takes
  // the one cleanup path below, with error_list.count unchanged.
  if (pEntry && zName && zCopy) {
    aGrown = (NestErrorEntry **)grow_or_alloc_array(error_list.entries, error_list.count,
                                                    error_list.count + 1, sizeof *aGrown);
  }
  if (aGrown == nullptr) {
    ne_free(pEntry);
    ne_free(zName);
    ne_free(zCopy);
    return 99;
  }
  /* One entry is one line of the error dump. */
  remove_char_from_string(zCopy, '\n');
  pEntry->function_name = zName;
  pEntry->dl = dl;
  pEntry->pz = pz;
  pEntry->text = zCopy;
  error_list.entries = aGrown;
  error_list.entries[error_list.count++] = pEntry;
  return 0;
}

int32_t write_error_list(FILE *pStream, int32_t max_count, int32_t restart,
                         int32_t separator_mode) {
  // last_written is -1 after load or clearing, so the first continued dump also starts at index 0.
  int32_t iFirst = restart == 1 ? 0 : error_list.last_written + 1;
  /* Compare what is left with max_count instead of adding it to iFirst, which could overflow
     for "all" (2147483647). */
  int32_t iEnd = iFirst;
  if (max_count > 0 && iFirst < error_list.count) {
    // With 5 entries, iFirst 2 and max_count 2, the 3 remaining entries exceed the limit and iEnd
    // becomes 4, so entries 2 and 3 are written. A max_count of 0 or less leaves the range empty.
    iEnd = (error_list.count - iFirst <= max_count) ? error_list.count : iFirst + max_count;
  }
  fputs("ERROR:", pStream);
  for (int32_t i = iFirst; i < iEnd; i++) {
    const NestErrorEntry *pEntry = error_list.entries[i];
    fprintf(pStream, "%s(dl=%d,pz=%li)<%s>#", pEntry->function_name, pEntry->dl,
            (long)pEntry->pz, pEntry->text);
    if (separator_mode == 1) fputs("\n", pStream);
  }
  // "NO" depends on the list being empty, not on the range: a list without new entries since the
  // last dump gives "ERROR:" alone.
  if (error_list.count == 0) {
    fputs("NO", pStream);
    if (separator_mode == 1) fputs("\n", pStream);
  }
  if (separator_mode == 0) fputs(" ", pStream);
  error_list.last_written = error_list.count - 1;
  return 0;
}

int32_t get_error_count(int32_t *pCount) {
  *pCount = error_list.count;
  return 0;
}

void clear_error_list(void) {
  // Each entry owns its two strings, so they go before the entry, and the pointer array goes last.
  for (int32_t i = 0; i < error_list.count; i++) {
    ne_free(error_list.entries[i]->function_name);
    ne_free(error_list.entries[i]->text);
    ne_free(error_list.entries[i]);
  }
  ne_free(error_list.entries);
  error_list = NestErrorList{nullptr, 0, -1};
  gOutOfMemoryReported = false;
  error_details_begin(0, 0);
}
