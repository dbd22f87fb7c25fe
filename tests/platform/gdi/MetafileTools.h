// Helpers of the metafile tests: a temporary folder, files, and the outside
// readers (the python record walk, emf2svg-conv, wmf2svg) run on a page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace metafile_tools {

namespace fs = std::filesystem;

// The command's output; Status is what pclose gives (-1: not started).
inline std::string Shell(const std::string &Command, int &Status)
{
    std::string out;
    FILE *p = popen(Command.c_str(), "r");
    if (!p) {
        Status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    Status = pclose(p);
    return out;
}

inline bool HaveProgram(const std::string &Name)
{
    int st;
    Shell("command -v " + Name + " >/dev/null 2>&1", st);
    return st == 0;
}

class TTempDir {
public:
    TTempDir()
    {
        std::string t = (fs::temp_directory_path() / "catalox-metafile-XXXXXX").string();
        if (char *p = mkdtemp(t.data()))
            FDir = p;
    }
    ~TTempDir()
    {
        std::error_code ec;
        if (!FDir.empty())
            fs::remove_all(FDir, ec);
    }
    TTempDir(const TTempDir &) = delete;
    TTempDir &operator=(const TTempDir &) = delete;
    fs::path operator/(const std::string &Name) const { return fs::path(FDir) / Name; }

private:
    std::string FDir;
};

inline std::string ReadText(const fs::path &Path)
{
    std::ifstream f(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void Save(const fs::path &Path, const std::vector<uint8_t> &Bytes)
{
    std::ofstream f(Path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
}

// What the outside readers make of an EMF page. The SVG is there only when
// emf2svg-conv is installed (HaveConverter).
struct TEmfReadBack {
    int WalkStatus = -1;
    std::string Walk;
    bool HaveConverter = false;
    int ConvertStatus = -1;
    std::string ConvertOutput;
    std::string Svg;
};

inline TEmfReadBack ReadEmfBack(const std::vector<uint8_t> &Bytes)
{
    TEmfReadBack r;
    TTempDir dir;
    const std::string emf = (dir / "page.emf").string();
    const std::string svg = (dir / "page.svg").string();
    Save(emf, Bytes);
    const std::string script = (fs::path(CATALOX_TEST_DATA).parent_path() / "platform/gdi/emfwalk.py").string();
    r.Walk = Shell("python3 '" + script + "' '" + emf + "' 2>&1", r.WalkStatus);
    r.HaveConverter = HaveProgram("emf2svg-conv");
    if (r.HaveConverter) {
        r.ConvertOutput = Shell("emf2svg-conv -i '" + emf + "' -o '" + svg + "' 2>&1", r.ConvertStatus);
        r.Svg = ReadText(svg);
    }
    return r;
}

} // namespace metafile_tools
