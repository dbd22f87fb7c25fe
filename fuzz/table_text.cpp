// The listing table's text forms and the CSV tokenizer on any text.
#include "foundation/TavList.h"
#include "foundation/TavTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the header options, the rest is UTF-16LE text.
    if (Size < 1)
        return 0;
    const uint8_t options = Data[0];
    const QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(Data + 1), qsizetype((Size - 1) / 2));

    TStringTable t;
    t.LineFromCSV(s);
    t.LoadFromCSV(s);
    TStringTable again;
    again.LoadFromCSV(t.SaveToCSV());
    t.LoadFromListViewCommaText(s);

    TTavTokenizerCSV tok;
    tok.SetHasFieldNames(options & 1);
    tok.SetHasFieldTypes(options & 2);
    tok.SetAllowBlankFieldNames(options & 4);
    tok.SetTrimToken(options & 8);
    tok.SetFieldNamesInLine((options >> 4) & 1);
    tok.ReadFields(s);
    tok.OnRecordEnd = [&tok](TObject *) { tok.GetToken(tok.FieldNames().Count() ? tok.FieldNames()[0] : QString(), QString()); };
    tok.SplitCRLF(s);
    return 0;
}
