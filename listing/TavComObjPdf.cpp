// PDF document information and page sizes through qpdf. Its own unit: the
// qpdf headers are compiled as C++17 where the compiler needs it.
#include "TavComObj.h"

#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"

#include <memory>
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

QString PdfText(QPDFObjectHandle Info, const char *Name, bool &Found)
{
    Found = false;
    for (const std::string &key : Info.getKeys()) {
        // "/Title": names compare without regard to case
        if (QString::fromStdString(key).mid(1).compare(QLatin1String(Name), Qt::CaseInsensitive) != 0)
            continue;
        QPDFObjectHandle v = Info.getKey(key);
        if (!v.isString())
            return {};
        Found = true;
        return QString::fromStdString(v.getUTF8Value());
    }
    return {};
}

double PdfNumber(QPDFObjectHandle o)
{
    double d = 0;
    return o.getValueAsNumber(d) ? d : 0;
}

// Page count; the distinct sizes of the first ten pages into Sizes.
int ReadPageSizes(QPDF &Pdf, QString &Sizes)
{
    Sizes.clear();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Pdf).getAllPages();
    TStringList list;
    for (size_t i = 0; i < pages.size() && i < 10; ++i) {
        QPDFObjectHandle box = pages[i].getAttribute("/MediaBox", false);
        if (!box.isArray() || box.getArrayNItems() != 4)
            continue;
        const double w = std::abs(PdfNumber(box.getArrayItem(2)) - PdfNumber(box.getArrayItem(0)));
        const double h = std::abs(PdfNumber(box.getArrayItem(3)) - PdfNumber(box.getArrayItem(1)));
        if (!(w < 1e9) || !(h < 1e9))
            continue;
        int rotate = 0;
        QPDFObjectHandle r = pages[i].getAttribute("/Rotate", false);
        if (r.isInteger())
            rotate = int(((r.getIntValue() % 360) + 360) % 360);
        int wmm = PointToMM(int(TavRound(w)));
        int hmm = PointToMM(int(TavRound(h)));
        if (rotate == 90 || rotate == 270)
            std::swap(wmm, hmm);
        SL_AddUnique(&list, QStringLiteral("%1 x %2").arg(wmm).arg(hmm));
    }
    Sizes = SL_Implode(&list, QStringLiteral(", "));
    return ClampInt32(int64_t(pages.size()));
}

bool ReadPDF(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    ClearOfficeDocInfo(Info);
    bool result = false;
    try {
        // qpdf reads objects lazily: the stream outlives the document
        std::unique_ptr<FILE, int (*)(FILE *)> file(nullptr, &std::fclose);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        if (Input.IsFile()) {
            file.reset(Input.DupFile());
            if (!file)
                return false;
            pdf.processFile("document", file.get(), false, "");
        } else {
            pdf.processMemoryFile("document", Input.Bytes().constData(), size_t(Input.Bytes().size()), "");
        }
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            bool found = false;
            QString s = PdfText(info, "Title", found);
            if (found)
                Info.Title = s;
            if (s = PdfText(info, "Author", found); found)
                Info.Author = s;
            if (s = PdfText(info, "Subject", found); found)
                Info.Subject = s;
            if (s = PdfText(info, "Keywords", found); found)
                Info.Keywords = s.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
            if (s = PdfText(info, "Creator", found); found)
                Info.CreatingApplication = s;
            if (s = PdfText(info, "Producer", found); found)
                Info.LastSavedBy = s;
            TDateTime d = 0;
            if (s = PdfText(info, "CreationDate", found); found && PdfTimeStampToDateTime(s, d))
                Info.Created = d;
            if (s = PdfText(info, "ModDate", found); found && PdfTimeStampToDateTime(s, d))
                Info.LastSaved = d;
        }
        result = true;
        Info.PageCount = ReadPageSizes(pdf, Info.PageSizes);
    } catch (...) {
        // a damaged page tree keeps what was read; an unreadable file answers false
        if (!result)
            ClearOfficeDocInfo(Info);
    }
    return result;
}

} // namespace

bool GetPDFDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    try {
        return ReadPDF(Input, Info);
    } catch (...) {
        ClearOfficeDocInfo(Info);
        return false;
    }
}
