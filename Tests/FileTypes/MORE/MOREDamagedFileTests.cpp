/*
 * Builds small MORE files in memory, damages them in one place each and reads them through TLBook.
 * A refused file must leave the book with the root item it had before and report an error of the
 * model's domain. The intact base file is read in a test of its own, which shows that the damage
 * causes the refusals. The last test looks for the depth limit from both sides and also saves and
 * rereads the deepest outline that is accepted. Each test registers the MORE classes before it
 * asks a book to read that type.
 */
#include "MOREFixture.h"

#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

#include <functional>

using namespace more;

namespace {

// The bytes come from a function, so a file is built when its case runs and not while the table is
// set up.
struct DamagedCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

// The offsets below depend on this exact content: two rows, one comment, and the text "one" first.
// A change here has to be carried over to them and to the cases that patch by number.
QByteArray wellFormed() {
    return MOREFileBuilder().row(0, "one", HasComment).row(1, "two" + esc::fontSize(14) + "x").comment("note").build();
}

// Overwrites four bytes in a fresh copy and leaves the length of the file as it was.
QByteArray patched(qsizetype offset, uint32_t value) {
    QByteArray bytes = wellFormed();
    putU32(bytes, offset, value);
    return bytes;
}

// Offsets inside wellFormed(): header 116, two head records, one comment record, then "one", "two...", "note".
constexpr qsizetype firstRecord = 116;
// 116 + 20 + 8 = 144, the start of the block for "one". The block opens with its length, which is
// what the row text length case overwrites.
constexpr qsizetype firstTextBlock = 116 + 2 * 10 + 8;

} // namespace

TEST(MOREDamagedFileTest, EachDamagedFileFailsWithTheModelsImportErrorAndKeepsTheBook) {
    registerLinkedMOREClassesOnce();
    // Offsets 32 and 36 hold the place and length of the head table, and 44 the length of the
    // comment table. The row text offset sits 4 bytes into a head record, and firstRecord + 20 is
    // the start of the comment record. Clone indexes count from 1, so with a single source both 0
    // and 2 are out of range.
    const DamagedCase cases[] = {
        {"truncated header", [] { return wellFormed().left(100); }},
        {"bad magic", [] { return wellFormed().replace(2, 4, "MORE"); }},
        {"head table past the end", [] { return patched(36, 5000); }},
        {"head table offset past the end", [] { return patched(32, 0xFFFFFFF0u); }},
        {"head table offset and length overflowing",
         [] {
             // Added in 32 bits, 0xFFFFFFFF + 20 wraps to 19, which lies inside the file. The case
             // therefore fails a reader whose bounds check does not allow for the overflow.
             QByteArray bytes = patched(32, 0xFFFFFFFFu);
             putU32(bytes, 36, 20);
             return bytes;
         }},
        {"comment table past the end", [] { return patched(44, 4000); }},
        {"row text outside the file", [] { return patched(firstRecord + 4, 100000); }},
        {"row text length past the end", [] { return patched(firstTextBlock, 0x7FFFFFFF); }},
        {"comment text outside the file", [] { return patched(firstRecord + 20, 0x0FFFFFFF); }},
        {"zero escape length", [] { return MOREFileBuilder().row(0, "a" + esc::code('9') + u16(0) + "b").build(); }},
        {"oversized picture",
         [] { return MOREFileBuilder().row(0, esc::code('\xF9') + u32(0xFFFFFFFFu) + QByteArray(12, 0)).build(); }},
        {"level two deeper than the row before", [] { return MOREFileBuilder().row(0, "a").row(2, "b").build(); }},
        {"first row not at level 0", [] { return MOREFileBuilder().row(1, "a").build(); }},
        {"clone index 0", [] { return MOREFileBuilder().row(0, "a", CloneSource).clone(0, 0).build(); }},
        {"clone index past the clone sources",
         [] { return MOREFileBuilder().row(0, "a", CloneSource).clone(0, 2).build(); }},
    };
    for (const DamagedCase& c : cases) {
        kit::UndoManager undo;
        kit::NotificationCenter center;
        TLBook book(&undo, &center);
        // The address of the root item stands for the whole outline: if it is unchanged after the
        // failed read, the book has not swapped in a half-imported one.
        TLItem* before = book.outline()->rootItem();
        kit::Error error;
        EXPECT_FALSE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(c.bytes()), MOREFileType,
                                              nullptr, nullptr, nullptr, &error))
            << c.name;
        // The caller gets the model's general import error whatever part of the file was at fault,
        // so one pair of checks serves the whole table.
        EXPECT_EQ(error.domain(), TLModelErrorDomain) << c.name;
        EXPECT_EQ(error.code(), TLModelErrorImportFailed) << c.name;
        EXPECT_EQ(book.outline()->rootItem(), before) << c.name;
    }
}

TEST(MOREDamagedFileTest, TheWellFormedFileOfTheTableImports) {
    registerLinkedMOREClassesOnce();
    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLBook book(&undo, &center);
    kit::Error error;
    QList<std::shared_ptr<TLEditorState>> states;
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(wellFormed()), MOREFileType, nullptr,
                                         &states, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    ASSERT_EQ(book.outline()->rootItem()->countOfChildren(), 1);
    // The font size escape between "two" and "x" leaves no characters behind, hence "twox".
    EXPECT_EQ(book.outline()->rootItem()->childAtIndex(0)->childAtIndex(0)->displayStringForOutlineColumn(),
              QStringLiteral("twox"));
    EXPECT_EQ(states.size(), 1);
}

TEST(MOREDamagedFileTest, RowsAsDeepAsTheBookReadsImportAndSaveAndDeeperAreRefused) {
    registerLinkedMOREClassesOnce();
    // Puts row i at level i, so each row is the only child of the one before and the outline is as
    // deep as it has rows. The cast to int16_t holds for the largest count used, whose last level
    // is 32766.
    auto stairs = [](int levels) {
        MOREFileBuilder builder;
        for (int level = 0; level < levels; ++level)
            builder.row(int16_t(level), "row");
        return builder.build();
    };
    // Declared before the books that are given their addresses, so both outlive them.
    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLBook book(&undo, &center);
    kit::Error error;
    // 4096 rows use the levels 0 to 4095, the deepest outline the book accepts.
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(stairs(4096)), MOREFileType,
                                         nullptr, nullptr, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    // What was imported saves, and the book reads it back.
    const auto configuration = TLSaveConfiguration::initWithFileType(TLUTI::tloutline());
    ASSERT_TRUE(configuration);
    const auto saved = book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSave, QStringLiteral("Deep"),
                                                         nullptr, {}, {}, &error);
    ASSERT_TRUE(saved) << error.localizedFailureReason().toStdString();
    // A second book does the reading, so the result cannot come from the outline already held by
    // the first.
    TLBook reread(&undo, &center);
    EXPECT_TRUE(reread.readFromFileWrapper(saved, TLUTI::tloutline(), nullptr, nullptr, nullptr, &error))
        << error.localizedFailureReason().toStdString();

    // Deeper: the reader's own error, and the book keeps its outline.
    for (int levels : {4097, 32767}) {
        // 4097 is one level past the limit and 32767 is far beyond it. Both must give the error
        // for size, not the general import error of the damaged files.
        TLBook deeper(&undo, &center);
        TLItem* before = deeper.outline()->rootItem();
        kit::Error deepError;
        EXPECT_FALSE(deeper.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(stairs(levels)),
                                                MOREFileType, nullptr, nullptr, nullptr, &deepError));
        EXPECT_TRUE(deepError.is(TLModelErrorDomain, TLModelErrorTooLarge)) << levels;
        EXPECT_EQ(deeper.outline()->rootItem(), before);
    }
}
