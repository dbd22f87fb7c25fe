// Types shared by every unit of the PDF writer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/gdi/PDFError.h"

// The 8-bit string of the writer: every token, dictionary line and stream byte.
using PDFString = std::string;

class EPDFStringListError : public EPDFError {
public:
    using EPDFError::EPDFError;
};

// A small set over an enumeration of at most 32 members (member n = bit n).
template <typename E>
class TPDFSet {
public:
    constexpr TPDFSet() = default;
    constexpr TPDFSet(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= 1u << static_cast<unsigned>(e);
    }
    constexpr bool Contains(E e) const { return FBits & (1u << static_cast<unsigned>(e)); }
    constexpr void Include(E e) { FBits |= 1u << static_cast<unsigned>(e); }
    constexpr void Exclude(E e) { FBits &= ~(1u << static_cast<unsigned>(e)); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr bool operator==(const TPDFSet &) const = default;

private:
    std::uint32_t FBits = 0;
};

enum TPDFSecurityState { ssNone, ss40RC4, ss128RC4, ss128AES };

enum TPDFSecurityPermission {
    coPrint,
    coModifyStructure,
    coCopyInformation,
    coModifyAnnotation,
    coPrintHi,
    coFillAnnotation,
    coExtractInfo,
    coAssemble
};
using TPDFSecurityPermissions = TPDFSet<TPDFSecurityPermission>;

enum TCompressionType { ctNone, ctFlate };

enum TPDFMinVersion { pdfver14, pdfver15, pdfver17 };

enum TPDFColorSpace { csGray, csRGB, csCMYK };

// Components are fractions 0..1; which of them count depends on ColorSpace.
struct TPDFColor {
    TPDFColorSpace ColorSpace = csGray;
    union {
        double Gray;
        struct { double Red, Green, Blue; };
        struct { double Cyan, Magenta, Yellow, Key; };
        double C[4] = {0, 0, 0, 0};
    };
};

enum TPDFLineCap { lcButtEnd, lcRound, lcProjectingSquare };
enum TPDFLineJoin { ljMiter, ljRound, ljBevel };

// Options of the conversion of metafiles into PDF content. The reference
// device is the program's fixed 96 dpi one (the screen).
struct TPDFEMFParseOptions {
    bool CanvasOver = false;        // a page's metafile is painted over its direct content
    bool Redraw = true;             // kept for stored settings; nothing is re-recorded
    bool ColorImagesAsJPEG = false; // colour bitmaps as JPEG instead of deflated
    TPDFLineCap LineCap = lcProjectingSquare;
    TPDFLineJoin LineJoin = ljBevel;
    bool UseScreen = true;          // the reference device is the screen
    bool UseFrame = false;          // clip the conversion to the metafile's frame
};

struct TDoublePoint {
    double x = 0;
    double y = 0;
};

// A PDF matrix.
struct TTextCTM {
    double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
};

struct TPDFRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Font styles of the writer (the program's own TFontStyles are Qt flags).
enum class TPDFFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TPDFFontStyles = TPDFSet<TPDFFontStyle>;
