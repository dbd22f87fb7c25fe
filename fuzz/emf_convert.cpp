// Metafile conversion into PDF content: every record handler over arbitrary bytes.
#include "pdf/PDFCanvas.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFFont.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFStream.h"
#include "platform/gdi/Metafile.h"

#include <cstdint>
#include <vector>

// libFuzzer entry. Only an EMetafileError while building the metafile ends a run early; every
// other input reaches the parser and the PDF form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TMetafile mf;
    try {
        mf = TMetafile(std::vector<std::uint8_t>(Data, Data + Size));
    } catch (const EMetafileError &) {
        return 0;
    }
    TPDFMemoryStream out;
    TPDFEngine e;
    e.FResolution = 96;
    e.SetStream(&out);
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm form(&e, &fonts);
    TPDFEMFParseOptions options;
    // Size mod 2 and mod 3 pick the frame and JPEG options, so the corpus covers all four
    // combinations.
    options.UseFrame = Size % 2 == 0;
    options.ColorImagesAsJPEG = Size % 3 == 0;
    TEMWParser p(&form, &options, &images, 96, nullptr);
    p.LoadMetaFile(mf);
    const TEmfSize size = p.GetMax();
    try {
        // Extents outside 1..99999 become 100, and a refused size is swallowed so that Execute
        // still runs.
        form.SetWidth(size.cx > 0 && size.cx < 100000 ? size.cx : 100);
        form.SetHeight(size.cy > 0 && size.cy < 100000 ? size.cy : 100);
    } catch (const EPDFError &) {
    }
    p.Execute();
    form.Save();
    return 0;
}
