#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>

class QPrinter;

namespace kit {

// Keys of the print info's dictionary. The standard entries live in the same dictionary as the application's own
// options, so a copy of the dictionary carries everything and stored print-info elements name these keys.
namespace PrintInfoKey {
inline const QString PaperName = QStringLiteral("NSPaperName");
inline const QString PaperSize = QStringLiteral("NSPaperSize"); // QSizeF, points
inline const QString LeftMargin = QStringLiteral("NSLeftMargin");
inline const QString RightMargin = QStringLiteral("NSRightMargin");
inline const QString TopMargin = QStringLiteral("NSTopMargin");
inline const QString BottomMargin = QStringLiteral("NSBottomMargin");
inline const QString Orientation = QStringLiteral("NSOrientation");
inline const QString ScalingFactor = QStringLiteral("NSScalingFactor");
inline const QString HorizontalPagination = QStringLiteral("NSHorizontalPagination");
inline const QString VerticalPagination = QStringLiteral("NSVerticalPagination");
inline const QString HorizontallyCentered = QStringLiteral("NSHorizontallyCentered");
inline const QString VerticallyCentered = QStringLiteral("NSVerticallyCentered");
inline const QString JobDisposition = QStringLiteral("NSJobDisposition");
inline const QString JobSavingURL = QStringLiteral("NSJobSavingURL");
inline const QString Copies = QStringLiteral("NSCopies");
inline const QString AllPages = QStringLiteral("NSAllPages");
inline const QString FirstPage = QStringLiteral("NSFirstPage");
inline const QString LastPage = QStringLiteral("NSLastPage");
inline const QString PrinterName = QStringLiteral("NSPrinterName");
} // namespace PrintInfoKey

enum class PaperOrientation { Portrait = 0, Landscape = 1 };
enum class PrintingPagination { Automatic = 0, Fit = 1, Clip = 2 };

// Job dispositions: "NSPrintSpoolJob" prints, "NSPrintSaveJob" writes a PDF to the job saving URL.
inline const QString PrintSpoolJob = QStringLiteral("NSPrintSpoolJob");
inline const QString PrintSaveJob = QStringLiteral("NSPrintSaveJob");

// How a job prints: paper, margins, orientation, scaling, pagination, centring, page range, disposition, and any
// further values under keys of their own (M3). A value type: copies are independent. Numbers are stored with their
// types (int, double, bool, QSizeF), because stored print-info elements record each entry's type.
class PrintInfo {
public:
    // The platform's defaults: the locale's paper, margins 72 left and right and 90 top and bottom, portrait, scale
    // 1, automatic vertical and clipped horizontal pagination, centred both ways, all pages, spooled.
    PrintInfo();
    // The defaults, then every entry of the dictionary.
    explicit PrintInfo(const QVariantMap& dictionary);

    // The process-wide print info documents start from (a copy of it each). Main thread only.
    static PrintInfo& sharedPrintInfo();

    const QVariantMap& dictionary() const { return m_dictionary; }
    QVariantMap& dictionary() { return m_dictionary; }
    QVariant value(const QString& key) const { return m_dictionary.value(key); }
    void setValue(const QString& key, const QVariant& value);

    QString paperName() const;
    void setPaperName(const QString& name);
    // Points, portrait or landscape as the orientation says.
    QSizeF paperSize() const;
    void setPaperSize(const QSizeF& size);
    QMarginsF margins() const;
    void setMargins(const QMarginsF& margins);
    double leftMargin() const { return m_dictionary.value(PrintInfoKey::LeftMargin).toDouble(); }
    double rightMargin() const { return m_dictionary.value(PrintInfoKey::RightMargin).toDouble(); }
    double topMargin() const { return m_dictionary.value(PrintInfoKey::TopMargin).toDouble(); }
    double bottomMargin() const { return m_dictionary.value(PrintInfoKey::BottomMargin).toDouble(); }
    void setLeftMargin(double value) { setValue(PrintInfoKey::LeftMargin, value); }
    void setRightMargin(double value) { setValue(PrintInfoKey::RightMargin, value); }
    void setTopMargin(double value) { setValue(PrintInfoKey::TopMargin, value); }
    void setBottomMargin(double value) { setValue(PrintInfoKey::BottomMargin, value); }
    // The paper less the margins.
    QSizeF imageablePageSize() const;

    PaperOrientation orientation() const;
    // Swaps the paper's sides when the orientation changes.
    void setOrientation(PaperOrientation orientation);
    double scalingFactor() const;
    void setScalingFactor(double factor);
    PrintingPagination horizontalPagination() const;
    void setHorizontalPagination(PrintingPagination pagination);
    PrintingPagination verticalPagination() const;
    void setVerticalPagination(PrintingPagination pagination);
    bool isHorizontallyCentered() const;
    void setHorizontallyCentered(bool centered);
    bool isVerticallyCentered() const;
    void setVerticallyCentered(bool centered);

    QString jobDisposition() const;
    void setJobDisposition(const QString& disposition);
    QUrl jobSavingURL() const;
    void setJobSavingURL(const QUrl& url);
    // Writes a PDF to the file instead of printing.
    void setPDFOutput(const QString& path);

    bool allPages() const;
    int firstPage() const;
    int lastPage() const;
    // All pages again when first is 0.
    void setPageRange(int first, int last);

    // Paper, orientation, page range and output to the printer (which prints the full page; margins are ours).
    void applyToPrinter(QPrinter& printer) const;
    // What the print or page layout panel chose.
    void takeFromPrinter(const QPrinter& printer);

    bool operator==(const PrintInfo& other) const { return m_dictionary == other.m_dictionary; }

private:
    QVariantMap m_dictionary;
};

} // namespace kit
