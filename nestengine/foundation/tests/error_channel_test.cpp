// The error-detail record, the error list and its dump form, and the message catalogue.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_catalogue.h"
#include "nestengine/foundation/error_details.h"
#include "error_list_aside.h"

namespace {

// Sets the process-wide error list aside for the test and gives it back afterwards, so each
// test starts from a freshly loaded library's list.
class ErrorChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    errors.set_aside();
    error_message_callback = nullptr;
    nCalls = 0;
    pSeen = nullptr;
  }
  void TearDown() override {
    errors.give_back();
    error_message_callback = nullptr;
    error_details_begin(0, 0);
  }
  // The list as write_error_list prints it.
  static std::string written(int32_t max_count, int32_t restart, int32_t mode) {
    char *zBuf = nullptr;
    size_t n = 0;
    FILE *f = open_memstream(&zBuf, &n);
    write_error_list(f, max_count, restart, mode);
    fclose(f);
    std::string s(zBuf, n);
    free(zBuf);
    return s;
  }
  static int32_t on_error(NestErrorDetails *pDetails) {
    nCalls++;
    pSeen = pDetails;
    char z[NEST_ERROR_TEXT_SIZE];
    textile_nesting_generate_error_message_from_error_details(pDetails, 0, z);
    zSeenText = z;
    return 0;
  }
  ErrorListAside errors;
  static inline int nCalls = 0;
  static inline NestErrorDetails *pSeen = nullptr;
  static inline std::string zSeenText;
};

const int32_t kAll = 2147483647;

TEST_F(ErrorChannel, EmptyListIsWrittenAsErrorNo) {
  EXPECT_EQ(written(kAll, 0, 1), "ERROR:NO\n");
  EXPECT_EQ(written(kAll, 0, 0), "ERROR:NO ");
  EXPECT_EQ(written(kAll, 0, 7), "ERROR:NO");
  int32_t n = -1;
  get_error_count(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(ErrorChannel, EntriesAreWrittenOnceUnlessRestartedAndKeepNoLineFeeds) {
  append_error_entry("inner_angles", 3, 17, "Poly < 3 Ecken");
  append_error_entry(nullptr, -1, 0, "two\n\nlines\n");
  EXPECT_EQ(written(kAll, 0, 1),
            "ERROR:inner_angles(dl=3,pz=17)<Poly < 3 Ecken>#\n(dl=-1,pz=0)<twolines>#\n");
  EXPECT_EQ(error_list.last_written, 1);
  EXPECT_EQ(written(kAll, 0, 1), "ERROR:");  // nothing new since the last write
  append_error_entry("f", 0, 1, "x");
  EXPECT_EQ(written(kAll, 0, 0), "ERROR:f(dl=0,pz=1)<x># ");
  EXPECT_EQ(written(kAll, 1, 1).substr(0, 21), "ERROR:inner_angles(dl");
  // A maximum count stops early, but the mark still moves to the last entry.
  EXPECT_EQ(written(1, 1, 1), "ERROR:inner_angles(dl=3,pz=17)<Poly < 3 Ecken>#\n");
  EXPECT_EQ(error_list.last_written, 2);
  int32_t n = -1;
  get_error_count(&n);
  EXPECT_EQ(n, 3);
}

TEST_F(ErrorChannel, ReportFormatsTheRecordAppendsItAndCallsTheCallbackOnce) {
  error_details_begin(131, 9);
  error_details_add_double(-3.0);
  report_error_details("textile_nesting_api", -1, 4, error_details_get());
  EXPECT_EQ(written(kAll, 1, 0),
            "ERROR:textile_nesting_api(dl=-1,pz=4)<Surface width -3.00 (<=0) is not allowed.># ");
  EXPECT_EQ(nCalls, 0);  // no callback set: only the entry

  error_message_callback = on_error;
  error_details_begin(93, 9);
  error_details_add_int(5);
  error_details_add_double(12.345);
  error_details_add_double(10.0);
  report_error_details("hg_bestimme_hodo_schabl_sb_direkt", 0, 1, error_details_get());
  EXPECT_EQ(nCalls, 1);
  EXPECT_EQ(pSeen, error_details_get());
  EXPECT_EQ(zSeenText,
            "Polygon 5 has vertical width 12.35. It does not fit onto the surface of width 10.00.");
  EXPECT_EQ(error_details_get()->argument_count, 3);  // readable after the report

  append_error_entry("vbt", 0, 2, "internal");  // internal errors never reach the callback
  EXPECT_EQ(nCalls, 1);

  error_details_begin(20, 9);
  EXPECT_EQ(error_details_get()->code, 20);
  EXPECT_EQ(error_details_get()->level, 9);
  EXPECT_EQ(error_details_get()->argument_count, 0);
  EXPECT_EQ(error_details_get()->arguments, nullptr);
}

// The out-of-memory error reaches the host once between two clearings of the list, also when
// its entry cannot be stored, and again after the list was cleared (the next request).
TEST_F(ErrorChannel, OutOfMemoryIsReportedOncePerClearedList) {
  clear_error_list();
  error_message_callback = on_error;
  report_out_of_memory("hodograph_main()", 2, 7);
  EXPECT_EQ(nCalls, 1);
  EXPECT_EQ(zSeenText, "Not enough memory available.");
  EXPECT_EQ(pSeen->code, NEST_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(pSeen->level, 9);
  EXPECT_EQ(pSeen->argument_count, 0);
  EXPECT_EQ(report_out_of_memory("textile_nesting_api", 2, 8), 0);
  EXPECT_EQ(nCalls, 1);
  int32_t count = 0;
  get_error_count(&count);
  EXPECT_EQ(count, 1);

  clear_error_list();
  ne_alloc_fail_after(1, 0);  // the entry's first block fails: the host hears of it all the same
  EXPECT_EQ(report_out_of_memory("textile_nesting_api", 0, 9), 99);
  ne_alloc_fail_after(0, 0);
  EXPECT_EQ(nCalls, 2);
  get_error_count(&count);
  EXPECT_EQ(count, 0);
  clear_error_list();
}

// The catalogue text of a record built with the given arguments.
std::string text_of(int32_t code, int32_t level, const char *zArg = nullptr) {
  error_details_begin(code, level);
  if (zArg) error_details_add_string(zArg);
  char z[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(error_details_get(), 0, z);
  return z;
}

TEST_F(ErrorChannel, CatalogueTexts) {
  const std::string zDefault0 =
      "Encountered unspecified error (error code 0, level 5). Please contact your software "
      "provider.";
  EXPECT_EQ(text_of(0, 5), zDefault0);
  // The first code past the catalogue's last.
  EXPECT_EQ(text_of(160, 1),
            "Encountered unspecified error (error code 160, level 1). Please contact your "
            "software provider.");
  EXPECT_EQ(text_of(124, 9),
            "Encountered unspecified error (error code 124, level 9). Please contact your "
            "software provider.");
  EXPECT_EQ(text_of(4, 1).substr(0, 48), "Encountered unspecified error (error code 4, lev");
  EXPECT_EQ(text_of(1, 0, "Changing nesting behaviour according to file 'nestmast.dat'"),
            "Changing nesting behaviour according to file 'nestmast.dat'");
  EXPECT_EQ(text_of(1, -2, "as is 100%s"), "as is 100%s");
  EXPECT_EQ(text_of(1, 5, "bad value"), "Error 1, level 5: 'bad value'");
  EXPECT_EQ(text_of(2, 5, "50% %d off"), "Plaxovar internal error: 50% %d off.");

  error_details_begin(131, 9);
  error_details_add_double(-3.0);
  char z[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(error_details_get(), 12345, z);
  EXPECT_STREQ(z, "Surface width -3.00 (<=0) is not allowed.");

  // The highest code, with its two strings and an int.
  error_details_begin(155, 1);
  error_details_add_string("order.txt");
  error_details_add_int(42);
  textile_nesting_generate_error_message_from_error_details(error_details_get(), 0, z);
  EXPECT_STREQ(z,
               "File 'order.txt', line 42: Something's wrong in the fixed relative position "
               "constraint. Skipping constraint.");
  // Codes 76, 83, 85 and 89 share one text.
  EXPECT_EQ(text_of(76, 1), text_of(89, 1));
}

TEST_F(ErrorChannel, LongTextsAreCutAndMissingArgumentsAreNotRead) {
  std::string zLong(20000, 'x');
  std::string t = text_of(2, 5, zLong.c_str());
  EXPECT_EQ(t.size(), (size_t)NEST_ERROR_TEXT_SIZE - 1);
  EXPECT_EQ(t.substr(0, 26), "Plaxovar internal error: x");
  EXPECT_EQ(text_of(1, 5, zLong.c_str()).size(), (size_t)NEST_ERROR_TEXT_SIZE - 1);

  // report_error_details formats into its own 5000-byte buffer the same way.
  error_details_begin(2, 5);
  error_details_add_string(zLong.c_str());
  report_error_details("long", 0, 0, error_details_get());
  EXPECT_EQ(strlen(error_list.entries[0]->text), (size_t)NEST_ERROR_TEXT_SIZE - 1);

  // A raiser that forgot arguments gets the text without them, not a wild read.
  EXPECT_EQ(text_of(131, 9), "Surface width  (<=0) is not allowed.");
  char zSmall[8];
  format_error_details(error_details_get(), zSmall, sizeof zSmall);
  EXPECT_STREQ(zSmall, "Surface");
}

}  // namespace
