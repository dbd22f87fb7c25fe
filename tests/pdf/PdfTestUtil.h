// Helpers of the PDF writer tests: temporary folders, files, external tools.
#pragma once

#include "pdf/PDFEngine.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFSecurity.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
