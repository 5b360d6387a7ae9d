#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QSizeF>

namespace {

std::shared_ptr<VFXMLDocument> parse(const QByteArray& xml) {
    return VFXMLDocument::initWithData(xml, nullptr, VFXMLWhitespaceHandling::Preserve);
}

QByteArray coded(const QVariant& value) {
    return kit::PropertyList::write(value, kit::PropertyList::Format::Binary).toBase64();
}

TEST(PrintInfoTLExtensions, SharedPrintInfoIsSetUpOnce) {
    setupSharedPrintInfo();
    kit::PrintInfo& shared = kit::PrintInfo::sharedPrintInfo();
    EXPECT_FALSE(shared.isHorizontallyCentered());
    EXPECT_FALSE(shared.isVerticallyCentered());
    EXPECT_EQ(shared.horizontalPagination(), kit::PrintingPagination::Automatic);
    EXPECT_EQ(shared.verticalPagination(), kit::PrintingPagination::Automatic);
    EXPECT_EQ(shared.margins(), QMarginsF(36, 36, 36, 36));
    shared.setLeftMargin(10);
    setupSharedPrintInfo(); // once only: a later change stands
    EXPECT_EQ(shared.leftMargin(), 10.0);
    shared.setLeftMargin(36);
}

TEST(PrintInfoTLExtensions, KeysAreReadByTypeAndTheRestSkipped) {
    const QByteArray xml = "<print-info>"
                           "<print-info-key name='i' type='int'>7</print-info-key>"
                           "<print-info-key name='f' type='float'>1.5</print-info-key>"
                           "<print-info-key name='c' type='char'>1</print-info-key>"
                           "<print-info-key name='TLScaleDocumentToFitPageWidth' type='boolean'>YES</print-info-key>"
                           "<print-info-key name='NSPaperSize' type='size'>{612, 792}</print-info-key>"
                           "<print-info-key name='s' type='string'>text</print-info-key>"
                           "<print-info-key name='coded' type='coded'>" +
                           coded(QStringLiteral("decoded")) +
                           "</print-info-key>"
                           "<print-info-key name='graph' type='coded'>" +
                           coded(QVariantMap{{QStringLiteral("class"), QStringLiteral("Anything")}}) +
                           "</print-info-key>"
                           "<print-info-key name='empty' type='coded'></print-info-key>"
                           "<print-info-key name='odd' type='pointer'>1</print-info-key>"
                           "<other name='x' type='int'>1</other>"
                           "</print-info>";
    auto document = parse(xml);
    ASSERT_TRUE(document);
    const kit::PrintInfo info = tl3_printInfoFromXMLElement(document->rootElement().get());
    EXPECT_EQ(info.value(QStringLiteral("i")), QVariant(7));
    EXPECT_EQ(info.value(QStringLiteral("f")).toDouble(), 1.5);
    EXPECT_EQ(info.value(QStringLiteral("c")), QVariant(1));
    EXPECT_TRUE(scaleDocumentToFitPageWidth(info));
    EXPECT_EQ(info.value(QStringLiteral("NSPaperSize")).toSizeF(), QSizeF(612, 792));
    EXPECT_EQ(info.value(QStringLiteral("s")).toString(), QStringLiteral("text"));
    EXPECT_EQ(info.value(QStringLiteral("coded")).toString(), QStringLiteral("decoded"));
    for (const char* skipped : {"graph", "empty", "odd", "x"})
        EXPECT_FALSE(info.dictionary().contains(QString::fromLatin1(skipped))) << skipped;
}

TEST(PrintInfoTLExtensions, NoElementGivesTheSharedDefaults) {
    const kit::PrintInfo info = tl3_printInfoFromXMLElement(nullptr);
    EXPECT_EQ(info, kit::PrintInfo(kit::PrintInfo::sharedPrintInfo().dictionary()));
    EXPECT_FALSE(scaleDocumentToFitPageWidth(info));
}

} // namespace
