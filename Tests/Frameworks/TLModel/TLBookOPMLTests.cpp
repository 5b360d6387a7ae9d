/*
 * Reads OPML from literal text and checks how it maps to the model: the note and status attributes
 * go to their own columns, other attributes become columns titled by their name, and the expansion
 * state becomes an editor state. Most tests read into the fixture's own book, and the round trip
 * then writes that book and reads it into a copy. Because OPML carries no row identifiers,
 * outlines are compared as text through ModelText::tree(), and columns are found by title.
 */
#include "BookFixture.h"

namespace {

// As peers write it: the attributes of OPML 2.0, an unknown one, an expansion state, entities of XML.
const QByteArray kPeerOPML = R"(<?xml version="1.0" encoding="UTF-8"?>
<opml version="2.0">
  <head>
    <title>Reading &amp; notes</title>
    <dateCreated>Mon, 21 Dec 2026 12:40:00 GMT</dateCreated>
    <ownerName>Ann</ownerName>
    <expansionState>0,2</expansionState>
  </head>
  <body>
    <outline text="Books" _note="to read&#10;soon">
      <outline text="Site" type="link" url="https://example.org/" created="Mon, 21 Dec 2026 12:00:00 GMT"/>
    </outline>
    <outline text="Done" _status="checked" customAttr="kept">
      <outline text="Child"><outline text="Grandchild"/></outline>
    </outline>
  </body>
</opml>
)";

// Topic, note, state and every attribute column of each row, by column title.
struct ModelText {
    // Makes one line per row, in the order apply() visits them: a dash for each level, then
    // title=value for each cell column, then note and state, joined by bars. A first-level row r1
    // with a=1, b=2 and nothing else gives "-|=r1|a=1|b=2|c=||". The topic column has no title
    // there, hence "=r1", and the two last bars stand before an empty note and an empty state.
    static std::string tree(const TLOutline& outline) {
        QStringList lines;
        outline.rootItem()->apply([&](TLItem* item) {
            // The root is no row of its own and is left out; returning true lets the walk go on to
            // its children.
            if (item == outline.rootItem())
                return true;
            QStringList cells{QString(item->level(), QLatin1Char('-'))};
            for (TLColumn* column : outline.baseSchema()->cellColumns())
                cells << column->title() + QLatin1Char('=') + item->displayStringForColumn(column);
            cells << TLColumnType::plainString(item->valueForNoteColumn());
            cells << TLColumnType::plainString(item->valueForColumn(outline.baseSchema()->statusColumn()));
            lines << cells.join(QLatin1Char('|'));
            return true;
        });
        return lines.join(QLatin1Char('\n')).toStdString();
    }
};

// Returns the first cell column with exactly this title, or null if there is none, so callers
// assert on the result before they use the column.
TLColumn* columnTitled(const TLSchema& schema, const QString& title) {
    for (TLColumn* column : schema.cellColumns())
        if (column->title() == title)
            return column;
    return nullptr;
}

} // namespace

TEST_F(BookFixture, ReadsWhatPeersWrite) {
    QList<std::shared_ptr<TLEditorState>> states;
    kit::Error error;
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(kPeerOPML), TLUTI::opml(), nullptr,
                                         &states, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(book.fileType(), TLUTI::opml());
    EXPECT_EQ(outline().supportedFeatures()->supportedFeaturesType(), TLOutlineSupportedFeatures::OPMLType);
    EXPECT_EQ(outline().outlineTitle(), QStringLiteral("Reading & notes"));
    EXPECT_EQ(book.metadataValueForKey(TLBookMetadataDateCreatedKey), QStringLiteral("Mon, 21 Dec 2026 12:40:00 GMT"));
    EXPECT_EQ(book.metadataValueForKey(TLBookMetadataOwnerNameKey), QStringLiteral("Ann"));
    // The encoding is taken from the XML declaration, not from the head element.
    EXPECT_EQ(book.metadataValueForKey(TLBookMetadataEncodingKey), QStringLiteral("UTF-8"));

    TLItem* books = outline().rootItem()->childAtIndex(0);
    // The file has the break as &#10;. An XML parser turns a raw line break inside an attribute
    // into a space, so the character reference is what keeps it.
    EXPECT_EQ(TLColumnType::plainString(books->valueForNoteColumn()), QStringLiteral("to read\nsoon"));
    TLItem* site = books->childAtIndex(0);
    // Asserted before the lookups below, which would otherwise pass a null column on.
    for (const char* attribute : {"type", "url", "created"})
        ASSERT_TRUE(columnTitled(schema(), QLatin1String(attribute))) << attribute;
    EXPECT_EQ(site->displayStringForColumn(columnTitled(schema(), QStringLiteral("url"))),
              QStringLiteral("https://example.org/"));
    TLItem* done = outline().rootItem()->childAtIndex(1);
    // An attribute the format does not know is kept as a column, so nothing of a peer's file is
    // lost.
    EXPECT_EQ(done->displayStringForColumn(columnTitled(schema(), QStringLiteral("customAttr"))),
              QStringLiteral("kept"));
    // "checked" has to arrive as a state value, not as a text column named _status.
    EXPECT_EQ(done->valueForColumn(schema().statusColumn()).value<TLPopulation>().populationState(),
              TLPopulation::Checked);

    // Lines 0 ("Books") and 2 ("Done"; "Site" is line 1) are expanded; "Child" (line 3) is not.
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states[0]->itemWithIDExpanded(books->identifier()));
    EXPECT_TRUE(states[0]->itemWithIDExpanded(done->identifier()));
    EXPECT_FALSE(states[0]->itemWithIDExpanded(done->childAtIndex(0)->identifier()));
}

TEST_F(BookFixture, OPMLRoundTripsTopicsNotesStatesAttributesAndExpansion) {
    QList<std::shared_ptr<TLEditorState>> states;
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(kPeerOPML), TLUTI::opml(), nullptr,
                                         &states, nullptr, nullptr));
    // Hands the expansion just read to the fixture, which passes it on with the next write;
    // otherwise there would be no expansion state to compare.
    editorState = states[0];
    // The plain and the template type take the same path and must differ only in the type
    // reported.
    for (const QString& type : {TLUTI::opml(), TLUTI::opmltemplate()}) {
        auto wrapper = write(type);
        ASSERT_TRUE(wrapper && wrapper->isRegularFile());
        TLBook copy;
        QList<std::shared_ptr<TLEditorState>> copiedStates;
        kit::Error error;
        ASSERT_TRUE(copy.readFromFileWrapper(wrapper, type, nullptr, &copiedStates, nullptr, &error))
            << error.localizedFailureReason().toStdString();
        EXPECT_EQ(copy.fileType(), type);
        EXPECT_EQ(copy.outline()->outlineTitle(), outline().outlineTitle());
        EXPECT_EQ(copy.metadataValueForKey(TLBookMetadataDateCreatedKey),
                  book.metadataValueForKey(TLBookMetadataDateCreatedKey));
        // OPML keeps no row identifiers; the columns are matched by title.
        ASSERT_EQ(copy.outline()->baseSchema()->columnCount(), schema().columnCount());
        for (TLColumn* column : schema().cellColumns())
            ASSERT_TRUE(columnTitled(*copy.outline()->baseSchema(), column->title())) << column->title().toStdString();
        // Levels, cells, notes and states are compared in one go, and a failure shows both trees
        // as text.
        EXPECT_EQ(ModelText::tree(*copy.outline()), ModelText::tree(outline()));
        // The rows of the copy have new identifiers, so only the number can be compared: "Books"
        // and "Done" are the two expanded rows.
        EXPECT_EQ(copiedStates[0]->expandedItemIDs().size(), 2);
    }
}

TEST(TLBookOPML, MalformedOPMLIsAnError) {
    // The third input is well-formed XML and is refused because of its document type with an
    // entity, so such entities are not expanded into row text.
    const QList<QByteArray> inputs = {
        "<opml version=\"2.0\"><head/></opml>",                           // no body
        "<opml version=\"2.0\"><body><outline text=\"a\"></body></opml>", // not well-formed
        "<!DOCTYPE opml [<!ENTITY e \"x\">]><opml><body><outline text=\"&e;\"/></body></opml>",
    };
    for (const QByteArray& input : inputs) {
        TLBook book;
        kit::Error error;
        EXPECT_FALSE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(input), TLUTI::opml(), nullptr,
                                              nullptr, nullptr, &error))
            << input.toStdString();
        EXPECT_EQ(error.code(), TLModelErrorMalformedFile) << input.toStdString();
    }
}

TEST_F(BookFixture, AttributesLandInTheirColumnsWhateverTheirOrderFromRowToRow) {
    // Columns come in the order in which attributes are first seen: a and b from r1, then c from
    // r3. r2 names b before a, which must not swap the values, and r1 and r2 have an empty c
    // although the column did not exist when they were read.
    const QByteArray input = R"(<opml version="2.0"><body>
        <outline text="r1" a="1" b="2"/>
        <outline b="3" text="r2" a="4"/>
        <outline text="r3" c="5" a="6"/>
        <outline text="r4" a="7"/>
    </body></opml>)";
    kit::Error error;
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(input), TLUTI::opml(), nullptr,
                                         nullptr, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(ModelText::tree(outline()), "-|=r1|a=1|b=2|c=||\n"
                                          "-|=r2|a=4|b=3|c=||\n"
                                          "-|=r3|a=6|b=|c=5||\n"
                                          "-|=r4|a=7|b=|c=||");
}

TEST(TLBookOPML, AThousandKindsOfAttributesAreReadAndOneMoreIsRefused) {
    // The two numbers stand on either side of the limit. The text attribute does not count towards
    // it: with 1000 kinds the row has 1001 attributes in all and is still read.
    for (const int kinds : {1000, 1001}) {
        QByteArray row = "<outline text=\"row\"";
        // The names k0, k1 and so on all differ, so each one asks for a column of its own.
        for (int i = 0; i < kinds; ++i)
            row += " k" + QByteArray::number(i) + "=\"v\"";
        TLBook book;
        kit::Error error;
        // The result is kept because success is expected for one of the two numbers and failure
        // for the other.
        const bool read = book.readFromFileWrapper(
            kit::FileWrapper::regularFileWithContents("<opml version=\"2.0\"><body>" + row + "/></body></opml>"),
            TLUTI::opml(), nullptr, nullptr, nullptr, &error);
        EXPECT_EQ(read, kinds == 1000) << kinds;
        if (!read)
            EXPECT_EQ(error.code(), TLModelErrorTooLarge);
    }
}

TEST_F(BookFixture, OPMLTitleIsTheOutlineTitleElseTheDocumentName) {
    // The fixture writes as the document "Name".
    outline().setOutlineTitle(QString());
    // With an empty outline title the writer falls back to the document name, so the title element
    // is not left empty.
    auto untitled = write(TLUTI::opml());
    ASSERT_TRUE(untitled);
    EXPECT_TRUE(untitled->regularFileContents().contains("<title>Name</title>"));

    // The document name is the same as before, so only the outline's own title can account for the
    // different result.
    outline().setOutlineTitle(QStringLiteral("Garden"));
    auto titled = write(TLUTI::opml());
    ASSERT_TRUE(titled);
    EXPECT_TRUE(titled->regularFileContents().contains("<title>Garden</title>")) << "a title of its own is kept";
}
