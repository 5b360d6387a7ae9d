/*
 * Writes the fixture's book in its various file forms, reads the result into a second TLBook and
 * compares the two, so a field lost on either side shows up. The form on disk follows from two
 * inputs, the type passed to write() and the book's typeOfFileOnDisk, and several tests set the
 * latter just before writing. Reads with an empty type make the reader tell the format from the
 * contents. Other tests look inside the written package or zip, or exercise the questions put to
 * the ScriptedPasswords delegate, pasteboard data, themes and metadata.
 */
#include "BookFixture.h"

#include "Frameworks/TLModel/TLBookArchive.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"

#include <QBuffer>
#include <QImage>

namespace {

struct FormatCase {
    const char* name;
    // Holds the function and not its string, so the QString is made when the test body calls it
    // and not when the list of cases is built.
    QString (*type)();
    bool expectFolder;
};

class TLBookRoundTripTest : public BookFixture, public ::testing::WithParamInterface<FormatCase> {};

// Gives a real PNG, whose header carries its pixel size. The buffer writes straight into data, so
// data has to outlive it.
QByteArray pngOfSize(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

TEST_P(TLBookRoundTripTest, EveryFieldSurvivesWriteAndRead) {
    fill();
    const FormatCase& format = GetParam();
    kit::Error error;
    auto wrapper = write(format.type(), {}, &error);
    ASSERT_TRUE(wrapper) << error.localizedDescription().toStdString();
    // Of the six cases only the older package type gives a folder here; the native package types
    // are written as one file.
    EXPECT_EQ(wrapper->isDirectory(), format.expectFolder);

    TLBook copy(&undo, &center);
    int behavior = -1;
    QList<std::shared_ptr<TLEditorState>> states;
    ScriptedPasswords delegate;
    ASSERT_TRUE(copy.readFromFileWrapper(wrapper, format.type(), &behavior, &states, &delegate, &error))
        << error.localizedDescription().toStdString() << " " << error.localizedFailureReason().toStdString();
    expectSameOutline(outline(), *copy.outline());
    EXPECT_EQ(copy.metadata(), book.metadata());
    EXPECT_EQ(copy.fileType(), format.type());
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.first()->propertyList(), editorState->propertyList());
    // Loading a state must not count as a change to it.
    EXPECT_FALSE(states.first()->isDirty());
    // The older types report an upgrade and the native ones report nothing to do.
    EXPECT_EQ(behavior, TLUTI::isTL3Type(format.type()) ? TLBookImportBehaviorUpgrade : TLBookImportBehaviorNone);
}

INSTANTIATE_TEST_SUITE_P(Formats, TLBookRoundTripTest,
                         ::testing::Values(FormatCase{"package", &TLUTI::tloutlinePackage, false},
                                           FormatCase{"flat", &TLUTI::tloutline, false},
                                           FormatCase{"templatePackage", &TLUTI::tltemplatePackage, false},
                                           FormatCase{"template", &TLUTI::tltemplate, false},
                                           FormatCase{"olderPackage", &TLUTI::tl3Package, true},
                                           FormatCase{"olderFlat", &TLUTI::tl3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookFixture, NativeTypesAreOneZipFileUnlessTheFolderFormWasChosen) {
    fill();
    // The type alone never turns a native book into a folder: ByType and Flat both give one file,
    // and Package gives a folder even for the flat type.
    const struct {
        QString type;
        int typeOfFileOnDisk;
        bool folder;
    } cases[] = {
        {TLUTI::tloutlinePackage(), TLBookTypeOfFileOnDiskByType, false},
        {TLUTI::tloutlinePackage(), TLBookTypeOfFileOnDiskFlat, false},
        {TLUTI::tloutlinePackage(), TLBookTypeOfFileOnDiskPackage, true},
        {TLUTI::tloutline(), TLBookTypeOfFileOnDiskPackage, true},
        {TLUTI::tltemplatePackage(), TLBookTypeOfFileOnDiskByType, false},
        {TLUTI::tl3Package(), TLBookTypeOfFileOnDiskByType, true}, // the older form keeps its own
    };
    for (const auto& c : cases) {
        // Names the case in the output, since all the rows fail on the same lines.
        SCOPED_TRACE(c.type.toStdString() + " " + std::to_string(c.typeOfFileOnDisk));
        book.setTypeOfFileOnDisk(c.typeOfFileOnDisk);
        auto wrapper = write(c.type);
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(wrapper->isDirectory(), c.folder);
        if (!c.folder)
            EXPECT_TRUE(TLBookArchive::isZipData(wrapper->regularFileContents()));
    }

    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskByType);
    auto flat = write(TLUTI::tloutlinePackage());
    TLBook copy;
    ASSERT_TRUE(copy.readFromFileWrapper(flat, {}, nullptr, nullptr, nullptr, nullptr));
    // The book was saved with ByType, but the read records the form it found, so a later save can
    // keep to it.
    EXPECT_EQ(copy.typeOfFileOnDisk(), TLBookTypeOfFileOnDiskFlat);
    EXPECT_EQ(copy.fileType(), TLUTI::tloutline()); // guessed from the contents
}

TEST_F(BookFixture, PreviewsAreNamedByTheirPixelSizeInPackageAndZip) {
    fill();
    // The caller gives points; the name gives the stored image's pixels.
    auto previews = [](TLPreviewAdder& adder) {
        // The image is 64 by 83 pixels and is announced as 32 by 41 points. Doubling the points
        // would give 64x82, so the name 64x83.png can only come from the image itself.
        adder.addPreviewImageData(pngOfSize(64, 83), QStringLiteral("public.png"), 32, 41);
        // These bytes have no pixel size to read, so the name falls back to the given 768 by 999.
        adder.addPreviewImageData(QByteArrayLiteral("not an image"), QStringLiteral("public.jpeg"), 768, 999);
    };
    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    auto package = write(TLUTI::tloutlinePackage(), previews);
    ASSERT_TRUE(package);
    auto folder = package->fileWrapperForKey(QStringLiteral("previews"));
    ASSERT_TRUE(folder && folder->isDirectory());
    EXPECT_EQ(folder->fileWrappers().keys(), (QStringList{QStringLiteral("64x83.png"), QStringLiteral("768x999.jpg")}));

    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskByType);
    auto flat = write(TLUTI::tloutline(), previews);
    kit::Error error;
    // The bytes are handed over directly; "flat" names no file on disk.
    auto archive = VUUnzipArchive::initWithPath(QStringLiteral("flat"), flat->regularFileContents(), {}, &error);
    ASSERT_TRUE(archive);
    QStringList names;
    for (const auto& entry : archive->entriesWithNamePrefix(QStringLiteral("previews/")))
        names << entry.name();
    EXPECT_TRUE(names.contains(QStringLiteral("previews/64x83.png")));
    EXPECT_TRUE(archive->entryNamed(QStringLiteral("contents.xml")));
    EXPECT_TRUE(archive->entryNamed(QStringLiteral("metadata.xml")));
}

TEST_F(BookFixture, WritesTheElementsTheMetadataExtractorReads) {
    fill();
    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    auto package = write(TLUTI::tloutlinePackage());
    const QByteArray xml = package->fileWrapperForKey(QStringLiteral("contents.xml"))->regularFileContents();
    // The pieces are matched byte for byte, so white space between tags or another order of
    // attributes would break them. The first also shows the escaping: the title Plan & <Title> is
    // written with &amp;, &lt; and &gt;.
    for (const char* needle :
         {"<outline-title><text><p><run><lit>Plan &amp; &lt;Title&gt;</lit>",
          "<title><text><p><run><lit>Cost</lit></run></p></text></title>", "state=\"indeterminate\"",
          "<named-style id=", "<cell name=\"plan.pdf\"", "<note><text><p>", "<root><item",
          "<number column=\"cost\">3.25</number>", ">High</enum>", "<children><item"})
        EXPECT_TRUE(xml.contains(needle)) << needle;
}

TEST_F(BookFixture, PasteboardDataOfRowsRoundTrips) {
    fill();
    TLItem* alpha = outline().rootItem()->childAtIndex(0);
    // Alpha and its own child are both passed, as when a selection covers a row and its children.
    // Taking each by itself would paste the child twice.
    const QByteArray data = book.pasteboardDataForItems({alpha, alpha->childAtIndex(0)});
    kit::Error error;
    const auto rows = book.itemsFromPasteboardData(data, &error);
    ASSERT_EQ(rows.size(), 1) << error.localizedFailureReason().toStdString(); // the child goes with its parent
    EXPECT_NE(rows[0]->identifier(), alpha->identifier());                     // taken in this outline: a fresh one
    EXPECT_EQ(rows[0]->countOfChildren(), 1);
    // Goes through every column of the schema, so a newly added column type is compared without a
    // change here.
    for (const auto& column : schema().columns())
        expectSameValue(*column, alpha->valueForColumn(column.get()), rows[0]->valueForColumn(column.get()),
                        column->identifier());

    // Into another outline: columns it lacks are dropped, the topic and note stay.
    TLBook other;
    const auto pasted = other.itemsFromPasteboardData(data, &error);
    ASSERT_EQ(pasted.size(), 1);
    // No row of this outline has the identifier yet, so it is kept, unlike the paste into the
    // source outline above.
    EXPECT_EQ(pasted[0]->identifier(), alpha->identifier());
    EXPECT_EQ(pasted[0]->displayStringForOutlineColumn(), QStringLiteral("Alpha"));
    EXPECT_TRUE(pasted[0]->hasNonEmptyNote());
}

// An attachment that is a folder (pasted rich text holding an RTFD) keeps its files through a save and a read.
TEST_F(BookFixture, FolderAttachmentsKeepTheirFiles) {
    kit::TextAttachment folder;
    folder.setFileName(QStringLiteral("Inner.rtfd"));
    // The keys are relative paths: a slash puts a file in a subfolder, and a slash at the end
    // stands for a folder with nothing in it, which would otherwise leave no trace.
    folder.setFolderFiles({{QStringLiteral("TXT.rtf"), "{\\rtf1 inner}"},
                           {QStringLiteral("Sub/a.txt"), "a"},
                           {QStringLiteral("Empty/"), QByteArray()}});
    kit::TextAttachment empty;
    empty.setFileName(QStringLiteral("Nothing"));
    // An empty set of files still makes this a folder attachment, and it has to come back as one.
    empty.setFolderFiles({});
    // "see " takes positions 0 to 3, so the two attachment characters sit at 4 and 5, where the
    // attributes are set below and looked up after the read.
    auto storage = std::make_shared<TLTextStorage>(QStringLiteral("see \uFFFC\uFFFC"), nullptr);
    storage->addAttribute(kit::TextAttribute::Attachment, QVariant::fromValue(folder), kit::TextRange(4, 1));
    storage->addAttribute(kit::TextAttribute::Attachment, QVariant::fromValue(empty), kit::TextRange(5, 1));
    TLItem* row = add(outline().rootItem(), QStringLiteral("row"));
    // The value goes in through the importer call, so the row holds the storage with its
    // attachments and not just a plain string.
    row->importerLoadValue(QVariant::fromValue(storage), schema().outlineColumn());

    kit::Error error;
    auto wrapper = write(TLUTI::tloutline(), {}, &error);
    ASSERT_TRUE(wrapper) << error.localizedDescription().toStdString();
    TLBook copy(&undo, &center);
    int behavior = -1;
    QList<std::shared_ptr<TLEditorState>> states;
    ScriptedPasswords delegate;
    ASSERT_TRUE(copy.readFromFileWrapper(wrapper, TLUTI::tloutline(), &behavior, &states, &delegate, &error))
        << error.localizedFailureReason().toStdString();
    const auto back = copy.outline()->rootItem()->childAtIndex(0)->valueForColumn(copy.outline()->baseSchema()->outlineColumn())
                          .value<TLTextStoragePtr>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->attachmentAtIndex(4), folder);
    EXPECT_EQ(back->attachmentAtIndex(5), empty);
}

TEST_F(BookFixture, OlderFormAsksToUpgradeAndMayOpenReadOnly) {
    fill();
    auto wrapper = write(TLUTI::tl3());
    ScriptedPasswords delegate;
    // The delegate agrees to the upgrade but asks for a read-only opening, so the read succeeds
    // and the outline cannot be edited.
    delegate.upgradeReadOnly = true;
    TLBook copy;
    int behavior = 0;
    ASSERT_TRUE(copy.readFromFileWrapper(wrapper, TLUTI::tl3(), &behavior, nullptr, &delegate, nullptr));
    // The delegate is told the type the book would be upgraded to, which is the package type even
    // though the file read was the flat one.
    EXPECT_EQ(delegate.upgradeTypes, QStringList{TLUTI::tloutlinePackage()});
    EXPECT_FALSE(copy.outline()->isEditable());

    // The same delegate is used again with upgradeReadOnly still set; the refusal wins, and the
    // read ends as a cancel by the user.
    delegate.allowUpgrade = false;
    kit::Error error;
    TLBook refused;
    EXPECT_FALSE(refused.readFromFileWrapper(wrapper, TLUTI::tl3(), &behavior, nullptr, &delegate, &error));
    EXPECT_TRUE(error.isUserCancelled());
}

TEST_F(BookFixture, OlderFlatFormMayBeStoredCompressed) {
    fill();
    book.setShouldStoreCompressed(true);
    auto wrapper = write(TLUTI::tl3());
    // 1f 8b are the two bytes every gzip stream begins with.
    ASSERT_TRUE(wrapper->regularFileContents().startsWith("\x1f\x8b"));
    TLBook copy;
    // Without a delegate the question about upgrading is not put, and the read goes ahead.
    ASSERT_TRUE(copy.readFromFileWrapper(wrapper, TLUTI::tl3(), nullptr, nullptr, nullptr, nullptr));
    // The flag is taken over from the file, so that saving again keeps the compressed form.
    EXPECT_TRUE(copy.shouldStoreCompressed());
    expectSameOutline(outline(), *copy.outline());
}

TEST_F(BookFixture, NewerFormatVersionAsksBeforeOpening) {
    // A folder with nothing but contents.xml is enough for a read; metadata and previews may be
    // absent.
    const QByteArray xml = "<outline version=\"99\"><root><item id=\"x\"/></root></outline>";
    auto wrapper = kit::FileWrapper::directoryWithFileWrappers();
    wrapper->addRegularFile(xml, QStringLiteral("contents.xml"));
    ScriptedPasswords delegate;
    TLBook opened;
    ASSERT_TRUE(opened.readFromFileWrapper(wrapper, {}, nullptr, nullptr, &delegate, nullptr));
    // The version reaches the delegate as the text of the attribute, not as a number.
    EXPECT_EQ(delegate.newerVersions, QStringList{QStringLiteral("99")});
    EXPECT_TRUE(opened.outline()->onLoadNewerVersion());

    delegate.allowNewer = false;
    kit::Error error;
    TLBook refused;
    EXPECT_FALSE(refused.readFromFileWrapper(wrapper, {}, nullptr, nullptr, &delegate, &error));
    EXPECT_TRUE(error.isUserCancelled());
}

TEST_F(BookFixture, ReadsFromAndKeepsTheURL) {
    fill();
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Plan.tloutline")));
    // Written under the package type but as one file, which is why the read below reports the flat
    // type.
    auto wrapper = write(TLUTI::tloutlinePackage());
    ASSERT_TRUE(wrapper->writeToURL(url, kit::FileWrapper::WritingAtomic));
    TLBook copy;
    ASSERT_TRUE(copy.readFromURL(url, {}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(copy.fileURL(), url);
    EXPECT_EQ(copy.fileType(), TLUTI::tloutline()); // one file, told by its contents
    expectSameOutline(outline(), *copy.outline());
}

TEST_F(BookFixture, ThemeTakesStylesAndColoursOfATemplate) {
    fill();
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Theme.tltemplate")));
    ASSERT_TRUE(write(TLUTI::tltemplatePackage())->writeToURL(url));
    TLBook plain;
    // Only the look of the template is taken over, so the plain book needs no rows or columns in
    // common with it.
    ASSERT_TRUE(plain.themeDocumentWithFileAtURL(url, nullptr));
    EXPECT_EQ(styleDescription(plain.outline()->baseStyle().get()), styleDescription(outline().baseStyle().get()));
    EXPECT_EQ(plain.outline()->alternateColor(), outline().alternateColor());
    EXPECT_TRUE(plain.outline()->styleContext()->namedStyleList().styleWithName(QStringLiteral("Heading")));
    EXPECT_EQ(plain.outline()->rootItem()->countOfChildren(), 0); // no rows come with a theme
}

TEST_F(BookFixture, MetadataChangesPostAndEmptyListsAreNoValue) {
    int posts = 0;
    kit::ObserverToken token =
        center.addObserver(TLBookMetadataChangedNotification, &book, [&](const kit::Notification&) { ++posts; });
    book.setMetadataValue(QStringList{QStringLiteral("x")}, TLBookMetadataKeywordsKey);
    // An empty list removes the value, so the key reads back as an invalid QVariant and not as a
    // list of length 0.
    book.setMetadataValue(QStringList{}, TLBookMetadataKeywordsKey);
    EXPECT_FALSE(book.metadataValueForKey(TLBookMetadataKeywordsKey).isValid());
    // One post for setting the list and one for emptying it: removing a value is a change too.
    EXPECT_EQ(posts, 2);
}
