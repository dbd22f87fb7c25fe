// Test probe: writes its arguments, each followed by a NUL byte, to the file
// named by CATALOX_PROBE_OUT (appending, one line per start).
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *out = std::getenv("CATALOX_PROBE_OUT");
    if (!out)
        return 2;
    std::FILE *f = std::fopen(out, "ab");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
    }
    std::fputc('\n', f);
    std::fclose(f);
    return argc > 1 && argv[1][0] == '!' ? 1 : 0;  // "!..." asks for a failing exit
}
