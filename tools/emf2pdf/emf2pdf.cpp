// emf2pdf in.emf out.pdf [--resolution N] [--jpeg]: converts one enhanced
// metafile into a one-page PDF.
#include "tools/emf2pdf/Emf2Pdf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

int main(int argc, char **argv)
{
    const char *in = nullptr, *out = nullptr;
    int resolution = 96;
    TPDFEMFParseOptions options;
    // Options may come before, between or after the file names; the first other argument becomes
    // the input and the second the output.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jpeg") == 0) {
            options.ColorImagesAsJPEG = true;
        } else if (std::strcmp(argv[i], "--resolution") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const long r = std::strtol(argv[++i], &end, 10);
            // strtol stops end at the first unread character, so "300dpi" stops at 'd' and is
            // refused, and an empty value gives 0 and is refused by r < 1.
            if (!end || *end || r < 1 || r > 10000) {
                std::fprintf(stderr, "emf2pdf: bad resolution %s\n", argv[i]);
                return 2;
            }
            resolution = int(r);
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            in = nullptr;
            break;
        }
    }
    if (!in || !out) {
        std::fprintf(stderr, "usage: emf2pdf in.emf out.pdf [--resolution N] [--jpeg]\n");
        return 2;
    }
    // Exit status 2 means bad arguments, 1 a load or conversion that threw std::exception, and 0
    // success.
    try {
        const TMetafile mf = TMetafile::LoadFromFile(in);
        WriteEmfAsPdf(mf, out, resolution, options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "emf2pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
