#pragma once

#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Frameworks/TLDataTypes/TLVariableAttachment.h"
#include "Frameworks/TLModel/TLVariableDomain.h"
#include "Frameworks/TLViewTypes/TLPageAdornment.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Text/AttributedString.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QFile>
#include <QProcess>

// Documents printed to PDF through the print command, with the panel answered by the test responder; pages read
// back with pdftotext.
class PrintingTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        setupSharedPrintInfo();
    }

    static QStringList rowTopics(int count, const QString& prefix = QStringLiteral("Row")) {
        QStringList topics;
        for (int i = 1; i <= count; ++i)
            topics << QStringLiteral("%1 %2").arg(prefix).arg(i);
        return topics;
    }

    // A header text: the words with the variable after them.
    static TLTextStoragePtr textWithVariable(const QString& words, const QString& identifier,
                                             std::shared_ptr<VSStyle> style) {
        auto text = std::make_shared<TLTextStorage>(words, style);
        text->replaceCharacters(kit::TextRange(int(words.size()), 0),
                                kit::AttributedString::fromAttachment(TLMakeVariableAttachment(identifier, identifier)));
        return text;
    }

    // The print command with the panel answered (OK, or cancelled); the PDF goes to the file.
    void print(TLDocument& document, const QString& pdf, std::function<void(kit::PrintInfo&)> edit = {},
               bool cancel = false, int fromPage = 0, int toPage = 0) {
        kit::TestAnswer answer = cancel ? kit::TestAnswer::cancel() : kit::TestAnswer::ok();
        answer.fromPage = fromPage;
        answer.toPage = toPage;
        answer.editPrintInfo = [pdf, edit](kit::PrintInfo& info) {
            info.setPDFOutput(pdf);
            if (edit)
                edit(info);
        };
        responder.answer(answer);
        EXPECT_TRUE(document.tryToPerform(QStringLiteral("printDocument:"), nullptr));
    }

    // The text of each page.
    static QStringList pagesOf(const QString& pdf) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        process.waitForFinished(30000);
        QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    std::unique_ptr<kit::TemporaryDirectory> folder = kit::TemporaryDirectory::make();
};
