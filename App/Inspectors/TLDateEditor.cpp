/*
 * Lets the user compose a custom date pattern from tokens and plain text in a modal panel, and
 * hands the result to a completion handler. A property list of date elements fills one source
 * field per element; the pattern being edited is split into copies of those tokens, and joined
 * into a pattern again on saving. The editor is the delegate of its token fields, so it decides
 * how tokens look, which menus they offer and how they travel over the pasteboard. load() has to
 * build the scene before the token proxies are set up, and a run gives its handler exactly one
 * answer.
 */
#include "App/Inspectors/TLDateEditor.h"

#include "App/Inspectors/TLFormatPanel.h"

#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/VeskFoundation/VFDateFormatComponents.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Panel.h"
#include "Platform/Kit/SceneRegistry.h"

#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

// Tokens are written and read under this one type, so both pasteboard methods have to keep using
// it.
const QString TLDateEditor::PasteboardType = QStringLiteral("DateTokens");

namespace {
const QString ResourceName = QStringLiteral("TLDateEditorFormats");
const QString StringTable = QStringLiteral("TLDateEditorFormatsStringCatalog");

// Empty until a read succeeds, and shared by all editors.
std::optional<QVariantMap>& cachedDescriptors() {
    static std::optional<QVariantMap> descriptors;
    return descriptors;
}

// One formatter reused for the examples. stringFromDateWithFormat() changes its pattern on each
// call, so don't count on the pattern left from an earlier one.
TLDateFormatter& sharedFormatter() {
    static TLDateFormatter formatter;
    return formatter;
}

} // namespace

// The order is a contract: setupTokenProxies() pairs key i with source field i, and the labels in
// registerScene() follow the same sequence. A new element needs its place in both lists.
const QStringList& TLDateEditor::componentKeys() {
    static const QStringList keys{"dayOfWeek", "month", "dayOfMonth", "year",   "dayOfYear", "weekOfYear", "weekOfMonth",
                                  "hour",      "minute", "second",    "ampm",   "timeZone",  "millisecond"};
    return keys;
}

const QDateTime& TLDateEditor::sampleDate() {
    static const QDateTime date = TLDateFormatter::sampleDateForCalendar(sharedFormatter().calendar());
    return date;
}

// Gives an empty string when the formatter refuses the pattern;
// displayStringForRepresentedObject() then shows the raw pattern instead.
QString TLDateEditor::stringFromDateWithFormat(const QDateTime& date, const QString& format) {
    TLDateFormatter& formatter = sharedFormatter();
    if (!formatter.setDateFormat(format))
        return {};
    return formatter.stringFromDate(date);
}

std::optional<QVariantMap> TLDateEditor::tokenProxyDescriptorsByKey() {
    if (cachedDescriptors())
        return cachedDescriptors();
    const auto bundle = kit::Bundle::mainBundle();
    const QString path = bundle ? bundle->pathForResource(ResourceName, QStringLiteral("plist")) : QString();
    // A failure is logged and not cached, so the next call reads the resource again.
    auto fail = [&path](const QString& reason) {
        qWarning().noquote() << kit::formatString(QStringLiteral("Error reading date formats from %@: %@"),
                                                  {path.isEmpty() ? ResourceName : path, reason});
        return std::nullopt;
    };
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return fail(path.isEmpty() ? QStringLiteral("The resource is missing.") : file.errorString());
    // Decoded explicitly so that malformed UTF-8 is reported as such, before the property list
    // reader sees the text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return fail(QStringLiteral("The file is not UTF-8 text."));
    kit::Error error;
    const QVariant parsed = kit::PropertyList::read(text.toUtf8(), &error);
    if (parsed.typeId() != QMetaType::QVariantMap)
        return fail(error.isNull() ? QStringLiteral("The file holds no dictionary.") : error.localizedDescription());
    cachedDescriptors() = parsed.toMap();
    return cachedDescriptors();
}

// The next call of tokenProxyDescriptorsByKey() reads the resource again. Editors already loaded
// keep the proxies they built.
void TLDateEditor::discardCachedFormats() {
    cachedDescriptors().reset();
}

// --- Scene

void TLDateEditor::registerScene() {
    kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
        // The outlets belong to the owner passed by load(); without an editor as owner there is
        // nothing to fill, and the empty result makes the load fail.
        auto* editor = context.ownerAs<TLDateEditor>();
        if (!editor)
            return {};
        Outlets& o = editor->outlets();
        auto* panel = new kit::Panel;
        panel->setWindowTitle(kit::localized(QStringLiteral("Custom Date Format")));
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->addWidget(new QLabel(kit::localized(QStringLiteral("Drag date elements into the format and type text "
                                                                  "between them:")),
                                    content));
        o.tokenField = new kit::TokenField(content);
        o.tokenField->setObjectName(QStringLiteral("tokenField"));
        stack->addWidget(o.tokenField);
        auto* grid = new QGridLayout;
        static const char* const titles[] = {"Day of week:", "Month:", "Day of month:", "Year:", "Day of year:",
                                             "Week of year:", "Week of month:", "Hour:", "Minute:", "Second:",
                                             "AM/PM:", "Time zone:", "Millisecond:"};
        for (int i = 0; i < int(std::size(titles)); ++i) {
            auto* field = new kit::TokenField(content);
            field->setFixedHeight(field->fontMetrics().height() + 10);
            field->setDelegate(editor);
            o.sourceFields << field;
            // Two label and field pairs per row: field 3 ("Year:") lands in row 1, with its label
            // in column 2 and its field in column 3.
            const int column = (i % 2) * 2;
            grid->addWidget(new QLabel(kit::localized(QString::fromUtf8(titles[i])), content), i / 2, column,
                            Qt::AlignRight);
            grid->addWidget(field, i / 2, column + 1);
        }
        stack->addLayout(grid);
        addFormatPanelButtons(*panel, content, stack, editor, o.cancelButton, o.saveButton);
        panel->setContentView(content);
        o.dateFormatPanel = panel;
        return panel;
    });
}

// Null when the scene gives no panel; the half-built editor is destroyed on return. awakeFromNib()
// uses the token field without a check, so it may run only after the scene has filled the outlets.
std::unique_ptr<TLDateEditor> TLDateEditor::load() {
    std::unique_ptr<TLDateEditor> editor(new TLDateEditor);
    kit::Panel* panel = kit::SceneRegistry::shared().loadSceneAs<kit::Panel*>(sceneName(), {editor.get(), {}});
    if (!panel)
        return nullptr;
    editor->awakeFromNib();
    return editor;
}

// The fields hold a plain pointer to this editor as their delegate, so it is cleared before the
// panel goes. The editor owns the panel; if it is already gone, the pointer is null and the delete
// does nothing.
TLDateEditor::~TLDateEditor() {
    if (m_outlets.tokenField)
        m_outlets.tokenField->setDelegate(nullptr);
    for (const auto& field : m_outlets.sourceFields)
        if (field)
            field->setDelegate(nullptr);
    delete m_outlets.dateFormatPanel.data();
}

void TLDateEditor::awakeFromNib() {
    setupTokenProxies();
    // Typing never splits text into tokens.
    m_outlets.tokenField->setTokenizingCharacterSet({});
    m_outlets.tokenField->setDelegate(this);
}

void TLDateEditor::setupTokenProxies() {
    const std::optional<QVariantMap> descriptors = tokenProxyDescriptorsByKey();
    m_sourceTokenProxies.clear();
    for (int i = 0; i < componentKeys().size(); ++i) {
        // Without descriptors, or without an entry for the key, the proxy is still made but has no
        // tokens, so the proxies stay in step with the keys.
        const QVariantMap entry = descriptors ? descriptors->value(componentKeys().at(i)).toMap() : QVariantMap();
        auto proxy = TLTokenProxy::tokenProxyWithMenuHeading(
            kit::localized(entry.value(QStringLiteral("title")).toString(), StringTable));
        for (const QVariant& item : entry.value(QStringLiteral("formats")).toList()) {
            const QVariantMap format = item.toMap();
            const QString fragment = format.value(QStringLiteral("format")).toString();
            if (fragment.isEmpty())
                continue;
            QString title = format.value(QStringLiteral("title")).toString();
            // An element without a title of its own shows what its pattern prints for the sample
            // date.
            if (title.isEmpty())
                title = stringFromDateWithFormat(sampleDate(), fragment);
            proxy->addToken(fragment, title);
            if (format.value(QStringLiteral("default")).toBool())
                proxy->setSelectedToken(fragment);
        }
        if (i < m_outlets.sourceFields.size())
            if (kit::TokenField* field = m_outlets.sourceFields.at(i)) {
                // The source fields only offer tokens to drag, so they can't be edited and are
                // drawn like plain labels.
                field->setEditable(false);
                field->setBezeled(false);
                field->setDrawsBackground(false);
                proxy->setTokenField(field);
                field->setObjectValue({QVariant::fromValue(proxy)});
            }
        m_sourceTokenProxies << proxy;
    }
}

// --- Running

void TLDateEditor::runModalForFormat(const QString& format, CompletionHandler handler) {
    kit::Panel* panel = m_outlets.dateFormatPanel;
    if (!panel || !handler)
        return;
    // Stored before the panel runs, since Save and Cancel act only while a handler is set.
    // updateSaveButton() is called here so that the button matches the loaded pattern before the
    // user types.
    m_completionHandler = std::move(handler);
    m_outlets.tokenField->setObjectValue(objectsForFormat(format));
    updateSaveButton();
    runFormatPanelModally(*panel);
    // Ended some other way (the run aborted): still exactly one answer.
    if (m_completionHandler)
        finish(std::nullopt);
}

// The modal run is stopped and the panel hidden before the handler is called. The handler is first
// moved out of the member, so a second finish() can't answer again, and the check after the run in
// runModalForFormat() finds nothing left to do.
void TLDateEditor::finish(const std::optional<QString>& format) {
    kit::ModalPresenter::shared().stopModal();
    if (m_outlets.dateFormatPanel)
        m_outlets.dateFormatPanel->orderOut();
    CompletionHandler handler = std::move(m_completionHandler);
    m_completionHandler = nullptr;
    if (handler)
        handler(format);
}

void TLDateEditor::doneSettingCustomFormat() {
    if (m_completionHandler)
        finish(formatForObjects(m_outlets.tokenField->objectValue()));
}

void TLDateEditor::cancelSettingCustomFormat() {
    if (m_completionHandler)
        finish(std::nullopt);
}

// The source fields have the same delegate, but only the format field affects the Save button.
void TLDateEditor::controlTextDidChange(kit::TokenField& field) {
    if (&field == m_outlets.tokenField.data())
        updateSaveButton();
}

void TLDateEditor::updateSaveButton() {
    // A format of nothing but white space counts as empty, so it can't be saved with the button.
    if (m_outlets.saveButton && m_outlets.tokenField)
        m_outlets.saveButton->setEnabled(!m_outlets.tokenField->stringValue().trimmed().isEmpty());
}

// --- Pattern and tokens

QVariantList TLDateEditor::objectsForFormat(const QString& format) const {
    QVariantList objects;
    for (const VFDateFormatComponent& component : VFComponentsFromICUDateFormatString(format)) {
        if (component.isLiteral) {
            objects << component.string;
            continue;
        }
        TLTokenProxyPtr token;
        // The first source that knows the run wins. It is copied, so selecting a variant in the
        // format leaves the source field's own choice alone.
        for (const TLTokenProxyPtr& source : m_sourceTokenProxies)
            if (source->isProxyForToken(component.string)) {
                token = source->copy();
                break;
            }
        if (!token) {
            // A run no source offers stays a token of its own, so that the pattern survives unchanged.
            token = std::make_shared<TLTokenProxy>();
            token->addToken(component.string, stringFromDateWithFormat(sampleDate(), component.string));
        }
        token->setSelectedToken(component.string);
        token->setTokenField(m_outlets.tokenField);
        objects << QVariant::fromValue(token);
    }
    return objects;
}

QString TLDateEditor::formatForObjects(const QVariantList& objects) {
    QString format;
    for (const QVariant& object : objects) {
        if (TLTokenProxyPtr token = tokenProxyOf(object)) {
            format += token->selectedToken();
            continue;
        }
        QString literal = object.toString();
        // Literals are wrapped in single quotes so their letters aren't read as pattern letters,
        // and a quote inside is doubled: the text o'clock becomes 'o''clock'. Tokens go in
        // unquoted.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        format += QLatin1Char('\'') + literal + QLatin1Char('\'');
    }
    return format;
}

// --- Token field answers

QString TLDateEditor::displayStringForRepresentedObject(kit::TokenField&, const QVariant& object) {
    if (TLTokenProxyPtr token = tokenProxyOf(object)) {
        const QString shown = stringFromDateWithFormat(sampleDate(), token->selectedToken());
        return shown.isEmpty() ? token->selectedToken() : shown;
    }
    return object.toString();
}

// Typed text stays a plain string, not a token, so it is drawn as plain text and
// formatForObjects() quotes it as a literal.
QVariant TLDateEditor::representedObjectForEditingString(kit::TokenField&, const QString& string) {
    return string;
}

bool TLDateEditor::hasMenuForRepresentedObject(kit::TokenField&, const QVariant& object) {
    const TLTokenProxyPtr token = tokenProxyOf(object);
    // A token with a single form has nothing to choose from, so it gets no menu.
    return token && token->hasMultipleTokens();
}

kit::Menu* TLDateEditor::menuForRepresentedObject(kit::TokenField& field, const QVariant& object) {
    const TLTokenProxyPtr token = tokenProxyOf(object);
    // The heading that names the element is asked for only in the format field, not in the source
    // fields, which already have a label beside them.
    return token ? token->menuIncludingHeading(&field == m_outlets.tokenField.data()) : nullptr;
}

kit::TokenStyle TLDateEditor::styleForRepresentedObject(kit::TokenField&, const QVariant& object) {
    return tokenProxyOf(object) ? kit::TokenStyle::Default : kit::TokenStyle::PlainText;
}

bool TLDateEditor::writeRepresentedObjectsToPasteboard(kit::TokenField&, const QVariantList& objects,
                                                       kit::Pasteboard& pasteboard) {
    return TLWriteTokenObjects(objects, pasteboard, PasteboardType, this);
}

std::optional<QVariantList> TLDateEditor::readFromPasteboard(kit::TokenField& field, const kit::Pasteboard& pasteboard) {
    return TLReadTokenObjects(field, pasteboard, PasteboardType);
}

