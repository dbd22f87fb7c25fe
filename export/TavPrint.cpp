/*
 * Wraps the print system, the paper sizes and the export of report pages as pictures. Printer
 * queries go through one replaceable TPrinterSystem held in a function-local static, which is
 * created as the CUPS implementation on first use. The free printer functions catch its exceptions
 * and fall back to empty results. Bins come either from the queue's PPD file or, for a queue
 * without one, from its IPP attributes, and both paths are capped at MaxBins. SaveAsImg prepares
 * the report, then converts each page into a metafile, a bitmap encoded through Qt, libjpeg or
 * giflib, or one RTF document of JPEG pages, or it puts the first page on the clipboard.
 */
#include "TavPrint.h"

#include "RtfUtil.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilFileInfo.h"
#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"
#include "platform/gdi/EmfPage.h"
#include "platform/gdi/WmfWriter.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <unistd.h>

namespace {

// The names follow enum order, one for each TTavPaperSize value; the assertion below keeps the
// list and the enum at the same count.
const char16_t *const kPaperSizeNames[] = {u"pgsA0", u"pgsA1", u"pgsA2", u"pgsA3",
                                           u"pgsA4", u"pgsA5", u"pgsA6", u"pgsCustom"};
static_assert(std::size(kPaperSizeNames) == pgsCustom + 1);

// Upper limit on the bins gathered for one printer, applied on both the PPD path and the IPP path.
constexpr int MaxBins = 50;

// ---------------------------------------------------------------- CUPS

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

class TCupsPrinterSystem : public TPrinterSystem {
public:
    // Lists only base queues, because destinations with an instance name are skipped. The
    // destination array is freed before returning.
    QStringList Printers() override
    {
        QStringList r;
        cups_dest_t *dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance)
                r << QString::fromUtf8(dests[i].name);
        cupsFreeDests(n, dests);
        return r;
    }

    void PrinterBins(const QString &Printer, std::vector<TPrinterBin> &Bins, bool &DuplexSupported,
                     int &DefaultBin) override
    {
        const QByteArray name = Printer.toUtf8();
        // For a queue with a PPD, cupsGetPPD2 returns the path of a temporary copy, which is read
        // and then deleted with unlink.
        if (const char *ppd = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData())) {
            const QString file = QString::fromLocal8Bit(ppd);
            ReadPpdBins(file, Bins, DuplexSupported, DefaultBin);
            unlink(ppd);
            return;
        }
        // A driverless queue: the bins it announces itself.
        cups_dest_t *dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // A printer name that is not among the destinations leaves Bins, DuplexSupported and
        // DefaultBin as the caller set them.
        cups_dest_t *dest = cupsGetDest(name.constData(), nullptr, n, dests);
        if (dest) {
            if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
                // Duplex counts as supported when any offered sides value starts with two-sided;
                // the OR keeps an earlier true.
                if (ipp_attribute_t *sides = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "sides"))
                    for (int i = 0; i < ippGetCount(sides); ++i)
                        DuplexSupported = DuplexSupported
                                          || QByteArray(ippGetString(sides, i, nullptr)).startsWith("two-sided");
                QByteArray def;
                if (ipp_attribute_t *d = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source"))
                    def = ippGetString(d, 0, nullptr);
                if (ipp_attribute_t *src = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source"))
                    for (int i = 0; i < ippGetCount(src) && int(Bins.size()) < MaxBins; ++i) {
                        const QByteArray kw = ippGetString(src, i, nullptr);
                        const QString label = QString::fromUtf8(
                            cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", kw.constData()));
                        // The trimmed localized label is preferred. A blank label falls back to
                        // the raw keyword, and an entry with neither is left out.
                        const QString text = label.trimmed().isEmpty() ? QString::fromUtf8(kw) : label.trimmed();
                        if (text.isEmpty())
                            continue;
                        Bins.push_back({text, i + 1, QStringLiteral("media-source"), QString::fromUtf8(kw)});
                        if (kw == def)
                            DefaultBin = i + 1;
                    }
                cupsFreeDestInfo(info);
            }
        }
        cupsFreeDests(n, dests);
    }

    bool Submit(const TPrintJob &Job, QString &Error) override
    {
        cups_option_t *options = nullptr;
        int n = 0;
        // Empty values are never added, so an empty Sides, Media or BinKeyword leaves that choice
        // to the printer. Copies below 1 become 1.
        auto add = [&](const char *key, const QString &value) {
            if (!value.isEmpty())
                n = cupsAddOption(key, value.toUtf8().constData(), n, &options);
        };
        add("copies", QString::number(std::max(1, Job.Copies)));
        add("sides", Job.Sides);
        add("media", Job.Media);
        if (!Job.BinOption.isEmpty())
            add(Job.BinOption.toUtf8().constData(), Job.BinKeyword);
        // cupsPrintFile2 returns the new job id, or 0 on failure; the options are freed before the
        // result is checked.
        const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, Job.Printer.toUtf8().constData(),
                                      Job.FileName.toLocal8Bit().constData(), Job.Title.toUtf8().constData(), n,
                                      options);
        cupsFreeOptions(n, options);
        if (id == 0)
            Error = QString::fromUtf8(cupsLastErrorString());
        return id != 0;
    }
};

#pragma GCC diagnostic pop

// Function-local static, so the CUPS system is created on first use; SetPrinterSystem swaps out
// the object held here.
std::unique_ptr<TPrinterSystem> &printerSystem()
{
    static std::unique_ptr<TPrinterSystem> s = CreateCupsPrinterSystem();
    return s;
}

// ---------------------------------------------------------------- picture files

struct TJpegError {
    // mgr must stay the first member: cinfo->err points at it, and jpegFail casts that pointer
    // back to the whole struct to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo)
{
    // Replaces libjpeg's default error_exit, which ends the process, with a jump back to the
    // setjmp in EncodeJpeg.
    std::longjmp(reinterpret_cast<TJpegError *>(cinfo->err)->jump, 1);
}

int gifWrite(GifFileType *gif, const GifByteType *data, int len)
{
    // Output callback for giflib. It appends to the QByteArray passed to EGifOpen as user data and
    // reports every byte as written.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), len);
    return len;
}

class TWaitCursor {
public:
    // The destructor restores the cursor, so it is reset on every exit from SaveAsImg, exceptions
    // included.
    TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

void SaveBytes(const QString &FileName, const QByteArray &Bytes)
{
    QSaveFile f(FileName);
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit all throw, with the file name and Qt's error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size() || !f.commit())
        throw EFCreateError(
            QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(FileName, f.errorString()));
}

QByteArray ImageBytes(const QImage &Image, const char *Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, Format);
    // A failed write returns an empty array, which SaveAsImg turns into a file error.
    if (!w.write(Image))
        return {};
    return bytes;
}

QByteArray Metafile(const std::vector<uint8_t> &Bytes)
{
    return QByteArray(reinterpret_cast<const char *>(Bytes.data()), qsizetype(Bytes.size()));
}

}  // namespace

// ---------------------------------------------------------------- paper

void PaperSizeToMM(TTavPaperSize PaperSize, int &Width, int &Height)
{
    static const int sizes[][2] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420},
                                   {210, 297},  {148, 210}, {105, 148}, {0, 0}};
    // A value outside the enum falls back to A4, which is 210 x 297.
    const int i = PaperSize >= pgsA0 && PaperSize <= pgsCustom ? int(PaperSize) : int(pgsA4);
    Width = sizes[i][0];
    Height = sizes[i][1];
}

bool IsCustomFmt(TTavPaperSize PaperSize) { return PaperSize == pgsA6 || PaperSize == pgsCustom; }

QString PaperSizeToStr(TTavPaperSize PaperSize) { return QString::fromUtf16(kPaperSizeNames[PaperSize]); }

TTavPaperSize StrToPaperSize(const QString &Name, TTavPaperSize Default)
{
    for (int i = 0; i <= pgsCustom; ++i)
        if (SameText(QString::fromUtf16(kPaperSizeNames[i]), Name))
            return TTavPaperSize(i);
    return Default;
}

// ---------------------------------------------------------------- printers

TPrinterSystem &PrinterSystem() { return *printerSystem(); }

std::unique_ptr<TPrinterSystem> SetPrinterSystem(std::unique_ptr<TPrinterSystem> System)
{
    return std::exchange(printerSystem(), std::move(System));
}

std::unique_ptr<TPrinterSystem> CreateCupsPrinterSystem() { return std::make_unique<TCupsPrinterSystem>(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void ReadPpdBins(const QString &PpdFile, std::vector<TPrinterBin> &Bins, bool &DuplexSupported, int &DefaultBin)
{
    ppd_file_t *ppd = ppdOpenFile(PpdFile.toLocal8Bit().constData());
    if (!ppd)
        return;
    ppdMarkDefaults(ppd);
    if (ppd_option_t *duplex = ppdFindOption(ppd, "Duplex"))
        for (int i = 0; i < duplex->num_choices; ++i)
            DuplexSupported = DuplexSupported || qstrcmp(duplex->choices[i].choice, "None") != 0;
    if (ppd_option_t *slot = ppdFindOption(ppd, "InputSlot")) {
        for (int i = 0; i < slot->num_choices && int(Bins.size()) < MaxBins; ++i) {
            const ppd_choice_t &c = slot->choices[i];
            const QString text = QString::fromUtf8(c.text).trimmed();
            const QString name = text.isEmpty() ? QString::fromUtf8(c.choice).trimmed() : text;
            if (name.isEmpty())
                continue;
            Bins.push_back({name, i + 1, QStringLiteral("InputSlot"), QString::fromUtf8(c.choice)});
            if (qstrcmp(c.choice, slot->defchoice) == 0)
                DefaultBin = i + 1;
        }
    }
    ppdClose(ppd);
}

#pragma GCC diagnostic pop

QStringList GetPrinterNames()
{
    try {
        // Any exception from the print system gives an empty list, so callers see the same result
        // as with no printers.
        return PrinterSystem().Printers();
    } catch (...) {
        return {};
    }
}

QString GetPrinterName(int Index)
{
    const QStringList names = GetPrinterNames();
    return Index >= 0 && Index < names.size() ? names[Index] : QString();
}

namespace {
QString &selectedPrinter()
{
    static QString name;
    return name;
}
}  // namespace

QString GetActualPrinterName()
{
    const QStringList names = GetPrinterNames();
    // Each call asks the print system again. If the selected printer has gone away, the first
    // listed printer is used, and with no printers the name is empty.
    if (names.contains(selectedPrinter()))
        return selectedPrinter();
    return names.isEmpty() ? QString() : names.first();
}

int GetPrinterIndex()
{
    // Returns -1 when there are no printers, because the empty name is then not in the empty list.
    return int(GetPrinterNames().indexOf(GetActualPrinterName()));
}

void SetPrinter(int Index)
{
    const QString name = GetPrinterName(Index);
    // A bad index yields an empty name and so keeps the current selection.
    if (!name.isEmpty() && name != selectedPrinter())
        selectedPrinter() = name;
}

void GetPrinterBins(const QString &Printer, std::vector<TPrinterBin> &Bins, bool &DuplexSupported, int &DefaultBin)
{
    // The outputs are reset first. Both print-system paths only OR into DuplexSupported and only
    // set DefaultBin on a match, so stale caller values would otherwise survive.
    Bins.clear();
    DuplexSupported = false;
    DefaultBin = -1;
    if (Printer.isEmpty())
        return;
    try {
        PrinterSystem().PrinterBins(Printer, Bins, DuplexSupported, DefaultBin);
    } catch (...) {
        // what was gathered stays
    }
}

// ---------------------------------------------------------------- page pictures

QString GetImageFileName(int PageNr, const QString &FileName, int PageCount)
{
    const QString name = DeleteFileExt(FileName);
    // A single page keeps the bare name. With more pages, the number width is the digit count of
    // PageCount, so 12 pages give width 2.
    if (PageCount < 2)
        return name;
    return FileNameInsertNr(name, PageNr, int(QString::number(PageCount).size()), QStringLiteral(" "));
}

QByteArray EncodeJpeg(const QImage &Image, int Quality)
{
    // RGB888 gives three bytes per pixel in R, G, B order, which matches input_components and
    // JCS_RGB below.
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // Error path that jpegFail jumps to. It destroys the compressor and frees the buffer that
    // jpeg_mem_dest allocated with malloc.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // The quality must be set after jpeg_set_defaults; TRUE limits the quantization tables to
    // baseline values.
    jpeg_set_quality(&cinfo, Quality, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = PageDpi;
    cinfo.Y_density = PageDpi;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray r(reinterpret_cast<const char *>(out), qsizetype(size));
    free(out);
    return r;
}

QByteArray EncodeGif(const QImage &Image)
{
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // GIF stores width and height in 16 bits, so larger pictures return empty.
    if (rgb.isNull() || w > 0xFFFF || h > 0xFFFF)
        return {};
    const size_t n = size_t(w) * size_t(h);
    // The giflib quantizer takes separate red, green and blue planes and writes one palette index
    // per pixel into indexes.
    std::vector<GifByteType> r(n), g(n), b(n), indexes(n);
    for (int y = 0; y < h; ++y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            r[i] = line[3 * x];
            g[i] = line[3 * x + 1];
            b[i] = line[3 * x + 2];
        }
    }
    int colors = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colors, r.data(), g.data(), b.data(), indexes.data(),
                          palette.data())
        == GIF_ERROR)
        return {};
    // The quantizer keeps five bits a channel: white would come out grey.
    // Each palette entry becomes the mean of the pixels it stands for.
    std::vector<uint64_t> sums(256 * 4, 0);
    // For each palette index, this sums the red, green and blue values and counts the pixels.
    for (size_t i = 0; i < n; ++i) {
        uint64_t *s = &sums[size_t(indexes[i]) * 4];
        s[0] += r[i];
        s[1] += g[i];
        s[2] += b[i];
        ++s[3];
    }
    for (int i = 0; i < colors && i < 256; ++i) {
        const uint64_t *s = &sums[size_t(i) * 4];
        if (s[3] == 0)
            continue;
        // Rounded mean. For example, three pixels with red 255, 255 and 254 give (764 + 1) / 3 =
        // 255. Entries that no pixel uses keep the quantizer's colour.
        palette[size_t(i)].Red = GifByteType((s[0] + s[3] / 2) / s[3]);
        palette[size_t(i)].Green = GifByteType((s[1] + s[3] / 2) / s[3]);
        palette[size_t(i)].Blue = GifByteType((s[2] + s[3] / 2) / s[3]);
    }
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        return {};
    // The colour map always has 256 entries, which matches the 8 bits per pixel of the screen
    // descriptor.
    ColorMapObject *map = GifMakeMapObject(256, palette.data());
    // Each step runs only while the previous ones succeeded; the image is written without
    // interlace or a local colour map.
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(w), w) == GIF_OK;
    GifFreeMapObject(map);
    // EGifCloseFile flushes the output and frees gif, and its failure also discards the result.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? out : QByteArray();
}

bool SaveAsImg(TReport &Report, QString &FileName, const TSaveAsImgOptions &Options)
{
    // Without OverwritePrompt the answer starts as mrYesToAll; otherwise it starts at -1, meaning
    // no answer yet.
    int answer = Options.OverwritePrompt ? -1 : mrYesToAll;
    const TPrintExportFmt kind = Options.Kind;
    if (FileName.isEmpty() && kind != pefClipboardImage)
        return false;
    TWaitCursor wait;
    bool result = true;
    if (Options.CloseForm)
        Options.CloseForm();
    TImageFormat format = Options.ImageFormat;
    // The clipboard always gets a bitmap and the RTF always gets JPEG pages, whatever ImageFormat
    // says.
    if (kind == pefClipboardImage)
        format = ifBMP;
    else if (kind == pefRTFImage)
        format = ifJPG;
    // Prepare runs before PageCount is read. With 0 pages the loop is skipped and the result stays
    // true.
    Report.Prepare();
    const int count = Report.PageCount();
    QString first;
    QString rtf;
    const QString crlf = QStringLiteral("\r\n");
    try {
        for (int i = 1; i <= count; ++i) {
            const TPageDisplayList &page = Report.Page(i - 1);
            QString name;
            // RTF output goes into the one file named FileName; other kinds get a name for each
            // page, from the event when one is set.
            if (kind == pefRTFImage)
                name = FileName;
            else if (Options.OnGetImageFileName)
                Options.OnGetImageFileName(i, FileName, name);
            else
                name = GetImageFileName(i, FileName, count);

            auto ask = [&]() {
                // UniqueFileNameMultiMsg may change name or refuse. A refusal sets the result to
                // false, and the caller then leaves the page loop.
                if (!UniqueFileNameMultiMsg(answer, name, QStringLiteral("_"))) {
                    result = false;
                    return false;
                }
                return true;
            };

            if (format == ifWMF || format == ifEMF) {
                name = MustEndsWith(format == ifWMF ? QStringLiteral(".wmf") : QStringLiteral(".emf"), name);
                if (!ask())
                    break;
                SaveBytes(name, Metafile(format == ifWMF ? PageToWmf(page) : PageToEmf(page)));
            } else {
                // A PixelFormat of 16 or less renders 16-bit pages; anything else renders 24-bit
                // pages.
                QImage bmp = RenderPage(page, Options.PixelFormat <= 16 ? QImage::Format_RGB16
                                                                        : QImage::Format_RGB888);
                if (Options.CropImages) {
                    QImage cropped;
                    ImageCrop(bmp, cropped, 0xFFFFFF);
                    bmp = cropped;
                }
                // Only the first page reaches the clipboard. Because the break comes before first
                // is set, FileName stays unchanged.
                if (kind == pefClipboardImage) {
                    QGuiApplication::clipboard()->setImage(bmp);
                    result = false;
                    break;
                }
                if (kind == pefRTFImage) {
                    const QByteArray jpeg = EncodeJpeg(bmp, 90);
                    // The document head, with zero margins, is written once, before the first
                    // page. Pages are separated by page breaks, with none after the last.
                    if (i == 1) {
                        rtf = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720") + crlf
                              + QStringLiteral("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}") + crlf
                              + QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}") + crlf
                              + QStringLiteral("\\f0\\fs20") + crlf
                              + RTFPageCode(Options.PageWidthMM, Options.PageHeightMM, 0, 0, 0, 0, Options.Landscape)
                              + crlf;
                    }
                    rtf += JPGToRTF(jpeg, bmp.size(), 0, 0, true, 99, 0, 0) + crlf;
                    if (i < count)
                        rtf += QStringLiteral("\\page") + crlf + QStringLiteral("\\par") + crlf;
                    name = MustEndsWith(QStringLiteral(".rtf"), FileName);
                    // The document is closed and written only after the last page, so an exception
                    // on an earlier page writes no file.
                    if (i == count) {
                        rtf += QStringLiteral("\\pard") + crlf + QStringLiteral("}");
                        StrToFile(name, rtf);
                    }
                } else {
                    QByteArray bytes;
                    switch (format) {
                    case ifPNG:
                        name = MustEndsWith(QStringLiteral(".png"), name);
                        break;
                    case ifGIF:
                        name = MustEndsWith(QStringLiteral(".gif"), name);
                        break;
                    case ifJPG:
                        // A name ending in .jpeg is kept as it is; other names get .jpg appended.
                        if (!EndsWith(name, QStringLiteral(".jpg")) && !EndsWith(name, QStringLiteral(".jpeg")))
                            name += QStringLiteral(".jpg");
                        break;
                    default:
                        name = MustEndsWith(GetImageExt(ifBMP), name);
                        break;
                    }
                    if (!ask())
                        break;
                    if (format == ifPNG)
                        bytes = ImageBytes(bmp, "PNG");
                    else if (format == ifGIF)
                        bytes = EncodeGif(bmp);
                    else if (format == ifJPG)
                        bytes = EncodeJpeg(bmp, 90);
                    else
                        bytes = ImageBytes(bmp, "BMP");
                    // An empty encoding counts as a write error, and the exception ends the loop
                    // at the catch below.
                    if (bytes.isEmpty())
                        throw EFCreateError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden.").arg(name));
                    SaveBytes(name, bytes);
                }
            }
            // FileName becomes the first page's final name, after any changes to its extension and
            // for uniqueness.
            if (i == 1)
                first = name;
        }
    } catch (const Exception &e) {
        // Any Exception stops the remaining pages, is shown in a dialog and makes the result
        // false; pages already saved stay.
        MessageDlg(e.Message(), mtError, mbOKOnly);
        result = false;
    }
    // FileName is left alone when no first page was saved, as with the clipboard, zero pages or a
    // refusal on page one.
    if (!first.isEmpty())
        FileName = first;
    return result;
}
