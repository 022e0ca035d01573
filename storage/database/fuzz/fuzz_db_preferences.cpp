// fuzz_db_preferences.cpp: the database preferences file read from the input's bytes, as
// readDbPreferences reads them after opening the file: two length-prefixed paths, either cut
// short. Every outcome must leave paths no longer than the bytes that held them and
// gDbFolderSet telling whether a DB folder is set.
#include <cstdint>
#include <cstdlib>

#include "services/ui/alerts.h"
#include "storage/database/dbprefs.h"

int fuzz_db_preferences(const uint8_t *data, size_t size) {
  gQuietAlerts = 1;
  gDbFolderPath[0] = 0;
  gDbRootPath[0] = 0;
  parseDbPreferences(data, (long)size);
  if ((gDbFolderSet != 0) != (gDbFolderPath[0] != 0)) abort();
  if ((size_t)gDbFolderPath[0] + gDbRootPath[0] > size) abort();
  alertLogClear();
  return 0;
}
