/*
 * checks.h: the three kinds of run-time check used throughout Vestamo.
 *
 *   assert(X)     X cannot be false; a false X is a bug. Gone in release builds.
 *   ALWAYS(X)     X should always be true, but the code recovers when it is not: debug builds stop
 *   NEVER(X)      at the first violation so the tests find it; release builds just return X.
 *                 Use them as  if (NEVER(p == nullptr)) return 0;
 *   testcase(X)   marks a boundary condition that the tests must reach both ways. It compiles to
 *                 nothing; it documents the boundary at the line that decides it.
 *
 * Expensive consistency checks are written as named check...() functions that return true and are
 * called as assert(checkSomething(...)), so they too vanish from release builds.
 *
 * This header owns nothing else; it is header-only and usable from every folder, the nesting
 * engine included.
 */
#ifndef VESTAMO_PLATFORM_BASE_CHECKS_H
#define VESTAMO_PLATFORM_BASE_CHECKS_H

#include <assert.h>

#ifndef NDEBUG
#define ALWAYS(X) ((X) ? 1 : (assert(0 && "ALWAYS(" #X ")"), 0))
#define NEVER(X) ((X) ? (assert(0 && "NEVER(" #X ")"), 1) : 0)
#else
#define ALWAYS(X) (X)
#define NEVER(X) (X)
#endif

#define testcase(X) ((void)0)

#endif
