// The memory-failure sweeps of these tests reach allocations whose failure is fatal
// (fatalIfNil: an inner point that cannot be made). The user is taken to cancel the quit that
// the fatal alert offers, so that a sweep sees the caller give up as it does after a cancel.
#include "services/ui/alerts.h"

namespace {
int cancelFatalQuit(void) { return 0; }
struct CancelFatalQuit {
  CancelFatalQuit() { gpFatalQuit = cancelFatalQuit; }
} sCancelFatalQuit;
}  // namespace
