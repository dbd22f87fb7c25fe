/*
 * Encodes a one-bit bitmap as CCITT fax data and writes the bytes to a PDF stream, in Group 3
 * one-dimensional, Group 3 two-dimensional or Group 4 form. Execute inverts each scan line so that
 * 1 means black, then passes it to Code1DRow (alternating run lengths) or Code2DRow (pass,
 * vertical and horizontal modes against the previous row kept in Refline). Both coders emit
 * through PutRun and PutBits, which pack codes most significant bit first into Data, track the
 * free bits in Bit and append each full byte to FOut. Flush pads the last byte with zero bits and
 * writes FOut to the stream in one call.
 */
#include "PDFCCITT.h"

#include "PDFGraphics.h"
#include "PDFStream.h"

#include <cstdlib>

namespace {

// Length is kept beside the value because leading zero bits of a code do not show in Code.
struct TCode {
    std::uint16_t Length;
    std::uint16_t Code;
};

// Codes as written in T.4, most significant bit first.
constexpr TCode C(const char *bits)
{
    // Shifts in one bit per character, so C("0001") gives Code 1 with Length 4 and C("011") gives
    // Code 3 with Length 3; any character other than '1' counts as 0.
    TCode c{0, 0};
    for (; *bits; ++bits) {
        c.Code = std::uint16_t(c.Code << 1 | (*bits == '1'));
        ++c.Length;
    }
    return c;
}

// Terminating codes, runs 0..63.
constexpr TCode WhiteTerm[64] = {
    C("00110101"), C("000111"),   C("0111"),     C("1000"),     C("1011"),     C("1100"),     C("1110"),
    C("1111"),     C("10011"),    C("10100"),    C("00111"),    C("01000"),    C("001000"),   C("000011"),
    C("110100"),   C("110101"),   C("101010"),   C("101011"),   C("0100111"),  C("0001100"),  C("0001000"),
    C("0010111"),  C("0000011"),  C("0000100"),  C("0101000"),  C("0101011"),  C("0010011"),  C("0100100"),
    C("0011000"),  C("00000010"), C("00000011"), C("00011010"), C("00011011"), C("00010010"), C("00010011"),
    C("00010100"), C("00010101"), C("00010110"), C("00010111"), C("00101000"), C("00101001"), C("00101010"),
    C("00101011"), C("00101100"), C("00101101"), C("00000100"), C("00000101"), C("00001010"), C("00001011"),
    C("01010010"), C("01010011"), C("01010100"), C("01010101"), C("00100100"), C("00100101"), C("01011000"),
    C("01011001"), C("01011010"), C("01011011"), C("01001010"), C("01001011"), C("00110010"), C("00110011"),
    C("00110100")};

constexpr TCode BlackTerm[64] = {
    C("0000110111"),   C("010"),          C("11"),           C("10"),           C("011"),
    C("0011"),         C("0010"),         C("00011"),        C("000101"),       C("000100"),
    C("0000100"),      C("0000101"),      C("0000111"),      C("00000100"),     C("00000111"),
    C("000011000"),    C("0000010111"),   C("0000011000"),   C("0000001000"),   C("00001100111"),
    C("00001101000"),  C("00001101100"),  C("00000110111"),  C("00000101000"),  C("00000010111"),
    C("00000011000"),  C("000011001010"), C("000011001011"), C("000011001100"), C("000011001101"),
    C("000001101000"), C("000001101001"), C("000001101010"), C("000001101011"), C("000011010010"),
    C("000011010011"), C("000011010100"), C("000011010101"), C("000011010110"), C("000011010111"),
    C("000001101100"), C("000001101101"), C("000011011010"), C("000011011011"), C("000001010100"),
    C("000001010101"), C("000001010110"), C("000001010111"), C("000001100100"), C("000001100101"),
    C("000001010010"), C("000001010011"), C("000000100100"), C("000000110111"), C("000000111000"),
    C("000000100111"), C("000000101000"), C("000001011000"), C("000001011001"), C("000000101011"),
    C("000000101100"), C("000001011010"), C("000001100110"), C("000001100111")};

// Make-up codes, runs 64..1728 in steps of 64.
constexpr TCode WhiteMakeUp[27] = {
    C("11011"),     C("10010"),     C("010111"),    C("0110111"),   C("00110110"),  C("00110111"),
    C("01100100"),  C("01100101"),  C("01101000"),  C("01100111"),  C("011001100"), C("011001101"),
    C("011010010"), C("011010011"), C("011010100"), C("011010101"), C("011010110"), C("011010111"),
    C("011011000"), C("011011001"), C("011011010"), C("011011011"), C("010011000"), C("010011001"),
    C("010011010"), C("011000"),    C("010011011")};

// Index m - 1 holds the code for a run of 64 * m, so index 0 is 64 and index 26 is 1728.
constexpr TCode BlackMakeUp[27] = {
    C("0000001111"),    C("000011001000"),  C("000011001001"),  C("000001011011"),  C("000000110011"),
    C("000000110100"),  C("000000110101"),  C("0000001101100"), C("0000001101101"), C("0000001001010"),
    C("0000001001011"), C("0000001001100"), C("0000001001101"), C("0000001110010"), C("0000001110011"),
    C("0000001110100"), C("0000001110101"), C("0000001110110"), C("0000001110111"), C("0000001010010"),
    C("0000001010011"), C("0000001010100"), C("0000001010101"), C("0000001011010"), C("0000001011011"),
    C("0000001100100"), C("0000001100101")};

// Extended make-up codes of both colours, runs 1792..2560.
constexpr TCode ExtMakeUp[13] = {C("00000001000"),  C("00000001100"),  C("00000001101"),  C("000000010010"),
                                 C("000000010011"), C("000000010100"), C("000000010101"), C("000000010110"),
                                 C("000000010111"), C("000000011100"), C("000000011101"), C("000000011110"),
                                 C("000000011111")};

constexpr TCode PassCode = C("0001");
constexpr TCode HorizCode = C("001");
// Vertical codes by b1 - a1 + 3: VR3, VR2, VR1, V0, VL1, VL2, VL3.
constexpr TCode VertCodes[7] = {C("0000011"), C("000011"), C("011"), C("1"), C("010"), C("000010"), C("0000010")};
constexpr TCode EOLCode = C("000000000001");

// Bit 7 of byte 0 is pixel 0; x must stay below eight times the row size.
inline int Pixel(const std::vector<std::uint8_t> &row, int x) { return (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1; }

// First position at or after start whose colour differs from Color; Width when none.
int FindDiff(const std::vector<std::uint8_t> &row, int start, int width, int color)
{
    // Whole bytes of the searched colour are skipped eight pixels at a time, but only when
    // byte-aligned and lying wholly inside width, so the pad bits of a last partial byte are never
    // skipped over this way.
    const std::uint8_t same = color ? 0xFF : 0x00;
    int x = start;
    while (x < width) {
        if ((x & 7) == 0 && x + 8 <= width && row[std::size_t(x) >> 3] == same) {
            x += 8;
            continue;
        }
        if (Pixel(row, x) != color)
            return x;
        ++x;
    }
    return width;
}

int FindDiff2(const std::vector<std::uint8_t> &row, int start, int width, int color)
{
    return start < width ? FindDiff(row, start, width, color) : width;
}

} // namespace

TCCITTCompression::TCCITTCompression(TPDFStream *Stream, TCCITT Kind) : FStream(Stream), FCT(Kind)
{
    Tag = Kind == CCITT31D ? G3_1D : G3_2D;
}

// Copies at most Bit bits at a time from the top of the remaining code into the free low end of
// Data. From an empty byte, PutBits(0b011, 3) gives Data 0x60 and Bit 5; a following 7-bit code
// fills those 5 bits, pushes the byte and leaves Bit at 6.
void TCCITTCompression::PutBits(std::uint32_t Code, int Length)
{
    while (Length > 0) {
        const int n = Length < Bit ? Length : Bit;
        const std::uint32_t part = (Code >> (Length - n)) & ((1u << n) - 1);
        Data = std::uint8_t(Data | part << (Bit - n));
        Bit = std::uint8_t(Bit - n);
        Length -= n;
        if (Bit == 0) {
            FOut.push_back(Data);
            Data = 0;
            Bit = 8;
        }
    }
}

// A run becomes optional make-up codes plus one terminating code, which is written even for a zero
// run. Run 3000 writes the 2560 code, leaving 440; m = 6 writes the make-up for 384, and the
// terminating code for 56 ends it.
void TCCITTCompression::PutRun(int Run, bool Black)
{
    // Reducing below 2624 keeps Run / 64 at most 40, which maps to ExtMakeUp index 12, the last
    // entry.
    while (Run >= 2624) {
        PutBits(ExtMakeUp[12].Code, ExtMakeUp[12].Length);
        Run -= 2560;
    }
    if (Run >= 64) {
        const int m = Run / 64; // 1..40
        const TCode &c = m <= 27 ? (Black ? BlackMakeUp[m - 1] : WhiteMakeUp[m - 1]) : ExtMakeUp[m - 28];
        PutBits(c.Code, c.Length);
        Run -= m * 64;
    }
    const TCode &t = Black ? BlackTerm[Run] : WhiteTerm[Run];
    PutBits(t.Code, t.Length);
}

void TCCITTCompression::PutEOL() { PutBits(EOLCode.Code, EOLCode.Length); }

// The unused low bits of Data are already zero, so the last byte is padded with zeros.
void TCCITTCompression::Flush()
{
    if (Bit != 8) {
        FOut.push_back(Data);
        Data = 0;
        Bit = 8;
    }
    FStream->Write(FOut.data(), FOut.size());
    FOut.clear();
}

// Runs alternate starting with white; a row that starts black begins with a zero-length white run,
// because FindDiff returns 0 at x = 0. Three white then seven black pixels give white 3, black 7.
void TCCITTCompression::Code1DRow(const std::vector<std::uint8_t> &Row)
{
    int x = 0;
    int color = 0;
    while (x < RowPixels) {
        const int end = FindDiff(Row, x, RowPixels, color);
        PutRun(end - x, color != 0);
        x = end;
        color ^= 1;
    }
}

// a0 is the coding position, a1 the next change on this row, b1 the first change on the reference
// right of a0 of the opposite colour, b2 the change after b1. Pass mode when b2 lies left of a1,
// vertical mode when b1 - a1 is within 3, else horizontal mode with runs a0..a1 and a1..a2.
// Example: a1 = 10, b1 = 12 gives vertical index 5; b1 = 15 gives horizontal mode.
void TCCITTCompression::Code2DRow(const std::vector<std::uint8_t> &Row)
{
    const int bits = RowPixels;
    const std::vector<std::uint8_t> &ref = Refline;
    int a0 = 0;
    // Both start values are the first black pixel, or 0 when pixel 0 is black, because the
    // imaginary pixel before the row is white.
    int a1 = Pixel(Row, 0) ? 0 : FindDiff(Row, 0, bits, 0);
    int b1 = Pixel(ref, 0) ? 0 : FindDiff(ref, 0, bits, 0);
    bool start = true; // a0 still stands before the first pixel
    for (;;) {
        const int b2 = FindDiff2(ref, b1, bits, b1 < bits ? Pixel(ref, b1) : 0);
        if (b2 >= a1) {
            const int d = b1 - a1;
            if (d < -3 || d > 3) {
                const int a2 = FindDiff2(Row, a1, bits, a1 < bits ? Pixel(Row, a1) : 0);
                PutBits(HorizCode.Code, HorizCode.Length);
                // At the start a0 stands for that white pixel, so the first run is white; with
                // pixel 0 black it has length 0.
                const bool firstBlack = !start && Pixel(Row, a0) != 0;
                PutRun(a1 - a0, firstBlack);
                PutRun(a2 - a1, !firstBlack);
                a0 = a2;
            } else {
                PutBits(VertCodes[d + 3].Code, VertCodes[d + 3].Length);
                a0 = a1;
            }
        } else {
            PutBits(PassCode.Code, PassCode.Length);
            a0 = b2;
        }
        start = false;
        if (a0 >= bits)
            break;
        // b1 is found in two steps: first to a pixel of a0's colour, then to the next pixel of the
        // other colour, which is a change of the opposite colour strictly right of a0.
        const int color = Pixel(Row, a0);
        a1 = FindDiff(Row, a0, bits, color);
        b1 = FindDiff(ref, a0, bits, color ^ 1);
        b1 = FindDiff(ref, b1, bits, color);
    }
}

// Throws without a stream or for a bitmap that is not one bit per pixel; zero width or height
// writes nothing, not even end codes.
void TCCITTCompression::Execute(const TPDFBitmap &Bitmap)
{
    if (!FStream)
        throw EPDFError("Not set output stream.");
    if (Bitmap.GetPixelFormat() != pf1bit)
        throw EPDFError("Not b/w image.");
    RowPixels = Bitmap.GetWidth();
    RowBytes = int(Bitmap.RowBytes());
    const int rows = Bitmap.GetHeight();
    if (RowPixels == 0 || rows == 0)
        return;
    // State is reset on each call; the all-white Refline is the reference for the first row.
    Bit = 8;
    Data = 0;
    K = 0;
    MaxK = FCT == CCITT31D ? 1 : 0;
    Refline.assign(std::size_t(RowBytes), 0); // all white
    std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t *src = Bitmap.ScanLine(y);
        // A 0 bit in the bitmap is black for the coder.
        for (int i = 0; i < RowBytes; ++i)
            row[std::size_t(i)] = std::uint8_t(~src[i]);
        if (RowPixels & 7) // keep the pad bits white
            row[std::size_t(RowBytes) - 1] &= std::uint8_t(0xFF << (8 - (RowPixels & 7)));
        // CCITT32D writes an EOL and a 0 tag bit before each row; CCITT42D writes no row markers
        // but two EOLs after the last row.
        switch (FCT) {
        case CCITT31D: Code1DRow(row); break;
        case CCITT32D:
            PutEOL();
            PutBits(0, 1); // tag: next row two-dimensional
            Code2DRow(row);
            break;
        case CCITT42D: Code2DRow(row); break;
        }
        Refline.swap(row);
        ++K;
    }
    if (FCT == CCITT42D) {
        PutEOL();
        PutEOL();
    }
    Flush();
}

void SaveBMPtoCCITT(const TPDFBitmap &Bitmap, TPDFStream &Stream, TCCITT Kind)
{
    TCCITTCompression c(&Stream, Kind);
    c.Execute(Bitmap);
}
