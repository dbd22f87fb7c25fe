/*
 * Opens a PDF through qpdf, from a stdio stream or from memory, and fills TPdfFacts in two guarded
 * stages. The first stage parses the file and copies the string entries of the trailer's /Info
 * dictionary; an exception there resets Facts and returns false. The second stage walks the page
 * tree; an exception there drops only the page data and still returns true.
 */
#include "PdfFacts.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

// An object that is not a number yields 0.
double Number(QPDFObjectHandle o)
{
    double d = 0;
    return o.getValueAsNumber(d) ? d : 0;
}

} // namespace

bool ReadPdfFacts(FILE *File, const char *Data, size_t Size, TPdfFacts &Facts)
{
    Facts = TPdfFacts();
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        // The false argument leaves the caller's stream open.
        if (File)
            pdf.processFile("document", File, false, "");
        else
            pdf.processMemoryFile("document", Data, Size, "");
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary())
            for (const std::string &key : info.getKeys()) {
                QPDFObjectHandle v = info.getKey(key);
                if (v.isString())
                    Facts.Info.emplace_back(key.substr(1), v.getUTF8Value());
            }
    } catch (...) {
        Facts = TPdfFacts();
        return false;
    }
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        Facts.PageCount = static_cast<long long>(pages.size());
        // PageCount is the full count, but box and rotation are kept for the first ten pages only.
        for (size_t i = 0; i < pages.size() && i < 10; ++i) {
            TPdfPageBox page;
            // both inherited from the page tree when the page has none
            QPDFObjectHandle box = pages[i].getAttribute("/MediaBox", false);
            if (box.isArray() && box.getArrayNItems() == 4) {
                // The absolute differences make reversed corners give the same size: [0 0 612 792]
                // and [612 792 0 0] both give 612 by 792.
                page.Width = std::abs(Number(box.getArrayItem(2)) - Number(box.getArrayItem(0)));
                page.Height = std::abs(Number(box.getArrayItem(3)) - Number(box.getArrayItem(1)));
                page.HasBox = true;
            }
            QPDFObjectHandle r = pages[i].getAttribute("/Rotate", false);
            if (r.isInteger())
                page.Rotate = r.getIntValue();
            Facts.Pages.push_back(page);
        }
    } catch (...) {
        Facts.PageCount = 0;
        Facts.Pages.clear();
    }
    return true;
}
