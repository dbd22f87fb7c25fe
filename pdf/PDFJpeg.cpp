// TPDFJPEGImage over libjpeg. libjpeg reports errors by longjmp, so the
// functions that call it hold only plain C data.
#include "PDFGraphics.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <jpeglib.h>
#include <jerror.h>

namespace {

// Pub is the first member, so the jpeg_error_mgr pointer libjpeg hands back can be cast to the
// whole struct in ErrorExit; Message keeps the formatted text across the jump.
struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Installed as error_exit: formats the pending message into Message, then jumps back to the setjmp
// of the calling function and never returns to libjpeg.
void ErrorExit(j_common_ptr c)
{
    auto *e = reinterpret_cast<TJpegError *>(c->err);
    (*c->err->format_message)(c, e->Message);
    std::longjmp(e->Jump, 1);
}

// Messages are never printed; their text reaches the caller only through Message.
void OutputMessage(j_common_ptr) {}

// Data that end early would be decoded as grey to the last row, which for a
// few hundred bytes claiming a huge picture takes seconds: that is a failure.
void EmitMessage(j_common_ptr c, int Level)
{
    // A level below 0 marks a warning; the warning for data that end early is raised to an error.
    if (Level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        ErrorExit(c);
    // Other warnings are only counted and decoding goes on.
    if (Level < 0)
        ++c->err->num_warnings;
}

void SetupError(TJpegError &e)
{
    // The default handlers are filled in first, then three are replaced; Message starts empty.
    jpeg_std_error(&e.Pub);
    e.Pub.error_exit = ErrorExit;
    e.Pub.output_message = OutputMessage;
    e.Pub.emit_message = EmitMessage;
    e.Message[0] = 0;
}

// The largest picture decoded (3 bytes a pixel: 192 MB).
constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t(64) << 20;

struct THeader {
    int Width, Height, Components;
    bool Progressive;
};

// Reads only the markers up to the frame header, not the image data. On a libjpeg error it returns
// false with the text copied into Message, which must hold JMSG_LENGTH_MAX bytes.
bool ReadHeader(const std::uint8_t *Data, std::size_t Size, THeader *H, char *Message)
{
    jpeg_decompress_struct c;
    TJpegError e;
    SetupError(e);
    c.err = &e.Pub;
    // setjmp returns 0 when armed and 1 when ErrorExit jumps here; the object is destroyed on that
    // path as well.
    if (setjmp(e.Jump)) {
        jpeg_destroy_decompress(&c);
        std::memcpy(Message, e.Message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&c);
    // Reads straight from the caller's buffer, which must outlive the object.
    jpeg_mem_src(&c, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&c, TRUE);
    H->Width = int(c.image_width);
    H->Height = int(c.image_height);
    H->Components = c.num_components;
    H->Progressive = c.progressive_mode;
    jpeg_destroy_decompress(&c);
    return true;
}

// Decodes into rows of blue, green, red (RowBytes apart).
bool Decode(const std::uint8_t *Data, std::size_t Size, std::uint8_t *Out, std::size_t RowBytes, int Width,
            int Height, char *Message)
{
    jpeg_decompress_struct c;
    TJpegError e;
    SetupError(e);
    c.err = &e.Pub;
    if (setjmp(e.Jump)) {
        jpeg_destroy_decompress(&c);
        std::memcpy(Message, e.Message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&c, TRUE);
    // A few bytes of progressive JPEG can claim gigabytes of coefficient
    // buffers (every block of the whole picture is kept until the last scan).
    if (c.progressive_mode) {
        // Counts 8x8 blocks, each side rounded up. Example: 4000 x 3000 gives 500 x 375 = 187500
        // blocks; with a 2-byte JCOEF and 3 components that is 72000000 bytes, under the 1 GiB
        // limit.
        const std::uint64_t blocks = (std::uint64_t(c.image_width) + 7) / 8 * ((std::uint64_t(c.image_height) + 7) / 8);
        if (blocks * 64 * sizeof(JCOEF) * std::uint64_t(c.num_components) > (std::uint64_t(1) << 30)) {
            jpeg_destroy_decompress(&c);
            std::snprintf(Message, JMSG_LENGTH_MAX, "JPEG too large to decode");
            return false;
        }
    }
    // YCCK counts as CMYK, as libjpeg converts it to CMYK on output.
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    // Three components are asked for as RGB and one as grey; CMYK stays CMYK and any other layout
    // is passed through unconverted.
    if (c.num_components == 3)
        c.out_color_space = JCS_RGB;
    else if (c.num_components == 1)
        c.out_color_space = JCS_GRAYSCALE;
    else if (cmyk)
        c.out_color_space = JCS_CMYK;
    else
        c.out_color_space = JCS_UNKNOWN;
    jpeg_start_decompress(&c);
    // The caller sized Out from the earlier header read; any other output size would not fit the
    // rows, so decoding stops with an error.
    if (int(c.output_width) != Width || int(c.output_height) != Height) {
        jpeg_destroy_decompress(&c);
        std::snprintf(Message, JMSG_LENGTH_MAX, "JPEG size changed");
        return false;
    }
    const int n = c.output_components;
    // One row buffer from the image pool, freed together with the decompress object.
    JSAMPARRAY buf = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            JDIMENSION(Width) * JDIMENSION(n), 1);
    while (c.output_scanline < c.output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = int(c.output_scanline);
        jpeg_read_scanlines(&c, buf, 1);
        std::uint8_t *d = Out + std::size_t(y) * RowBytes;
        const JSAMPLE *s = buf[0];
        for (int x = 0; x < Width; ++x, s += n, d += 3) {
            int r, g, b;
            // Three or more components that are not CMYK: the first three samples are taken as
            // red, green, blue.
            if (n >= 3 && !cmyk) {
                r = s[0], g = s[1], b = s[2];
            } else if (cmyk && n == 4) {
                // Adobe writes CMYK inverted.
                int cc = s[0], m = s[1], yy = s[2], k = s[3];
                if (!c.saw_Adobe_marker)
                    cc = 255 - cc, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Example: plain CMYK 0, 255, 255, 0 becomes 255, 0, 0, 255 after inversion and
                // gives r 255, g 0, b 0.
                r = cc * k / 255, g = m * k / 255, b = yy * k / 255;
            } else
                r = g = b = s[0];
            // Stored blue, green, red, the order of the bitmap's rows.
            d[0] = std::uint8_t(b), d[1] = std::uint8_t(g), d[2] = std::uint8_t(r);
        }
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

// Compresses rows of blue, green, red as baseline JPEG into a malloc'ed buffer.
bool Encode(const std::uint8_t *In, std::size_t RowBytes, int Width, int Height, int Quality, bool Gray,
            unsigned char **Out, unsigned long *OutSize, char *Message)
{
    jpeg_compress_struct c;
    TJpegError e;
    SetupError(e);
    c.err = &e.Pub;
    if (setjmp(e.Jump)) {
        jpeg_destroy_compress(&c);
        std::memcpy(Message, e.Message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the output buffer and sets Out and OutSize; the caller frees it with
    // free.
    jpeg_mem_dest(&c, Out, OutSize);
    c.image_width = JDIMENSION(Width);
    c.image_height = JDIMENSION(Height);
    c.input_components = Gray ? 1 : 3;
    c.in_color_space = Gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    // TRUE keeps the quantisation values in the baseline range 1..255.
    jpeg_set_quality(&c, Quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    JSAMPARRAY buf = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            JDIMENSION(Width) * JDIMENSION(c.input_components), 1);
    while (c.next_scanline < c.image_height) {
        const std::uint8_t *s = In + std::size_t(c.next_scanline) * RowBytes;
        JSAMPLE *d = buf[0];
        for (int x = 0; x < Width; ++x, s += 3) {
            if (Gray)
                *d++ = JSAMPLE((299 * s[2] + 587 * s[1] + 114 * s[0] + 500) / 1000);
            else {
                *d++ = s[2];
                *d++ = s[1];
                *d++ = s[0];
            }
        }
        jpeg_write_scanlines(&c, buf, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

} // namespace

// Only the header is parsed here; decoding waits for ToBitmap. Empty data fail before libjpeg sees
// them.
TPDFJPEGImage::TPDFJPEGImage(std::vector<std::uint8_t> Data) : FData(std::move(Data))
{
    THeader h{};
    char msg[JMSG_LENGTH_MAX];
    if (FData.empty() || !ReadHeader(FData.data(), FData.size(), &h, msg))
        throw EPDFError("JPEG error: " + std::string(FData.empty() ? "empty" : msg));
    // A header stating a zero or negative size is refused here.
    if (h.Width <= 0 || h.Height <= 0)
        throw EPDFError("JPEG error: no image size");
    FWidth = h.Width;
    FHeight = h.Height;
    FComponents = h.Components;
    FProgressive = h.Progressive;
}

TPDFJPEGImage TPDFJPEGImage::FromBitmap(const TPDFBitmap &Bitmap, int Quality, bool Grayscale)
{
    if (Bitmap.GetWidth() <= 0 || Bitmap.GetHeight() <= 0)
        throw EPDFError("JPEG error: empty image");
    const TPDFBitmap rgb = Bitmap.To24Bit();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    char msg[JMSG_LENGTH_MAX];
    const bool ok = Encode(rgb.ScanLine(0), rgb.RowBytes(), rgb.GetWidth(), rgb.GetHeight(),
                           Quality < 1 ? 1 : Quality > 100 ? 100 : Quality, Grayscale, &out, &size, msg);
    std::vector<std::uint8_t> data;
    // The buffer is freed on failure as well, since libjpeg may have allocated it before the
    // error.
    if (ok && out)
        data.assign(out, out + size);
    std::free(out);
    if (!ok)
        throw EPDFError(std::string("JPEG error: ") + msg);
    // The encoded bytes go through the parsing constructor, so size and component count come from
    // the new header.
    return TPDFJPEGImage(std::move(data));
}

TPDFBitmap TPDFJPEGImage::ToBitmap() const
{
    // Checked before the bitmap is made: a few bytes may claim any size.
    if (std::uint64_t(FWidth) * std::uint64_t(FHeight) > kMaxDecodedPixels)
        throw EPDFError("JPEG error: image too large to decode (" + std::to_string(FWidth) + " x "
                        + std::to_string(FHeight) + ")");
    // Made only after the pixel limit above has passed.
    TPDFBitmap b(FWidth, FHeight, pf24bit);
    char msg[JMSG_LENGTH_MAX];
    // Decode writes straight into the bitmap's rows; RowBytes lets it step over any row padding.
    if (!Decode(FData.data(), FData.size(), b.ScanLine(0), b.RowBytes(), FWidth, FHeight, msg))
        throw EPDFError(std::string("JPEG error: ") + msg);
    return b;
}
