/*
 * fuzz_world.h: the 48 x 64 offscreen world the toolbox's fuzz entry points draw into, and the
 * leak check they end with (every handle and pointer block of an input is disposed by its end).
 */
#ifndef VESTAMO_TOOLBOX_FUZZ_FUZZ_WORLD_H
#define VESTAMO_TOOLBOX_FUZZ_FUZZ_WORLD_H

#include <cstdio>
#include <cstdlib>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"

/* A 32-bit world of 48 x 64 pixels, current while it lives. */
class FuzzWorld {
 public:
  FuzzWorld() {
    Rect r = {0, 0, 64, 48};
    GetGWorld(&savedPort_, &savedDevice_);
    if (NewGWorld(&gw_, 32, &r, nullptr, nullptr, 0) == noErr) SetGWorld(tbWorldPort(gw_), nullptr);
  }
  ~FuzzWorld() {
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(gw_);
  }
  FuzzWorld(const FuzzWorld &) = delete;
  FuzzWorld &operator=(const FuzzWorld &) = delete;
  bool ok() const { return gw_ != nullptr; }

 private:
  GWorldPtr gw_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

inline void fuzzCheckNoBlockLeak(long before, const char *what) {
  long now = tbMemLiveBlocks();
  if (now != before) {
    std::fprintf(stderr, "%s: %ld blocks leaked\n", what, now - before);
    std::abort();
  }
}

#endif
