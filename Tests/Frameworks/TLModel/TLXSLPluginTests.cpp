// Export transform plug-ins: the stylesheet runs over the book's contents.xml, confined to its own folder.
#include "BookFixture.h"

#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Platform/Foundation/TemporaryDirectory.h"

#include <QDir>
#include <QFile>

namespace {

// Serves both to look up the plug-in and as the file type of the export, so it has to be the
// identifier the copied plug-in declares.
const QString kIdentifier = QStringLiteral("com.example.tandrel.htmllist");

// Makes the parent folders first, since opening a file does not. Gives false when the file cannot
// be opened or fewer bytes than asked are written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Exports a small book through a copy of the plug-in in a temporary folder, so a test can replace
// the stylesheet or add files and leave the fixture's own folder as it was.
class XSLExport : public BookFixture {
protected:
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        // A fatal failure in SetUp() skips the test body, but TearDown() still runs.
        ASSERT_TRUE(folder);
        plugin = folder->filePath(QStringLiteral("Plug-Ins/HTMLList.tlxsl"));
        const QString fixture = QStringLiteral(TLBOOK_FIXTURE_DIR "/HTMLList.tlxsl");
        for (const QString& name : {QStringLiteral("Info.json"), QStringLiteral("Resources/Transform.xsl")}) {
            QFile source(fixture + QLatin1Char('/') + name);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            ASSERT_TRUE(writeFile(plugin + QLatin1Char('/') + name, source.readAll()));
        }
        // The folder has to be filled and set before the reload, which looks for plug-ins there.
        TLXSLPlugin::setPluginsFolder(folder->filePath(QStringLiteral("Plug-Ins")));
        TLXSLPlugin::reloadPlugins();
        TLItem* parent = add(outline().rootItem(), QStringLiteral("Parent"));
        add(parent, QStringLiteral("Child"));
        // The ampersand shows later whether text is still escaped in the HTML.
        add(outline().rootItem(), QStringLiteral("A & B"));
    }
    void TearDown() override {
        // The plug-in folder is static and outlasts the fixture, so without this later tests would
        // look in a temporary folder that is gone.
        TLXSLPlugin::setPluginsFolder(QString());
        TLXSLPlugin::reloadPlugins();
    }

    // Replaces the plug-in's stylesheet.
    void setStylesheet(const QByteArray& stylesheet) {
        // No reload follows, so the tests count on the export reading the stylesheet from disk
        // when it runs. A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(writeFile(plugin + QStringLiteral("/Resources/Transform.xsl"), stylesheet));
    }

    // Asks for a save configuration with the plug-in's identifier as file type, then has the book
    // write itself with it. The callers expect null and a filled error when the export fails.
    std::shared_ptr<kit::FileWrapper> exportThroughPlugIn(kit::Error* error) {
        auto configuration = TLSaveConfiguration::initWithFileType(kIdentifier, error);
        if (!configuration)
            return nullptr;
        EXPECT_TRUE(configuration->xslPlugin());
        return book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSaveTo, QStringLiteral("Export"),
                                                 nullptr, {}, {}, error);
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
    QString plugin;
};

TEST_F(XSLExport, ThePlugInsStylesheetMakesTheExportedFile) {
    auto found = TLXSLPlugin::pluginWithIdentifier(kIdentifier);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->displayName(), QStringLiteral("HTML List"));
    kit::Error error;
    const auto wrapper = exportThroughPlugIn(&error);
    ASSERT_TRUE(wrapper) << error.localizedFailureReason().toStdString();
    ASSERT_TRUE(wrapper->isRegularFile());
    const QByteArray html = QByteArray(wrapper->regularFileContents()).replace('\n', "");
    EXPECT_TRUE(html.contains("<li>Parent<ul><li>Child</li></ul></li>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<li>A &amp; B</li>")) << html.toStdString();
}

// Each stylesheet tries what a confined one may not; the export fails with the reason and gives no file.
TEST_F(XSLExport, AStylesheetThatReachesOutsideItsFolderIsRefused) {
    const QString written = folder->filePath(QStringLiteral("written.txt"));
    const QByteArray head = "<?xml version=\"1.0\"?>\n";
    // Without extension-element-prefixes the processor would copy exsl:document to the output as a
    // plain element instead of running it.
    const QByteArray open = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                            "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">";
    const QByteArray close = "</xsl:stylesheet>";
    auto template_ = [&](const QByteArray& body) {
        return head + open + "<xsl:template match=\"/\">" + body + "</xsl:template>" + close;
    };
    const QByteArray target = written.toUtf8();
    struct Case {
        const char* name;
        QByteArray stylesheet;
        const char* reason; // part of the failure reason
    };
    // The import and the entity belong to the stylesheet itself, so they come up while it is
    // loaded, before any template runs. The document() and write cases come up during the
    // transform.
    const Case cases[] = {
        {"document() of a system file", template_("<xsl:copy-of select=\"document('/etc/passwd')\"/>"), "/etc/passwd"},
        {"document() over the network", template_("<xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/>"),
         "network"},
        {"exsl:document", template_("<exsl:document href=\"" + target + "\">x</exsl:document>"), ""},
        {"xsl:document", template_("<xsl:document href=\"" + target + "\">x</xsl:document>"), "tried to write"},
        {"an import from outside", head + open + "<xsl:import href=\"/etc/passwd\"/>" + close, "/etc/passwd"},
        {"an outside entity",
         head + "<!DOCTYPE xsl:stylesheet [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>" + open +
             "<xsl:template match=\"/\"><x>&secret;</x></xsl:template>" + close,
         "/etc/passwd"},
        {"not well-formed", head + open + "<xsl:template match=\"/\">", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStylesheet(c.stylesheet);
        kit::Error error;
        const auto wrapper = exportThroughPlugIn(&error);
        if (wrapper) {
            // libxslt may drop what it cannot do; then nothing outside may have been read.
            ADD_FAILURE() << "exported: " << wrapper->regularFileContents().toStdString();
        }
        EXPECT_TRUE(error.is(TLModelErrorDomain, TLModelErrorWriteFailed));
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(c.reason)))
            << error.localizedFailureReason().toStdString();
        // Checked even after a refused export, because a write could happen before the failure.
        // The file is not removed between cases, so one that is written fails the later cases too.
        EXPECT_FALSE(QFileInfo::exists(written));
    }
}

TEST_F(XSLExport, AStylesheetMayReadFilesOfItsOwnFolder) {
    // Lies next to the stylesheet, because a relative document() address is resolved against the
    // stylesheet's own.
    ASSERT_TRUE(writeFile(plugin + QStringLiteral("/Resources/words.xml"), "<words><w>kept</w></words>"));
    // Text output has no XML declaration, so the file can be compared byte for byte with the word.
    setStylesheet("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:output method=\"text\"/>"
                  "<xsl:template match=\"/\"><xsl:value-of select=\"document('words.xml')/words/w\"/></xsl:template>"
                  "</xsl:stylesheet>");
    kit::Error error;
    const auto wrapper = exportThroughPlugIn(&error);
    ASSERT_TRUE(wrapper) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(wrapper->regularFileContents(), QByteArray("kept"));
}

} // namespace
