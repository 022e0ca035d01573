// fuzz_mrk_prefs_file.cpp: a marker preferences file read from a memory stream holding the
// input. A file that is read must give a configuration list the record can hold; nothing may
// leak either way.
#include <cstdlib>

#include "marker/app/prefs/mrkprefs.h"
#include "platform/toolbox/memory.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

int fuzz_mrk_prefs_file(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, static_cast<long>(size));
  if (!ref) return 0;
  int damaged = 0;
  MrkPrefsHandle h = readMrkPrefsData(ref, &damaged);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  if (h) {
    const MrkPrefsRec &r = **h;
    if (r.configCount < 1 || r.configCount > kMrkMaxPlotConfigs || r.configIndex < 0 ||
        r.configIndex >= r.configCount || damaged)
      std::abort();
    setMrkPrefsH(h);
    disposeMrkPrefs();
  }
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
