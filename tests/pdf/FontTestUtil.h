// Helpers of the font tests: a font service over chosen font files, one-page
// documents with hand-written content, and a fontTools probe of font programs.
#pragma once

#include "PdfTestUtil.h"

#include "pdf/PDFFont.h"
#include "platform/gdi/GdiFont.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

inline const std::string LiberationDir = "/usr/share/fonts/truetype/liberation";
inline const std::string DejaVuDir = "/usr/share/fonts/truetype/dejavu";

// The program's font service sees only the given font files (copied into a
// folder of its own) while the object lives.
class TScopedFonts {
public:
    explicit TScopedFonts(const std::vector<std::string> &Files)
    {
        for (const std::string &f : Files)
            std::filesystem::copy_file(f, FDir.File(std::filesystem::path(f).filename().string()));
        FService = std::make_unique<TFontService>(std::vector<std::string>{FDir.Path()});
        TFontService::SetCurrent(FService.get());
    }
    ~TScopedFonts() { TFontService::SetCurrent(nullptr); }
    TScopedFonts(const TScopedFonts &) = delete;
    TScopedFonts &operator=(const TScopedFonts &) = delete;
    TFontService &Service() { return *FService; }
    std::string Folder() const { return FDir.Path(); }

private:
    TempDir FDir;
    std::unique_ptr<TFontService> FService;
};

inline std::vector<std::string> LiberationAndDejaVu()
{
    return {LiberationDir + "/LiberationSans-Regular.ttf", LiberationDir + "/LiberationSans-Bold.ttf",
            LiberationDir + "/LiberationSerif-Regular.ttf", LiberationDir + "/LiberationMono-Regular.ttf",
            DejaVuDir + "/DejaVuSans.ttf", DejaVuDir + "/DejaVuSans-Bold.ttf"};
}

// A one-page document (595 x 842): Draw adds fonts and returns the content
// stream; every font is listed in the page's resources under its alias.
inline void WriteFontDocument(const std::string &FileName, const std::function<std::string(TPDFFonts &)> &Draw,
                              TPDFSecurityState State = ssNone)
{
    TPDFEngine e;
    TPDFFileStream f(FileName);
    e.SetStream(&f);
    e.InitSecurity(State, {}, "", "owner", FileName);
    e.SaveHeader(State == ss128AES ? pdfver17 : pdfver14);
    TPDFFonts fonts(&e);
    const std::string draw = Draw(fonts);
    const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
    std::string resources;
    for (TPDFFont *font : e.Resources.Fonts)
        if (font->IsUsed())
            resources += "/" + font->GetAlias() + " " + GetRef(font->GetID()) + " ";
    WritePage(e, f, pages, page, content, 595, 842, draw, "/Font <<" + resources + ">>");
    fonts.Save();
    e.StartObj(info);
    e.CloseObj();
    FinishDocument(e, f, pages, info, State);
}

// The decoded data of every stream object whose dictionary holds Key
// ("/FontFile2"), taken out of the file with qpdf.
inline std::vector<std::string> ReferencedStreams(const std::string &Pdf, const std::string &Key,
                                                  const std::string &Password = "")
{
    std::vector<std::string> r;
    const std::string text = ReadFile(Pdf);
    const std::regex ref(Key + " (\\d+) 0 R");
    TempDir tmp;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ref); it != std::sregex_iterator(); ++it) {
        const std::string out = tmp.File("s" + (*it)[1].str());
        RunTool("qpdf " + (Password.empty() ? std::string() : "--password=" + Quote(Password) + " ")
                + "--show-object=" + (*it)[1].str() + " --filtered-stream-data " + Quote(Pdf) + " > " + Quote(out));
        r.push_back(ReadFile(out));
    }
    return r;
}

// Loads a font file with fontTools (table checksums checked, every table
// dumped as XML) and prints "key=value" lines: ok, glyphs, tables (in
// directory order), aligned, fmt0_<code>, contours_<char code>,
// components_<char code> (the least contour count among its components).
inline std::map<std::string, std::string> ProbeFont(const std::string &FontFile)
{
    static const char *Script = R"PY(
import io, struct, sys
from fontTools.ttLib import TTFont
path = sys.argv[1]
raw = open(path, 'rb').read()
n = struct.unpack('>H', raw[4:6])[0]
tags, aligned = [], True
for i in range(n):
    tag, _, off, _ = struct.unpack('>4sLLL', raw[12 + 16 * i:28 + 16 * i])
    tags.append(tag.decode('latin-1').strip())
    aligned = aligned and off % 4 == 0
f = TTFont(path, checkChecksums=2)
f.saveXML(io.StringIO())
print('ok=1')
print('glyphs=%d' % f['maxp'].numGlyphs)
print('tables=' + ','.join(tags))
print('sorted=%d' % (tags == sorted(tags)))
print('aligned=%d' % aligned)
order = f.getGlyphOrder()
glyf = f['glyf']
for t in f['cmap'].tables:
    if t.format == 0:
        for code, name in t.cmap.items():
            print('fmt0_%d=%d' % (code, f.getGlyphID(name)))
uni = f['cmap'].getcmap(3, 1)
for code, name in (uni.cmap.items() if uni else []):
    g = glyf[name]
    print('contours_%d=%d' % (code, g.numberOfContours))
    if g.isComposite():
        print('components_%d=%d' % (code, min(glyf[c.glyphName].numberOfContours for c in g.components)))
)PY";
    TempDir tmp;
    WriteFile(tmp.File("probe.py"), Script);
    const ToolResult r = RunTool("/usr/bin/python3 " + Quote(tmp.File("probe.py")) + " " + Quote(FontFile));
    std::map<std::string, std::string> m;
    std::size_t pos = 0;
    while (pos < r.Output.size()) {
        std::size_t end = r.Output.find('\n', pos);
        if (end == std::string::npos)
            end = r.Output.size();
        const std::string line = r.Output.substr(pos, end - pos);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end + 1;
    }
    if (!m.count("ok"))
        m["error"] = r.Output;
    return m;
}
