/*
 * Checks how the importer turns records into an outline: nesting, expansion, notes, clones, shared
 * text blocks and rejected input. Each test describes a file with the builder, imports it through
 * the fixture and compares the resulting rows with a bracketed dump. Comments and clones are
 * matched by counting through the file, so adding or moving a record in a test can change what
 * later rows receive.
 */
#include "MOREFixture.h"

#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Text/TextAttributes.h"

using namespace more;

TEST_F(MOREImportFixture, LevelsBuildTheTreeAndDeeperParentsSurviveAShallowerRow) {
    // The parent list keeps the latest row of each level. r4 replaces r1 in its slot but leaves r2
    // and r3 in place, so r5 at level 2 still lands under r2, beside r3, even though r2 belongs to
    // r1.
    ASSERT_TRUE(import(MOREFileBuilder()
                           .row(0, "r1")
                           .row(1, "r2")
                           .row(2, "r3")
                           .row(0, "r4")
                           .row(2, "r5") // parent list [root, r4, r2, r3]: under r2
                           .build()));
    EXPECT_EQ(dump(root()), QStringLiteral("r1[r2[r3,r5]],r4"));
    ASSERT_TRUE(editorState());
    EXPECT_TRUE(editorState()->isNewDocument());
}

TEST_F(MOREImportFixture, OnlyRowsFlaggedExpandedAreExpanded) {
    ASSERT_TRUE(import(MOREFileBuilder()
                           .row(0, "open", Expanded)
                           .row(1, "child", Expanded | 0x0100) // unknown bits are ignored
                           .row(0, "closed")
                           .row(1, "leaf")
                           .build()));
    QStringList expanded = editorState()->expandedItemIDs();
    // "child" is listed although it has no children: the flag alone decides.
    QStringList expected{row({0})->identifier(), row({0, 0})->identifier()};
    // Both lists are sorted because only membership matters here, not the order in which IDs are
    // reported.
    expanded.sort();
    expected.sort();
    EXPECT_EQ(expanded, expected);
    // "closed" does have a child, so having children does not expand a row either.
    EXPECT_FALSE(editorState()->itemWithIDExpanded(row({1})->identifier()));
}

TEST_F(MOREImportFixture, CommentsBecomeNotesInOrderSkippingRecordsThatGiveNone) {
    // Comments go to flagged rows in file order, and records that give none are passed over
    // without using up a row. "a" takes "first", the row at level -1 takes "second", "b" takes
    // "third" and "d" the empty one, which leaves nothing for "e". "c" has no flag and takes
    // nothing.
    ASSERT_TRUE(import(MOREFileBuilder()
                           .row(0, "a", HasComment)
                           .row(-1, "", HasComment) // makes no row, uses up "second"
                           .row(0, "b", HasComment)
                           .row(0, "c")
                           .row(0, "d", HasComment)
                           .row(0, "e", HasComment) // no comment left
                           .comment("first")
                           .noComment(0)
                           .comment("second")
                           .noComment(0x80000010u)
                           .comment("third")
                           .comment("")
                           .build()));
    EXPECT_EQ(dump(root()), QStringLiteral("a,b,c,d,e"));
    EXPECT_EQ(note(row({0})), QStringLiteral("first"));
    EXPECT_EQ(note(row({1})), QStringLiteral("third"));
    EXPECT_TRUE(note(row({2})).isEmpty());
    // note() returns an empty string both for an empty note and for no note, so the stored value
    // itself tells "d" from "e".
    ASSERT_TRUE(row({3})->valueForNoteColumn().value<TLTextStoragePtr>()); // the empty comment is a note
    EXPECT_TRUE(note(row({3})).isEmpty());
    EXPECT_FALSE(row({4})->valueForNoteColumn().value<TLTextStoragePtr>());
}

TEST_F(MOREImportFixture, ClonesCopyTheirSourceAtTheEndOfTheParentAndUseNoComment) {
    // Clone numbers count the rows flagged CloneSource, starting at 1: here 1 is "source" and 2 is
    // "other". They are not record indexes, by which 2 would be "inside". A clone also takes its
    // place among the parents, so the level 2 row after it goes below the copy and leaves "source"
    // with just "inside".
    ASSERT_TRUE(import(MOREFileBuilder()
                           .row(0, "plain")
                           .row(0, "source", CloneSource | HasComment)
                           .row(1, "inside")
                           .row(0, "other", CloneSource)
                           .clone(1, 1, HasComment | Expanded) // under "other"
                           .row(2, "below the clone")
                           .row(0, "after", HasComment)
                           .clone(0, 2) // of "other", clone included, at the end of the top rows
                           .comment("of source")
                           .comment("of after")
                           .build()));
    EXPECT_EQ(dump(root()), QStringLiteral("plain,source[inside],other[source[inside,below the clone]],after,"
                                           "other[source[inside,below the clone]]"));
    TLItem* clone = row({2, 0});
    EXPECT_NE(clone->identifier(), row({1})->identifier());
    // The clone's record carries Expanded, which has no effect on the copy.
    EXPECT_FALSE(editorState()->itemWithIDExpanded(clone->identifier()));
    // Had the flagged clone taken a comment, it would have used "of after" and left this row
    // without a note.
    EXPECT_EQ(note(row({3})), QStringLiteral("of after"));
}

TEST_F(MOREImportFixture, ATextBlockSharedByTwoRecordsReadsTheSameForBoth) {
    const QByteArray picture = "PICTDATA";
    // Both records hold the same block offset, so the block is read twice. The escapes come before
    // and between letters to show that the second reading starts afresh, picture and font size
    // included.
    ASSERT_TRUE(import(MOREFileBuilder()
                           .row(0, "x" + esc::picture(0, 0, 10, 20, picture) + "y" + esc::fontSize(18) + "z")
                           .rowSharingText(0, 0)
                           .build()));
    ASSERT_EQ(root()->countOfChildren(), 2);
    const TLTextStoragePtr first = topicStorage(row({0}));
    const TLTextStoragePtr second = topicStorage(row({1}));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get()); // each row owns its text
    EXPECT_EQ(second->string(), first->string());
    EXPECT_EQ(second->string(), QStringLiteral("x\uFFFCyz"));
    for (const TLTextStoragePtr& text : {first, second}) {
        const auto file = VSTextAttachment::fileWrapper(text->attachmentAtIndex(1));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->regularFileContents(), picture);
        // Positions are x 0, picture 1, y 2, z 3. The font size escape takes up no character, so z
        // is the first letter it affects.
        EXPECT_EQ(text->attributedString().attribute(kit::TextAttribute::FontSize, 3).toDouble(), 18.0);
    }
}

TEST_F(MOREImportFixture, AFileWithoutTheMagicOrTooShortGivesNoRowsAndNoError) {
    QByteArray wrongMagic = MOREFileBuilder().row(0, "a").build();
    wrongMagic.replace(2, 4, "MOR2");
    // 115 bytes is one short of the header, and the wrong magic differs in its last character
    // alone.
    for (const QByteArray& bytes : {wrongMagic, QByteArray(115, 0), QByteArray()}) {
        EXPECT_FALSE(import(bytes));
        // import() creates the outline before it reads anything, so there is a root to ask even
        // after a failure.
        EXPECT_EQ(root()->countOfChildren(), 0);
    }
    kit::Error error;
    outline = std::make_unique<TLOutline>();
    // A directory wrapper has no file contents to parse. The import fails, but the error stays
    // null, so callers have to look at the return value.
    MOREImporter folder(MOREFileType, kit::FileWrapper::directoryWithFileWrappers(), outline.get());
    EXPECT_FALSE(folder.performImport(&error));
    EXPECT_TRUE(error.isNull());
}

TEST_F(MOREImportFixture, TheRegistryFindsTheImporterForTheMOREType) {
    // Has to come before the lookup, which would otherwise find the class through the loaded
    // module.
    registerLinkedMOREClassesOnce();
    const TLDocumentImporterClass* importerClass = TLDocumentImporter::classForType(MOREFileType);
    ASSERT_TRUE(importerClass);
    EXPECT_EQ(importerClass->name, QStringLiteral("com_veskgroup_Tandrel_FileType_MORE_Importer"));
    // The lookup above is satisfied by the linked class, so it does not show that the plug-in
    // loads. The list of loaded modules is searched for that.
    bool found = false;
    for (const QString& module : TLPlugInRegistry::shared().loadedModules())
        found |= module.endsWith(QStringLiteral("/MOREFormat.so"));
    EXPECT_TRUE(found) << "the module of the build was not loaded";
}
