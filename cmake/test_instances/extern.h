/*
 * extern.h: part of every test target's precompiled header (cmake/Vestamo.cmake). The class
 * templates of instances.inc are declared extern here, so a test file calls the members compiled
 * once in vestamo_test_instances instead of instantiating, instrumenting and compiling them
 * again: under the sanitizers that code was most of the object of a test file that reads JSON or
 * matches a regular expression. GCC only (the names are libstdc++'s); the same code runs, with
 * the same sanitizer checks, compiled with the test files' flags.
 */
#pragma once
#if defined(__GNUC__) && !defined(__clang__)
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#define VESTAMO_TEST_INSTANCE(...) extern template __VA_ARGS__;
#include "instances.inc"
#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#include "json.inc"
#endif
#undef VESTAMO_TEST_INSTANCE
#endif
