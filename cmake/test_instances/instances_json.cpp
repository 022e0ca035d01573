/* instances_json.cpp: the JSON value of nlohmann/json (see extern.h), in a file of its own so
 * that the two halves of the library compile in parallel. */
#if defined(__GNUC__) && !defined(__clang__) && __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define VESTAMO_TEST_INSTANCE(...) template __VA_ARGS__;
#include "json.inc"
#undef VESTAMO_TEST_INSTANCE
#endif
