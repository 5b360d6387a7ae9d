// Writes the built-in templates into a folder, built through the model's own operations: a blank outline and a
// few starting points that show what columns and named styles give.
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UndoManager.h"
#include "Tools/OutlineBuilder/OutlineBuilder.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>

namespace {

// The name is also the file name, without its extension, so it has to be usable as one and differ
// from the others. The function receives a builder on a new book and that book's editor state.
struct Template {
    QString name;
    std::function<void(OutlineBuilder&, TLEditorState&)> fill;
};

// The weight is fixed here and only the size is left to the caller, so the headings of all the
// templates are equally bold.
void heading(const std::shared_ptr<VSNamedStyle>& style, double size) {
    style->setValue(9, VSStyleAttribute::fontWeight(), false);
    style->setValue(size, VSStyleAttribute::fontSize(), false);
}

// Makes styles and columns before the rows that use them, and sets the expanded rows last.
void toDoList(OutlineBuilder& b, TLEditorState& state) {
    b.outline.setOutlineTitle(QStringLiteral("To-Do List"));
    b.schema.outlineColumn()->setTitle(QStringLiteral("Task"));
    auto section = b.namedStyle(QStringLiteral("Section"));
    heading(section, 15.0);
    auto urgent = b.namedStyle(QStringLiteral("Urgent"));
    urgent->setValue(QColor(200, 40, 40), VSStyleAttribute::fontFillColor(), false);
    auto due = b.column(TLDateColumnType::shared(), QStringLiteral("Due"));
    auto priority = b.column(TLEnumerationColumnType::shared(), QStringLiteral("Priority"));
    // High and Low are kept because rows below use them. Medium needs no variable: it only has to
    // be there as a choice between the two, and the members are added in the order of urgency.
    auto high = priority->enumeration()->addMemberWithName(QStringLiteral("High"));
    priority->enumeration()->addMemberWithName(QStringLiteral("Medium"));
    auto low = priority->enumeration()->addMemberWithName(QStringLiteral("Low"));
    // As in the sample outline, dates get 200 because they are written out with their time.
    state.editorStateForColumn(due.get())->setWidth(200);

    TLItem* today = b.add(QStringLiteral("Today"));
    b.applyStyle(today, section);
    TLItem* first = b.add(today, QStringLiteral("Check off a task with its box"));
    // The cell takes the enumeration member itself, not its name.
    b.set(first, priority, QVariant::fromValue(high));
    b.applyStyle(first, urgent);
    b.add(today, QStringLiteral("Press Return for the next task"));
    TLItem* week = b.add(QStringLiteral("This Week"));
    b.applyStyle(week, section);
    b.add(week, QStringLiteral("Give a task a due date"));
    TLItem* someday = b.add(QStringLiteral("Someday"));
    b.applyStyle(someday, section);
    TLItem* idea = b.add(someday, QStringLiteral("Ideas wait here"));
    b.set(idea, priority, QVariant::fromValue(low));
    // Rows are expanded by identifier, so this has to wait until they exist. The list is given
    // whole, and only the three sections are in it, since the tasks have no children.
    state.setExpandedItemIDs({today->identifier(), week->identifier(), someday->identifier()});
}

void meetingNotes(OutlineBuilder& b, TLEditorState& state) {
    b.outline.setOutlineTitle(QStringLiteral("Meeting Notes"));
    b.schema.outlineColumn()->setTitle(QStringLiteral("Notes"));
    auto topic = b.namedStyle(QStringLiteral("Topic"));
    heading(topic, 15.0);
    auto decision = b.namedStyle(QStringLiteral("Decision"));
    decision->setValue(QColor(220, 240, 220), VSStyleAttribute::backgroundColor(), false);
    auto action = b.namedStyle(QStringLiteral("Action"));
    action->setValue(QColor(255, 240, 150), VSStyleAttribute::backgroundColor(), false);
    auto owner = b.column(TLRichTextColumnType::shared(), QStringLiteral("Owner"));
    auto due = b.column(TLDateColumnType::shared(), QStringLiteral("Due"));
    state.editorStateForColumn(owner.get())->setWidth(120);
    state.editorStateForColumn(due.get())->setWidth(200);

    // Collected inside the loop because the rows are not kept in variables after it.
    QStringList expanded;
    for (const QString& name : {QStringLiteral("Attendees"), QStringLiteral("Agenda"), QStringLiteral("Decisions"),
                                QStringLiteral("Action Items")}) {
        // Each section gets exactly one child, so that expanding it shows where to type. Decisions
        // and Action Items get a styled example, while Attendees and Agenda get an empty row.
        TLItem* row = b.add(name);
        b.applyStyle(row, topic);
        expanded << row->identifier();
        if (name == QStringLiteral("Decisions"))
            b.applyStyle(b.add(row, QStringLiteral("What was agreed")), decision);
        else if (name == QStringLiteral("Action Items")) {
            TLItem* item = b.add(row, QStringLiteral("Who does what, by when"));
            b.applyStyle(item, action);
            // A rich text cell does not take the plain string here; the column type turns it into
            // the value that its cells hold.
            b.set(item, owner, TLColumnType::richTextValue(QStringLiteral("Name")));
        } else
            b.add(row, QString());
    }
    state.setExpandedItemIDs(expanded);
}

// Shown dark whatever the application's appearance, so that a template can carry its own.
void journal(OutlineBuilder& b, TLEditorState&) {
    b.outline.setOutlineTitle(QStringLiteral("Journal"));
    b.schema.outlineColumn()->setTitle(QStringLiteral("Entry"));
    b.outline.setAutothemingEnabled(false, true);
    // Needs no width or expansion of its own, so the editor state parameter is left unnamed and
    // the state is written as it was created.
    auto day = b.namedStyle(QStringLiteral("Day"));
    heading(day, 15.0);
    auto mood = b.column(TLEnumerationColumnType::shared(), QStringLiteral("Mood"));
    mood->enumeration()->addMemberWithName(QStringLiteral("Good"));
    mood->enumeration()->addMemberWithName(QStringLiteral("Quiet"));
    mood->enumeration()->addMemberWithName(QStringLiteral("Hard"));
    TLItem* entry = b.add(QStringLiteral("Today"));
    b.applyStyle(entry, day);
    b.add(entry, QStringLiteral("What happened, what I thought"));
}

// Built on the first call and not at program start, so nothing in it runs before main() has made
// the application object. The reference stays valid until the program ends. A new template needs a
// function above and an entry here; main() takes them in this order.
const QList<Template>& templates() {
    static const QList<Template> list{
        {QStringLiteral("Blank"), [](OutlineBuilder&, TLEditorState&) {}},
        {QStringLiteral("To-Do List"), toDoList},
        {QStringLiteral("Meeting Notes"), meetingNotes},
        {QStringLiteral("Journal"), journal},
    };
    return list;
}

} // namespace

int main(int argc, char** argv) {
    // The model needs a GUI application for colours and fonts, never a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    // The program's own name is counted, so two entries mean one folder.
    if (args.size() != 2) {
        err << "usage: tandrel-make-templates FOLDER\n";
        return 2;
    }
    const QString folder = args[1];
    // Makes missing parent folders too, and succeeds when the folder is already there, so the
    // program can be run again on the same folder.
    if (!QDir().mkpath(folder)) {
        err << "tandrel-make-templates: cannot make " << folder << "\n";
        return 1;
    }
    // Asked of the file type once, so the names below follow the extension registered for
    // templates.
    const QString extension = TLUTI::preferredFilenameExtension(TLUTI::tltemplate());
    for (const Template& entry : templates()) {
        // Every template gets its own undo manager, notification center, book and editor state, so
        // that no style, column or expanded row carries over from the one before. The first two
        // are declared first because the others point to them and have to be destroyed before
        // them.
        kit::UndoManager undo;
        kit::NotificationCenter center;
        TLBook book(&undo, &center);
        TLEditorState editorState(&undo, &center);
        undo.disableUndoRegistration();
        // Made after undo registration is switched off, so that anything the builder does to the
        // outline while it is set up goes unrecorded too.
        OutlineBuilder builder(*book.outline());
        entry.fill(builder, editorState);
        undo.enableUndoRegistration();
        kit::Error error;
        // For the second entry this joins the folder, "To-Do List" and the template extension.
        const QString path = QDir(folder).filePath(kit::Paths::appendingPathExtension(entry.name, extension));
        // The first failure ends the run with 1. Templates written before it stay in the folder
        // and the later ones are not tried.
        if (!writeOutlineBook(book, TLUTI::tltemplate(), path, {&editorState}, &error)) {
            err << "tandrel-make-templates: cannot write " << path << ": " << error.localizedDescription() << "\n";
            return 1;
        }
    }
    return 0;
}
