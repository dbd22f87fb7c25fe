// One metafile as a one-page PDF of the metafile's size, written through the
// document: the page plays the metafile as a form. Shared by the emf2pdf tool
// and the converter's tests.
#pragma once

#include "pdf/PDFCanvas.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFImage.h"
#include "platform/gdi/Metafile.h"

#include <algorithm>
#include <string>

// The page size the converter gives a metafile at Resolution (its bounds'
// right and bottom edge), at least one unit a side.
inline TEmfSize EmfPageSize(const TMetafile &MF, int Resolution, TPDFEMFParseOptions Options)
{
    TPDFEngine e;
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm scratch(&e, &fonts);
    TEMWParser parser(&scratch, &Options, &images, Resolution, nullptr);
    parser.LoadMetaFile(MF);
    const TEmfSize size = parser.GetMax();
    return {std::max(1, size.cx), std::max(1, size.cy)};
}

// Raises EPDFError when the file cannot be written; an existing file stays
// as it was then.
inline void WriteEmfAsPdf(const TMetafile &MF, const std::string &FileName, int Resolution,
                          TPDFEMFParseOptions Options, TCompressionType Compression = ctFlate)
{
    const TEmfSize size = EmfPageSize(MF, Resolution, Options);
    TPDFDocument doc;
    doc.SetFileName(FileName);
    doc.SetResolution(Resolution);
    doc.SetCompression(Compression);
    doc.EMFOptions() = Options;
    doc.DocumentInfo().Producer = u"emf2pdf";
    doc.BeginDoc();
    try {
        TPDFPage &page = *doc.CurrentPage();
        page.SetWidth(size.cx);
        page.SetHeight(size.cy);
        page.PlayMetaFile(MF, 0, 0, 1, 1);
        doc.EndDoc();
    } catch (...) {
        if (!doc.Aborted())
            doc.Abort();
        throw;
    }
}
