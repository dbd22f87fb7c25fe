#include "TavIni.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QtGlobal>

namespace {

TIniErrorHandler &errorHandler()
{
    static TIniErrorHandler handler;
    return handler;
}

void showError(const QString &message)
{
    if (const TIniErrorHandler &h = errorHandler()) {
        h(message);
        return;
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread())
        QMessageBox::critical(nullptr, QApplication::applicationName(), message);
    else
        qWarning("%s", qPrintable(message));
}

const QString kDatePicture = QStringLiteral("yyyy\"-\"mm\"-\"dd");
const QString kTimePicture = QStringLiteral("hh:nn:ss");
const QString kDateTimePicture = QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss");

// Walks picture and text side by side and collects the digits of each letter.
bool extractValues(const QString &picture, const QString &text, QHash<QChar, QString> &values)
{
    qsizetype pf = 0, pd = 0;
    while (pf < picture.size()) {
        QChar c = picture[pf];
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        if (QStringView(u"YMDHNSZ").contains(c)) {
            if (values.contains(c))
                return false;
            qsizetype len = 1;
            while (pf + len < picture.size() && picture[pf + len].toUpper() == c)
                ++len;
            QString taken;
            if (len == 1) {
                qsizetype e = pd;
                if (e < text.size())
                    ++e;
                while (e < text.size() && text[e] >= u'0' && text[e] <= u'9')
                    ++e;
                taken = text.mid(pd, e - pd);
            } else {
                if (text.size() - pd < len)
                    return false;
                taken = text.mid(pd, len);
            }
            if (taken.isEmpty())
                return false;
            for (QChar d : taken)
                if (d < u'0' || d > u'9')
                    return false;
            values.insert(c, taken);
            pf += len;
            pd += taken.size();
        } else if (c == u'[') {
            const qsizetype close = picture.indexOf(u']', pf + 1);
            if (close < 0)
                return false;
            const QString sub = picture.mid(pf + 1, close - pf - 1) + picture.mid(close + 1);
            QHash<QChar, QString> subValues;
            if (extractValues(sub, text.mid(pd), subValues)) {
                for (auto it = subValues.cbegin(); it != subValues.cend(); ++it)
                    values.insert(it.key(), it.value());
                return true;
            }
            pf = close + 1;
        } else {
            ++pf;
            ++pd;
        }
    }
    return true;
}

bool parseDatePicture(const QString &picture, const QString &text, TDateTime &result)
{
    QHash<QChar, QString> v;
    if (!extractValues(picture, text, v))
        return false;
    auto num = [&](QChar letter, int def) {
        const auto it = v.constFind(letter);
        return it == v.cend() ? def : StrToIntDef(*it, def);
    };
    int year = num(u'Y', 0);
    if (v.value(u'Y').size() == 2)
        year += 2000;
    TDateTime date = 0, time = 0;
    if (year > 0 && !TryEncodeDate(year, num(u'M', 1), num(u'D', 1), date))
        return false;
    if (!TryEncodeTime(num(u'H', 0), num(u'N', 0), num(u'S', 0), num(u'Z', 0), time))
        return false;
    result = date + time;
    return true;
}

TDateTime readByPicture(const QString &picture, const QString &text, TDateTime def)
{
    if (text.isEmpty())
        return def;
    TDateTime r;
    return parseDatePicture(picture, text, r) ? r : def;
}

// "DD.MM.YYYY" is told apart by its dots.
bool isDottedDate(const QString &s)
{
    return s.size() >= 6 && s[2] == u'.' && s[5] == u'.';
}

TFormatSettings iniNumberFormat()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

}  // namespace

TIniErrorHandler SetIniErrorHandler(TIniErrorHandler handler)
{
    TIniErrorHandler old = std::move(errorHandler());
    errorHandler() = std::move(handler);
    return old;
}

TTavIni::TTavIni(const QString &fileName) : TCustomIniFile(fileName)
{
}

TTavIni::TTavIni(const QString &fileName, TTavIniFormat format) : TCustomIniFile(fileName), m_format(format)
{
    ensureBackend();
}

TTavIni::~TTavIni()
{
    try {
        ensureBackend();
        if (m_ini && m_saveAtFree && !FileName().isEmpty() && m_changed)
            m_ini->UpdateFile();
    } catch (const std::exception &e) {
        // Nothing can be reported from here; Commit() is the checked way.
        qWarning("%s", e.what());
    } catch (...) {
    }
    m_changed = false;
}

void TTavIni::ensureBackend()
{
    if (m_initDone)
        return;
    switch (m_format) {
    case sifUnicode:
        m_ini = std::make_unique<TTavMemIniFile>(FileName(), TIniEncoding::Utf16LE);
        break;
    case sifANSI:
        m_ini = std::make_unique<TTavMemIniFile>(FileName(), TIniEncoding::Ansi);
        break;
    case sifXML:
        throw EIniFileException(
            QStringLiteral("Das Ablageformat \"XML\" wird nicht unterstützt: %1").arg(FileName()));
    case sifRegistry:
        throw EIniFileException(
            QStringLiteral("Das Ablageformat \"Registry\" wird nicht unterstützt: %1").arg(FileName()));
    }
    m_initDone = true;
}

TTavMemIniFile &TTavIni::backend()
{
    ensureBackend();
    return *m_ini;
}

QString TTavIni::ReadString(const QString &section, const QString &ident, const QString &def)
{
    return backend().ReadString(section, ident, def);
}

void TTavIni::WriteString(const QString &section, const QString &ident, const QString &value)
{
    backend().WriteString(section, ident, value);
    m_changed = true;
}

bool TTavIni::ReadBool(const QString &section, const QString &ident, bool def)
{
    return ReadString(section, ident, def ? QStringLiteral("1") : QStringLiteral("0")) == u"1";
}

TDateTime TTavIni::ReadDate(const QString &section, const QString &ident, TDateTime def)
{
    const QString s = ReadString(section, ident, FormatDateTime(kDatePicture, def));
    return readByPicture(isDottedDate(s) ? QStringLiteral("DD.MM.YYYY") : QStringLiteral("YYYY-MM-DD"), s, def);
}

void TTavIni::WriteDate(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(kDatePicture, value));
}

TDateTime TTavIni::ReadDateTime(const QString &section, const QString &ident, TDateTime def)
{
    const QString s = ReadString(section, ident, FormatDateTime(kDateTimePicture, def));
    return readByPicture(isDottedDate(s) ? QStringLiteral("DD.MM.YYYY[ HH:NN:SS]")
                                         : QStringLiteral("YYYY-MM-DD HH:NN:SS"),
                         s, def);
}

void TTavIni::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(kDateTimePicture, value));
}

TDateTime TTavIni::ReadTime(const QString &section, const QString &ident, TDateTime def)
{
    const QString s = ReadString(section, ident, FormatDateTime(kTimePicture, def));
    return readByPicture(QStringLiteral("HH:NN:SS"), s, def);
}

void TTavIni::WriteTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, FormatDateTime(kTimePicture, value));
}

double TTavIni::ReadFloat(const QString &section, const QString &ident, double def)
{
    QString s = ReadString(section, ident, QString());
    s.remove(u'.');
    return StrToFloatDef(s, def, iniNumberFormat());
}

void TTavIni::WriteFloat(const QString &section, const QString &ident, double value)
{
    QString picture = QStringLiteral("0");
    if (m_floatPrecision > 0)
        picture += u'.' + QString(m_floatPrecision, u'0');
    WriteString(section, ident, FormatFloat(picture, value, iniNumberFormat()));
}

void TTavIni::ReadSection(const QString &section, TStringList &strings)
{
    backend().ReadSection(section, strings);
}

void TTavIni::ReadSections(TStringList &strings)
{
    backend().ReadSections(strings);
}

void TTavIni::ReadSections(const QString &section, TStringList &strings)
{
    TStringList all;
    backend().ReadSections(all);
    strings.Clear();
    const QString prefix = section.endsWith(u'\\') || section.isEmpty() ? section : section + u'\\';
    for (int i = 0; i < all.Count(); ++i) {
        const QString &name = all[i];
        if (name.size() > prefix.size() && AnsiSameText(name.left(prefix.size()), prefix))
            strings.Add(name);
    }
}

void TTavIni::ReadSectionValues(const QString &section, TStringList &strings)
{
    backend().ReadSectionValues(section, strings);
}

void TTavIni::EraseSection(const QString &section)
{
    // A section without lines stays (it counts as missing anyway).
    if (SectionExists(section))
        backend().EraseSection(section);
    m_changed = true;
}

void TTavIni::DeleteKey(const QString &section, const QString &ident)
{
    backend().DeleteKey(section, ident);
    m_changed = true;
}

bool TTavIni::SectionExists(const QString &section)
{
    return backend().SectionExists(section);
}

bool TTavIni::ValueExists(const QString &section, const QString &ident)
{
    if (ident.isEmpty())
        return false;
    return backend().ValueExists(section, ident);
}

void TTavIni::Commit()
{
    ensureBackend();
    if (!m_changed || FileName().isEmpty())
        return;
    m_ini->UpdateFile();
    m_changed = false;
}

void TTavIni::UpdateFile()
{
    if (FileName().isEmpty() || !QFileInfo(FileName()).absoluteDir().exists())
        return;
    try {
        backend().UpdateFile();
        m_changed = false;
    } catch (const Exception &e) {
        showError(QStringLiteral("Fehler beim Speichern der Konfigurationdatei:\r\n") + e.Message());
    }
}

void TTavIni::SaveToStream(QIODevice &stream)
{
    const QByteArray data = backend().ToBytes(TIniEncoding::Ansi);
    if (stream.write(data) != data.size())
        throw EInOutError(stream.errorString());
}

void TTavIni::LoadFromStream(QIODevice &stream)
{
    backend().LoadFromBytes(stream.readAll());
}

void TTavIni::SetStrings(const TStringList &strings)
{
    backend().SetStrings(strings);
}

void TTavIni::SetStrings(const QString &text)
{
    TStringList l;
    l.SetText(text);
    SetStrings(l);
}
