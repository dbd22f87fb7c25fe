/*
 * String helpers in the manner of Delphi's runtime: positions are 1-based with 0 for not found.
 * The NC helpers compare one UTF-16 code unit at a time without case through sameNC and matchNCAt,
 * on which many prefix, suffix and search functions build. MyReplace and ReplaceMulti scan once,
 * record match positions and rebuild the result from the original text, so untouched text keeps
 * its case. The CSV and HTML escapers build on ReplaceMulti and hand the text back unchanged when
 * nothing needs escaping. The list helpers take TStrings pointers and return early on null.
 */
#include "TavUtilText.h"

#include "TavUtilImage.h"
#include "platform/rtl/FileNames.h"

#include <QHash>

#include <vector>

namespace {

int len(const QString &s) { return int(s.size()); }

// Character equality without regard to case, one code unit each.
bool sameNC(QChar a, QChar b) { return a == b || UpCaseChar(a) == UpCaseChar(b); }

// Does s hold sub at the 0-based index i (NC)?
bool matchNCAt(const QString &s, int i, const QString &sub)
{
    // A negative start or a sub reaching past the end is no match, which lets EndsWith pass a
    // negative start for a sub longer than s; an empty sub matches at any index from 0 to len(s).
    if (i < 0 || i + len(sub) > len(s))
        return false;
    for (int k = 0; k < len(sub); ++k)
        if (!sameNC(s[i + k], sub[k]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- prefix and suffix

bool BeginsWith(const QString &s, const QString &SubStr) { return matchNCAt(s, 0, SubStr); }

// The comparison starts at len(s)-len(SubStr), so "Name.TXT" ends with ".txt"; an empty SubStr
// always matches.
bool EndsWith(const QString &s, const QString &SubStr) { return matchNCAt(s, len(s) - len(SubStr), SubStr); }

// An empty s never ends with a character.
bool EndsWith(const QString &s, QChar EndChar) { return !s.isEmpty() && sameNC(s.back(), EndChar); }

bool BeginsWithDir(const QString &Dir, const QString &SubDir)
{
    // Folder identity is exact on this file system, so no case folding here.
    const QString d = MustEndsWith(QChar(u'/'), Dir);
    // Both sides get a trailing "/" first, so "/a/bc" does not begin with "/a/b" ("/a/bc/" against
    // "/a/b/"), while "/a/b" begins with "/a/b/"; an empty SubDir stays empty and matches any Dir.
    const QString sub = MustEndsWith(QChar(u'/'), SubDir);
    return d.startsWith(sub, Qt::CaseSensitive);
}

QString MustEndsWith(QChar Chr, const QString &s)
{
    // An empty text stays empty; the character test ignores case.
    if (s.isEmpty() || EndsWith(s, Chr))
        return s;
    return s + Chr;
}

QString MustEndsWith(const QString &EndsWithStr, const QString &s)
{
    // Unlike the QChar form, an empty text becomes EndsWithStr itself.
    if (s.isEmpty())
        return EndsWithStr;
    if (EndsWith(s, EndsWithStr))
        return s;
    return s + EndsWithStr;
}

QString MustBeginsWith(QChar Chr, const QString &s)
{
    // An empty text stays empty rather than becoming Chr alone.
    if (s.isEmpty() || sameNC(s.front(), Chr))
        return s;
    return Chr + s;
}

bool DeleteIfEqual(QString &s, int Index, const QString &ToDelete)
{
    // Index is 1-based and the match ignores case: s "ABcd", Index 3 and ToDelete "CD" leave "AB".
    // An empty ToDelete or an Index below 1 changes nothing and gives false.
    if (ToDelete.isEmpty() || Index < 1 || !matchNCAt(s, Index - 1, ToDelete))
        return false;
    s.remove(Index - 1, ToDelete.size());
    return true;
}

// The start is len(s)-len(ToDelete)+1: "file.TXT" minus ".txt" starts at 8-4+1=5 and leaves
// "file"; a longer ToDelete gives a start below 1 and no change.
void DeleteEndsWith(QString &s, const QString &ToDelete) { DeleteIfEqual(s, len(s) - len(ToDelete) + 1, ToDelete); }

QString DeleteEndsWithF(const QString &s, const QString &ToDelete)
{
    QString r = s;
    DeleteEndsWith(r, ToDelete);
    return r;
}

bool DeleteBeginsWith(QString &s, const QString &ToDelete) { return DeleteIfEqual(s, 1, ToDelete); }

QString DeleteBeginsWithF(const QString &s, const QString &ToDelete)
{
    QString r = s;
    DeleteBeginsWith(r, ToDelete);
    return r;
}

void DelLast(QChar Last, QString &s)
{
    // Unlike the NC helpers this comparison is exact, and only one character is removed.
    if (!s.isEmpty() && s.back() == Last)
        s.chop(1);
}

// ---------------------------------------------------------------- searching

int PosNC(const QString &Substr, const QString &s) { return AnsiPos(AnsiUpperCase(Substr), AnsiUpperCase(s)); }

// PosNC upper-cases both texts and returns AnsiPos's 1-based position, so any value above 0 is a
// hit.
bool ContainsNC(const QString &s, const QString &SubStr) { return PosNC(SubStr, s) > 0; }

int PosLLs(const QString &ToFind, const QString &SearchIn, int FromPos)
{
    // An empty ToFind or a FromPos past the end finds nothing, and FromPos below 1 counts as 1.
    // Example: "b" in "aBcb" from 3 gives 4, from 1 gives 2 because case is ignored.
    if (ToFind.isEmpty() || FromPos > len(SearchIn))
        return 0;
    for (int i = std::max(FromPos, 1) - 1; i + len(ToFind) <= len(SearchIn); ++i)
        if (matchNCAt(SearchIn, i, ToFind))
            return i + 1;
    return 0;
}

int IScan(QChar CH, const QString &s, int fromPos)
{
    // Exact comparison from fromPos, at least 1, to the end.
    for (int i = std::max(fromPos, 1) - 1; i < len(s); ++i)
        if (s[i] == CH)
            return i + 1;
    return 0;
}

int PosLR(QChar SubChr, const QString &s, int FromPos)
{
    // Searches backwards from FromPos down to 1, ignoring case; a FromPos past the end finds
    // nothing instead of being clamped. Example: '/' in "a/b/c" from 5 gives 4, from 3 gives 2.
    if (FromPos > len(s))
        return 0;
    for (int i = FromPos - 1; i >= 0; --i)
        if (sameNC(s[i], SubChr))
            return i + 1;
    return 0;
}

int PosLR(QChar SubChr, const QString &s) { return PosLR(SubChr, s, len(s)); }

int PosLRNr(QChar SubChr, const QString &s, int Occurance)
{
    // Counts matches from the end: the second '/' from the right in "a/b/c" is at 2; Occurance 0
    // or less, or too few matches, give 0.
    if (Occurance <= 0)
        return 0;
    int found = 0;
    for (int i = len(s) - 1; i >= 0; --i)
        if (sameNC(s[i], SubChr) && ++found == Occurance)
            return i + 1;
    return 0;
}

int PosRR(QChar SubChr, const QString &s)
{
    // The last match's position counted from the right end, 1 being the last character: '/' in
    // "a/b/c" is at 4, giving 5-4+1=2.
    const int p = PosLR(SubChr, s);
    return p > 0 ? len(s) - p + 1 : 0;
}

int PosChars(const QString &CharsToFind, const QString &SearchIn)
{
    // The first position in SearchIn holding any of CharsToFind, compared exactly.
    for (int i = 0; i < len(SearchIn); ++i)
        if (CharsToFind.contains(SearchIn[i]))
            return i + 1;
    return 0;
}

int PosChrNr(int StartAt, int n, QChar SubChr, const QString &s)
{
    // StartAt below 1 counts as 1; matches are exact and counted from StartAt, so comma number 2
    // in "a,b,c" is at 4 from 1 but 0 from 3.
    StartAt = std::max(StartAt, 1);
    if (n <= 0 || StartAt > len(s))
        return 0;
    int found = 0;
    for (int i = StartAt - 1; i < len(s); ++i)
        if (s[i] == SubChr && ++found == n)
            return i + 1;
    return 0;
}

int PosChrNr(int n, QChar SubChr, const QString &s) { return PosChrNr(1, n, SubChr, s); }

bool PosEqual(const QString &s, int Position, QChar SubChr)
{
    // Out-of-range positions are false instead of reading past the text.
    return Position >= 1 && Position <= len(s) && sameNC(s[Position - 1], SubChr);
}

QChar StrToChar(const QString &s, QChar Default) { return s.isEmpty() ? Default : s.front(); }

// ---------------------------------------------------------------- building and padding

QString ConcatSeparator(const QString &Separator, const QString &S1, const QString &S2)
{
    // The separator goes only between two non-empty parts: ("/", "a", "") gives "a".
    if (!S1.isEmpty() && !S2.isEmpty())
        return S1 + Separator + S2;
    return S1 + S2;
}

QString ConcatSeparator(const QString &Separator, const QString &S1, const QString &S2, const QString &S3)
{
    // Nested from the right, so an empty middle part leaves one separator: ("-", "a", "", "c")
    // gives "a-c".
    return ConcatSeparator(Separator, S1, ConcatSeparator(Separator, S2, S3));
}

QString ConcatUniqueBegin(const QString &Separator, const QString &S1, const QString &S2, int MinSameChars)
{
    // i: first 1-based position where the two differ, or one past the shorter.
    const int n = std::min(len(S1), len(S2));
    int i = 1;
    while (i <= n && sameNC(S1[i - 1], S2[i - 1]))
        ++i;
    // i-1 characters are shared; fewer than MinSameChars means both are joined in full.
    if (i <= MinSameChars)
        return ConcatSeparator(Separator, S1, S2);
    // All but the last character of S1 shared still counts as a difference:
    // "AB" + "AC-1" gives "AB C-1".
    if (i <= len(S1))
        return ConcatSeparator(Separator, S1, S2.mid(i - 1));
    // S1 is a prefix of S2 without regard to case, so S2 alone stands for both: "Ab" and "ABx"
    // give "ABx" when MinSameChars is 2 or less.
    return S2;
}

QString StrDef(const QString &s, const QString &Default) { return s.isEmpty() ? Default : s; }

// A Count of zero or less gives an empty text.
QString RepeatStr(const QString &s, int Count) { return Count > 0 ? s.repeated(Count) : QString(); }

QString StrSpace(const QString &s, int Width, QChar SpaceChar, bool LeftJustify)
{
    // Never truncates: a text at least Width long is returned as it is.
    if (len(s) >= Width)
        return s;
    const QString fill(Width - len(s), SpaceChar);
    return LeftJustify ? s + fill : fill + s;
}

void StrDefLenL(QString &s, int DefLen, QChar FillChar)
{
    // Pads on the right, so the text stays left-aligned; a longer text is kept whole.
    if (len(s) < DefLen)
        s += QString(DefLen - len(s), FillChar);
}

void StrDefLenR(QString &s, int DefLen, QChar FillChar)
{
    // Pads on the left, so the text ends up right-aligned.
    if (len(s) < DefLen)
        s.prepend(QString(DefLen - len(s), FillChar));
}

void StrDefLenC(QString &s, int DefLen, QChar FillChar)
{
    if (len(s) >= DefLen)
        return;
    const int total = DefLen - len(s);
    // An odd remainder goes to the right: "ab" widened to 5 with '-' gives "-ab--".
    const int left = total / 2;
    s = QString(left, FillChar) + s + QString(total - left, FillChar);
}

void StrDefLen(QString &s, int DefLen, QChar FillChar, TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        StrDefLenR(s, DefLen, FillChar);
        break;
    case taCenter:
        StrDefLenC(s, DefLen, FillChar);
        break;
    // taLeftJustify and any other value pad on the right.
    default:
        StrDefLenL(s, DefLen, FillChar);
        break;
    }
}

QString StrDefLenFunc(const QString &s, int DefLen, QChar FillChar, TAlignment Alignment)
{
    QString r = s;
    StrDefLen(r, DefLen, FillChar, Alignment);
    return r;
}

QString DoubleChar(const QString &s, QChar CharToRepeat)
{
    QString r;
    // The reserve is only a guess; each CharToRepeat is written twice, so "a\b" becomes "a\\b".
    r.reserve(s.size() + 8);
    for (QChar c : s) {
        r += c;
        if (c == CharToRepeat)
            r += c;
    }
    return r;
}

QString RandomStr(int aLength, const QString &Chars)
{
    // A length of zero or less, or no characters to choose from, gives an empty text; each
    // character is Chars at the index Random(len(Chars)) returns.
    if (aLength <= 0 || Chars.isEmpty())
        return QString();
    QString r;
    r.reserve(aLength);
    for (int i = 0; i < aLength; ++i)
        r += Chars[Random(len(Chars))];
    return r;
}

// Letters only, in both cases.
QString RandomStr(int aLength) { return RandomStr(aLength, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")); }

// ---------------------------------------------------------------- replacing, splitting, cleaning

QString MyReplace(const QString &Source, const QString &OldPattern, const QString &NewPattern, int Number,
                  TMyReplaceType Way, int StartPos)
{
    // Nothing to do when the pattern equals its replacement or either text is empty.
    if (OldPattern == NewPattern || Source.isEmpty() || OldPattern.isEmpty())
        return Source;
    // Lower-casing maps one unit to one unit, so positions in the copies are
    // positions in Source.
    const bool nc = Way.testFlag(rtIgnoreCase);
    const QString src = nc ? AnsiLowerCase(Source) : Source;
    const QString pat = nc ? AnsiLowerCase(OldPattern) : OldPattern;
    const int pl = len(pat);
    const QChar *s = src.constData();
    const QChar *p = pat.constData();

    // Matches are collected left to right without overlap, starting at the 1-based StartPos. A
    // Number above 0 stops after that many matches, while 0 or less replaces all. Example: "aaaa"
    // with "aa" gives matches at 0 and 2, so replacing by "b" yields "bb".
    std::vector<int> matches;
    int i = std::max(StartPos, 1) - 1;
    const int last = len(src) - pl;
    while (i <= last) {
        // The first-character test avoids calling std::equal where the first character already
        // differs.
        if (s[i] == p[0] && std::equal(p, p + pl, s + i)) {
            matches.push_back(i);
            if (Number > 0 && int(matches.size()) == Number)
                break;
            i += pl;
        } else {
            ++i;
        }
    }
    if (matches.empty())
        return Source;

    // The result is built from Source, not from the lowered copy, so text outside the matches
    // keeps its case; the reserve is the exact final size.
    QString r;
    r.reserve(Source.size() + (NewPattern.size() - pl) * qsizetype(matches.size()));
    int from = 0;
    for (int m : matches) {
        r.append(QStringView(Source).mid(from, m - from));
        r.append(NewPattern);
        from = m + pl;
    }
    r.append(QStringView(Source).mid(from));
    return r;
}

QString ReplaceMulti(const QString &Source, const QStringList &OldPatterns, const QStringList &NewPatterns,
                     bool CaseSensitive)
{
    // Lists of different lengths, or no patterns at all, leave Source unchanged.
    if (Source.isEmpty() || OldPatterns.isEmpty() || OldPatterns.size() != NewPatterns.size())
        return Source;
    const QString src = CaseSensitive ? Source : AnsiLowerCase(Source);
    QStringList olds = OldPatterns;
    if (!CaseSensitive)
        for (QString &o : olds)
            o = AnsiLowerCase(o);

    struct Match {
        int pos;
        int index;
    };
    std::vector<Match> matches;
    const int n = len(src);
    int i = 0;
    while (i < n) {
        int hit = -1;
        // At each position the first pattern in list order that matches wins, not the longest:
        // with {"a", "ab"} the text "ab" matches "a" at 0 and then nothing at 1. Empty patterns
        // are skipped, since they would match without advancing.
        for (int k = 0; k < olds.size(); ++k) {
            const QString &o = olds[k];
            if (!o.isEmpty() && src[i] == o[0] && QStringView(src).mid(i).startsWith(o, Qt::CaseSensitive)) {
                hit = k;
                break;
            }
        }
        if (hit >= 0) {
            matches.push_back({i, hit});
            // Scanning resumes after the match, so matches never overlap and inserted replacements
            // are never scanned again.
            i += len(olds[hit]);
        } else {
            ++i;
        }
    }
    if (matches.empty())
        return Source;

    // Exact length of the result, computed from the matched patterns' lengths.
    qsizetype size = Source.size();
    for (const Match &m : matches)
        size += NewPatterns[m.index].size() - olds[m.index].size();
    QString r;
    r.reserve(size);
    int from = 0;
    for (const Match &m : matches) {
        r.append(QStringView(Source).mid(from, m.pos - from));
        r.append(NewPatterns[m.index]);
        from = m.pos + len(olds[m.index]);
    }
    r.append(QStringView(Source).mid(from));
    return r;
}

QString ReplaceEscapeDouble(const QString &s, QChar ToFind, const QString &ReplaceWith)
{
    // A doubled ToFind stands for one literal ToFind, and a single one is replaced. Example with
    // '%' and "X": "a%%b%c" gives "a%bXc". PosLLs and PosEqual ignore case, so for a letter both
    // cases count.
    if (s.isEmpty())
        return QString();
    const QString find(ToFind);
    QString r;
    int from = 1;
    int p = PosLLs(find, s, from);
    while (p > 0) {
        if (PosEqual(s, p + 1, ToFind)) {
            r += s.mid(from - 1, p - from + 1);
            from = p + 2;
        } else {
            r += s.mid(from - 1, p - from);
            r += ReplaceWith;
            from = p + 1;
        }
        p = PosLLs(find, s, from);
    }
    r += s.mid(from - 1);
    return r;
}

bool SplitKeyValue(const QString &s, QString &Key, QString &Value, const QString &Separator)
{
    // The first exact occurrence splits: "a=b=c" with "=" gives "a" and "b=c". An empty Separator,
    // or none found, puts all of s into Key, clears Value and gives false.
    const int p = Separator.isEmpty() ? -1 : int(s.indexOf(Separator, 0, Qt::CaseSensitive));
    if (p < 0) {
        Key = s;
        Value.clear();
        return false;
    }
    Key = s.left(p);
    Value = s.mid(p + Separator.size());
    return true;
}

QString DelMultiBlank(const QString &s)
{
    QString r;
    r.reserve(s.size());
    // Only the space character counts, so tabs stay. Runs collapse to one space, then one space at
    // each end is dropped: "  a   b " gives "a b".
    for (QChar c : s)
        if (c != u' ' || r.isEmpty() || r.back() != u' ')
            r += c;
    if (r.startsWith(u' '))
        r.remove(0, 1);
    if (r.endsWith(u' '))
        r.chop(1);
    return r;
}

QString DelBlanks(const QString &s)
{
    QString r = s;
    r.remove(u' ');
    return r;
}

QString ToOneLine(const QString &s, const QString &Separator, bool TrimLines, bool DeleteBlankLines)
{
    QString t = s;
    // CR LF, lone CR and lone LF all become line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(u'\n', u'\r');
    const QStringList lines = t.split(u'\r');
    QString r;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = TrimLines ? Trim(lines[i]) : lines[i];
        if (DeleteBlankLines && line.isEmpty())
            continue;
        // The last line gets no separator, and a line already ending with it gets none again. A
        // line ending only with the separator's first character gets the rest: with ", " the line
        // "a," becomes "a, ".
        if (i == lines.size() - 1 || EndsWith(line, Separator))
            r += line;
        else if (!Separator.isEmpty() && EndsWith(line, Separator[0]))
            r += line + Separator.mid(1);
        else
            r += line + Separator;
    }
    return r;
}

// ---------------------------------------------------------------- escaping for output formats

namespace {

// True when the field is copied as it stands: nothing to double, escape or enclose.
bool csvPlain(const QString &s, const QString &SepField, const QString &SepText, bool CanHaveLineBreaks)
{
    // Empty separators fall back to CR, which is tested anyway, so they add no test. A backslash
    // matters only when it will be doubled. Only the first character of each separator is checked.
    const char16_t field = SepField.isEmpty() ? u'\r' : SepField[0].unicode();
    const char16_t text = SepText.isEmpty() ? u'\r' : SepText[0].unicode();
    const char16_t backslash = CanHaveLineBreaks ? u'\\' : u'\r';
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == field || c == text || c == u'\r' || c == u'\n' || c == backslash)
            return false;
    }
    return true;
}

QString csvField(const QString &s, const QString &SepField, const QString &SepText, bool CanHaveLineBreaks)
{
    // Backslashes are doubled before CR becomes the two characters \n, so a literal \n in the text
    // stays distinguishable. LF is dropped, which turns CR LF into a single \n.
    QString t = CanHaveLineBreaks ? DoubleChar(s, u'\\') : s;
    QStringList olds, news;
    if (!SepText.isEmpty()) {
        olds << SepText;
        news << SepText + SepText;
    }
    if (CanHaveLineBreaks) {
        olds << QStringLiteral("\r") << QStringLiteral("\n");
        news << QStringLiteral("\\n") << QString();
    }
    // The delimiter is matched exactly: folding case would turn another
    // letter into a doubled delimiter and change the field's content.
    if (!olds.isEmpty())
        t = ReplaceMulti(t, olds, news, true);
    // With CanHaveLineBreaks no CR or LF is left, so only the separators force enclosing then.
    // Example: a"b with field ';' and text '"' becomes "a""b".
    const bool enclose = (!SepText.isEmpty() && t.contains(SepText)) || (!SepField.isEmpty() && t.contains(SepField))
                         || t.contains(u'\r') || t.contains(u'\n');
    if (enclose)
        return SepText + t + SepText;
    return t;
}

}  // namespace

QString StrToCSV(const QString &s, const QString &SepField, const QString &SepText, bool CanHaveLineBreaks)
{
    // Every field is followed by SepField, the last one too.
    if (csvPlain(s, SepField, SepText, CanHaveLineBreaks))
        return s + SepField;
    return csvField(s, SepField, SepText, CanHaveLineBreaks) + SepField;
}

void AppendCSV(QString &Dest, const QString &s, const QString &SepField, const QString &SepText,
               bool CanHaveLineBreaks)
{
    // Same text as StrToCSV, appended to Dest without a temporary result.
    if (csvPlain(s, SepField, SepText, CanHaveLineBreaks))
        Dest += s;
    else
        Dest += csvField(s, SepField, SepText, CanHaveLineBreaks);
    Dest += SepField;
}

QString ToHTMLMin(const QString &s, bool ConvertTags, bool ConvertLineBreaks, bool EscapeFrom128)
{
    // With EscapeFrom128 everything above 127 becomes a numeric reference; otherwise only what is
    // above 255 does.
    const char16_t limit = EscapeFrom128 ? 127 : 255;
    // Most texts need nothing: they are handed back without a copy.
    bool plain = true;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c > limit || (ConvertLineBreaks && c == u'\r')
            || (ConvertTags && (c == u'&' || c == u'<' || c == u'>' || c == u'"'))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return s;

    QStringList olds, news;
    if (ConvertTags) {
        olds << QStringLiteral("&") << QStringLiteral("<") << QStringLiteral(">") << QStringLiteral("\"");
        news << QStringLiteral("&amp;") << QStringLiteral("&lt;") << QStringLiteral("&gt;") << QStringLiteral("&quot;");
    }
    if (ConvertLineBreaks) {
        // Only CR LF pairs become "<br>"; a lone CR or LF is copied.
        olds << QStringLiteral("\r\n");
        news << QStringLiteral("<br>");
    }
    const QString t = olds.isEmpty() ? s : ReplaceMulti(s, olds, news, true);

    QString r;
    r.reserve(t.size());
    // Characters above the limit become decimal references; a surrogate pair becomes one reference
    // for its code point, U+1F600 giving "&#128512;".
    for (int i = 0; i < len(t); ++i) {
        const QChar c = t[i];
        if (c.unicode() <= limit) {
            r += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < len(t) && t[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, t[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            code = 0xFFFD;  // a reference to a lone surrogate is no character
        }
        r += QStringLiteral("&#") + QString::number(code) + u';';
    }
    return r;
}

// Tags are converted, and only characters above 255 become references.
QString ToHTMLMin(const QString &s, bool ConvertLineBreaks) { return ToHTMLMin(s, true, ConvertLineBreaks, false); }

QString LeadingSpacesToHTML(const QString &s)
{
    int n = 0;
    while (n < len(s) && s[n] == u' ')
        ++n;
    // A text of spaces only, or one without leading spaces, is returned as it is; otherwise each
    // leading space becomes "&nbsp;", so "  a" gives "&nbsp;&nbsp;a".
    if (n == 0 || n == len(s))
        return s;
    return QStringLiteral("&nbsp;").repeated(n) + s.mid(n);
}

namespace {

bool parseReference(const QString &text, char32_t &code)
{
    QStringView v(text);
    int base = 10;
    // A leading x or X switches to hexadecimal: "x41" and "65" both give 65.
    if (!v.isEmpty() && (v[0] == u'x' || v[0] == u'X')) {
        base = 16;
        v = v.mid(1);
    }
    if (v.isEmpty())
        return false;
    // Leading zeros do not count towards the length limit ("&#0000000065;").
    while (v.size() > 1 && v[0] == u'0')
        v = v.mid(1);
    // At most eight digits keep r inside 32 bits in either base before the range test; any
    // non-digit, or a value above 0x10FFFF, is rejected.
    if (v.size() > 8)
        return false;
    uint32_t r = 0;
    for (QChar c : v) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            return false;
        r = r * uint32_t(base) + uint32_t(d);
    }
    if (r > 0x10FFFF)
        return false;
    code = r;
    return true;
}

} // namespace

QString HtmlEntityToChar(const QString &s)
{
    // Only numeric references "&#...;" are decoded; named ones such as "&amp;" pass through, since
    // an & not followed by # is written back together with the next character.
    enum { Text, Amp, Collect } state = Text;
    QString r, collected;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (state) {
        case Text:
            if (c == u'&')
                state = Amp;
            else
                r += c;
            break;
        case Amp:
            if (c == u'#') {
                collected.clear();
                state = Collect;
            } else {
                r += u'&';
                r += c;
                state = Text;
            }
            break;
        case Collect:
            if (c == u';') {
                char32_t code;
                if (parseReference(collected, code)) {
                    // Code points above U+FFFF become a surrogate pair: "&#128512;" gives two code
                    // units.
                    if (QChar::requiresSurrogates(code)) {
                        r += QChar(QChar::highSurrogate(code));
                        r += QChar(QChar::lowSurrogate(code));
                    } else {
                        r += QChar(char16_t(code));
                    }
                } else {
                    r += collected;
                }
                state = Text;
            } else {
                collected += c;
            }
            break;
        }
    }
    // A text ending inside a reference keeps what was read: "a&" stays "a&", and "x&#12" stays
    // "x&#12".
    if (state == Amp)
        r += u'&';
    else if (state == Collect)
        r += QStringLiteral("&#") + collected;
    return r;
}

QString ToRTF(const QString &s)
{
    QString r;
    r.reserve(s.size() + 16);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax and get a backslash in front.
        if (u == u'\\' || u == u'{' || u == u'}') {
            r += u'\\';
            r += c;
        } else if (u >= 128) {
            // RTF wants a signed 16-bit number; "?" is the fallback for old readers.
            r += QStringLiteral("\\u") + QString::number(int(int16_t(u))) + u'?';
        } else {
            r += c;
        }
    }
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\\par "));
    return r;
}

QString ToRTF(TColor Color)
{
    const TRGBTriple c = ColorToRGBTriple(Color);  // system colours resolved
    // A colour-table entry such as "\red255\green0\blue0;".
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.rgbtRed).arg(c.rgbtGreen).arg(c.rgbtBlue);
}

QString ExtractHTMLTitle(const QString &FileName)
{
    // A missing file gives an empty title.
    if (!FileExists(FileName))
        return QString();
    // Read as UTF-8; text that is no valid UTF-8 is read as Windows-1252.
    TStringList lines;
    lines.LoadFromFile(FileName);
    static const QString open = QStringLiteral("<TITLE>");
    static const QString close = QStringLiteral("</TITLE>");
    int i = 0;
    int p = 0;
    for (; i < lines.Count(); ++i) {
        // The line is upper-cased for the search, so "<TITLE>" is found in any case, but only
        // without attributes; p is AnsiPos's 1-based position.
        p = AnsiPos(open, AnsiUpperCase(lines[i]));
        if (p > 0)
            break;
    }
    if (i >= lines.Count())
        return QString();
    // rest starts just after the tag; a closing tag on the same line ends the title there.
    const QString rest = lines[i].mid(p - 1 + open.size());
    int e = AnsiPos(close, AnsiUpperCase(rest));
    if (e > 0)
        return rest.left(e - 1);
    // Otherwise the following lines are joined with single spaces up to the closing tag; without
    // one the title runs to the end of the file.
    QString title = rest;
    for (++i; i < lines.Count(); ++i) {
        e = AnsiPos(close, AnsiUpperCase(lines[i]));
        title += u' ';
        if (e > 0) {
            title += lines[i].left(e - 1);
            break;
        }
        title += lines[i];
    }
    return title;
}

// ---------------------------------------------------------------- string lists

namespace {

// The parts of s split at each Separator; a trailing separator adds no empty part.
QStringList splitParts(const QString &s, QChar Separator)
{
    QStringList parts;
    if (s.isEmpty())
        return parts;
    // Empty parts inside are kept: "a,,b," gives "a", "", "b".
    parts = s.split(Separator, Qt::KeepEmptyParts);
    if (s.endsWith(Separator))
        parts.removeLast();
    return parts;
}

} // namespace

void SL_LoadStr(TStrings *SubStrings, const QString &s, QChar Separator)
{
    if (!SubStrings)
        return;
    // The list is cleared first, even when s is empty.
    SubStrings->Clear();
    for (const QString &part : splitParts(s, Separator))
        SubStrings->Add(part);
}

void SL_LoadStrUnique(TStrings *SubStrings, const QString &s, QChar Separator)
{
    if (!SubStrings)
        return;
    // Unlike SL_LoadStr the list is not cleared; a part already present by IndexOf is skipped, and
    // so is a repeat within s.
    for (const QString &part : splitParts(s, Separator))
        if (SubStrings->IndexOf(part) < 0)
            SubStrings->Add(part);
}

QString SL_Implode(const TStrings *Strings, const QString &Separator)
{
    if (!Strings)
        return QString();
    QString r;
    for (int i = 0; i < Strings->Count(); ++i) {
        if (i > 0)
            r += Separator;
        r += (*Strings)[i];
    }
    return r;
}

int SL_AddUnique(TStrings *Strings, const QString &s)
{
    // -1 both for a null list and for a text already present; otherwise the index Add returns.
    if (!Strings || Strings->IndexOf(s) >= 0)
        return -1;
    return Strings->Add(s);
}

bool SL_Delete(TStrings *Strings, const TStrings *ToDelete)
{
    if (!Strings || !ToDelete)
        return false;
    bool removed = false;
    // Walking backwards keeps the indexes of entries not yet visited valid after Delete.
    for (int i = Strings->Count() - 1; i >= 0; --i) {
        if (ToDelete->IndexOf((*Strings)[i]) >= 0) {
            Strings->Delete(i);
            removed = true;
        }
    }
    return removed;
}

int SL_IndexOfBeginsWith(const QString &s, const TStrings *Strings)
{
    if (!Strings)
        return -1;
    // The first entry that s begins with, ignoring case; an empty entry matches any s.
    for (int i = 0; i < Strings->Count(); ++i)
        if (BeginsWith(s, (*Strings)[i]))
            return i;
    return -1;
}

int ArrayIndexOf(const QStringList &a, const QString &Value)
{
    // AnsiSameText decides equality; -1 when nothing matches.
    for (int i = 0; i < a.size(); ++i)
        if (AnsiSameText(a[i], Value))
            return i;
    return -1;
}

void MakeUnique(TStrings *Strings, bool IgnoreBlankLines, const QString &Separator)
{
    if (!Strings || Strings->Count() <= 1)
        return;
    QHash<QString, int> seen;
    for (int i = 0; i < Strings->Count(); ++i) {
        const QString entry = (*Strings)[i];
        if (IgnoreBlankLines && entry.isEmpty())
            continue;
        // Counted by upper-cased text: ["a", "A", "a"] with "_" becomes "a", "A_2", "a_3". Blank
        // lines are skipped only when IgnoreBlankLines is set.
        const int n = ++seen[AnsiUpperCase(entry)];
        if (n > 1)
            Strings->SetStrings(i, entry + Separator + QString::number(n));
    }
}

QString CRLFTextToCommaText(const QString &CRLFText)
{
    TStringList l;
    // TStringList does the splitting and the quoting, so the result follows its comma-text rules.
    l.SetText(CRLFText);
    return l.CommaText();
}

QString CommaTextToCRLFText(const QString &CommaText)
{
    TStringList l;
    l.SetCommaText(CommaText);
    return l.ToQStringList().join(QStringLiteral("\r\n"));
}
