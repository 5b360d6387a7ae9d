/*
 * Keeps a job's print settings in one variant map and carries them to and from a QPrinter. The
 * setters go through setValue, where an invalid variant removes the key; several getters clamp or
 * fall back, because the map constructor and dictionary() can put any value under a standard key.
 * The paper size is stored as it lies, already turned for landscape, so applyToPrinter and
 * takeFromPrinter transpose it on the way to and from QPageSize.
 */
#include "Platform/Kit/PrintInfo.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace kit {

namespace {

// Returns the size in points and hands the matching name back through the parameter. Only the US
// measurement system gets Letter (612 x 792); all others, the UK's imperial one included, get A4
// (595 x 842).
QSizeF defaultPaperSize(QString& name) {
    const bool usLetter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const QPageSize size(usLetter ? QPageSize::Letter : QPageSize::A4);
    name = usLetter ? QStringLiteral("na-letter") : QStringLiteral("iso-a4");
    return size.size(QPageSize::Point);
}

} // namespace

PrintInfo::PrintInfo() {
    QString paperName;
    const QSizeF paper = defaultPaperSize(paperName);
    // Enums go in as plain ints, which the getters read back with toInt(). A LastPage of 0 sets no
    // upper limit.
    m_dictionary = {
        {PrintInfoKey::PaperName, paperName},
        {PrintInfoKey::PaperSize, paper},
        {PrintInfoKey::LeftMargin, 72.0},
        {PrintInfoKey::RightMargin, 72.0},
        {PrintInfoKey::TopMargin, 90.0},
        {PrintInfoKey::BottomMargin, 90.0},
        {PrintInfoKey::Orientation, int(PaperOrientation::Portrait)},
        {PrintInfoKey::ScalingFactor, 1.0},
        {PrintInfoKey::HorizontalPagination, int(PrintingPagination::Clip)},
        {PrintInfoKey::VerticalPagination, int(PrintingPagination::Automatic)},
        {PrintInfoKey::HorizontallyCentered, true},
        {PrintInfoKey::VerticallyCentered, true},
        {PrintInfoKey::JobDisposition, PrintSpoolJob},
        {PrintInfoKey::Copies, 1},
        {PrintInfoKey::AllPages, true},
        {PrintInfoKey::FirstPage, 1},
        {PrintInfoKey::LastPage, 0},
    };
}

// Delegating first means that keys absent from the dictionary keep their defaults. Entries are
// inserted directly, not through setValue, so an invalid variant replaces a default instead of
// removing the key.
PrintInfo::PrintInfo(const QVariantMap& dictionary)
    : PrintInfo() {
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        m_dictionary.insert(it.key(), it.value());
}

// Built on the first call. The caller gets a reference, so a change made here shows up in every
// print info copied from it afterwards, but not in earlier copies.
PrintInfo& PrintInfo::sharedPrintInfo() {
    static PrintInfo shared;
    return shared;
}

void PrintInfo::setValue(const QString& key, const QVariant& value) {
    if (value.isValid())
        m_dictionary.insert(key, value);
    else
        m_dictionary.remove(key);
}

QString PrintInfo::paperName() const {
    return m_dictionary.value(PrintInfoKey::PaperName).toString();
}

void PrintInfo::setPaperName(const QString& name) {
    setValue(PrintInfoKey::PaperName, name);
}

QSizeF PrintInfo::paperSize() const {
    return m_dictionary.value(PrintInfoKey::PaperSize).toSizeF();
}

void PrintInfo::setPaperSize(const QSizeF& size) {
    setValue(PrintInfoKey::PaperSize, size);
}

QMarginsF PrintInfo::margins() const {
    return {leftMargin(), topMargin(), rightMargin(), bottomMargin()};
}

void PrintInfo::setMargins(const QMarginsF& margins) {
    setLeftMargin(margins.left());
    setTopMargin(margins.top());
    setRightMargin(margins.right());
    setBottomMargin(margins.bottom());
}

// Margins wider than the paper give 0, not a negative side. Default A4 gives 595 - 144 = 451 by
// 842 - 180 = 662.
QSizeF PrintInfo::imageablePageSize() const {
    const QSizeF paper = paperSize();
    return {qMax(0.0, paper.width() - leftMargin() - rightMargin()),
            qMax(0.0, paper.height() - topMargin() - bottomMargin())};
}

// Any stored value other than 1, or none, reads as portrait.
PaperOrientation PrintInfo::orientation() const {
    return m_dictionary.value(PrintInfoKey::Orientation).toInt() == 1 ? PaperOrientation::Landscape
                                                                      : PaperOrientation::Portrait;
}

// The early return matters: without it, setting the same orientation twice would turn the paper
// back. A4 goes from 595 x 842 to 842 x 595. Writing the Orientation key through setValue leaves
// the paper as it was.
void PrintInfo::setOrientation(PaperOrientation orientation) {
    if (orientation == this->orientation())
        return;
    setValue(PrintInfoKey::Orientation, int(orientation));
    setPaperSize(paperSize().transposed());
}

// Missing, zero and negative factors read as 1, since pagination divides by the result.
double PrintInfo::scalingFactor() const {
    const double factor = m_dictionary.value(PrintInfoKey::ScalingFactor).toDouble();
    return factor > 0 ? factor : 1.0;
}

void PrintInfo::setScalingFactor(double factor) {
    setValue(PrintInfoKey::ScalingFactor, factor);
}

// The clamp keeps a stray stored number within the enum: 7 reads as Clip, and a missing entry as
// Automatic.
PrintingPagination PrintInfo::horizontalPagination() const {
    return PrintingPagination(qBound(0, m_dictionary.value(PrintInfoKey::HorizontalPagination).toInt(), 2));
}

void PrintInfo::setHorizontalPagination(PrintingPagination pagination) {
    setValue(PrintInfoKey::HorizontalPagination, int(pagination));
}

PrintingPagination PrintInfo::verticalPagination() const {
    return PrintingPagination(qBound(0, m_dictionary.value(PrintInfoKey::VerticalPagination).toInt(), 2));
}

void PrintInfo::setVerticalPagination(PrintingPagination pagination) {
    setValue(PrintInfoKey::VerticalPagination, int(pagination));
}

bool PrintInfo::isHorizontallyCentered() const {
    return m_dictionary.value(PrintInfoKey::HorizontallyCentered).toBool();
}

void PrintInfo::setHorizontallyCentered(bool centered) {
    setValue(PrintInfoKey::HorizontallyCentered, centered);
}

bool PrintInfo::isVerticallyCentered() const {
    return m_dictionary.value(PrintInfoKey::VerticallyCentered).toBool();
}

void PrintInfo::setVerticallyCentered(bool centered) {
    setValue(PrintInfoKey::VerticallyCentered, centered);
}

QString PrintInfo::jobDisposition() const {
    return m_dictionary.value(PrintInfoKey::JobDisposition, PrintSpoolJob).toString();
}

void PrintInfo::setJobDisposition(const QString& disposition) {
    setValue(PrintInfoKey::JobDisposition, disposition);
}

QUrl PrintInfo::jobSavingURL() const {
    return m_dictionary.value(PrintInfoKey::JobSavingURL).toUrl();
}

// An empty URL becomes an invalid variant, so setValue drops the key instead of storing an empty
// entry.
void PrintInfo::setJobSavingURL(const QUrl& url) {
    setValue(PrintInfoKey::JobSavingURL, url.isEmpty() ? QVariant() : QVariant(url));
}

// Both entries are needed: applyToPrinter switches to PDF only for the save disposition together
// with a local file URL.
void PrintInfo::setPDFOutput(const QString& path) {
    setJobDisposition(PrintSaveJob);
    setJobSavingURL(QUrl::fromLocalFile(path));
}

bool PrintInfo::allPages() const {
    return m_dictionary.value(PrintInfoKey::AllPages, true).toBool();
}

int PrintInfo::firstPage() const {
    return m_dictionary.value(PrintInfoKey::FirstPage, 1).toInt();
}

int PrintInfo::lastPage() const {
    return m_dictionary.value(PrintInfoKey::LastPage, 0).toInt();
}

// A first page of 0 or less resets all three entries together. Otherwise last is raised to at
// least first, so (3, 1) becomes pages 3 to 3.
void PrintInfo::setPageRange(int first, int last) {
    setValue(PrintInfoKey::AllPages, first <= 0);
    setValue(PrintInfoKey::FirstPage, first <= 0 ? 1 : first);
    setValue(PrintInfoKey::LastPage, first <= 0 ? 0 : qMax(first, last));
}

void PrintInfo::applyToPrinter(QPrinter& printer) const {
    const QSizeF paper = paperSize();
    const bool landscape = orientation() == PaperOrientation::Landscape;
    // QPageSize wants the portrait size; the layout turns it.
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    // The layout gets zero margins because PrintOperation adds the print info's margins when it
    // places each page; setting them here as well would count them twice.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, paperName()),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Point));
    printer.setCopyCount(qMax(1, m_dictionary.value(PrintInfoKey::Copies, 1).toInt()));
    if (allPages())
        printer.setPrintRange(QPrinter::AllPages);
    else {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(firstPage(), qMax(firstPage(), lastPage()));
    }
    if (jobDisposition() == PrintSaveJob && jobSavingURL().isLocalFile()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(jobSavingURL().toLocalFile());
    }
}

void PrintInfo::takeFromPrinter(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    // QPageSize reports the upright size whatever the layout's orientation. Orientation is written
    // directly below, since setOrientation would also transpose the old paper size.
    const QSizeF portrait = layout.pageSize().size(QPageSize::Point);
    setValue(PrintInfoKey::Orientation, int(landscape ? PaperOrientation::Landscape : PaperOrientation::Portrait));
    setPaperSize(landscape ? portrait.transposed() : portrait);
    setPaperName(layout.pageSize().key());
    setValue(PrintInfoKey::Copies, printer.copyCount());
    // A fromPage of 0 means that no range was set, so it counts as all pages.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        setPageRange(printer.fromPage(), printer.toPage());
    else
        setPageRange(0, 0);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        setPDFOutput(printer.outputFileName());
    else
        setJobDisposition(PrintSpoolJob);
    // An empty printer name leaves the one stored earlier in place.
    if (!printer.printerName().isEmpty())
        setValue(PrintInfoKey::PrinterName, printer.printerName());
}

} // namespace kit
