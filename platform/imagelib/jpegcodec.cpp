/*
 * jpegcodec.cpp: JPEG coding through libjpeg with a jumping error manager (see jpegcodec.h).
 *
 * The routines that call setjmp touch only memory reached through pointers (the job record
 * and the caller's output), so nothing they hold is left indeterminate by the jump back, and
 * no object with a destructor lives in their frames.
 */
#include "platform/imagelib/jpegcodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "platform/imagelib/imagelib.h"

namespace myImageLib {
namespace {

// The message lives in the manager and not in the library's object, so decodeJpeg and
// encodeJpegRgb can still read it after that object has been destroyed.
struct JumpingErrorMgr {
  jpeg_error_mgr pub;   /* first, so that the library's pointer is ours */
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg expects its error exit not to come back, so this leaves by the jump. The setjmp in
// runDecode or runEncode must still be active when it runs. The text is formatted first, while the
// error code and its parameters are still in the manager.
[[noreturn]] void jumpOut(j_common_ptr cinfo) {
  auto *mgr = reinterpret_cast<JumpingErrorMgr *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, mgr->message);
  std::longjmp(mgr->jump, 1);
}

/* Level -1 is a warning about corrupt or missing data: the picture would come out partly
   grey, so it counts as damage. Trace messages (levels 0 and up) are dropped. */
void emitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) jumpOut(cinfo);
}

void initErrorMgr(JumpingErrorMgr *mgr) {
  // Fills in every default handler, so the two replacements have to follow it.
  jpeg_std_error(&mgr->pub);
  mgr->pub.error_exit = jumpOut;
  mgr->pub.emit_message = emitMessage;
  // Stays empty for a failure that does not pass through jumpOut, such as an unexpected component
  // count.
  mgr->message[0] = 0;
}

struct DecodeJob {
  JumpingErrorMgr err;
  jpeg_decompress_struct cinfo;
  bool tooLarge;
  bool noMemory;
};

bool runDecode(DecodeJob *job, const uint8_t *bytes, size_t size, ImageData *out) {
  job->cinfo.err = &job->err.pub;
  // Armed before the decompressor is created, since creating it can already fail. The job starts
  // zeroed, and jpeg_destroy_decompress releases nothing while the library's memory manager is
  // still null.
  if (setjmp(job->err.jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  jpeg_mem_src(&job->cinfo, const_cast<unsigned char *>(bytes), (unsigned long)size);
  jpeg_read_header(&job->cinfo, TRUE);
  const uint64_t w = job->cinfo.image_width, h = job->cinfo.image_height;
  // Checked on the header alone, before any pixel memory is taken. The sides are widened to 64
  // bits so that the product cannot wrap. The limit itself passes: 32768 x 2048 is exactly 64 Mi
  // pixels, 32768 x 2049 is refused.
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
    job->tooLarge = true;
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // Must stand between reading the header, which picks a default, and starting the decompressor,
  // which acts on it. A conversion the library lacks ends in jumpOut.
  job->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job->cinfo);
  if (job->cinfo.output_components != 3) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  out->width = job->cinfo.output_width;
  out->height = job->cinfo.output_height;
  // At most 64 Mi x 3 = 192 MiB. The exception is caught here so that the decompressor is still
  // destroyed.
  try {
    out->rgb.assign((size_t)out->width * out->height * 3, 0);
  } catch (const std::bad_alloc &) {
    job->noMemory = true;
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + (size_t)job->cinfo.output_scanline * out->width * 3;
    jpeg_read_scanlines(&job->cinfo, &row, 1);
  }
  // Unit 1 is dots per inch, unit 2 dots per centimetre: 100 per centimetre gives 254 dpi. With
  // any other unit dpi keeps the value it came in with.
  if (job->cinfo.saw_JFIF_marker && job->cinfo.X_density > 0) {
    if (job->cinfo.density_unit == 1) out->dpi = job->cinfo.X_density;
    if (job->cinfo.density_unit == 2) out->dpi = job->cinfo.X_density * 2.54;
  }
  // A warning raised here still fails the image, although every row has been read.
  jpeg_finish_decompress(&job->cinfo);
  jpeg_destroy_decompress(&job->cinfo);
  return true;
}

struct EncodeJob {
  JumpingErrorMgr err;
  jpeg_compress_struct cinfo;
  unsigned char *buffer;   /* the growing destination, malloc'd by libjpeg */
  unsigned long length;
};

bool runEncode(EncodeJob *job, const uint8_t *rgb, uint32_t width, uint32_t height,
               size_t stride, int quality) {
  job->cinfo.err = &job->err.pub;
  if (setjmp(job->err.jump)) {
    jpeg_destroy_compress(&job->cinfo);
    return false;
  }
  jpeg_create_compress(&job->cinfo);
  jpeg_mem_dest(&job->cinfo, &job->buffer, &job->length);
  job->cinfo.image_width = width;
  job->cinfo.image_height = height;
  job->cinfo.input_components = 3;
  job->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job->cinfo);
  jpeg_set_quality(&job->cinfo, quality, TRUE);
  jpeg_start_compress(&job->cinfo, TRUE);
  while (job->cinfo.next_scanline < job->cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + (size_t)job->cinfo.next_scanline * stride);
    jpeg_write_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_compress(&job->cinfo);
  jpeg_destroy_compress(&job->cinfo);
  return true;
}

}  // namespace

bool decodeJpeg(const uint8_t *bytes, size_t size, ImageData *out, std::string *error) {
  auto *job = new (std::nothrow) DecodeJob();
  if (!job) {
    *error = "not enough memory to read the image";
    return false;
  }
  initErrorMgr(&job->err);
  const bool ok = runDecode(job, bytes, size, out);
  if (!ok) {
    // Drops rows decoded before the failure, so no partial picture is handed on.
    out->rgb.clear();
    if (job->tooLarge)
      *error = "the image is empty or too large";
    else if (job->noMemory)
      *error = "not enough memory to read the image";
    else
      *error = std::string("damaged JPEG image: ") + job->err.message;
  }
  delete job;
  return ok;
}

bool encodeJpegRgb(const uint8_t *rgb, uint32_t width, uint32_t height, size_t stride,
                   int quality, std::vector<uint8_t> *out, std::string *error) {
  out->clear();
  auto *job = new (std::nothrow) EncodeJob();
  if (!job) {
    *error = "not enough memory to compress the picture";
    return false;
  }
  initErrorMgr(&job->err);
  bool ok = runEncode(job, rgb, width, height, stride, quality);
  if (ok) {
    try {
      out->assign(job->buffer, job->buffer + job->length);
    } catch (const std::bad_alloc &) {
      ok = false;
      std::strcpy(job->err.message, "not enough memory");
    }
  }
  if (!ok) *error = std::string("the picture could not be compressed: ") + job->err.message;
  std::free(job->buffer);
  delete job;
  return ok;
}

}  // namespace myImageLib
