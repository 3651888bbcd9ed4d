/*
 * Decodes BMP, JPEG, PNG and TGA bytes held in memory into DecodedPicture pixel arrays. Each
 * decoder first empties its output, leaves it empty on failure and puts the reason in error. Sides
 * are checked against kMaxPictureSide before any pixel buffer is sized from them: by SizeAccepted,
 * or by libpng's own limits for PNG. BMP goes through SDL, JPEG through libjpeg and PNG through
 * libpng, while TGA is read directly. libjpeg and libpng report errors by longjmp, so their
 * decoding runs in functions that hold no C++ objects, with the library state made and destroyed
 * by the caller around them.
 */
#include "platform/platform_image.h"

#include <SDL2/SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {
namespace {

bool SizeAccepted(int64_t width, int64_t height, std::string& error) {
  // Zero or negative sides, as a damaged header may declare, are refused before anything is
  // allocated.
  if (width <= 0 || height <= 0) {
    error = "picture has no pixels";
    return false;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    error = "picture larger than " + std::to_string(kMaxPictureSide) + " pixels on a side";
    return false;
  }
  return true;
}

// ---- BMP -------------------------------------------------------------------------------------

uint32_t Long(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The BMP reader allocates the whole picture before it reads a pixel, so the sizes in the header
// are checked first: against the side limit, and for uncompressed pixels against the file size.
bool BMPHeaderAccepted(const uint8_t* data, size_t size, std::string& error) {
  constexpr size_t kFileHeader = 14;
  // 26 bytes hold the 14-byte file header plus the smallest, 12-byte info header.
  if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t infoSize = Long(data + kFileHeader);
  int64_t width = 0;
  int64_t height = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  // The 12-byte info header has 16-bit sides and no compression field. The longer headers have
  // 32-bit sides and a compression field, read at fixed offsets from the start of the file.
  if (infoSize == 12) {
    width = static_cast<int16_t>(data[18] | (data[19] << 8));
    height = static_cast<int16_t>(data[20] | (data[21] << 8));
    bits = static_cast<uint32_t>(data[24] | (data[25] << 8));
  } else {
    if (size < kFileHeader + 40) {
      error = "header incomplete";
      return false;
    }
    width = static_cast<int32_t>(Long(data + 18));
    height = static_cast<int32_t>(Long(data + 22));
    bits = static_cast<uint32_t>(data[28] | (data[29] << 8));
    compression = Long(data + 30);
  }
  if (height < 0) height = -height;  // rows stored top row first
  if (!SizeAccepted(width, height, error)) return false;
  // Only compression values 0 and 3 get the file-size check below; other values pass on the side
  // check alone.
  const bool uncompressed = compression == 0 || compression == 3;
  // Rows are padded to whole 4-byte words. For example, width 3 at 24 bits is 72 bits, rounded up
  // to 96, which makes 12 bytes a row.
  const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t offset = Long(data + 10);
  // Checking offset first and then comparing against size - offset keeps the subtraction from
  // wrapping round.
  if (uncompressed && (offset > size || rowBytes * height > size - offset)) {
    error = "file holds fewer pixels than its header declares";
    return false;
  }
  return true;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// ---- JPEG ------------------------------------------------------------------------------------

struct JpegError {
  // The manager comes first, so the err pointer that libjpeg passes back can be cast to the whole
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  // Formats libjpeg's message while its state is still intact, then jumps back to the setjmp in
  // DecodeJPEGRows, which returns false with that message.
  std::longjmp(error->jump, 1);
}

void JpegSilence(j_common_ptr) {}

// Decodes inside one frame that holds no C++ objects, so that the error jump skips no destructors.
bool DecodeJPEGRows(jpeg_decompress_struct& info, JpegError& error, const uint8_t* data, size_t size,
                    DecodedPicture& out, std::string& reason) {
  if (setjmp(error.jump) != 0) {
    reason = error.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Sides are checked from the header, before decompression starts or any pixels are allocated.
  if (!SizeAccepted(info.image_width, info.image_height, reason)) return false;
  // JCS_EXT_BGR asks libjpeg for blue, green, red byte order, the same order DecodeBMP produces.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  // Anything but three bytes a pixel would not fit the rows sized below.
  if (info.output_components != 3) {
    reason = "unexpected number of colour components";
    return false;
  }
  out.Width = static_cast<int32_t>(info.output_width);
  out.Height = static_cast<int32_t>(info.output_height);
  out.Channels = 3;
  out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 3);
  while (info.output_scanline < info.output_height) {
    // Each scanline goes straight to its place in out.Pixels: row y starts y times width times 3
    // bytes in.
    JSAMPROW row = out.Pixels.data() + static_cast<size_t>(info.output_scanline) * out.Width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// ---- PNG -------------------------------------------------------------------------------------

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

// libpng reads through this callback. offset never passes size, so the remaining count, size -
// offset, cannot wrap.
void PngRead(png_structp png, png_bytep target, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it goes to PngError, which jumps out of the decode.
  if (length > source->size - source->offset) png_error(png, "file ends early");
  std::memcpy(target, source->data + source->offset, length);
  source->offset += length;
}

void PngError(png_structp png, png_const_charp message) {
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  *reason = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Rows are read into buffers sized from the header before any jump can happen after them.
bool DecodePNGRows(png_structp png, png_infop info, PngSource& source, DecodedPicture& out,
                   std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, &source, PngRead);
  // libpng refuses pictures wider or taller than kMaxPictureSide while reading the header, before
  // anything is sized from it.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  // These transformations bring every sample to 8 bits: 16-bit samples are cut down, sub-byte
  // samples unpacked, palettes expanded to RGB, and low-depth grey widened.
  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // A tRNS chunk becomes a real alpha channel; for example, a palette picture with one comes out
  // with 4 channels.
  if (transparency) png_set_tRNS_to_alpha(png);
  // Grey with alpha has two channels, which no texture layout holds: widen it to colour with alpha.
  const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
  if (grey && ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency)) png_set_gray_to_rgb(png);
  // Lets png_read_image run every pass of an interlaced picture.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 1 && channels != 3 && channels != 4) png_error(png, "unsupported channel layout");
  out.Width = static_cast<int32_t>(png_get_image_width(png, info));
  out.Height = static_cast<int32_t>(png_get_image_height(png, info));
  out.Channels = channels;
  const size_t rowBytes = static_cast<size_t>(out.Width) * channels;
  // With every channel at 8 bits, a row must be exactly width times channels bytes, or the buffer
  // below would not match what libpng writes.
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row size");
  out.Pixels.resize(rowBytes * out.Height);
  rows.resize(out.Height);
  // One pointer per row into out.Pixels, for png_read_image to fill.
  for (int32_t y = 0; y < out.Height; ++y) rows[y] = out.Pixels.data() + rowBytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

// SDL's message for the last failure; SDL sometimes leaves it empty.
std::string SdlReason() {
  const char* reason = SDL_GetError();
  return reason != nullptr && reason[0] != '\0' ? reason : "SDL could not read the BMP picture";
}

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

bool DecodeBMP(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error) {
  out = DecodedPicture{};
  if (!BMPHeaderAccepted(data, size, error)) return false;
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (stream == nullptr) {
    error = SdlReason();
    return false;
  }
  // The 1 lets SDL close the stream itself once it has read it.
  SurfacePtr loaded(SDL_LoadBMP_RW(stream, 1));
  if (!loaded) {
    error = SdlReason();
    return false;
  }
  if (!SizeAccepted(loaded->w, loaded->h, error)) return false;
  // Whatever the file's depth or palette, the pixels come out at three bytes a pixel in B, G, R
  // order.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_BGR24, 0));
  if (!converted) {
    error = SdlReason();
    return false;
  }
  out.Width = converted->w;
  out.Height = converted->h;
  out.Channels = 3;
  const size_t rowBytes = static_cast<size_t>(out.Width) * 3;
  out.Pixels.resize(rowBytes * out.Height);
  const auto* pixels = static_cast<const uint8_t*>(converted->pixels);
  for (int32_t y = 0; y < out.Height; ++y) {
    // Copied row by row because a surface's pitch can exceed width times 3; for example, a 5-pixel
    // row needs 15 bytes but may be padded to 16.
    std::memcpy(out.Pixels.data() + rowBytes * y, pixels + static_cast<size_t>(converted->pitch) * y, rowBytes);
  }
  return true;
}

bool DecodeJPEG(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error) {
  out = DecodedPicture{};
  jpeg_decompress_struct info{};
  JpegError jpegError{};
  // The standard error manager, with its exit and message output replaced, so that errors jump
  // back instead of ending the program and warnings are dropped.
  info.err = jpeg_std_error(&jpegError.manager);
  jpegError.manager.error_exit = JpegErrorExit;
  jpegError.manager.output_message = JpegSilence;
  const bool decoded = DecodeJPEGRows(info, jpegError, data, size, out, error);
  // Runs whether decoding succeeded or jumped out, and releases what libjpeg allocated.
  jpeg_destroy_decompress(&info);
  if (!decoded) out = DecodedPicture{};
  return decoded;
}

bool DecodePNG(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error) {
  out = DecodedPicture{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  if (png == nullptr) {
    error = "PNG reader could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "PNG reader could not start";
    return false;
  }
  PngSource source{data, size, 0};
  std::vector<png_bytep> rows;
  const bool decoded = DecodePNGRows(png, info, source, out, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) out = DecodedPicture{};
  return decoded;
}

bool DecodeTGA(const uint8_t* data, size_t size, DecodedTGA& out, std::string& error) {
  out = DecodedTGA{};
  constexpr size_t kHeaderSize = 18;
  if (size < kHeaderSize) {
    error = "header incomplete";
    return false;
  }
  const uint8_t idLength = data[0];
  const uint8_t colorMapType = data[1];
  const uint8_t imageType = data[2];
  // Fields are read at fixed offsets of the 18-byte header, little-endian.
  const uint16_t colorMapLength = Word(data + 5);
  const uint8_t colorMapEntryBits = data[7];
  const int32_t width = Word(data + 12);
  const int32_t height = Word(data + 14);
  const int32_t bits = data[16];
  const uint8_t descriptor = data[17];
  // Only uncompressed true-colour (2) and grey (3) pictures hold their pixels as they are read here.
  if (imageType != 2 && imageType != 3) {
    error = "image type " + std::to_string(imageType) + " is not an uncompressed picture";
    return false;
  }
  // 8, 24 and 32 bits become 1, 3 and 4 channels below.
  if (bits != 8 && bits != 24 && bits != 32) {
    error = std::to_string(bits) + " bits per pixel are not supported";
    return false;
  }
  if (!SizeAccepted(width, height, error)) return false;
  size_t offset = kHeaderSize + idLength;
  // The pixels follow the ID field and any colour map; for example, 256 map entries of 24 bits add
  // 768 bytes.
  if (colorMapType == 1) offset += static_cast<size_t>(colorMapLength) * ((colorMapEntryBits + 7) / 8);
  const size_t bytesPerPixel = static_cast<size_t>(bits) / 8;
  const size_t pixelBytes = bytesPerPixel * width * height;
  if (offset > size || size - offset < pixelBytes) {
    error = "file holds fewer pixels than its header declares";
    return false;
  }
  DecodedPicture& picture = out.Picture;
  picture.Width = width;
  picture.Height = height;
  picture.Channels = static_cast<int32_t>(bytesPerPixel);
  picture.Pixels.assign(data + offset, data + offset + pixelBytes);
  if (bytesPerPixel >= 3) {
    // TGA stores colour blue first, so swapping the first and third byte of each pixel puts red
    // first, with alpha left in place.
    for (size_t i = 0; i < pixelBytes; i += bytesPerPixel) std::swap(picture.Pixels[i], picture.Pixels[i + 2]);
  }
  out.Bits = bits;
  // Bit 0x20 of the descriptor says whether rows run top to bottom. The pixels keep the file's row
  // order, and this flag tells which order that is.
  out.TopRowFirst = (descriptor & 0x20) != 0;
  return true;
}

}  // namespace platform
