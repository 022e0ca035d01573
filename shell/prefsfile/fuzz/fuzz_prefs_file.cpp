// fuzz_prefs_file.cpp: a preferences file read from a memory stream holding the input. A file
// that is read must give counts the record can hold; nothing may leak either way.
#include <cstdlib>

#include "platform/toolbox/memory.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

int fuzz_prefs_file(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, static_cast<long>(size));
  if (!ref) return 0;
  int refused = 0;
  PrefsHandle h = readPrefsData(ref, &refused);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  if (h) {
    const PrefsRec &r = **h;
    if (r.sizeCount < 0 || r.sizeCount > kMaxPrefSizes || r.deviceCount < 1 ||
        r.deviceCount > kMaxPlotDevices || r.deviceDefault < 0 || r.deviceDefault >= r.deviceCount)
      std::abort();
    setPrefsH(h);
    disposePrefsRec();
  }
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
