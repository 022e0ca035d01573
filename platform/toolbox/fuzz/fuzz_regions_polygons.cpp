// fuzz_regions_polygons.cpp: a little program of region and polygon calls, one opcode byte and
// its operands at a time, drawn into a 48 x 64 world. Four region slots and one polygon slot.
// Rectangles, offsets, insets and pens take 16-bit values, so the program reaches the clamping
// at +-32767 and pens far larger than the world. The points of traced outlines and polygons are
// folded into +-kTraceRange (small values stay as they are): a region is as many bands as its
// outline is rows tall, and outlines 65,536 rows tall made an input cost seconds, where the
// fuzzer must run hundreds a second to find anything.
#include "platform/base/fuzz_input.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/fuzz/fuzz_world.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

namespace {
constexpr int kTraceRange = 256;  /* a power of two, some five worlds wide */

short tracedCoordinate(FuzzInput &in) {
  int v = (uint16_t)in.s16() & (2 * kTraceRange - 1);
  return (short)(v >= kTraceRange ? v - 2 * kTraceRange : v);
}
}  // namespace

int fuzz_regions_polygons(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  {
    FuzzWorld world;
    FuzzInput in(data, size);
    RgnHandle rgn[4] = {NewRgn(), NewRgn(), NewRgn(), NewRgn()};
    PolyHandle poly = nullptr;
    Pattern gray;
    GetQDGlobalsGray(&gray);
    // Operands are read into locals first: the order in which a call's arguments are evaluated
    // differs between compilers, and a regression file must mean the same to all of them.
    auto pair = [&in](short *x, short *y) {
      *x = in.s16();
      *y = in.s16();
    };
    auto tracedPair = [&in](short *x, short *y) {
      *x = tracedCoordinate(in);
      *y = tracedCoordinate(in);
    };
    auto lineTo = [&] {
      short h, v;
      tracedPair(&h, &v);
      LineTo(h, v);
    };
    auto moveTo = [&] {
      short h, v;
      tracedPair(&h, &v);
      MoveTo(h, v);
    };
    for (int step = 0; world.ok() && !in.empty() && step < 256; step++) {
      uint8_t op = in.u8();
      RgnHandle a = rgn[op >> 6], b = rgn[(op >> 4) & 3], dst = rgn[(op >> 2) & 3];
      switch (in.u8() % 20) {
        case 0: {
          Rect r = {in.s16(), in.s16(), in.s16(), in.s16()};
          SetRectRgn(a, r.left, r.top, r.right, r.bottom);
          break;
        }
        case 1: UnionRgn(a, b, dst); break;
        case 2: SectRgn(a, b, dst); break;
        case 3: DiffRgn(a, b, dst); break;
        case 4: XorRgn(a, b, dst); break;
        case 5: case 6: {
          short dh, dv;
          pair(&dh, &dv);
          if (op & 1) OffsetRgn(a, dh, dv);
          else InsetRgn(a, dh, dv);
          break;
        }
        case 7: {  // an outline traced into a region
          OpenRgn();
          int n = in.u8() % 16;
          moveTo();
          for (int i = 0; i < n; i++) lineTo();
          CloseRgn(a);
          break;
        }
        case 8: {
          KillPoly(poly);
          poly = OpenPoly();
          int n = in.u8() % 16;
          moveTo();
          for (int i = 0; i < n; i++) lineTo();
          ClosePoly();
          break;
        }
        case 9: case 10: {
          short dh, dv;
          pair(&dh, &dv);
          if (op & 1) PenSize(dh, dv);
          else if (poly) OffsetPoly(poly, dh, dv);
          break;
        }
        case 11: PenMode(in.u8() % 16); break;
        case 12: SetClip(a); break;
        case 13: FrameRgn(a); PaintRgn(b); break;
        case 14: InvertRgn(a); FillRgn(b, &gray); EraseRgn(dst); break;
        case 15: if (poly) { FramePoly(poly); PaintPoly(poly); } break;
        case 16: if (poly) { InvertPoly(poly); FillPoly(poly, &gray); ErasePoly(poly); } break;
        case 17: moveTo(); lineTo(); break;
        case 18: {
          Rect r = {in.s16(), in.s16(), in.s16(), in.s16()};
          short start, extent, ovalW, ovalH;
          pair(&start, &extent);
          pair(&ovalW, &ovalH);
          PaintArc(&r, start, extent);
          FrameOval(&r);
          FillRoundRect(&r, ovalW, ovalH, &gray);
          break;
        }
        default: {
          Rect r;
          GetRegionBounds(a, &r);
          (void)EmptyRgn(a);
          (void)EqualRgn(a, b);
          (void)PtInRgn(Point{in.s16(), in.s16()}, a);
          (void)RectInRgn(&r, b);
          CopyRgn(a, dst);
          break;
        }
      }
    }
    KillPoly(poly);
    for (RgnHandle r : rgn) DisposeRgn(r);
  }
  fuzzCheckNoBlockLeak(before, "regions and polygons");
  return 0;
}
