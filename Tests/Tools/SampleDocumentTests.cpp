/*
 * Checks the sample outline kept in the repository and the command-line program that generates it.
 * The first test opens the kept file and looks for the kinds of content the tour has to show. The
 * second runs the program into a temporary folder and compares the two files as text through
 * describe(), and the third checks how the program exits when it cannot do its work. The paths of
 * the sample and of the program come in as the macros TANDREL_SAMPLE_FILE and TANDREL_MAKE_SAMPLE,
 * which the build has to define.
 */
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString samplePath() {
    return QStringLiteral(TANDREL_SAMPLE_FILE);
}

bool read(TLBook& book, const QString& path, kit::Error* error) {
    return book.readFromURL(QUrl::fromLocalFile(path), {}, nullptr, nullptr, nullptr, error);
}

// Takes the first style in list order whose name matches exactly, and gives null when there is
// none, so callers assert the result before using it.
std::shared_ptr<VSNamedStyle> namedStyle(const TLOutline& outline, const QString& name) {
    for (const auto& style : outline.styleContext()->namedStyleList().styles())
        if (style->name() == name)
            return style;
    return nullptr;
}

// A null style gives an empty list, so a row without a style is described as "{}". The cast to
// VSNamedStyle relies on the isNamedStyle() test before it; inherited styles without a name are
// passed over.
QStringList inheritedNames(const VSStyle* style) {
    QStringList names;
    if (style)
        for (const auto& inherited : style->inheritedStyles())
            if (inherited->isNamedStyle())
                names << static_cast<const VSNamedStyle*>(inherited.get())->name();
    return names;
}

// Everything a reader of the sample sees, as text: columns, named styles, and each row's cells and styles.
void describeRows(const TLItem& item, const TLSchema& schema, int depth, QStringList& lines) {
    // The item passed in is not described itself, which keeps the root out of the text. Each level
    // indents by two spaces: a child of a top-level row has depth 1 and starts with two, its own
    // children with four.
    for (const auto& child : item.children()) {
        QStringList cells;
        for (const auto& column : schema.columns())
            cells << child->displayStringForColumn(column.get());
        lines << QString(depth * 2, u' ') + cells.join(u'|') + QStringLiteral(" {") +
                     inheritedNames(child->style().get()).join(u',') + u'}';
        describeRows(*child, schema, depth + 1, lines);
    }
}

// Lines come in a fixed order: title, columns with their enumeration members, named styles with
// their local values, then the rows. Row identifiers do not appear, so two outlines that differ
// only in those give the same text.
QStringList describe(const TLOutline& outline) {
    QStringList lines{outline.outlineTitle()};
    for (const auto& column : outline.baseSchema()->columns()) {
        QString line = column->type()->identifier() + u' ' + column->title();
        if (column->enumeration())
            for (const auto& member : column->enumeration()->orderedMembers())
                line += u' ' + member->name();
        lines << line;
    }
    for (const auto& style : outline.styleContext()->namedStyleList().styles()) {
        QStringList values;
        for (const auto* attribute : style->locallyDefinedAttributes())
            values << attribute->key() + u'=' + style->localValueForAttribute(attribute).toString();
        lines << style->name() + QStringLiteral(": ") + values.join(u' ');
    }
    describeRows(*outline.rootItem(), *outline.baseSchema(), 0, lines);
    return lines;
}

// Counts descendants at every depth but never the item itself. A row that fails the test still has
// its children searched, so a match below it is not lost.
int countRows(const TLItem& item, const std::function<bool(const TLItem&)>& test) {
    int count = 0;
    for (const auto& child : item.children())
        count += (test(*child) ? 1 : 0) + countRows(*child, test);
    return count;
}

} // namespace

TEST(SampleDocument, ReadsAsAFlatOutlineWithEveryKindOfContent) {
    TLBook book;
    kit::Error error;
    // The rest of the test dereferences the outline, so a failed read has to end it here.
    ASSERT_TRUE(read(book, samplePath(), &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(book.fileType(), TLUTI::tloutline());
    EXPECT_EQ(book.typeOfFileOnDisk(), TLBookTypeOfFileOnDiskFlat);
    const TLOutline& outline = *book.outline();
    const TLSchema& schema = *outline.baseSchema();
    EXPECT_EQ(outline.outlineTitle(), QStringLiteral("Welcome to Tandrel"));

    // Column types are shared objects, so the loop below can tell them apart by comparing
    // pointers.
    const QList<const TLColumnType*> types{TLRichTextColumnType::shared(), TLNumberColumnType::shared(),
                                           TLDateColumnType::shared(),     TLDurationColumnType::shared(),
                                           TLCheckboxColumnType::shared(), TLEnumerationColumnType::shared()};
    for (const TLColumnType* type : types) {
        SCOPED_TRACE(type->identifier().toStdString());
        // Keeps the first column of the type; later columns of the same type are ignored.
        const TLColumn* found = nullptr;
        for (const auto& column : schema.columns())
            if (column->type() == type && !found)
                found = column.get();
        ASSERT_TRUE(found);
        if (type == TLEnumerationColumnType::shared()) {
            ASSERT_TRUE(found->enumeration());
            // The three members are Idea, Task and Reference, as fill() in the sample program adds
            // them.
            EXPECT_EQ(found->enumeration()->countOfMembers(), 3);
        }
        if (type == TLRichTextColumnType::shared() || type == TLCheckboxColumnType::shared())
            continue; // the outline and status columns always exist; their values are checked below
        // One row with a value is enough. Effort, for example, is filled on two rows of the tour.
        const int filled = countRows(*outline.rootItem(), [found](const TLItem& item) {
            return !found->type()->isEmptyValue(item.valueForColumn(found));
        });
        EXPECT_GT(filled, 0);
    }

    const TLItem* root = outline.rootItem();
    ASSERT_FALSE(root->children().empty());
    EXPECT_EQ(root->children().front()->displayStringForOutlineColumn(), QStringLiteral("Welcome to Tandrel"));
    // The program gives children to six rows (the welcome row, its four sections and one row under
    // Rows), so the limits here and below leave room to edit the tour without touching the test.
    EXPECT_GE(countRows(*root, [](const TLItem& item) { return !item.children().empty(); }), 3)
        << "a few levels of rows";
    EXPECT_GE(
        countRows(*root,
                  [&](const TLItem& item) { return !item.displayStringForColumn(schema.noteColumn()).isEmpty(); }),
        2);
    EXPECT_GE(countRows(*root,
                        [&](const TLItem& item) {
                            return item.valueForColumn(schema.statusColumn()).value<TLPopulation>().populationState() ==
                                   TLPopulation::Checked;
                        }),
              2);

    // Found by name, so renaming either style in the sample program breaks this test.
    auto heading = namedStyle(outline, QStringLiteral("Heading"));
    auto highlight = namedStyle(outline, QStringLiteral("Highlight"));
    ASSERT_TRUE(heading);
    ASSERT_TRUE(highlight);
    EXPECT_GE(heading->localValueForAttribute(VSStyleAttribute::fontWeight()).toInt(), 9);
    // Compared with the outline's base style rather than a fixed number: a heading has to be
    // larger than ordinary text, whatever size that is.
    EXPECT_GT(heading->localValueForAttribute(VSStyleAttribute::fontSize()).toDouble(),
              outline.baseStyle()->valueForAttribute(VSStyleAttribute::fontSize()).toDouble());
    EXPECT_GT(highlight->localValueForAttribute(VSStyleAttribute::backgroundColor()).value<QColor>().alpha(), 0);
    for (const QString& name : {QStringLiteral("Heading"), QStringLiteral("Highlight")})
        EXPECT_GT(
            countRows(*root, [&](const TLItem& item) { return inheritedNames(item.style().get()).contains(name); }), 0)
            << name.toStdString();
}

// A stale sample (the program changed, the file was not rewritten) or a lossy round trip shows up here.
TEST(SampleDocument, ProgramWritesWhatTheRepositoryKeeps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("Welcome.tloutline"));
    QProcess program;
    program.start(QStringLiteral(TANDREL_MAKE_SAMPLE), {output});
    // The wait also returns false when the program could not be started, so a wrong path fails
    // here and not at the exit code. The limit is one minute.
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // Both files go through the same reader, so a difference in the descriptions comes from what
    // the files hold.
    TLBook written, kept;
    kit::Error error;
    ASSERT_TRUE(read(written, output, &error)) << error.localizedDescription().toStdString();
    ASSERT_TRUE(read(kept, samplePath(), &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(written.typeOfFileOnDisk(), TLBookTypeOfFileOnDiskFlat);
    // Joined into one string each, so that a failure shows the differing lines side by side
    // instead of two long lists.
    EXPECT_EQ(describe(*written.outline()).join(u'\n').toStdString(),
              describe(*kept.outline()).join(u'\n').toStdString());
}

TEST(SampleDocument, ProgramRefusesBadArgumentsAndUnwritablePaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // The program counts its own name as an argument and wants two in all. The first case gives
    // one and the second three, and both exit with 2. The third has the right count but a folder
    // that does not exist, so it passes the argument check and fails on writing, with 1.
    const QList<Case> cases{
        {{}, 2},
        {{dir.filePath(QStringLiteral("a.tloutline")), dir.filePath(QStringLiteral("b.tloutline"))}, 2},
        {{dir.filePath(QStringLiteral("missing/folder/Welcome.tloutline"))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.start(QStringLiteral(TANDREL_MAKE_SAMPLE), c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        // An exit code means something only after a normal exit, so a crash has to be ruled out
        // separately.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        EXPECT_TRUE(program.readAllStandardError().contains("tandrel-make-sample"));
    }
    // No case may leave a file or folder behind, the failed write included.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
