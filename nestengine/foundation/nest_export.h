/*
 * nest_export.h: how a routine of the engine becomes an export of libquarlex2.so.
 *
 * The engine is built with hidden visibility, so that only its textile_nesting_ functions leave
 * the shared library. NEST_EXPORT marks one of those: C linkage, default visibility.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_NEST_EXPORT_H
#define VESTAMO_NESTENGINE_FOUNDATION_NEST_EXPORT_H

#ifdef __cplusplus
#define NEST_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define NEST_EXPORT __attribute__((visibility("default")))
#endif

#endif
