// Fax coding of one-bit bitmaps (ITU-T T.4 and T.6): Group 3 one- and
// two-dimensional, Group 4.
#pragma once

#include "PDFTypes.h"

#include <cstdint>
#include <vector>

class TPDFBitmap;
class TPDFStream;

enum TCCITT { CCITT31D, CCITT32D, CCITT42D };
enum TTag { G3_1D, G3_2D };

class TCCITTCompression {
public:
    TCCITTCompression(TPDFStream *Stream, TCCITT Kind);
    // Codes the rows top to bottom; a pixel bit of 0 is coded as black.
    void Execute(const TPDFBitmap &Bitmap);

private:
    void PutBits(std::uint32_t Code, int Length);
    void PutRun(int Run, bool Black);
    void PutEOL();
    void Flush();
    void Code1DRow(const std::vector<std::uint8_t> &Row);
    void Code2DRow(const std::vector<std::uint8_t> &Row);

    std::uint8_t Bit = 8;  // free bits left in Data
    std::uint8_t Data = 0; // output byte being filled, most significant bit first
    int RowBytes = 0;
    int RowPixels = 0;
    TPDFStream *FStream;
    TCCITT FCT;
    TTag Tag = G3_1D;
    int K = 0;
    int MaxK = 0;
    std::vector<std::uint8_t> Refline; // coder colours (1 = black), packed
    std::vector<std::uint8_t> FOut;
};

void SaveBMPtoCCITT(const TPDFBitmap &Bitmap, TPDFStream &Stream, TCCITT Kind);
