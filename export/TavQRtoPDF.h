// Plays the pages of a prepared report into a PDF document, one report page
// per PDF page, each as large as the report page.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TPDFDocument;
class TReport;

// Sets up the new document (information, security, first page) and begins it.
using TNeedPDFInfoEvent = std::function<void(QObject *Sender, TPDFDocument &PDF)>;

class TTavQRtoPDF : public QObject {
    Q_OBJECT
public:
    explicit TTavQRtoPDF(QObject *Parent = nullptr);
    ~TTavQRtoPDF() override;

    QString FileName;
    // Without a handler the document is begun with its own settings.
    TNeedPDFInfoEvent OnNeedPDFInfo;

    // Prepares the report when needed and writes its pages into FileName.
    // False when the handler did not begin the document (it told the user
    // why); errors of the document raise, and then no file is left.
    bool Convert(TReport &Report);
};
