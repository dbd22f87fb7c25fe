// PDF document information and page sizes.
#include "TavComObj.h"

#include "PdfFacts.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"

#include <cmath>
#include <memory>

namespace {

// The value of an information entry, its name compared without regard to case.
bool InfoText(const TPdfFacts &Facts, const char *Name, QString &Value)
{
    // Scans the entries in the order Facts.Info yields them and takes the first key that matches,
    // so of two keys that differ only in case the earlier one wins. Value is left untouched when
    // nothing matches.
    for (const auto &[key, value] : Facts.Info)
        if (QString::fromStdString(key).compare(QLatin1String(Name), Qt::CaseInsensitive) == 0) {
            Value = QString::fromStdString(value);
            return true;
        }
    return false;
}

QString PageSizes(const TPdfFacts &Facts)
{
    TStringList list;
    for (const TPdfPageBox &p : Facts.Pages) {
        // The negated comparisons also skip NaN sizes, and the 1e9 cap keeps the values small
        // enough for the int casts that follow.
        if (!p.HasBox || !(p.Width < 1e9) || !(p.Height < 1e9))
            continue;
        int w = PointToMM(int(TavRound(p.Width)));
        int h = PointToMM(int(TavRound(p.Height)));
        // Brings any rotation into 0..359 first, so -90 becomes 270 and 450 becomes 90; a quarter
        // turn swaps width and height.
        const long long rotate = ((p.Rotate % 360) + 360) % 360;
        if (rotate == 90 || rotate == 270)
            std::swap(w, h);
        SL_AddUnique(&list, QStringLiteral("%1 x %2").arg(w).arg(h));
    }
    return SL_Implode(&list, QStringLiteral(", "));
}

} // namespace

bool GetPDFDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    ClearOfficeDocInfo(Info);
    TPdfFacts facts;
    try {
        bool ok = false;
        if (Input.IsFile()) {
            // The handle from DupFile is closed by fclose when this scope ends, also when
            // ReadPdfFacts throws; a null handle gives false.
            std::unique_ptr<FILE, int (*)(FILE *)> file(Input.DupFile(), &std::fclose);
            ok = file && ReadPdfFacts(file.get(), nullptr, 0, facts);
        } else {
            ok = ReadPdfFacts(nullptr, Input.Bytes().constData(), size_t(Input.Bytes().size()), facts);
        }
        if (!ok)
            return false;
        QString s;
        if (InfoText(facts, "Title", s))
            Info.Title = s;
        if (InfoText(facts, "Author", s))
            Info.Author = s;
        if (InfoText(facts, "Subject", s))
            Info.Subject = s;
        if (InfoText(facts, "Keywords", s))
            Info.Keywords = s.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
        if (InfoText(facts, "Creator", s))
            Info.CreatingApplication = s;
        if (InfoText(facts, "Producer", s))
            Info.LastSavedBy = s;
        TDateTime d = 0;
        if (InfoText(facts, "CreationDate", s) && PdfTimeStampToDateTime(s, d))
            Info.Created = d;
        if (InfoText(facts, "ModDate", s) && PdfTimeStampToDateTime(s, d))
            Info.LastSaved = d;
        Info.PageCount = ClampInt32(facts.PageCount);
        Info.PageSizes = PageSizes(facts);
        return true;
    } catch (...) {
        // Cleared again so that a throw part-way through never hands back some fields filled and
        // others not.
        ClearOfficeDocInfo(Info);
        return false;
    }
}
