#include "TavList.h"

#include "TavUtilText.h"

bool IsNumberedSection(const QString &Section, const QString &SectionPrefix)
{
    if (Section.size() <= SectionPrefix.size() || !BeginsWith(Section, SectionPrefix))
        return false;
    for (qsizetype i = SectionPrefix.size(); i < Section.size(); ++i) {
        if (Section[i] < u'0' || Section[i] > u'9')
            return false;
    }
    return true;
}

void EraseNumberedSections(TCustomIniFile &Ini, const QString &SectionPrefix)
{
    TStringList sections;
    Ini.ReadSections(sections);
    for (int i = sections.Count() - 1; i >= 0; --i) {
        if (IsNumberedSection(sections[i], SectionPrefix))
            Ini.EraseSection(sections[i]);
    }
}

