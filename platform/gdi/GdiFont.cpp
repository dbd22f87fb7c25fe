/*
 * Resolves logical font requests to installed faces through fontconfig, opens them with FreeType,
 * and derives metrics, widths and raw table data from them. TFontService lists a family's faces,
 * falling back to a fixed alias table of Windows family names. It picks the closest TrueType face
 * for a TLogFont and opens it as a TFontFace at an em height. Each face shares the service's
 * FreeType library through shared_ptr. Metrics are design units scaled by em / units-per-em and
 * then rounded. A process-wide service can be set with SetCurrent; otherwise a system instance is
 * built on first use.
 */
#include "GdiFont.h"

#include "CodePage.h"
#include "Sfnt.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <ft2build.h>
#include <iterator>
#include <map>
#include <mutex>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace {

// Owns one FreeType library handle for its lifetime, and the constructor throws EFontError when
// FreeType cannot start. A service and every face it opens share it, so the library is released
// only after the last face.
struct TFreeType {
    FT_Library Lib = nullptr;
    TFreeType()
    {
        if (FT_Init_FreeType(&Lib))
            throw EFontError("FreeType not available");
    }
    ~TFreeType() { FT_Done_FreeType(Lib); }
};

// Folds only ASCII a-z. Bytes of UTF-8 multibyte sequences pass unchanged, so names that differ
// only in non-ASCII case do not compare equal.
std::string Upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// Family names compare without regard to ASCII case.
bool SameName(const std::string &a, const std::string &b) { return Upper(a) == Upper(b); }

struct TAlias {
    const char *Name;
    const char *Target;
};
// Windows family names and the metric-compatible families that stand in for them. These are
// consulted only when a family is not found under its own name.
constexpr TAlias Aliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Arial Narrow", "Liberation Sans Narrow"},
};

// Linear search that ignores ASCII case; returns a pointer into the static table or nullptr.
const TAlias *FindAlias(const std::string &Family)
{
    for (const TAlias &a : Aliases)
        if (SameName(a.Name, Family))
            return &a;
    return nullptr;
}

// Converts a fontconfig weight to the OpenType scale, so FC_WEIGHT_BOLD (200) gives 700. A result
// of 0 or less falls back to 400.
int WindowsWeight(int FcWeight)
{
    const int w = FcWeightToOpenType(FcWeight);
    return w > 0 ? w : 400;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
long RoundUnits(double v) { return std::lround(v); }

} // namespace

// Returns a pointer into the static alias table, valid for the whole program, or nullptr when the
// name is no alias.
const char *FontAliasTarget(const std::string &Family)
{
    const TAlias *a = FindAlias(Family);
    return a ? a->Target : nullptr;
}

// ---------------------------------------------------------------- TFontFace

struct TFontFace::TImpl {
    // Keeps the FreeType library alive while this face exists. As the first member it is released
    // only after the destructor body has closed Face.
    std::shared_ptr<TFreeType> FreeType;
    FT_Face Face = nullptr;
    // Chosen in OpenFace. Either map may be null, and GlyphIndex tries Unicode before Symbol.
    FT_CharMap Unicode = nullptr;
    FT_CharMap Symbol = nullptr;
    std::vector<std::uint8_t> Memory; // the face's file when read from memory
    ~TImpl()
    {
        if (Face)
            FT_Done_Face(Face);
    }
    // Factor from design units to the em height; a zero units_per_EM is treated as 1000. For
    // example, em 12 at 2048 units gives 0.00586, so an advance of 1229 units becomes 7.2.
    double Scale(int Em) const { return double(Em) / double(Face->units_per_EM ? Face->units_per_EM : 1000); }
};

TFontFace::~TFontFace() = default;

TTextMetric TFontFace::TextMetrics() const
{
    TTextMetric m;
    FT_Face f = F->Face;
    const double s = F->Scale(FEm);
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    // Uses usWin* when the OS/2 table is usable and at least one of them is nonzero; otherwise
    // uses FreeType's ascender and descender, negating the descender because it is negative. At em
    // 12 and 2048 units, winAscent 1854 and winDescent 434 give 11 and 3, so Height is 14 and
    // InternalLeading is 2.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        m.Ascent = int(RoundUnits(os2->usWinAscent * s));
        m.Descent = int(RoundUnits(os2->usWinDescent * s));
    } else {
        m.Ascent = int(RoundUnits(f->ascender * s));
        m.Descent = int(RoundUnits(-f->descender * s));
    }
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = m.Height - FEm;
    // Average width exists only with a usable OS/2 table and maximum width only with hhea;
    // otherwise each stays 0.
    m.AveCharWidth = os2 && os2->version != 0xFFFF ? int(RoundUnits(os2->xAvgCharWidth * s)) : 0;
    m.MaxCharWidth = hhea ? int(RoundUnits(hhea->advance_Width_Max * s)) : 0;
    // Weight and italic come from the fontconfig description of the face, not from the font's own
    // tables.
    m.Weight = FInfo.Weight;
    m.Italic = FInfo.Italic;
    m.FixedPitch = FT_IS_FIXED_WIDTH(f);
    return m;
}

TOutlineTextMetric TFontFace::OutlineMetrics() const
{
    TOutlineTextMetric m;
    FT_Face f = F->Face;
    const double s = F->Scale(FEm);
    m.EmSquare = f->units_per_EM;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    // Unlike TextMetrics, this uses the typographic values and keeps the descender's sign, so
    // Descent is usually negative. Cap and x height need OS/2 version 2 or later. Without a usable
    // OS/2 table, line gap and strikeout stay 0.
    if (os2 && os2->version != 0xFFFF) {
        m.Ascent = int(RoundUnits(os2->sTypoAscender * s));
        m.Descent = int(RoundUnits(os2->sTypoDescender * s));
        m.LineGap = int(RoundUnits(os2->sTypoLineGap * s));
        if (os2->version >= 2) {
            m.CapHeight = int(RoundUnits(os2->sCapHeight * s));
            m.XHeight = int(RoundUnits(os2->sxHeight * s));
        }
        m.StrikeoutPosition = int(RoundUnits(os2->yStrikeoutPosition * s));
        m.StrikeoutSize = int(RoundUnits(os2->yStrikeoutSize * s));
    } else {
        m.Ascent = int(RoundUnits(f->ascender * s));
        m.Descent = int(RoundUnits(f->descender * s));
    }
    m.FontBoxLeft = int(RoundUnits(f->bbox.xMin * s));
    m.FontBoxBottom = int(RoundUnits(f->bbox.yMin * s));
    m.FontBoxRight = int(RoundUnits(f->bbox.xMax * s));
    m.FontBoxTop = int(RoundUnits(f->bbox.yMax * s));
    if (post) {
        // post stores the angle as 16.16 fixed point, so -786432 becomes -12 degrees.
        m.ItalicAngle = double(post->italicAngle) / 65536.0;
        m.UnderlinePosition = int(RoundUnits(post->underlinePosition * s));
        m.UnderlineThickness = int(RoundUnits(post->underlineThickness * s));
    }
    return m;
}

bool TFontFace::HasSymbolMap() const { return F->Symbol != nullptr; }

// Each lookup switches the face's active charmap with FT_Set_Charmap, changing FreeType state
// inside a const method. A Unicode hit returns at once; a zero falls through to the symbol map.
unsigned TFontFace::GlyphIndex(char32_t Ch) const
{
    FT_Face f = F->Face;
    if (F->Unicode) {
        FT_Set_Charmap(f, F->Unicode);
        if (unsigned g = FT_Get_Char_Index(f, Ch))
            return g;
    }
    if (F->Symbol) {
        FT_Set_Charmap(f, F->Symbol);
        unsigned g = FT_Get_Char_Index(f, Ch);
        // A code not found directly is retried at U+F000 plus the code, so 'A' (0x41) becomes
        // 0xF041. The symbol map's result is returned even when it is 0.
        if (!g && Ch >= 0x20 && Ch <= 0xFF)
            g = FT_Get_Char_Index(f, 0xF000 + Ch);
        return g;
    }
    return 0;
}

double TFontFace::GlyphAdvance(unsigned Glyph) const
{
    FT_Fixed adv = 0;
    // Reads the unscaled design advance so that scaling and rounding stay under this code's
    // control. A glyph number past num_glyphs, or a FreeType error, yields 0.
    if (Glyph >= unsigned(F->Face->num_glyphs) || FT_Get_Advance(F->Face, Glyph, FT_LOAD_NO_SCALE, &adv))
        adv = 0;
    return double(adv) * F->Scale(FEm);
}

// Rounds each character on its own; a missing character maps to glyph 0 and takes its advance.
int TFontFace::CharWidth(char32_t Ch) const { return int(RoundUnits(GlyphAdvance(GlyphIndex(Ch)))); }

std::vector<int> TFontFace::CodePageWidths(int CodePage) const
{
    std::vector<int> w(256, 0);
    // TextMetrics is computed here only for its FixedPitch flag.
    if (TextMetrics().FixedPitch) {
        std::fill(w.begin(), w.end(), CharWidth(U' '));
        return w;
    }
    for (int b = 0; b < 256; ++b) {
        std::u32string u;
        char32_t ch = char32_t(b);
        // Bytes below 0x80 are taken as the same code point, and higher bytes go through the code
        // page. When the conversion fails or yields more than one character, the byte value itself
        // is used as the code point.
        if (b >= 0x80 && CodePageToUtf32(CodePage, std::string(1, char(b)), u) && u.size() == 1)
            ch = u[0];
        w[std::size_t(b)] = CharWidth(ch);
    }
    return w;
}

// Sums per-character rounded widths with no kerning, so Width can differ from the rounded sum of
// advances. Height is the cell height whatever the text, even when the text is empty.
void TFontFace::TextExtent(const std::u32string &Text, int &Width, int &Height) const
{
    Width = 0;
    for (char32_t c : Text)
        Width += CharWidth(c);
    Height = TextMetrics().Height;
}

bool TFontFace::GetFontData(std::uint32_t Tag, std::vector<std::uint8_t> &Data) const
{
    Data.clear();
    FT_Face f = F->Face;
    // For a nonzero tag, the first call asks only for the length and the second fills the buffer;
    // an empty table returns true with empty Data. Tag 0 is handled separately because FreeType
    // would load the whole file, which for a collection holds every face.
    if (Tag != 0) {
        FT_ULong len = 0;
        if (FT_Load_Sfnt_Table(f, Tag, 0, nullptr, &len))
            return false;
        Data.resize(len);
        if (len && FT_Load_Sfnt_Table(f, Tag, 0, Data.data(), &len))
            return false;
        return true;
    }
    if (!FT_IS_SFNT(f))
        return false;
    std::ifstream in(FInfo.File, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes fails here.
    if (!in.read(magic, 4))
        return false;
    if (std::string(magic, 4) != "ttcf") {
        in.seekg(0);
        Data.assign(std::istreambuf_iterator<char>(in), {});
        return !Data.empty();
    }
    // A member of a collection: its own tables as a file of their own.
    std::vector<TSfntTable> tables;
    // Table indices rise until FT_Sfnt_Table_Info fails, which marks the end of the directory. Any
    // table that cannot be loaded fails the whole request.
    for (FT_UInt i = 0;; ++i) {
        FT_ULong tag = 0, len = 0;
        if (FT_Sfnt_Table_Info(f, i, &tag, &len))
            break;
        TSfntTable t;
        t.Tag = std::uint32_t(tag);
        t.Data.resize(len);
        if (len && FT_Load_Sfnt_Table(f, tag, 0, t.Data.data(), &len))
            return false;
        tables.push_back(std::move(t));
    }
    if (tables.empty())
        return false;
    Data = BuildSfnt(std::move(tables));
    return true;
}

// ---------------------------------------------------------------- TFontService

struct TFontService::TImpl {
    FcConfig *Config = nullptr; // owned
    // Created for each service, so constructing a service throws EFontError when FreeType cannot
    // start.
    std::shared_ptr<TFreeType> FreeType = std::make_shared<TFreeType>();
    // Keys look like "/f/a.ttf\n0\n1251". Negative results, including faces that failed to open,
    // are cached as well.
    std::map<std::string, bool> Coverage; // file, index, code page
};

namespace {
// Guards Current and SetCurrent; the reference Current returns is used after the lock is released.
std::mutex CurrentLock;
// Not owned. SetCurrent stores the pointer as given, so the caller must keep that service alive
// until it is replaced or cleared.
TFontService *CurrentService = nullptr;
}

TFontService::TFontService() : F(std::make_unique<TImpl>())
{
    // Loads the system configuration and scans its fonts; a null result throws.
    F->Config = FcInitLoadConfigAndFonts();
    if (!F->Config)
        throw EFontError("Font configuration not available");
}

TFontService::TFontService(const std::vector<std::string> &Folders) : F(std::make_unique<TImpl>())
{
    // An empty configuration, so only the folders added below are visible.
    F->Config = FcConfigCreate();
    if (!F->Config)
        throw EFontError("Font configuration not available");
    for (const std::string &d : Folders)
        FcConfigAppFontAddDir(F->Config, reinterpret_cast<const FcChar8 *>(d.c_str()));
}

TFontService::~TFontService()
{
    if (F->Config)
        FcConfigDestroy(F->Config);
}

TFontService &TFontService::Current()
{
    std::lock_guard<std::mutex> guard(CurrentLock);
    if (CurrentService)
        return *CurrentService;
    // Built by the first call that finds no service set, while the lock is held, and it lives
    // until program exit.
    static TFontService system;
    return system;
}

void TFontService::SetCurrent(TFontService *Service)
{
    std::lock_guard<std::mutex> guard(CurrentLock);
    CurrentService = Service;
}

namespace {

// Keeps only faces whose family name equals Family, ignoring ASCII case, and skips variable fonts
// and their named instances. A nonempty Spelling replaces the found name, which is how alias
// results keep the requested spelling. Attributes missing from a pattern keep the TFontFaceInfo
// defaults.
std::vector<TFontFaceInfo> ListFamily(FcConfig *Config, const std::string &Family, const std::string &Spelling)
{
    std::vector<TFontFaceInfo> faces;
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(Family.c_str()));
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT,
                                       FC_VARIABLE, nullptr);
    FcFontSet *set = FcFontList(Config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        FcBool variable = FcFalse;
        if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
            continue;
        TFontFaceInfo fi;
        // The family name as listed among the face's names (the request may differ in case).
        FcChar8 *s = nullptr;
        for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &s) == FcResultMatch; ++k)
            if (SameName(reinterpret_cast<const char *>(s), Family)) {
                fi.Family = reinterpret_cast<const char *>(s);
                break;
            }
        if (fi.Family.empty())
            continue;
        if (!Spelling.empty())
            fi.Family = Spelling;
        if (FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch)
            continue;
        fi.File = reinterpret_cast<const char *>(s);
        int v = 0;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch)
            fi.Index = v;
        if (fi.Index >> 16) // a named instance of a variable font
            continue;
        if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch)
            fi.Weight = WindowsWeight(v);
        if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch)
            fi.Italic = v != FC_SLANT_ROMAN;
        if (FcPatternGetInteger(p, FC_WIDTH, 0, &v) == FcResultMatch)
            fi.Width = v;
        if (FcPatternGetString(p, FC_FONTFORMAT, 0, &s) == FcResultMatch)
            fi.TrueType = std::string(reinterpret_cast<const char *>(s)) == "TrueType";
        faces.push_back(fi);
    }
    FcFontSetDestroy(set);
    // Sort order: normal width first, then distance from width 100, upright before italic,
    // distance from weight 400, then the lower weight. So 300 precedes 500, though both are 100
    // away. File and index break the remaining ties so the order is fixed.
    std::sort(faces.begin(), faces.end(), [](const TFontFaceInfo &a, const TFontFaceInfo &b) {
        auto key = [](const TFontFaceInfo &f) {
            return std::make_tuple(f.Width == 100 ? 0 : 1, std::abs(f.Width - 100), f.Italic ? 1 : 0,
                                   std::abs(f.Weight - 400), f.Weight, f.File, f.Index);
        };
        return key(a) < key(b);
    });
    return faces;
}

} // namespace

std::vector<TFontFaceInfo> TFontService::FamilyFaces(const std::string &Family)
{
    // An empty name yields no faces instead of matching every font.
    if (Family.empty())
        return {};
    std::vector<TFontFaceInfo> faces = ListFamily(F->Config, Family, "");
    // The alias is tried only when the name itself finds nothing. Its faces then carry the alias's
    // spelling, e.g. "Arial" instead of "Liberation Sans".
    if (faces.empty())
        if (const TAlias *a = FindAlias(Family))
            faces = ListFamily(F->Config, a->Target, a->Name);
    return faces;
}

std::vector<std::string> TFontService::TrueTypeFamilies()
{
    std::vector<std::string> names;
    FcPattern *pat = FcPatternCreate();
    // Lists only TrueType faces and takes just the first family name of each pattern.
    FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("TrueType"));
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = FcFontList(F->Config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *s = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &s) == FcResultMatch)
                names.emplace_back(reinterpret_cast<const char *>(s));
        }
        FcFontSetDestroy(set);
    }
    // Sorts ignoring ASCII case, with exact bytes breaking ties, so names differing only in case
    // end up adjacent. unique then keeps the first: "DejaVu" stays over "Dejavu" because 'V' sorts
    // before 'v'.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const std::string ua = Upper(a), ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    names.erase(std::unique(names.begin(), names.end(), SameName), names.end());
    return names;
}

bool TFontService::CoversCodePage(const TFontFaceInfo &Face, int CodePage)
{
    const std::string key = Face.File + '\n' + std::to_string(Face.Index) + '\n' + std::to_string(CodePage);
    auto it = F->Coverage.find(key);
    if (it != F->Coverage.end())
        return it->second;
    bool covers = false;
    // The em size does not affect coverage, so 1000 is used. A face that fails to open, lacks a
    // Unicode map, or meets an empty letter list counts as not covering. A single missing letter
    // gives false.
    if (auto face = OpenFace(Face, 1000)) {
        const std::u32string &letters = CodePageLetters(CodePage);
        covers = !letters.empty();
        for (char32_t c : letters)
            if (!face->F->Unicode || !FT_Get_Char_Index(face->F->Face, c)) {
                covers = false;
                break;
            }
    }
    F->Coverage[key] = covers;
    return covers;
}

std::unique_ptr<TFontFace> TFontService::OpenFace(const TFontFaceInfo &Face, int EmHeight)
{
    // The face is built piece by piece because its constructor is private to this friend. If
    // FT_New_Face fails, the partly built face is freed and nullptr is returned.
    std::unique_ptr<TFontFace> r(new TFontFace);
    r->F = std::make_unique<TFontFace::TImpl>();
    r->F->FreeType = F->FreeType;
    if (FT_New_Face(F->FreeType->Lib, Face.File.c_str(), Face.Index, &r->F->Face))
        return nullptr;
    FT_Face f = r->F->Face;
    for (int i = 0; i < f->num_charmaps; ++i) {
        FT_CharMap cm = f->charmaps[i];
        // Platform 3 with encoding 0 becomes the symbol map. Among Unicode maps the first found is
        // kept unless a later one has platform 3, which then replaces it.
        if (cm->platform_id == 3 && cm->encoding_id == 0)
            r->F->Symbol = cm;
        else if (cm->encoding == FT_ENCODING_UNICODE && (!r->F->Unicode || cm->platform_id == 3))
            r->F->Unicode = cm;
    }
    r->FInfo = Face;
    // A non-positive em height falls back to 12.
    r->FEm = EmHeight > 0 ? EmHeight : 12;
    return r;
}

std::unique_ptr<TFontFace> TFontService::Open(const TLogFont &Font)
{
    const TFontFaceInfo *best = nullptr;
    long long bestScore = 0;
    const std::vector<TFontFaceInfo> faces = FamilyFaces(Font.FaceName);
    for (const TFontFaceInfo &f : faces) {
        // Only TrueType faces are candidates; if there are none, the result is nullptr.
        if (!f.TrueType)
            continue;
        // Italic matters most, then the weight; the list's order breaks ties.
        const long long score = (f.Italic != Font.Italic ? 10000 : 0) + std::llabs((long long)f.Weight - Font.Weight);
        // Strict < keeps the earliest face on a tie. For example, weight 700 upright against
        // Regular 400 and Bold Italic 700 scores 300 and 10300, so Regular wins.
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    if (!best)
        return nullptr;
    // A positive height is a cell height: the face is probed at em 1000 and the em is scaled to
    // match. Height 16 with a probe cell of 1149 gives round(13.93) = 14. Height 0, or a cell of 0
    // or less, gives em 12, and the result is at least 1.
    if (Font.Height >= 0) {
        auto probe = OpenFace(*best, 1000);
        if (!probe)
            return nullptr;
        const int cell = probe->TextMetrics().Height;
        const int em = Font.Height == 0 || cell <= 0 ? 12 : int(RoundUnits(Font.Height * 1000.0 / cell));
        return OpenFace(*best, em > 0 ? em : 1);
    }
    // A negative height is the em height itself, so -12 opens at em 12.
    return OpenFace(*best, -Font.Height);
}
