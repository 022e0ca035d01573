/* instances.cpp: the standard library's class templates of instances.inc (see extern.h). */
#if defined(__GNUC__) && !defined(__clang__)
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#define VESTAMO_TEST_INSTANCE(...) template __VA_ARGS__;
#include "instances.inc"
#undef VESTAMO_TEST_INSTANCE
#endif
