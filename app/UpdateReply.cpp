/*
 * Turns the text of the version file into the messages of the update dialog and converts their
 * HTML into what a Qt rich-text label shows. ReadUpdateReply walks the lines once: program lines
 * come first, and a line starting with MSG switches to news lines. It returns a result code, the
 * version message, the news list and the highest news number seen. UpdateHtmlToRichText rewrites
 * font tags into styled spans and line breaks into <br>, keeping only colour and size settings.
 */
#include "UpdateReply.h"

#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilImage.h"
#include "platform/rtl/Classes.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// News older than this many days is not listed.
constexpr int kNewsDays = 180;

// The colour names the update messages use, as CSS colours.
QString cssColor(const QString &Value)
{
    // Names are compared without regard to case. Example: a colour whose red, green and blue parts
    // are 255, 0 and 0 becomes "#ff0000", each part written as two hex digits.
    static const std::pair<const char *, TColor> names[] = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy},   {"clPurple", clPurple}, {"clTeal", clTeal},   {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed},     {"clLime", clLime},   {"clYellow", clYellow},
        {"clBlue", clBlue},   {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite}};
    for (const auto &[name, color] : names)
        if (Value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("#%1%2%3")
                .arg(GetRValue(color), 2, 16, QLatin1Char('0'))
                .arg(GetGValue(color), 2, 16, QLatin1Char('0'))
                .arg(GetBValue(color), 2, 16, QLatin1Char('0'));
    // Anything else (#rrggbb, CSS names) is kept, but never more than a colour.
    static const QRegularExpression plain(QStringLiteral("^#?[A-Za-z0-9]+$"));
    // Example: "#80ff00" and "red" pass, while "red;x:y" gives an empty string, which drops the
    // attribute.
    return plain.match(Value).hasMatch() ? Value : QString();
}

}  // namespace

QString UpdateHtmlToRichText(const QString &Html)
{
    static const QRegularExpression fontTag(QStringLiteral("<font\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fontEnd(QStringLiteral("</font\\s*>"), QRegularExpression::CaseInsensitiveOption);
    // Values may be double-quoted, single-quoted or bare; exactly one of groups 2 to 4 is filled,
    // so joining them gives the value.
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    QString out;
    qsizetype pos = 0;
    for (auto it = fontTag.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text between tags is copied unchanged; pos marks the end of the last tag copied.
        out += Html.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        QStringList style;
        for (auto a = attribute.globalMatch(m.captured(1)); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            const QString name = am.captured(1).toLower();
            QString value = am.captured(2) + am.captured(3) + am.captured(4);
            if (name == QLatin1String("color") || name == QLatin1String("bgcolor")) {
                value = cssColor(value.trimmed());
                if (!value.isEmpty())
                    style << (name == QLatin1String("color") ? QStringLiteral("color:") : QStringLiteral("background-color:")) + value;
            } else if (name == QLatin1String("size")) {
                bool ok = false;
                const int size = value.trimmed().toInt(&ok);
                // Only sizes 1 to 72 are kept, read as points, so size="12" gives font-size:12pt.
                if (ok && size > 0 && size <= 72)
                    style << QStringLiteral("font-size:%1pt").arg(size);
            }
        }
        // A tag with nothing kept still becomes a plain span, so each closing font tag still has
        // an opening to close. Example: the error markup with color "clWhite" and bgcolor "clRed"
        // gives a span styled with color and background-color.
        out += style.isEmpty() ? QStringLiteral("<span>") : QStringLiteral("<span style=\"%1\">").arg(style.join(u';'));
    }
    out += Html.mid(pos);
    out.replace(fontEnd, QStringLiteral("</span>"));
    // CRLF pairs become line breaks; a lone LF is left as it is.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return out;
}

TUpdateReply ReadUpdateReply(const QString &Text, const TUpdateReplyInput &In)
{
    TUpdateReply r;
    r.NewLastMsgID = In.StoredLastMsgID;
    TStringList lines;
    lines.SetText(Text);
    const QString prog = In.ProgID;
    bool inNews = false;
    bool progFound = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i];
        if (!inNews) {
            // Compared without regard to case; every line after this one is read as news, even a
            // later program line.
            if (line.left(3).compare(QLatin1String("MSG"), Qt::CaseInsensitive) == 0) {
                inNews = true;
                continue;
            }
            // A prefix match, and with an empty ProgID no line matches. Each matching line
            // replaces Msg, so the last one wins.
            if (prog.isEmpty() || line.left(prog.size()).compare(prog, Qt::CaseInsensitive) != 0)
                continue;
            progFound = true;
            // Skips the one character after the ID. Example: ProgID "Abc" and line "abc=2.1|note"
            // give version "2.1".
            QString version = line.mid(prog.size() + 1);
            const int bar = int(version.indexOf(u'|'));
            if (bar >= 0)
                version = version.left(bar);
            // Result 1 here means a newer version; an up-to-date program keeps Result 0 unless
            // news sets it.
            if (Ver2GreaterVer1(In.Version, version)) {
                r.Result = 1;
                r.Msg = QStringLiteral("<p><font size=\"12\">Die <b>neue Version ") + version.toHtmlEscaped() +
                        QStringLiteral("</b> ist verfügbar!</font></p>");
                if (!In.UrlProgDownload.isEmpty())
                    r.Msg += QStringLiteral("<br>&nbsp;&nbsp;- <a href=\"") + In.UrlProgDownload.toHtmlEscaped() +
                             QStringLiteral("\">Download der neuen Version</a>");
                if (!In.UrlProgChanges.isEmpty())
                    r.Msg += QStringLiteral("<br>&nbsp;&nbsp;- <a href=\"") + In.UrlProgChanges.toHtmlEscaped() +
                             QStringLiteral("\">Was ist neu</a>");
            } else {
                r.Msg = QStringLiteral("Ihre Version ist <b>aktuell</b>.");
                if (!In.UrlOtherProducts.isEmpty())
                    r.Msg += QStringLiteral("<br>Weitere nützliche Programme finden Sie <a href=\"") +
                             In.UrlOtherProducts.toHtmlEscaped() + QStringLiteral("\">hier</a>.");
            }
            continue;
        }
        // News: "number=YYYY-MM-DD|HTML".
        const int eq = int(line.indexOf(u'='));
        // Without '=', the number is 0 and the whole line is read as date and text; an unreadable
        // number also gives 0.
        const int number = line.left(std::max(eq, 0)).trimmed().toInt();
        const QString rest = eq >= 0 ? line.mid(eq + 1) : line;
        const int bar = int(rest.indexOf(u'|'));
        const QString dateText = bar >= 0 ? rest.left(bar) : rest;
        const QString html = bar >= 0 ? rest.mid(bar + 1) : QString();
        TDateTime date = 0;
        try {
            date = StrToDateFormat(QStringLiteral("YYYY-MM-DD"), dateText.trimmed(), 2000);
        } catch (const EConvertError &) {
            continue;  // one unreadable line must not cost the rest of the check
        }
        // Only entries dated within the last 180 days before In.Today are listed; an entry exactly
        // 180 days old is dropped.
        if (!(date > In.Today - kNewsDays))
            continue;
        // Example: with stored number 7 and recent entries 8 and 9, Result becomes 1 and
        // NewLastMsgID 9; recent entries numbered up to 7 are still listed but do not raise the
        // result.
        if (number > In.StoredLastMsgID)
            r.Result = 1;
        r.News += QStringLiteral("<li><b>") + DateToStr(date) + QStringLiteral("</b><br>") + html +
                  QStringLiteral("<br><br>");
        r.NewLastMsgID = std::max(r.NewLastMsgID, number);
    }
    // Appended after any version message; with no program line, Msg holds only this text.
    if (!progFound)
        r.Msg += QStringLiteral("Das Online-Update unterstützt dieses Programm zur Zeit noch nicht.");
    if (!r.News.isEmpty()) {
        // Removes the spacing after the last entry before the list is wrapped under its heading.
        if (r.News.endsWith(QLatin1String("<br><br>")))
            r.News.chop(8);
        r.News = QStringLiteral("<br><br><b><font size=\"11\">Weitere Neuigkeiten</font></b><br><ul>") + r.News +
                 QStringLiteral("</ul>");
    }
    return r;
}
