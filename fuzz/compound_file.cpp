// OLE compound files: the summary information of .doc files and the text
// properties of the file-information columns.
#include "listing/FIStorage.h"
#include "listing/OleStorage.h"
#include "listing/TavComObj.h"

// libgsf leaks a few directory entries when it gives up on a damaged file
// (inside gsf_infile_msole_new, which then answers null): bounded, and not
// ours. The full unwind lets the suppression see the library's frames.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char *__lsan_default_suppressions() { return "leak:libgsf-1.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TReaderInput in(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TOfficeDocInfo info;
    GetOLEDocInfo(in, info);
    GetFileSummaryInfo(in, FMTID_DocSummaryInformation, 2);
    return 0;
}
