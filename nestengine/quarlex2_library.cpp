/*
 * quarlex2_library.cpp: the translation unit of libquarlex2.so itself.
 *
 * The library's code lives in the engine's static libraries, linked in whole; this file only
 * gives the shared library target a source of its own, checks that the public header compiles
 * on its own, as a host includes it, and frees what the engine keeps between requests when the
 * host unloads the library.
 */
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/placement/nesting_api.h"

/* The error list and the set operations' working pool live from one request to the next; a
   host that unloads the library (dlclose) gets their memory back. */
__attribute__((destructor)) static void quarlex2_unload(void) {
  clear_error_list();
  release_set_operation_pool();
}
