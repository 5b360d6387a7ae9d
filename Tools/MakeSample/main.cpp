// Writes the welcome outline that a newcomer sees first, built through the model's own operations.
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Tools/OutlineBuilder/OutlineBuilder.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QUrl>

namespace {

// Adds the columns and named styles that several rows share to the builder's own members, so that
// fill() can make them first and refer to them while adding rows.
struct Sample : OutlineBuilder {
    using OutlineBuilder::OutlineBuilder;
    TLColumn::Ptr effort, due, time, kind;
    std::shared_ptr<VSNamedStyle> heading, highlight;
};

// Works in the order of dependence: styles and columns first, then the rows that use them. The
// sample tests look for much of what is set here, such as the title, both style names, the three
// kinds and the checked rows, and compare the result with the file kept in the repository. After a
// change here that file has to be written again.
void fill(TLOutline& outline) {
    Sample s(outline);
    TLSchema& schema = s.schema;
    outline.setOutlineTitle(QStringLiteral("Welcome to Tandrel"));

    s.heading = VSNamedStyle::create(outline.styleContext(), QStringLiteral("Heading"));
    s.heading->setValue(9, VSStyleAttribute::fontWeight(), false);
    s.heading->setValue(16.0, VSStyleAttribute::fontSize(), false);
    s.highlight = VSNamedStyle::create(outline.styleContext(), QStringLiteral("Highlight"));
    s.highlight->setValue(QColor(255, 240, 150), VSStyleAttribute::backgroundColor(), false);
    // Creating a style does not replace this step: the list is where the sample tests look styles
    // up by name.
    outline.styleContext()->namedStyleList().appendStyle(s.heading);
    outline.styleContext()->namedStyleList().appendStyle(s.highlight);

    schema.outlineColumn()->setTitle(QStringLiteral("Topic"));
    s.effort = TLColumn::create(TLNumberColumnType::shared(), &schema);
    s.effort->setTitle(QStringLiteral("Effort"));
    s.effort->setAlignment(TLColumnAlignment::Right);
    // The two efforts set below, 3.5 and 1250, give the format both a fraction and a number above
    // a thousand to show.
    s.effort->setFormatter(QVariant::fromValue(
        TLNumberFormatter::standardNumberFormatterWithTag(TLNumberFormatter::ThousandsWithDecimal)));
    schema.addColumn(s.effort);
    s.due = TLColumn::create(TLDateColumnType::shared(), &schema);
    s.due->setTitle(QStringLiteral("Due"));
    schema.addColumn(s.due);
    s.time = TLColumn::create(TLDurationColumnType::shared(), &schema);
    s.time->setTitle(QStringLiteral("Time"));
    schema.addColumn(s.time);
    s.kind = TLColumn::create(TLEnumerationColumnType::shared(), &schema);
    s.kind->setTitle(QStringLiteral("Kind"));
    schema.addColumn(s.kind);
    // The members are kept because a cell of this column holds the member itself, wrapped in a
    // QVariant, and not its name.
    auto idea = s.kind->enumeration()->addMemberWithName(QStringLiteral("Idea"));
    auto task = s.kind->enumeration()->addMemberWithName(QStringLiteral("Task"));
    auto reference = s.kind->enumeration()->addMemberWithName(QStringLiteral("Reference"));
    const auto member = [](const TLEnumerationMemberPtr& m) { return QVariant::fromValue(m); };
    // Fixed days in UTC, not offsets from today, so that each run writes the same values on any
    // machine and the comparison with the kept file holds. day(1, 4) is the fourth of January at
    // nine in the morning.
    const auto day = [](int month, int d) { return QDateTime(QDate(2027, month, d), QTime(9, 0), Qt::UTC); };

    TLItem* root = outline.rootItem();
    // The tour hangs under this one row, whose text repeats the title; a test expects it as the
    // first row of the outline.
    TLItem* welcome = s.add(root, QStringLiteral("Welcome to Tandrel"));
    s.applyStyle(welcome, s.heading);
    s.note(welcome, QStringLiteral("This outline is a tour. Expand the rows, edit anything: it is yours to change."));

    TLItem* rows = s.add(welcome, QStringLiteral("Rows"));
    s.applyStyle(rows, s.heading);
    s.set(rows, s.kind, member(reference));
    TLItem* r1 = s.add(rows, QStringLiteral("Each row holds one thought; press Return to add the next."));
    s.check(r1, TLPopulation::Checked);
    TLItem* r2 =
        s.add(rows, QStringLiteral("Press Tab to indent a row under the one above it, Shift-Tab to move it out."));
    s.check(r2, TLPopulation::Checked);
    TLItem* r3 = s.add(rows, QStringLiteral("Rows with children can be collapsed to hide the detail."));
    // Gives the row above a child of its own, so that it has something to collapse, as its text
    // says. It is the deepest level of the tour.
    s.add(r3, QStringLiteral("Like this one: it sits one level deeper."));
    s.check(r3, TLPopulation::Unchecked);

    TLItem* columns = s.add(welcome, QStringLiteral("Columns"));
    s.applyStyle(columns, s.heading);
    s.set(columns, s.kind, member(reference));
    s.note(columns, QStringLiteral("Every column has a type: rich text, number, date, duration, check box or a "
                                   "pop-up list of choices."));
    TLItem* c1 = s.add(columns, QStringLiteral("Plan the week"));
    s.set(c1, s.effort, 3.5);
    s.set(c1, s.due, day(1, 4));
    s.set(c1, s.time, 5400.0);
    s.set(c1, s.kind, member(task));
    s.check(c1, TLPopulation::Checked);
    TLItem* c2 = s.add(columns, QStringLiteral("Write the report"));
    s.set(c2, s.effort, 1250.0);
    s.set(c2, s.due, day(1, 8));
    s.set(c2, s.time, 12600.0);
    s.set(c2, s.kind, member(task));
    s.check(c2, TLPopulation::Unchecked);
    // Effort, Due and Time stay unset here, so the tour also shows a row with empty cells.
    TLItem* c3 = s.add(columns, QStringLiteral("Try a new layout"));
    s.set(c3, s.kind, member(idea));
    s.applyStyle(c3, s.highlight);

    TLItem* notes = s.add(welcome, QStringLiteral("Notes"));
    s.applyStyle(notes, s.heading);
    s.set(notes, s.kind, member(reference));
    TLItem* n1 = s.add(notes, QStringLiteral("A row can carry a note for longer text."));
    s.note(n1, QStringLiteral("Notes sit under their row and can run to several paragraphs.\nThis is the second one."));

    TLItem* styles = s.add(welcome, QStringLiteral("Styles"));
    s.applyStyle(styles, s.heading);
    s.set(styles, s.kind, member(reference));
    TLItem* st1 = s.add(styles, QStringLiteral("Named styles such as Heading and Highlight change every row that uses "
                                               "them at once."));
    // Together with the "Try a new layout" row this uses Highlight twice; a test wants at least
    // one row for each of the two named styles.
    s.applyStyle(st1, s.highlight);
    s.add(styles, QStringLiteral("Edit a named style and each row that uses it follows."));
}

} // namespace

int main(int argc, char** argv) {
    // The model needs a GUI application for colours and fonts, never a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    // The list includes the program's own name, so two entries mean exactly one output path. A
    // wrong count exits with 2 and a failed write with 1, which lets a script tell them apart.
    if (args.size() != 2) {
        err << "usage: tandrel-make-sample OUTPUT.tloutline\n";
        return 2;
    }

    // Declared before the book and the editor state that are given their addresses, so that they
    // are destroyed after them.
    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLBook book(&undo, &center);
    // Filling uses the same operations as editing, which would otherwise be recorded as steps to
    // undo. Registration is switched back on as soon as the content is in place.
    undo.disableUndoRegistration();
    fill(*book.outline());
    undo.enableUndoRegistration();

    // The tour opens with every row that has children expanded, so a newcomer sees all of it at once.
    TLEditorState editorState(&undo, &center);
    QStringList expanded;
    // Walks the tree with a stack of its own instead of recursion. The root's identifier is not
    // listed, and rows without children are neither listed nor visited. For this tour the list is
    // the welcome row, then Rows, Columns, Notes and Styles, then the one row under Rows that has
    // a child. The plain pointers stay valid because nothing changes the tree during the walk.
    std::vector<TLItem*> pending{book.outline()->rootItem()};
    while (!pending.empty()) {
        TLItem* item = pending.back();
        pending.pop_back();
        for (const auto& child : item->children()) {
            if (!child->children().empty()) {
                expanded.append(child->identifier());
                pending.push_back(child.get());
            }
        }
    }
    editorState.setExpandedItemIDs(expanded);
    // Dates are written out in full with their time, wider than a column starts; numbers and durations are short.
    // What the columns leave goes to the outline, which a newcomer reads first.
    for (const auto& column : book.outline()->baseSchema()->columns()) {
        // Chosen by value class because the columns made in fill() are not kept after it returns.
        // Columns of other classes, such as Kind, keep the width they start with.
        if (column->valueClass() == TLValueClass::Date)
            editorState.editorStateForColumn(column.get())->setWidth(200);
        else if (column->valueClass() == TLValueClass::Number || column->valueClass() == TLValueClass::Duration)
            editorState.editorStateForColumn(column.get())->setWidth(70);
    }

    kit::Error error;
    // The editor state is handed over with the book, so the expanded rows and widths set above
    // have to be in place before this call.
    if (!writeOutlineBook(book, TLUTI::tloutline(), args[1], {&editorState}, &error)) {
        err << "tandrel-make-sample: cannot write " << args[1] << ": " << error.localizedDescription() << "\n";
        return 1;
    }
    return 0;
}
