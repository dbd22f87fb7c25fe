// Printers, paper and page pictures of the printed report.
#pragma once

#include "ExportAssi.h"
#include "foundation/TavUtilImage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TReport;

// Paper sizes of the page set-up; stored by name.
enum TTavPaperSize { pgsA0, pgsA1, pgsA2, pgsA3, pgsA4, pgsA5, pgsA6, pgsCustom };
// Lines around the page header or footer; stored by name.
enum THeadFootBorder { hfbNone, hfbTop, hfbBottom, hfbTopBottom, hfbAll };

// Portrait size in millimetres; 0 x 0 for pgsCustom.
void PaperSizeToMM(TTavPaperSize PaperSize, int &Width, int &Height);
// A6 and custom sizes have no paper name of their own at the printer.
bool IsCustomFmt(TTavPaperSize PaperSize);
QString PaperSizeToStr(TTavPaperSize PaperSize);
TTavPaperSize StrToPaperSize(const QString &Name, TTavPaperSize Default);

// ---------------------------------------------------------------- printers

// A paper bin: its name at the printer, its code (1-based position among the
// printer's bins) and the keyword the print system knows it by.
struct TPrinterBin {
    QString Name;
    int Code = 0;
    QString Option; // "InputSlot" (PPD) or "media-source" (IPP)
    QString Keyword;
};

// One print job: a PDF file of the pages and how to print it.
struct TPrintJob {
    QString Printer;
    QString FileName;
    QString Title;
    int Copies = 1;
    // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; empty: the printer's own.
    QString Sides;
    QString BinOption; // empty: the automatic bin
    QString BinKeyword;
    QString Media;     // "A4", "Custom.105x148mm"
};

// The print system: queues, their bins, and submitting a job. The program
// uses CUPS; tests put in their own.
class TPrinterSystem {
public:
    virtual ~TPrinterSystem() = default;
    virtual QStringList Printers() = 0;
    // Bins and duplex of a printer; DefaultBin is the code of the default
    // bin (-1: none known). Any error leaves what was gathered so far.
    virtual void PrinterBins(const QString &Printer, std::vector<TPrinterBin> &Bins, bool &DuplexSupported,
                             int &DefaultBin) = 0;
    // True when the job was handed to the printer; Error tells why not.
    virtual bool Submit(const TPrintJob &Job, QString &Error) = 0;
};

// The print system in use; Set replaces it and returns the previous one.
TPrinterSystem &PrinterSystem();
std::unique_ptr<TPrinterSystem> SetPrinterSystem(std::unique_ptr<TPrinterSystem> System);
// The CUPS print system.
std::unique_ptr<TPrinterSystem> CreateCupsPrinterSystem();

// Bins and duplex from a PPD file: the InputSlot choices in the file's order
// (names trimmed, empty ones left out, at most 50) and the default slot.
void ReadPpdBins(const QString &PpdFile, std::vector<TPrinterBin> &Bins, bool &DuplexSupported, int &DefaultBin);

// Printer names in the system's order; empty on any error.
QStringList GetPrinterNames();
// Empty for a bad index.
QString GetPrinterName(int Index);
// The printer the program prints on: the system's first until one is selected.
QString GetActualPrinterName();
int GetPrinterIndex();
// Selects the printer of that index; a bad index changes nothing.
void SetPrinter(int Index);
// The bins of a printer (none without printers).
void GetPrinterBins(const QString &Printer, std::vector<TPrinterBin> &Bins, bool &DuplexSupported, int &DefaultBin);

// ---------------------------------------------------------------- page pictures

using TGetImageFileNameEvent = std::function<void(int PageNr, const QString &FileName, QString &PageFileName)>;

// FileName without its extension; with two pages or more, a blank and the
// page number with as many digits as the page count has.
QString GetImageFileName(int PageNr, const QString &FileName, int PageCount);

// JPEG of a picture through libjpeg; empty on failure.
QByteArray EncodeJpeg(const QImage &Image, int Quality = 90);
// GIF of a picture through giflib (colours reduced to 256); empty on failure.
QByteArray EncodeGif(const QImage &Image);

struct TSaveAsImgOptions {
    TPrintExportFmt Kind = pefImage;
    // The portrait paper size and orientation, for the RTF page.
    int PageWidthMM = 210;
    int PageHeightMM = 297;
    bool Landscape = false;
    TImageFormat ImageFormat = ifBMP;
    bool CropImages = false;
    bool OverwritePrompt = true;
    int PixelFormat = 24; // bits a pixel of the page bitmaps
    TGetImageFileNameEvent OnGetImageFileName;
    std::function<void()> CloseForm;
};

// Saves the report's pages (prepared here when they are not yet) as page
// pictures, as RTF of page pictures or the first page on the clipboard.
// FileName becomes the first page's file. False without a name (but for the
// clipboard), after an "abort" or a write error, and always for the clipboard.
bool SaveAsImg(TReport &Report, QString &FileName, const TSaveAsImgOptions &Options);
