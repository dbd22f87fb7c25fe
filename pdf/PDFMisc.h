// Text forms every part of the writer uses, and the line list of content streams.
#pragma once

#include "PDFTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class TPDFBitmap;
class TPDFStream;

PDFString IStr(int Value);
PDFString GetRef(int ID);
PDFString RectToStr(int Left, int Bottom, int Right, int Top);
PDFString IntToStrWithZero(std::int64_t Value, int Width);
// "0.#####" with Precise set, "0.##" otherwise; always "." and no exponent,
// half-way cases rounded to even, independent of the locale.
PDFString FormatFloat(double Value, bool Precise = false);
PDFString PDFColorToStr(const TPDFColor &Color);
PDFString EscapeSpecialChar(const PDFString &s);
// UTF-16 text as a PDF text string: FE FF and big-endian code units.
PDFString UnicodeChar(const std::u16string &s);
PDFString WordToHex(std::uint16_t w);
PDFString ReplStr(const PDFString &s, char Ch, const PDFString &Repl);
int PosText(const PDFString &Sub, const PDFString &s, int Start);
PDFString UCase(const PDFString &s);
PDFString LCase(const PDFString &s);
bool IsANSICode(std::uint16_t w);
std::uint8_t ANSIUNICODEToByte(std::uint16_t w);
std::uint16_t ByteToANSIUNICODE(std::uint8_t b);
int CharSetToCodePage(int Charset);
// The charset DEFAULT_CHARSET (1) stands for.
constexpr int SystemDefaultCharset = 0;
// The first TrueType family that has the charset's letters ("Arial" first); empty when none.
PDFString GetFontByCharset(int Charset);
// The face is installed as TrueType and has the charset's letters.
bool IsTrueType(const PDFString &FontName, int Charset);
void FlipBMP(TPDFBitmap &Bitmap, bool FlipX, bool FlipY);
void NormalizeRect(TPDFRect &Rect);
void NormalizeRect(int &x1, int &y1, int &x2, int &y2);
void NormalizeRect(double &x1, double &y1, double &x2, double &y2);
void swp(int &A, int &B);
void swp(double &A, double &B);
void RotateCoordinate(double X, double Y, double Angle, double &XO, double &YO);
TDoublePoint DPoint(double X, double Y);
void QuickSortArray(std::vector<std::uint16_t> &A);

// The lines of a content stream.
class TPDFStringList {
public:
    static constexpr int MaxListSize = 134217727;

    int Add(const PDFString &S);
    void Insert(int Index, const PDFString &S);
    const PDFString &Get(int Index) const;
    int GetCount() const { return FCount; }
    int GetCapacity() const { return FCapacity; }
    void SetCapacity(int NewCapacity);
    void Clear();
    PDFString GetTextStr() const;
    void SetTextStr(const PDFString &Text);
    void SaveToStream(TPDFStream &Stream) const;
    void SaveToFile(const std::string &FileName) const;
    PDFString LineBreak() const { return FLineBreak; }

private:
    void Grow();
    [[noreturn]] static void IndexError(int Index);

    std::vector<PDFString> FList;
    int FCount = 0;
    int FCapacity = 0;
    PDFString FLineBreak = "\r\n";
};
