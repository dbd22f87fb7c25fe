// One metafile as a one-page PDF of the metafile's size: the converted
// records become a form that the page shows. Shared by the emf2pdf tool and
// the converter's tests.
#pragma once

#include "pdf/PDFCanvas.h"
#include "pdf/PDFEMF.h"
#include "pdf/PDFEngine.h"
#include "pdf/PDFFont.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFSecurity.h"
#include "pdf/PDFStream.h"
#include "platform/gdi/Metafile.h"

#include <algorithm>
#include <string>

// Raises EPDFError when the file cannot be written.
inline void WriteEmfAsPdf(const TMetafile &MF, const std::string &FileName, int Resolution,
                          TPDFEMFParseOptions Options, TCompressionType Compression = ctFlate)
{
    TPDFEngine e;
    TPDFFileStream f(FileName);
    e.SetStream(&f);
    e.FResolution = Resolution;
    e.FCompression = Compression;
    e.InitSecurity(ssNone, {}, "", "", FileName);
    e.SaveHeader(pdfver14);
    TPDFFonts fonts(&e);
    TPDFImages images(&e);
    TPDFForm form(&e, &fonts);
    TEMWParser parser(&form, &Options, &images, Resolution, nullptr);
    parser.LoadMetaFile(MF);
    const TEmfSize size = parser.GetMax();
    form.SetWidth(std::max(1, size.cx));
    form.SetHeight(std::max(1, size.cy));
    parser.Execute();
    form.Save();

    const int pages = e.GetNextID(), page = e.GetNextID(), content = e.GetNextID(), info = e.GetNextID();
    const double w = std::max(1, size.cx) * 72.0 / Resolution, h = std::max(1, size.cy) * 72.0 / Resolution;
    e.StartObj(content);
    const std::string show = "q /Fm0 Do Q\r\n";
    e.SaveToStream("/Length " + std::to_string(show.size()));
    e.StartStream();
    f.Write(show.data(), show.size());
    e.CloseStream();
    e.StartObj(page);
    e.SaveToStream("/Type /Page");
    e.SaveToStream("/Parent " + GetRef(pages));
    e.SaveToStream("/MediaBox [0 0 " + FormatFloat(w, false) + " " + FormatFloat(h, false) + "]");
    e.SaveToStream("/Resources <</XObject <</Fm0 " + GetRef(form.GetID()) + ">> >>");
    e.SaveToStream("/Contents " + GetRef(content));
    e.CloseObj();
    e.StartObj(pages);
    e.SaveToStream("/Type /Pages");
    e.SaveToStream("/Kids [" + GetRef(page) + "]");
    e.SaveToStream("/Count 1");
    e.CloseObj();
    fonts.Save();
    e.StartObj(info);
    e.SaveToStream("/Producer (emf2pdf)");
    e.CloseObj();
    const int catalog = e.GetNextID();
    e.StartObj(catalog);
    e.SaveToStream("/Type /Catalog");
    e.SaveToStream("/Pages " + GetRef(pages));
    e.CloseObj();
    e.SaveXREFAndTrailer(catalog, info, 0, e.GetFileID());
    f.Close();
}
