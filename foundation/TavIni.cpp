/*
 * TTavIni sends every read and write to a single back-end that ensureBackend chooses on first
 * need: a TTavMemIniFile in UTF-16LE or ANSI, or a TRegistryIniFile. Each write sets m_changed.
 * Commit, UpdateFile and the destructor use that flag to decide whether to write the file, and a
 * successful write clears it. Dates, times and floats are stored as text in fixed formats, and
 * dates are also accepted in dotted form when read. Stream and string-list operations need the
 * memory back-end; with a registry key they only show a message.
 */
#include "TavIni.h"

#include "TavIniUtil.h"
#include "TavUtilConvert.h"

#include "Dialogs.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace {

// These pictures are used for writing only. Reading parses with the separate upper-case patterns
// passed to StrToDateFormat below.
const QString kDatePicture = QStringLiteral("yyyy\"-\"mm\"-\"dd");
const QString kTimePicture = QStringLiteral("hh:nn:ss");
const QString kDateTimePicture = QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss");

TDateTime readByPicture(const QString &picture, const QString &text, TDateTime def)
{
    return StrToDateFormat(picture, text, def);
}

// "DD.MM.YYYY" is told apart by its dots.
bool isDottedDate(const QString &s)
{
    // The size check guards the index at 5. "dd.mm.yyyy" has its dots at positions 2 and 5, while
    // the ISO form has digits there.
    return s.size() >= 6 && s[2] == u'.' && s[5] == u'.';
}

}  // namespace

TTavIni::TTavIni(const QString &fileName) : TCustomIniFile(fileName)
{
}

TTavIni::TTavIni(const QString &fileName, TTavIniFormat format) : TCustomIniFile(fileName), m_format(format)
{
    // Opening at once makes sifXML throw from the constructor instead of on first use.
    ensureBackend();
}

TTavIni::~TTavIni()
{
    try {
        // Nothing can have been written before the back-end opened.
        if (m_initDone && m_ini && m_saveAtFree && !FileName().isEmpty() && m_changed)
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
    // sifXML throws before m_initDone is set, so every later call throws again.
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
        m_reg = std::make_unique<TRegistryIniFile>(FileName());
        break;
    }
    m_initDone = true;
}

TTavMemIniFile &TTavIni::backend()
{
    ensureBackend();
    // Only the memory store has a byte image; a registry back-end ends up here.
    if (!m_ini)
        throw EIniFileException(QStringLiteral("TODO TTavIni: Ini-Text eines Registry-Schlüssels"));
    return *m_ini;
}

TCustomIniFile &TTavIni::store()
{
    ensureBackend();
    if (m_reg)
        return *m_reg;
    return *m_ini;
}

void TTavIni::AddSection(const QString &section)
{
    // An existing section is left alone and does not count as a change.
    if (store().SectionExists(section))
        return;
    if (m_reg)
        m_reg->RegIniFile().CreateKey(section);
    else
        m_ini->AddSection(section);
    m_changed = true;
}

QString TTavIni::ReadString(const QString &section, const QString &ident, const QString &def)
{
    return store().ReadString(section, ident, def);
}

void TTavIni::WriteString(const QString &section, const QString &ident, const QString &value)
{
    store().WriteString(section, ident, value);
    m_changed = true;
}

bool TTavIni::ReadBool(const QString &section, const QString &ident, bool def)
{
    // The default is turned into "1" or "0", so a missing key gives def back. Any other stored
    // text, such as "true", reads as false.
    return ReadString(section, ident, def ? QStringLiteral("1") : QStringLiteral("0")) == u"1";
}

TDateTime TTavIni::ReadDate(const QString &section, const QString &ident, TDateTime def)
{
    // The default is formatted with the same picture, so a missing key is parsed like a stored
    // value.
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
    return INI_ReadFloat(*this, section, ident, def);
}

void TTavIni::WriteFloat(const QString &section, const QString &ident, double value)
{
    INI_WriteFloat(*this, section, ident, value, m_floatPrecision);
}

void TTavIni::ReadSection(const QString &section, TStringList &strings)
{
    store().ReadSection(section, strings);
}

void TTavIni::ReadSections(TStringList &strings)
{
    store().ReadSections(strings);
}

void TTavIni::ReadSections(const QString &section, TStringList &strings)
{
    TStringList all;
    store().ReadSections(all);
    strings.Clear();
    // A trailing backslash is added unless one is present. Matching ignores case, and a name must
    // be longer than the prefix. So "Db" matches "db\Main" but not "Db\" itself or "Dbx". An empty
    // section matches every non-empty name.
    const QString prefix = section.endsWith(u'\\') || section.isEmpty() ? section : section + u'\\';
    for (int i = 0; i < all.Count(); ++i) {
        const QString &name = all[i];
        if (name.size() > prefix.size() && AnsiSameText(name.left(prefix.size()), prefix))
            strings.Add(name);
    }
}

void TTavIni::ReadSectionValues(const QString &section, TStringList &strings)
{
    store().ReadSectionValues(section, strings);
}

void TTavIni::EraseSection(const QString &section)
{
    // A section without lines stays (it counts as missing anyway).
    if (SectionExists(section))
        store().EraseSection(section);
    // The store is marked as changed even when the section did not exist.
    m_changed = true;
}

void TTavIni::DeleteKey(const QString &section, const QString &ident)
{
    store().DeleteKey(section, ident);
    m_changed = true;
}

bool TTavIni::SectionExists(const QString &section)
{
    return store().SectionExists(section);
}

bool TTavIni::ValueExists(const QString &section, const QString &ident)
{
    // An empty ident never reaches the back-end.
    if (ident.isEmpty())
        return false;
    return store().ValueExists(section, ident);
}

void TTavIni::Commit()
{
    ensureBackend();
    if (!m_changed || FileName().isEmpty())
        return;
    // m_changed is cleared only after the write returns. A write that throws leaves it set, so the
    // destructor tries again.
    store().UpdateFile();
    m_changed = false;
}

void TTavIni::UpdateFile()
{
    // Unlike Commit, this writes whether or not anything changed, but skips silently when the
    // target folder is missing.
    if (FileName().isEmpty() || !QFileInfo(FileName()).absoluteDir().exists())
        return;
    try {
        store().UpdateFile();
        m_changed = false;
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Fehler beim Speichern der Konfigurationdatei:\r\n") + e.Message(), mtError, MsgBtn(mbOK));
    }
}

void TTavIni::SaveToStream(QIODevice &stream)
{
    // The comma operator opens the back-end first, then tests which kind was chosen.
    if (ensureBackend(), m_reg) {
        MessageDlg(QStringLiteral("TODO TTavIni.SaveToStream"), mtInformation, MsgBtn(mbOK));
        return;
    }
    // The text is always ANSI, whatever format the store was opened with.
    const QByteArray data = backend().ToBytes(TIniEncoding::Ansi);
    // A short write counts as a failure.
    if (stream.write(data) != data.size())
        throw EInOutError(stream.errorString());
}

void TTavIni::LoadFromStream(QIODevice &stream)
{
    if (ensureBackend(), m_reg) {
        MessageDlg(QStringLiteral("TODO TTavIni.LoadFromStream"), mtError, MsgBtn(mbOK));
        return;
    }
    // m_changed is not set, so loading alone never causes a write on free.
    backend().LoadFromBytes(stream.readAll());
}

void TTavIni::SetStrings(const TStringList &strings)
{
    if (ensureBackend(), m_reg) {
        MessageDlg(QStringLiteral("TODO TTavIni.SetStrings"), mtInformation, MsgBtn(mbOK));
        return;
    }
    backend().SetStrings(strings);
}

void TTavIni::SetStrings(const QString &text)
{
    TStringList l;
    // The text is split into lines and then handled like a list.
    l.SetText(text);
    SetStrings(l);
}
