// fuzz_pictures.cpp: picture bytes as the resource file or a document preview holds them, read
// for their frame and drawn into a 48 x 64 world at the world's size and at their own frame.
#include "platform/toolbox/fuzz/fuzz_world.h"
#include "platform/toolbox/pictures.h"

int fuzz_pictures(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  {
    FuzzWorld world;
    Handle h = nullptr;
    if (world.ok() && PtrToHand(data, &h, (Size)size) == noErr) {
      PicHandle pic = reinterpret_cast<PicHandle>(h);
      Rect frame;
      QDGetPictureBounds(pic, &frame);
      Rect all = {0, 0, 64, 48};
      DrawPicture(pic, &all);
      DrawPicture(pic, &frame);
      KillPicture(pic);
    }
  }
  fuzzCheckNoBlockLeak(before, "pictures");
  return 0;
}
