/*
 * imagelib.cpp: reading, linking, copying and disposing images (see imagelib.h); drawing is
 * in imagedraw.cpp.
 */
#include "platform/imagelib/imagelib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "platform/imagelib/jpegcodec.h"

namespace myImageLib {
namespace {

// Text of the latest failure. Success does not clear it, so it means something only right after a
// call that failed.
std::string sError;
// Written only by resolveStoredImage, so it describes the last stored name looked up and not later
// failures of reading or decoding.
bool sMissing = false;
int sMessaging = 1;
uint32_t sStarts = 0;

// Returns false so that a bool function can record the reason and leave in one statement;
// functions returning a pointer or a string call it and then return their own empty value.
bool fail(const std::string &why) {
  sError = why;
  if (sMessaging) std::fprintf(stderr, "image library: %s\n", why.c_str());
  return false;
}

// Checked against the file's size before the buffer is allocated.
constexpr size_t kMaxImageFileBytes = 256u * 1024 * 1024;

// Each byte is widened before the shift, as a first byte of 0x80 or more would not fit a signed
// int.
uint32_t be32(const uint8_t *p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

/* The resolution of a PNG's pHYs chunk in metres, when it comes before the image data. */
double pngDpi(const uint8_t *bytes, size_t size) {
  // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte checksum, so a pHYs chunk with 9 bytes of data advances by 21.
  size_t at = 8;
  while (at + 12 <= size) {
    const uint32_t len = be32(bytes + at);
    // The loop condition guarantees that size - at - 12 does not wrap, and this test keeps the
    // reads below and the next step inside the buffer.
    if (len > size - at - 12) break;
    const uint8_t *type = bytes + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "pHYs", 4) == 0 && len == 9) {
      const uint32_t ppuX = be32(bytes + at + 8);
      // Unit 1 means pixels per metre, and 0.0254 metres make an inch: 2835 gives about 72 dpi.
      // Only the horizontal value is used.
      if (bytes[at + 16] == 1 && ppuX > 0) return ppuX * 0.0254;
      break;
    }
    at += 12 + (size_t)len;
  }
  return kDefaultImageDpi;
}

bool decodePng(const uint8_t *bytes, size_t size, ImageData *out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size))
    return fail(std::string("damaged PNG image: ") + image.message);
  const uint64_t w = image.width, h = image.height;
  // Tested before any pixel memory is requested. The product is taken in 64 bits, so two 32-bit
  // sides cannot overflow it.
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
    png_image_free(&image);
    return fail("the image is empty or too large");
  }
  image.format = PNG_FORMAT_RGB;
  try {
    out->rgb.assign((size_t)w * h * 3, 0);
  } catch (const std::bad_alloc &) {
    png_image_free(&image);
    return fail("not enough memory to read the image");
  }
  // The output has no alpha channel, so libpng blends transparent pixels onto this white.
  png_color white = {255, 255, 255};
  // Rows are packed at w * 3 bytes without padding, which the drawing code's pixel index relies
  // on. This call releases libpng's state whether it succeeds or fails, so no png_image_free
  // follows.
  if (!png_image_finish_read(&image, &white, out->rgb.data(), (png_int_32)(w * 3), nullptr)) {
    out->rgb.clear();
    return fail(std::string("damaged PNG image: ") + image.message);
  }
  out->width = image.width;
  out->height = image.height;
  out->dpi = pngDpi(bytes, size);
  return true;
}

bool readWholeFile(const std::string &path, std::vector<uint8_t> *bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open the image file " + path);
  struct stat st;
  // Only a regular file has a size that can be trusted to set the buffer's length; folders and
  // devices are refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      (uint64_t)st.st_size > kMaxImageFileBytes) {
    ::close(fd);
    return fail("the image file " + path + " is empty, too large or not a file");
  }
  try {
    bytes->resize((size_t)st.st_size);
  } catch (const std::bad_alloc &) {
    ::close(fd);
    return fail("not enough memory to read the image");
  }
  size_t got = 0;
  // A read may return fewer bytes than asked, so it repeats. An error or an early end leaves got
  // short, which the check after the loop turns into a failure.
  while (got < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  ::close(fd);
  if (got != bytes->size()) return fail("cannot read the image file " + path);
  return true;
}

// "/a/b.png" gives "/a", "/b.png" gives "/" and a bare "b.png" gives ".", so the result can always
// be passed to realPath.
std::string folderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Absolute path with symbolic links followed, or an empty string when the path does not resolve.
std::string realPath(const std::string &path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// The output pointers are optional and are written only once decoding has succeeded. They are
// filled before data is moved into the new image.
void *readAndDecode(const std::string &path, unsigned *height, unsigned *width, double *dpi,
                    int *kind) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, &bytes)) return nullptr;
  ImageData data;
  if (!decodeImage(bytes.data(), bytes.size(), &data)) return nullptr;
  if (height) *height = data.height;
  if (width) *width = data.width;
  if (dpi) *dpi = data.dpi;
  if (kind) *kind = data.kind;
  return newImageFromData(std::move(data));
}

bool sameBytes(const std::string &a, const std::vector<uint8_t> &bytes) {
  std::vector<uint8_t> other;
  const int keep = sMessaging;
  // An unreadable candidate merely counts as different here, so its message is kept off stderr.
  sMessaging = 0;
  const bool ok = readWholeFile(a, &other);
  sMessaging = keep;
  return ok && other == bytes;
}

/* Writes bytes into a new file at path, never over an existing one; the file is removed again
   when it could not be written whole. */
bool writeNewFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += (size_t)n;
  }
  // Closing can report a late write error, so its result counts too. When the write was short, the
  // && skips this close and the next line does it, so the descriptor is closed exactly once.
  const bool ok = put == bytes.size() && ::close(fd) == 0;
  if (put != bytes.size()) ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

/* name with "-n" before its extension. */
std::string numberedName(const std::string &name, int n) {
  const size_t dot = name.rfind('.');
  // "map.png" with 2 becomes "map-2.png", and "map" becomes "map-2". A leading dot is not taken
  // for the start of an extension.
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  return stem + "-" + std::to_string(n) + ext;
}

/* A plain name for a copy of the file path: its own name, or "image" with its extension when
   its own name is not plain. */
std::string plainNameFor(const std::string &path, int kind) {
  const std::string base = baseOf(path);
  if (isPlainImageName(base.c_str())) return base;
  // The extension follows the decoded kind, not the one in path.
  return kind == kImageKindPng ? "image.png" : "image.jpg";
}

}  // namespace

const std::string &lastImageError() { return sError; }
bool lastImageWasMissing() { return sMissing; }

// The leading bytes decide the format, so a JPEG named "x.png" still decodes as a JPEG. The kind
// stored in out is what callers later report.
bool decodeImage(const uint8_t *bytes, size_t size, ImageData *out) {
  static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!bytes || !out) return fail("no image data");
  *out = ImageData();
  if (size >= 8 && std::memcmp(bytes, kPngSig, 8) == 0) {
    out->kind = kImageKindPng;
    return decodePng(bytes, size, out);
  }
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    out->kind = kImageKindJpeg;
    std::string why;
    if (!decodeJpeg(bytes, size, out, &why)) return fail(why);
    return true;
  }
  return fail("the file is neither a PNG nor a JPEG image");
}

const ImageData *imageDataOf(const void *image) { return static_cast<const ImageData *>(image); }

// Moves the pixels into a heap object whose pointer is the opaque image handle. The caller owns it
// and releases it with myimage_disposeImage; nil means memory ran out.
void *newImageFromData(ImageData data) {
  auto *p = new (std::nothrow) ImageData();
  if (!p) {
    fail("not enough memory for the image");
    return nullptr;
  }
  *p = std::move(data);
  return p;
}

bool isPlainImageName(const char *name) {
  if (!name || !*name || name[0] == '.') return false;   /* also "." and ".." */
  // Separators of other systems are refused along with the slash. The unsigned cast lets bytes
  // from 0x80 up, as in UTF-8 names, pass the control character test.
  for (const char *c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':' || (unsigned char)*c < 0x20) return false;
  return std::strlen(name) <= 255;
}

// Turns a name stored in a document into a real path directly inside the document's folder, or an
// empty string with the error set.
std::string resolveStoredImage(const char *docPath, const char *storedName) {
  /* no name at all names no file: nothing to read, nothing refused */
  sMissing = !storedName || !*storedName;
  if (!isPlainImageName(storedName)) {
    fail(std::string("the stored image name \"") + (storedName ? storedName : "") +
         "\" is not a plain file name");
    return std::string();
  }
  if (!docPath || !*docPath) {
    fail("the document has no folder");
    return std::string();
  }
  const std::string folder = realPath(folderOf(docPath));
  const std::string file = realPath(folderOf(docPath) + "/" + storedName);
  if (folder.empty() || file.empty()) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as present: missing means that the
    // folder exists but holds no entry of that name.
    sMissing = !folder.empty() && ::lstat((folderOf(docPath) + "/" + storedName).c_str(), &st) != 0;
    fail(std::string("the image ") + storedName + " is not in the document's folder");
    return std::string();
  }
  // Both sides have their links resolved. With the document in "/docs", a link there to
  // "/other/a.png" gives "/other" and is refused, while a link to another file in "/docs" passes.
  if (folderOf(file) != folder) {
    fail(std::string("the image ") + storedName + " leads out of the document's folder");
    return std::string();
  }
  return file;
}

uint32_t Functions::myimage_start() { return ++sStarts; }

// Accepts any number already given out and changes nothing: after two starts, 1 and 2 give 1,
// while 0 and 3 give 0.
int Functions::myimage_end(uint32_t started) { return started != 0 && started <= sStarts ? 1 : 0; }

// Returns the former setting so that a caller can restore it.
int Functions::myimage_SetMessaging(int on) {
  const int was = sMessaging;
  sMessaging = on ? 1 : 0;
  return was;
}

// Reads and decodes the image, makes sure that a file with its bytes lies in the document's
// folder, and returns the image with that file's bare name in storedName, the form
// myimage_readImageInPatFolder expects.
void *Functions::myimage_readImageAndLink(const char *imagePath, const char *docPath,
                                          char *storedName, size_t size, unsigned *height,
                                          unsigned *width, double *dpi, int *kind) {
  // Emptied first, so that a failure leaves no stale name behind.
  if (storedName && size) storedName[0] = 0;
  if (!imagePath || !*imagePath || !storedName || size == 0) {
    fail("no image file named");
    return nullptr;
  }
  if (!docPath || !*docPath) {
    fail("the document must be saved before an image can be linked to it");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(imagePath, &bytes)) return nullptr;
  ImageData data;
  // Decoded before anything is copied, so a file that is not an image never reaches the document's
  // folder.
  if (!decodeImage(bytes.data(), bytes.size(), &data)) return nullptr;
  const std::string folder = realPath(folderOf(docPath));
  if (folder.empty()) {
    fail(std::string("the document's folder cannot be found: ") + docPath);
    return nullptr;
  }
  std::string name;
  // The name must be plain as well, since resolveStoredImage would refuse it on reopening;
  // otherwise the image is copied under a plain name.
  if (realPath(folderOf(imagePath)) == folder && isPlainImageName(baseOf(imagePath).c_str())) {
    name = baseOf(imagePath);   /* already beside the document */
  } else {
    const std::string wanted = plainNameFor(imagePath, data.kind);
    // Tries "map.png", then "map-2.png" up to "map-999.png".
    for (int n = 1; n < 1000 && name.empty(); ++n) {
      const std::string candidate = n == 1 ? wanted : numberedName(wanted, n);
      const std::string path = folder + "/" + candidate;
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0) {
        // An identical regular file is reused, so linking the same image twice makes no second
        // copy. Any other entry only takes up the name.
        if (S_ISREG(st.st_mode) && sameBytes(path, bytes)) name = candidate;
        continue;
      }
      if (writeNewFile(path, bytes)) name = candidate;
    }
    if (name.empty()) {
      fail("the image could not be copied into the document's folder " + folder);
      return nullptr;
    }
  }
  // The extra byte is for the NUL: "a.png" needs a size of at least 6.
  if (name.size() + 1 > size) {
    fail("the image's name is too long: " + name);
    return nullptr;
  }
  std::memcpy(storedName, name.c_str(), name.size() + 1);
  if (height) *height = data.height;
  if (width) *width = data.width;
  if (dpi) *dpi = data.dpi;
  if (kind) *kind = data.kind;
  return newImageFromData(std::move(data));
}

void *Functions::myimage_readImageInPatFolder(const char *docPath, const char *storedName,
                                              unsigned *height, unsigned *width, double *dpi,
                                              int *kind) {
  const std::string file = resolveStoredImage(docPath, storedName);
  if (file.empty()) return nullptr;
  return readAndDecode(file, height, width, dpi, kind);
}

void *Functions::myimage_copyImage(void *image, int *newKind) {
  const ImageData *src = imageDataOf(image);
  if (!src) return nullptr;
  try {
    // A full copy of the pixels, so each image is disposed of separately. This is the allocation
    // the catch below guards.
    ImageData copy = *src;
    if (newKind) *newKind = copy.kind;
    return newImageFromData(std::move(copy));
  } catch (const std::bad_alloc &) {
    fail("not enough memory to copy the image");
    return nullptr;
  }
}

// The cast restores the real type, so the pixels are freed with the object. A nil image does
// nothing and the kind is ignored.
void Functions::myimage_disposeImage(void *image, int) { delete static_cast<ImageData *>(image); }

}  // namespace myImageLib
