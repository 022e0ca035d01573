// fuzz_text.cpp: text measured, drawn and edited in a 48 x 64 world. The input is the text
// state (font byte, face byte, size byte, mode byte), a selection and a key byte, then the text
// itself in the Mac character set.
#include <vector>

#include "platform/base/fuzz_input.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/fuzz/fuzz_world.h"
#include "platform/toolbox/textedit.h"

int fuzz_text(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  {
    FuzzWorld world;
    FuzzInput in(data, size);
    static const short kModes[] = {srcOr, srcCopy, srcXor, srcBic};
    short font = in.u8() % 24;
    Style face = in.u8();
    short textSize = in.u8();
    short mode = kModes[in.u8() % 4];
    long selStart = in.u16(), selEnd = in.u16();
    short key = in.u8();
    const uint8_t *text = in.rest();
    long length = (long)in.left();
    short shown = (short)(length < 32767 ? length : 32767);
    if (world.ok()) {
      TextFont(font);
      TextFace(face);
      TextSize(textSize);
      TextMode(mode);
      FontInfo info;
      GetFontInfo(&info);
      std::vector<unsigned char> pstr(1 + (length < 255 ? length : 255));
      pstr[0] = (unsigned char)(pstr.size() - 1);
      for (size_t i = 1; i < pstr.size(); i++) pstr[i] = text[i - 1];
      (void)StringWidth(pstr.data());
      (void)TextWidth(text, 0, shown);
      MoveTo(2, 20);
      DrawString(pstr.data());
      DrawText(text, 0, shown);
      Rect box = {2, 2, 60, 46};
      TextBox(text, length, &box, teJustCenter);
      TETextBox(text, length, &box, teJustRight);
      TEHandle te = TENew(&box, &box);
      if (te) {
        TESetText(text, length, te);
        TESetSelect(selStart, selEnd, te);
        TEKey(key, te);
        TEInsert(text, length < 64 ? length : 64, te);
        TESetSelect(selEnd, selStart, te);
        TEDelete(te);
        (void)TECountLines(te);
        (void)TEGetOffset(Point{30, 20}, te);
        (void)TEGetPoint((short)selStart, te);
        TEUpdate(&box, te);
        TEDispose(te);
      }
    }
  }
  fuzzCheckNoBlockLeak(before, "text");
  return 0;
}
