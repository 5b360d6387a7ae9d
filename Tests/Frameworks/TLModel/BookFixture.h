/*
 * Fills a book with rows, columns, styles, a filter, print settings and editor state, and compares
 * two outlines field by field, for tests that save and reload. A test calls fill() and then
 * write(), which returns the file wrapper; once that is read into a second book,
 * expectSameOutline() compares both outlines, going through settings, styles, columns and filters
 * before it descends into the rows. ScriptedPasswords answers the prompts raised along the way and
 * records what was asked. The fixture switches undo registration off when it is built and on again
 * when it is destroyed.
 */
#pragma once

#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/TextAttributes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

// A password prompt scripted by the test: answers in order, then cancels.
class ScriptedPasswords : public TLBookEncryptionDelegate {
public:
    // Without answers the very first prompt is cancelled.
    explicit ScriptedPasswords(QStringList answers = {})
        : answers(std::move(answers)) {}
    std::optional<QString> promptForPasswordWithCount(int count, const QString& hint, kit::Error* error) override {
        // Recorded before the answers are checked, so a cancelled prompt is logged too. With one
        // answer and two prompts, counts ends up with two entries.
        counts << count;
        hints << hint;
        if (answers.isEmpty()) {
            // The empty result comes with a UserCancelled error, which tells the caller why there
            // is no password.
            kit::Error::assign(error, kit::Error(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled));
            return std::nullopt;
        }
        return answers.takeFirst();
    }
    // Both results come from the flags below, so a test sets them before it opens the file. The
    // read-only flag is written even when the upgrade is refused.
    bool performUpgradeToType(const QString& type, bool* openReadOnly, kit::Error*) override {
        upgradeTypes << type;
        *openReadOnly = upgradeReadOnly;
        return allowUpgrade;
    }
    bool shouldLoadFileWrittenByNewerVersion(const QString&, const QString& fileVersion, const QString&) override {
        newerVersions << fileVersion;
        return allowNewer;
    }
    // Used up from the front, so what is left after a test are the answers nobody asked for.
    QStringList answers;
    QList<int> counts;
    QStringList hints;
    QStringList upgradeTypes;
    QStringList newerVersions;
    // The defaults agree to everything and open for editing; a test changes just the flag it is
    // about.
    bool upgradeReadOnly = false;
    bool allowUpgrade = true;
    bool allowNewer = true;
};

// A book holding something of every kind the model keeps, and a comparison of every field.
class BookFixture : public ::testing::Test {
public:
    BookFixture()
        : book(&undo, &center) {
        // Building the book is not meant to be undoable, so registration stays off while rows,
        // columns and styles are added.
        undo.setGroupsByEvent(false);
        undo.disableUndoRegistration();
    }
    // Balances the disable in the constructor. The body of a destructor runs before the members
    // are destroyed, so undo and book both still exist here.
    ~BookFixture() override { undo.enableUndoRegistration(); }

    TLOutline& outline() { return *book.outline(); }
    TLSchema& schema() { return *outline().baseSchema(); }

    // The storage gets no base style, so it carries only the styling a test puts on it.
    static QVariant text(const QString& s) { return QVariant::fromValue(std::make_shared<TLTextStorage>(s, nullptr)); }

    // Loads the topic before the row joins its parent. The result is a bare pointer: callers rely
    // on the parent's list of children to keep the row alive.
    TLItem* add(TLItem* parent, const QString& topic) {
        auto item = TLItem::create(&schema());
        item->importerLoadValue(text(topic), schema().outlineColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }

    // Two paragraphs with a bold run inheriting a named style, a link, a control character and an attachment.
    QVariant richText() {
        // Needs heading to be set, so fill() creates the named styles before it calls this. Each
        // call makes a new storage, so the note and the notes column do not share one. The space
        // after \x01 ends the hex escape; a hex digit there would become part of the same
        // character.
        auto storage =
            std::make_shared<TLTextStorage>(QStringLiteral("Bold & <plain>\nline two\ttab \x01 x\uFFFC"), nullptr);
        auto bold = VSStyle::create(outline().styleContext());
        bold->setValue(9, VSStyleAttribute::fontWeight(), false);
        bold->addInheritedStyle(heading);
        storage->setStyle(bold, kit::TextRange(0, 4));
        // Positions 7 to 13 are the seven characters of "<plain>". The address contains an
        // ampersand, which XML has to escape.
        storage->addAttribute(kit::TextAttribute::Link, QUrl(QStringLiteral("https://example.org/a?b=c&d")),
                              kit::TextRange(7, 7));
        kit::TextAttachment attachment(QStringLiteral("plan.pdf"), QByteArrayLiteral("%PDF-1.4 bytes"));
        attachment.setName(QStringLiteral("The plan"));
        attachment.setProperty(QStringLiteral("width"), 120);
        // The attachment sits on the object replacement character at the end of the text, found by
        // length so that the text before it can change.
        storage->addAttribute(kit::TextAttribute::Attachment, QVariant::fromValue(attachment),
                              kit::TextRange(storage->length() - 1, 1));
        return QVariant::fromValue(storage);
    }

    // The order matters: named styles come before the text and rows that inherit them, columns
    // before the values loaded into them, and rows before the editor state that refers to their
    // identifiers. Nothing is cleared first, so a second call would add everything again.
    void fill() {
        outline().setOutlineTitle(QStringLiteral("Plan & <Title>"));
        // An alpha of 40 rather than 255 makes a format that drops transparency fail the
        // comparison.
        outline().setAlternateColor(QColor(10, 20, 30, 40));
        outline().setMarginColor(QColor(Qt::lightGray));
        outline().baseStyle()->setValue(14.0, VSStyleAttribute::fontSize(), false);
        outline().columnTitleStyle()->setValue(true, VSStyleAttribute::fontItalic(), false);
        // Depths count from one, so this is entry 1 of allLevelStyles() in the comparison below.
        outline().levelStyleForDepth(2)->setValue(QColor(Qt::red), VSStyleAttribute::fontFillColor(), false);

        heading = VSNamedStyle::create(outline().styleContext(), QStringLiteral("Heading"));
        heading->setValue(QStringLiteral("Serif"), VSStyleAttribute::fontFamilyName(), false);
        auto emphasis = VSNamedStyle::create(outline().styleContext(), QStringLiteral("Emphasis"));
        emphasis->addInheritedStyle(heading);
        outline().styleContext()->namedStyleList().appendStyle(emphasis); // inherits one listed after it
        outline().styleContext()->namedStyleList().appendStyle(heading);

        // Gets an explicit identifier, while the columns below are created without one. Each
        // column also sets a different property, such as alignment, printing, export width or
        // background, so that the comparison has a non-default value to check.
        number = TLColumn::create(TLNumberColumnType::shared(), &schema(), QStringLiteral("cost"));
        number->setTitle(QStringLiteral("Cost"));
        number->setAlignment(TLColumnAlignment::Right);
        number->setFormatter(QVariant::fromValue(
            TLNumberFormatter::standardNumberFormatterWithTag(TLNumberFormatter::ThousandsWithDecimal)));
        schema().addColumn(number);
        date = TLColumn::create(TLDateColumnType::shared(), &schema());
        date->setTitle(QStringLiteral("Due"));
        date->setPrints(false);
        schema().addColumn(date);
        duration = TLColumn::create(TLDurationColumnType::shared(), &schema());
        duration->setPlainTextExportWidth(12);
        schema().addColumn(duration);
        checkbox = TLColumn::create(TLCheckboxColumnType::shared(), &schema());
        checkbox->setBackgroundColor(QColor(Qt::yellow));
        schema().addColumn(checkbox);
        list = TLColumn::create(TLEnumerationColumnType::shared(), &schema());
        list->setTitle(QStringLiteral("Priority"));
        schema().addColumn(list);
        // Kept because a cell of this column holds the member itself, not its name.
        high = list->enumeration()->addMemberWithName(QStringLiteral("High"));
        list->enumeration()->addMemberWithName(QStringLiteral("Low"));
        notes = TLColumn::create(TLRichTextColumnType::shared(), &schema());
        notes->setTitle(QStringLiteral("Remarks"));
        auto columnStyle = VSStyle::create(outline().styleContext(), notes.get());
        columnStyle->setValue(11.0, VSStyleAttribute::fontSize(), false);
        notes->setStyle(columnStyle);
        schema().addColumn(notes);

        // The rows form Alpha > Beta > an untitled row, with Gamma beside Alpha, so both nesting
        // and sibling order are covered. Only Alpha has a value in each added column; the others
        // show that missing values stay missing.
        TLItem* a = add(outline().rootItem(), QStringLiteral("Alpha"));
        a->importerLoadValue(richText(), schema().noteColumn());
        a->importerLoadValue(3.25, number.get());
        // The 5 milliseconds are there so that rounding to whole seconds would change the value.
        a->importerLoadValue(QDateTime(QDate(2026, 12, 21), QTime(12, 40, 1, 5), Qt::UTC), date.get());
        a->importerLoadValue(5400.0, duration.get());
        a->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(TLPopulation::Checked)),
                             checkbox.get());
        a->importerLoadValue(QVariant::fromValue(high), list.get());
        a->importerLoadValue(richText(), notes.get());
        a->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(TLPopulation::Indeterminate)),
                             schema().statusColumn());
        auto rowStyle = VSStyle::create(outline().styleContext(), a);
        rowStyle->setValue(QColor(Qt::blue), VSStyleAttribute::backgroundColor(), false);
        // Emphasis itself inherits Heading, so this row style depends on a chain of two named
        // styles as well as its own background.
        rowStyle->addInheritedStyle(emphasis);
        a->setStyle(rowStyle);
        TLItem* b = add(a, QStringLiteral("Beta"));
        // The topic is present but empty, which differs from having no value: expectSameValue()
        // compares validity first.
        add(b, QString());
        b->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(TLPopulation::Unchecked)),
                             schema().statusColumn());
        add(outline().rootItem(), QStringLiteral("Gamma"));

        auto filter = std::make_shared<TLOutlineFilter>(
            QStringLiteral("f1"), QStringLiteral("Due soon"),
            TLPredicate::parse(QStringLiteral("topic CONTAINS \"a\" AND NOT status ISEMPTY")),
            FilterDisplayStyle::FlatList, true);
        filter->setJson(QStringLiteral("[{\"rule\":1}]"));
        outline().addFilter(filter);
        // The string contains an ampersand and angle brackets, so it is equal after reloading only
        // if escaping and unescaping match.
        auto printInfo = std::make_shared<VFXMLElement>(QStringLiteral("print-info"));
        auto key = std::make_shared<VFXMLElement>(QStringLiteral("print-info-key"));
        key->setAttribute(QStringLiteral("name"), QStringLiteral("TLScaleDocumentToFitPageWidth"));
        key->setAttribute(QStringLiteral("type"), QStringLiteral("boolean"));
        key->appendString(QStringLiteral("true & <more>"));
        printInfo->appendChild(key);
        outline().setPrintInfoElement(printInfo);

        // Created only here, so a write() without a fill() before it passes no editor states.
        editorState = std::make_shared<TLEditorState>(&undo, &center);
        // Expansion and selection are stored by row identifier rather than by pointer, which lets
        // them be matched to rows in a reloaded book.
        editorState->setItemWithIDExpanded(a->identifier(), true);
        editorState->setSelectedItemIDs({b->identifier()});
        editorState->setWindowFrame(QRectF(10, 20, 800, 600.5));
        editorState->setScrollPosition(QPointF(0, 42));
        editorState->setSidebarVisible(false);
        editorState->editorStateForColumn(number.get())->setWidth(77);
        editorState->editorStateForColumn(date.get())->setHidden(true);

        book.setMetadataValue(QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")}, TLBookMetadataAuthorsKey);
        book.setMetadataValue(QStringLiteral("A comment"), TLBookMetadataCommentKey);
    }

    // Writes the book in type and reads it into a new book.
    std::shared_ptr<kit::FileWrapper> write(const QString& type, const TLBookAddPreviews& previews = {},
                                            kit::Error* error = nullptr) {
        auto configuration = TLSaveConfiguration::initWithFileType(type);
        EXPECT_TRUE(configuration) << type.toStdString();
        // GoogleTest's ASSERT macros need a function returning void, so the check above is an
        // EXPECT and the early return is written out. An unknown type gives a failure and a null
        // wrapper instead of a dereferenced empty optional.
        if (!configuration)
            return nullptr;
        // Borrowed pointers; editorState keeps ownership during the call.
        QList<TLEditorState*> states;
        if (editorState)
            states << editorState.get();
        return book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSave, QStringLiteral("Name"), nullptr,
                                                 states, previews, error);
    }

    // undo and center must stay above book. Members are built in declaration order and destroyed
    // in reverse, so both exist when book receives their addresses and both outlive it.
    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLBook book;
    std::shared_ptr<VSNamedStyle> heading;
    // Null until fill() has run, like the other pointers around them.
    TLColumn::Ptr number, date, duration, checkbox, list, notes;
    TLEnumerationMemberPtr high;
    std::shared_ptr<TLEditorState> editorState;
};

// --- Comparison of every field

inline QString xmlText(const VFXMLElement& element) {
    // Comparing serialised text covers the whole element tree at once, and a failure prints both
    // versions.
    QString text;
    QXmlStreamWriter writer(&text);
    element.appendXML(writer);
    return text;
}

// Turns a style into one comparable line of its own key=value pairs followed by the named styles
// it inherits; Emphasis, which sets nothing itself, gives "inherits Heading". A null style gives
// "-" and a style with nothing set gives an empty string, so the two do not compare equal.
inline QString styleDescription(const VSStyle* style) {
    if (!style)
        return QStringLiteral("-");
    QStringList parts;
    for (const VSStyleAttribute* attribute : style->locallyDefinedAttributes())
        parts << attribute->key() + QLatin1Char('=') +
                     attribute->stringFromValue(style->localValueForAttribute(attribute));
    // Lists direct parents by name only. Their contents are compared separately as part of the
    // named style list, and inherited styles that are not named are left out.
    for (const auto& inherited : style->inheritedStyles())
        if (auto* named = dynamic_cast<const VSNamedStyle*>(inherited.get()))
            parts << QStringLiteral("inherits ") + named->name();
    return parts.join(QStringLiteral("; "));
}

// A failed ASSERT leaves only this function, so the caller goes on to the next column and reports
// its differences too.
inline void expectSameValue(const TLColumn& column, const QVariant& a, const QVariant& b, const QString& where) {
    SCOPED_TRACE(where.toStdString());
    // If one side lacks a value, the comparison stops here. Two missing values count as equal.
    ASSERT_EQ(a.isValid(), b.isValid());
    if (!a.isValid())
        return;
    // The variants hold shared pointers to separate storages, one for each book, so the contents
    // are compared rather than the pointers.
    if (column.valueClass() == TLValueClass::TextStorage) {
        auto x = a.value<TLTextStoragePtr>();
        auto y = b.value<TLTextStoragePtr>();
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->string(), y->string());
        EXPECT_TRUE(x->isEqualToStorage(*y)) << x->string().toStdString();
        // Repeats the comparison for each character so that a failure names the position and the
        // style, link or attachment that differs.
        for (int i = 0; i < x->length(); ++i) {
            EXPECT_EQ(styleDescription(x->styleAtIndex(i).get()), styleDescription(y->styleAtIndex(i).get())) << i;
            EXPECT_EQ(x->attribute(kit::TextAttribute::Link, i), y->attribute(kit::TextAttribute::Link, i)) << i;
            EXPECT_EQ(x->attachmentAtIndex(i), y->attachmentAtIndex(i)) << i;
        }
    } else if (column.valueClass() == TLValueClass::EnumerationMember) {
        // Each book has its own member objects, so only their identifiers can match.
        EXPECT_EQ(a.value<TLEnumerationMemberPtr>()->identifier(), b.value<TLEnumerationMemberPtr>()->identifier());
    } else {
        // The column's type decides what counts as equal; zero means no difference in order.
        EXPECT_EQ(column.type()->compareValues(a, b), 0) << TLColumnType::plainString(a).toStdString();
    }
}

inline void expectSameRows(const TLItem& a, const TLItem& b, const TLSchema& schemaA, const TLSchema& schemaB,
                           bool sameIdentifiers = true) {
    // Compares the children of a and b, not the two items themselves, so the root's own values are
    // not looked at. Equal counts are required before both lists are indexed with the same i.
    ASSERT_EQ(a.countOfChildren(), b.countOfChildren()) << a.identifier().toStdString();
    for (int i = 0; i < a.countOfChildren(); ++i) {
        const TLItem& x = *a.children()[size_t(i)];
        const TLItem& y = *b.children()[size_t(i)];
        // Passing false skips row identifiers only. Columns are still paired by identifier and
        // rows by position.
        if (sameIdentifiers) {
            EXPECT_EQ(x.identifier(), y.identifier());
        }
        EXPECT_EQ(styleDescription(x.style().get()), styleDescription(y.style().get()));
        for (const auto& column : schemaA.columns()) {
            // Each row must be asked with a column from its own schema, so the counterpart is
            // looked up in schemaB by identifier.
            const TLColumn* other = schemaB.columnForIdentifier(column->identifier());
            ASSERT_TRUE(other);
            expectSameValue(*column, x.valueForColumn(column.get()), y.valueForColumn(other),
                            x.identifier() + QLatin1Char('/') + column->identifier());
        }
        // Goes one level deeper; the recursion ends at rows without children, where the loop does
        // not run.
        expectSameRows(x, y, schemaA, schemaB, sameIdentifiers);
    }
}

inline void expectSameOutline(const TLOutline& a, const TLOutline& b) {
    EXPECT_EQ(a.outlineTitle(), b.outlineTitle());
    EXPECT_EQ(a.isEditable(), b.isEditable());
    EXPECT_EQ(a.alternateColor(), b.alternateColor());
    EXPECT_EQ(a.marginColor(), b.marginColor());
    EXPECT_EQ(a.horizontalGridColor(), b.horizontalGridColor());
    EXPECT_EQ(styleDescription(a.baseStyle().get()), styleDescription(b.baseStyle().get()));
    EXPECT_EQ(styleDescription(a.columnTitleStyle().get()), styleDescription(b.columnTitleStyle().get()));
    // Depth starts at one and the list at zero, so depth 2 reads entry 1. The number of levels
    // comes from a alone. The cast is there because b is const and levelStyleForDepth() is called
    // as a non-const method.
    for (int depth = 1; depth <= a.allLevelStyles().size(); ++depth)
        EXPECT_EQ(styleDescription(a.allLevelStyles()[depth - 1].get()),
                  styleDescription(const_cast<TLOutline&>(b).levelStyleForDepth(depth).get()));
    const auto& namedA = a.styleContext()->namedStyleList().styles();
    const auto& namedB = b.styleContext()->namedStyleList().styles();
    // List order is part of the comparison, since entries are paired by index. Different sizes end
    // the function here, before columns and rows are reached.
    ASSERT_EQ(namedA.size(), namedB.size());
    for (int i = 0; i < namedA.size(); ++i) {
        EXPECT_EQ(namedA[i]->identifier(), namedB[i]->identifier());
        EXPECT_EQ(namedA[i]->name(), namedB[i]->name());
        EXPECT_EQ(styleDescription(namedA[i].get()), styleDescription(namedB[i].get()));
    }
    const TLSchema& sa = *a.baseSchema();
    const TLSchema& sb = *b.baseSchema();
    ASSERT_EQ(sa.columnCount(), sb.columnCount());
    // Columns are paired by position here, which checks their order; the row comparison later
    // finds them by identifier.
    for (int i = 0; i < sa.columnCount(); ++i) {
        const TLColumn& x = *sa.columns()[i];
        const TLColumn& y = *sb.columns()[i];
        SCOPED_TRACE(x.identifier().toStdString());
        EXPECT_EQ(x.identifier(), y.identifier());
        EXPECT_EQ(x.role(), y.role());
        // Column types are shared instances, so equal pointers mean the same type.
        EXPECT_EQ(x.type(), y.type());
        EXPECT_EQ(x.title(), y.title());
        EXPECT_EQ(x.alignment(), y.alignment());
        EXPECT_EQ(x.prints(), y.prints());
        EXPECT_EQ(x.plainTextExportWidth(), y.plainTextExportWidth());
        EXPECT_EQ(x.computesStateFromChildren(), y.computesStateFromChildren());
        EXPECT_EQ(x.backgroundColor(), y.backgroundColor());
        EXPECT_EQ(styleDescription(x.style().get()), styleDescription(y.style().get()));
        // A variant without a formatter converts to a null pointer, so columns that have none pass
        // the next check and skip the comparison.
        auto fx = x.formatter().value<TLFormatterPtr>();
        auto fy = y.formatter().value<TLFormatterPtr>();
        ASSERT_EQ(bool(fx), bool(fy));
        if (fx) {
            EXPECT_TRUE(fx->isEqualToFormatter(*fy));
        }
        // Both sides must agree on having an enumeration before its members are compared in order.
        ASSERT_EQ(bool(x.enumeration()), bool(y.enumeration()));
        if (x.enumeration()) {
            ASSERT_EQ(x.enumeration()->countOfMembers(), y.enumeration()->countOfMembers());
            for (int m = 0; m < x.enumeration()->countOfMembers(); ++m) {
                EXPECT_EQ(x.enumeration()->orderedMembers()[m]->identifier(),
                          y.enumeration()->orderedMembers()[m]->identifier());
                EXPECT_EQ(x.enumeration()->orderedMembers()[m]->name(), y.enumeration()->orderedMembers()[m]->name());
            }
        }
    }
    ASSERT_EQ(a.filters().size(), b.filters().size());
    for (const auto& filter : a.filters()) {
        // Filters are looked up by identifier, so their order is not checked; the equal counts
        // above rule out extra ones in b.
        auto other = b.filterForIdentifier(filter->identifier());
        ASSERT_TRUE(other);
        EXPECT_EQ(filter->name(), other->name());
        // Predicates are compared through their text form, not as objects.
        EXPECT_EQ(filter->predicate()->format(), other->predicate()->format());
        EXPECT_EQ(filter->displayStyle(), other->displayStyle());
        EXPECT_EQ(filter->summariesIncludeVisibleNodesOnly(), other->summariesIncludeVisibleNodesOnly());
        EXPECT_EQ(filter->json(), other->json());
    }
    ASSERT_EQ(bool(a.printInfoElement()), bool(b.printInfoElement()));
    if (a.printInfoElement())
        EXPECT_EQ(xmlText(*a.printInfoElement()), xmlText(*b.printInfoElement()));
    // Comes last because the row comparison relies on both schemas having matching columns.
    expectSameRows(*a.rootItem(), *b.rootItem(), sa, sb);
}
