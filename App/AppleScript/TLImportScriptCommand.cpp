/*
 * The command first settles its target as a parent row and a child index, then gathers the books
 * in a local BooksClosing, and touches the target outline only after the last read. A failure up
 * to that point returns an empty value with the target unchanged. A failed copy ends the loop, and
 * rows already copied from earlier books stay. One index is carried from book to book, which keeps
 * the rows in the order of the files.
 */
#include "App/AppleScript/TLImportScriptCommand.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemLocation.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcImport, "tandrel.applescript")

const QString childrenKey = QStringLiteral("scriptChildren");

// The one slot shared by the command and setBookMakerForTesting(). It starts as an empty function,
// which performDefaultImplementation() takes to mean plain books.
TLImportScriptCommand::BookMaker& bookMaker() {
    static TLImportScriptCommand::BookMaker maker;
    return maker;
}

// A book read for the import, with the undo manager it was made with (declared first: it goes last).
struct ReadBook {
    std::shared_ptr<kit::UndoManager> undoManager;
    std::shared_ptr<TLBook> book;
    std::shared_ptr<TLEditorState> editorState;
};

// Closes every book read, on every way out of the command (an exception included).
class BooksClosing {
public:
    ~BooksClosing() {
        for (ReadBook& read : books)
            if (read.book)
                read.book->close();
    }
    // The destructor's body runs before this vector is destroyed, so each book is closed while its
    // undo manager still exists.
    std::vector<ReadBook> books;
};

// The log gets the error's description and reason. The script gets the shorter message that the
// caller sets separately.
void logFailure(const QString& format, const QUrl& url, const kit::Error& error) {
    qCWarning(lcImport).noquote() << kit::formatString(format, {url.toString()}) + QStringLiteral(":")
                                  << error.localizedDescription() << error.localizedFailureReason();
}

// The book's own types are read without an importer.
bool canImportType(const QString& type) {
    return TLUTI::documentTypes().contains(type) || TLDocumentImporter::classForType(type);
}

} // namespace

void TLImportScriptCommand::registerCommandClass() {
    kit::ScriptSuiteRegistry::shared().registerCommandClass(
        QStringLiteral("TLImportScriptCommand"),
        [](const kit::ScriptCommandDescription& description) { return std::make_unique<TLImportScriptCommand>(&description); });
}

void TLImportScriptCommand::setBookMakerForTesting(BookMaker maker) {
    bookMaker() = std::move(maker);
}

kit::ScriptValue TLImportScriptCommand::performDefaultImplementation() {
    kit::ScriptObject containerObject;
    QString key;
    int index = -1;
    if (!getInsertionContainer(*this, &containerObject, &key, &index, QStringLiteral("Location"),
                               kit::ScriptClassDescription::forType<TLItem>()))
        return {};

    TLItem* container = containerObject.as<TLItem>();
    // A location directly in a document means its top level, so the document is exchanged for its
    // root row. This holds for the children key alone; a document without an outline leaves the
    // container null and ends in the error below.
    if (!container && key == childrenKey)
        if (TLDocument* document = containerObject.as<TLDocument>())
            container = document->outline() ? document->outline()->rootItem() : nullptr;
    if (!container) {
        const kit::ScriptClassDescription* description = containerObject.classDescription();
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                       kit::localizedFormat(QStringLiteral("Cannot import rows under a \"%@\"."),
                                            {description ? description->className() : QStringLiteral("?")}));
        return {};
    }
    if (key != childrenKey) {
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                       kit::localizedFormat(QStringLiteral("Cannot import relative to the \"%@\" property on a row."), {key}));
        return {};
    }
    // The copying below needs a real position that it can advance, so "no index" and an index past
    // the end both become an append. With 3 children, -1 and 7 both turn into 3.
    if (index < 0 || index > container->countOfChildren())
        index = container->countOfChildren();

    const std::optional<QList<QUrl>> urls = collectFlattenedFileURLParameters(*this);
    if (!urls)
        return {};

    const std::shared_ptr<TLDocument> document = TLItemScriptability::scriptDocument(*container);
    TLWindowController* front = document ? document->windowController() : nullptr;
    // Stays null when the document has no window; the copy is then made without a destination
    // editor state.
    TLEditorState* destinationEditorState = front ? front->editorState() : nullptr;

    BooksClosing reading;
    for (const QUrl& url : *urls) {
        const QString name = url.toString(QUrl::FullyEncoded);
        kit::Error error;
        const QString type = VFUTIForFileURLPreferringNative(url, &error);
        if (type.isEmpty()) {
            logFailure(QStringLiteral("Cannot determine type for file %@"), url, error);
            setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localizedFormat(QStringLiteral("Cannot determine format of file \"%@\"."), {name}));
            return {};
        }
        if (!canImportType(type)) {
            setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localizedFormat(QStringLiteral("No importer for file \"%@\" of type \"%@\"."), {name, type}));
            return {};
        }
        ReadBook read;
        read.undoManager = std::make_shared<kit::UndoManager>();
        // Turned off before the book exists, so filling this temporary book records no undo steps.
        read.undoManager->disableUndoRegistration();
        // A plain book gets only a raw pointer to the undo manager, so ReadBook has to hold the
        // owning one beside it.
        read.book = bookMaker() ? bookMaker()(read.undoManager) : std::make_shared<TLBook>(read.undoManager.get());
        // Handed to the closing list before the file is read, so a read that fails or throws still
        // gets its book closed. The reference is good until the next emplace_back, which comes
        // only in the next round of the loop.
        ReadBook& kept = reading.books.emplace_back(std::move(read));
        int importBehavior = 0;
        QList<std::shared_ptr<TLEditorState>> editorStates;
        if (!kept.book->readFromURL(url, type, &importBehavior, &editorStates, document.get(), &error)) {
            logFailure(QStringLiteral("Cannot load file %@"), url, error);
            setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localizedFormat(QStringLiteral("Cannot import file \"%@\"."), {name}));
            return {};
        }
        // The copy takes the rows' per-window settings from an editor state, so a book read
        // without one counts as a failure even though its rows arrived.
        if (editorStates.isEmpty()) {
            setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localizedFormat(QStringLiteral("No editor state imported from file \"%@\"."), {name}));
            return {};
        }
        kept.editorState = editorStates.first();
    }

    const std::shared_ptr<TLItem> parent = container->shared_from_this();
    for (const ReadBook& read : reading.books) {
        QList<TLItem*> rows;
        // These are borrowed pointers: the rows belong to the book, which the closing list keeps
        // until the command returns.
        for (const auto& row : read.book->outline()->rootItem()->children())
            rows << row.get();
        kit::Error error;
        const std::optional<QList<TLItem*>> copied =
            TLItem::copyItems(rows, read.editorState.get(), TLItemLocation(parent, index), destinationEditorState, &error);
        // The leading :: picks the free function that takes a command and an error; the inherited
        // member of the same name would otherwise hide it.
        if (!copied) {
            ::setScriptError(*this, error);
            break;
        }
        // Moves past what was just placed. Starting at 2 with files of 3 and 1 rows, the first
        // goes in at 2 and the second at 5, leaving the index at 6.
        index += int(copied->size());
    }
    return {};
}
