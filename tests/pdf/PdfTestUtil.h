// Helpers of the PDF writer tests: temporary folders, files, external tools.
#pragma once

#include "pdf/PDFEngine.h"
#include "pdf/PDFGraphics.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFSecurity.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "catalox-pdf-XXXXXX").string();
        if (char *p = mkdtemp(t.data()))
            FPath = p;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, ec);
    }
    std::string File(const std::string &Name) const { return FPath + "/" + Name; }
    const std::string &Path() const { return FPath; }

private:
    std::string FPath;
};

inline bool Contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

// The message of what Call raises ("" when it raises nothing).
inline std::string Raised(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

inline std::string ReadFile(const std::string &Name)
{
    std::ifstream f(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteFile(const std::string &Name, const std::string &Data)
{
    std::ofstream f(Name, std::ios::binary);
    f.write(Data.data(), std::streamsize(Data.size()));
}

inline std::string Quote(const std::string &s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}

struct ToolResult {
    int Exit = -1;
    std::string Output; // stdout and stderr
};

// Runs a shell command with the C locale.
inline ToolResult RunTool(const std::string &Command)
{
    ToolResult r;
    std::string cmd = "LC_ALL=C " + Command + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.Output.append(buf, n);
    int st = pclose(p);
    r.Exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A reader refused the document for its password: not merely failed (a
// missing tool or a broken file fails too). qpdf says "invalid password",
// poppler's tools "Incorrect password".
inline void ExpectPasswordRefused(const ToolResult &r)
{
    EXPECT_NE(r.Exit, 0) << r.Output;
    EXPECT_TRUE(r.Output.find("invalid password") != std::string::npos
                || r.Output.find("Incorrect password") != std::string::npos)
        << r.Output;
}

// The page tree of a one-page document.
inline void WritePageTree(TPDFEngine &e, int Pages, int Page)
{
    e.StartObj(Pages);
    e.SaveToStream("/Type /Pages");
    e.SaveToStream("/Kids [" + GetRef(Page) + "]");
    e.SaveToStream("/Count 1");
    e.CloseObj();
}

// The content stream and the page object of a one-page document (W x H
// points) and its page tree; Resources is the inside of the page's resource
// dictionary.
inline void WritePage(TPDFEngine &e, TPDFStream &f, int Pages, int Page, int Content, int W, int H,
                      const std::string &Draw, const std::string &Resources)
{
    e.StartObj(Content);
    TPDFMemoryStream data;
    data.WriteString(Draw);
    e.SaveToStream("/Length " + std::to_string(CryptedSize(e.SecurityInfo, data.GetSize())));
    e.StartStream();
    CryptStreamToStream(e.SecurityInfo, data, f, Content);
    e.CloseStream();
    e.StartObj(Page);
    e.SaveToStream("/Type /Page");
    e.SaveToStream("/Parent " + GetRef(Pages));
    e.SaveToStream("/MediaBox [0 0 " + IStr(W) + " " + IStr(H) + "]");
    e.SaveToStream("/Resources <<" + Resources + ">>");
    e.SaveToStream("/Contents " + GetRef(Content));
    e.CloseObj();
    WritePageTree(e, Pages, Page);
}

// The encryption dictionary (when encrypted), the catalog and the
// cross-reference table with the trailer; closes the file.
inline void FinishDocument(TPDFEngine &e, TPDFFileStream &f, int Pages, int Info, TPDFSecurityState State)
{
    int encrypt = 0;
    if (State != ssNone) {
        encrypt = e.GetNextID();
        e.StartObj(encrypt);
        for (const PDFString &line : EncryptDictionaryEntries(e.SecurityInfo))
            e.SaveToStream(line);
        e.CloseObj();
    }
    const int catalog = e.GetNextID();
    e.StartObj(catalog);
    e.SaveToStream("/Type /Catalog");
    e.SaveToStream("/Pages " + GetRef(Pages));
    e.CloseObj();
    e.SaveXREFAndTrailer(catalog, Info, encrypt, e.GetFileID());
    f.Close();
}

// A netpbm picture (P4, P5 or P6) as 0x00BBGGRR colours, top row first.
struct TPnm {
    int Width = 0, Height = 0;
    std::vector<TPDFColorRef> Pixels;
    TPDFColorRef At(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

inline TPnm ReadPnm(const std::string &FileName)
{
    TPnm p;
    const std::string d = ReadFile(FileName);
    std::size_t pos = 0;
    auto token = [&] {
        while (pos < d.size() && (isspace(static_cast<unsigned char>(d[pos])) || d[pos] == '#')) {
            if (d[pos] == '#')
                while (pos < d.size() && d[pos] != '\n')
                    ++pos;
            else
                ++pos;
        }
        std::size_t s = pos;
        while (pos < d.size() && !isspace(static_cast<unsigned char>(d[pos])))
            ++pos;
        return d.substr(s, pos - s);
    };
    const std::string magic = token();
    p.Width = std::stoi(token());
    p.Height = std::stoi(token());
    if (magic != "P4")
        token(); // maxval
    ++pos;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            if (magic == "P4") {
                const std::size_t rowBytes = (std::size_t(p.Width) + 7) / 8;
                const bool black = (static_cast<unsigned char>(d.at(pos + std::size_t(y) * rowBytes + std::size_t(x) / 8))
                                    >> (7 - x % 8)) & 1;
                p.Pixels.push_back(black ? 0 : 0xFFFFFF);
            } else if (magic == "P5") {
                const int v = static_cast<unsigned char>(d.at(pos + std::size_t(y) * std::size_t(p.Width) + std::size_t(x)));
                p.Pixels.push_back(PDFRGB(v, v, v));
            } else {
                const std::size_t o = pos + (std::size_t(y) * std::size_t(p.Width) + std::size_t(x)) * 3;
                p.Pixels.push_back(PDFRGB(static_cast<unsigned char>(d.at(o)), static_cast<unsigned char>(d.at(o + 1)),
                                          static_cast<unsigned char>(d.at(o + 2))));
            }
        }
    return p;
}

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK) components; Sample(i, row) gives
// sample i of a row (pixel i / components, component i % components).
inline std::vector<std::uint8_t> EncodeJpeg(int w, int h, int components, bool progressive, bool adobe,
                                            const std::function<JSAMPLE(std::size_t i, unsigned row)> &Sample)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(w) * std::size_t(components));
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < c.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = Sample(i, c.next_scanline);
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> d(out, out + size);
    std::free(out);
    return d;
}
