/*
 * Lets the user compose a number format from draggable tokens and typed text, one field each for
 * positive, zero and negative numbers. load() creates the editor, has the registered scene build
 * the panel into its outlets, and only then fills the source fields with tokens. displayPanel()
 * blocks in a modal run until Save or Cancel ends it. Save joins the three fields into one pattern
 * and hands the inspector a formatter only if that pattern is accepted. The running flag makes
 * sure a run is finished once, whichever button or event comes first.
 */
#include "App/Inspectors/TLNumberEditor.h"

#include "App/Inspectors/TLFormatPanel.h"

#include "App/Inspectors/TLColumnTypeInspector.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Panel.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Writing and reading both use this type, so tokens copied under another type are not picked up by
// these fields.
const QString TLNumberEditor::PasteboardType = QStringLiteral("NumberTokens");

namespace {

TLNumberFormatter& sharedFormatter() {
    // One formatter serves all calls of stringFromNumberWithFormat(), which sets the format anew
    // each time; it keeps the last one in between.
    static TLNumberFormatter formatter;
    return formatter;
}
} // namespace

const QList<std::pair<QString, QList<TLTokenProxy::MenuItem>>>& TLNumberEditor::tokenTable() {
    // The order of the groups must match the order of the source fields in awakeFromNib(), which
    // pairs them by index. In each alternative the title shown comes first and the format text it
    // stands for second: "1,000" is displayed, "#,##0" goes into the pattern.
    static const QList<std::pair<QString, QList<TLTokenProxy::MenuItem>>> table{
        {QStringLiteral("currencyTokens"), {{"$", "$"}, {"$$", "$$"}}},
        {QStringLiteral("groupingTokens"), {{"1,000", "#,##0"}, {"1,0000", "#,###0"}, {"10000", "0"}}},
        {QStringLiteral("decimalPlaceTokens"), {{".99", ".00"}, {".9", ".0"}, {".00000...", ".000000"}}},
        {QStringLiteral("percentatgeTokens"), {{"%", "%"}}},
    };
    return table;
}

QString TLNumberEditor::stringFromNumberWithFormat(double number, const QString& format) {
    TLNumberFormatter& formatter = sharedFormatter();
    // A format the formatter refuses gives an empty string.
    if (!formatter.setFormat(format))
        return {};
    return formatter.stringForObjectValue(number);
}

// --- Scene

void TLNumberEditor::registerScene() {
    // Registration only stores the builder. It runs on each load and writes the widgets into the
    // outlets of the editor passed as owner; without such an owner it returns an empty result.
    kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
        auto* editor = context.ownerAs<TLNumberEditor>();
        if (!editor)
            return {};
        Outlets& o = editor->outlets();
        // Created without a parent: the editor deletes it in its destructor.
        auto* panel = new kit::Panel;
        panel->setWindowTitle(kit::localized(QStringLiteral("Custom Number Format")));
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        auto* patterns = new QFormLayout;
        // The loop goes over addresses of outlets, so assigning through the pointer is what fills
        // them in.
        for (auto [title, field] : {std::pair{"Positive:", &o.positiveTokenField}, std::pair{"Zero:", &o.zeroTokenField},
                                    std::pair{"Negative:", &o.negativeTokenField}}) {
            *field = new kit::TokenField(content);
            (*field)->setFixedHeight((*field)->fontMetrics().height() * 2);
            (*field)->setDelegate(editor);
            patterns->addRow(kit::localized(QString::fromUtf8(title)), *field);
        }
        stack->addLayout(patterns);
        stack->addWidget(new QLabel(kit::localized(QStringLiteral("Drag elements into the patterns:")), content));
        auto* sources = new QHBoxLayout;
        for (auto* field : {&o.currencyFormatField, &o.groupingFormatField, &o.decimalPlacesFormatField,
                            &o.percentageFormatField}) {
            *field = new kit::TokenField(content);
            (*field)->setFixedHeight((*field)->fontMetrics().height() + 10);
            (*field)->setDelegate(editor);
            sources->addWidget(*field);
        }
        stack->addLayout(sources);
        auto* characters = new QFormLayout;
        o.groupingSeparatorCharacter = new kit::PopUpButton(false, content);
        o.groupingSeparatorCharacter->addItemsWithTitles({QStringLiteral(","), QStringLiteral("."), QStringLiteral(" ")});
        o.decimalPointCharacter = new kit::PopUpButton(false, content);
        o.decimalPointCharacter->addItemsWithTitles({QStringLiteral("."), QStringLiteral(",")});
        characters->addRow(kit::localized(QStringLiteral("Grouping separator:")), o.groupingSeparatorCharacter);
        characters->addRow(kit::localized(QStringLiteral("Decimal point:")), o.decimalPointCharacter);
        stack->addLayout(characters);
        o.errorLabel = new QLabel(content);
        o.errorLabel->setWordWrap(true);
        o.errorLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
        o.errorLabel->hide();
        stack->addWidget(o.errorLabel);
        // The buttons and the close watcher keep a plain pointer to the editor, so the panel must
        // not outlive it.
        addFormatPanelButtons(*panel, content, stack, editor, o.cancelButton, o.saveButton);
        panel->setContentView(content);
        o.numberFormatPanel = panel;
        // The result is held in a std::any, so its type must be exactly the kit::Panel* that
        // load() asks for.
        return panel;
    });
}

std::unique_ptr<TLNumberEditor> TLNumberEditor::load() {
    std::unique_ptr<TLNumberEditor> editor(new TLNumberEditor);
    // When the scene gives no panel, the half-built editor is destroyed on return and the caller
    // gets null.
    if (!kit::SceneRegistry::shared().loadSceneAs<kit::Panel*>(sceneName(), {editor.get(), {}}))
        return nullptr;
    // Has to follow the scene load, as it uses the outlets without checking them.
    editor->awakeFromNib();
    return editor;
}

TLNumberEditor::~TLNumberEditor() {
    // The fields point back to this object as their delegate. They are detached before the panel
    // goes, so that none of them can call into an editor under destruction.
    for (kit::TokenField* field : {m_outlets.positiveTokenField.data(), m_outlets.zeroTokenField.data(),
                                   m_outlets.negativeTokenField.data(), m_outlets.currencyFormatField.data(),
                                   m_outlets.groupingFormatField.data(), m_outlets.decimalPlacesFormatField.data(),
                                   m_outlets.percentageFormatField.data()})
        if (field)
            field->setDelegate(nullptr);
    // runFormatPanelModally() leaves the panel without a parent, so nothing else would delete it.
    // The outlet may already be null, which delete accepts.
    delete m_outlets.numberFormatPanel.data();
}

void TLNumberEditor::awakeFromNib() {
    // Typed text is never split into tokens.
    for (kit::TokenField* field : {m_outlets.positiveTokenField.data(), m_outlets.zeroTokenField.data(),
                                   m_outlets.negativeTokenField.data()})
        field->setTokenizingCharacterSet({});
    // Each source field offers one token of its group.
    const QList<kit::TokenField*> sources{m_outlets.currencyFormatField, m_outlets.groupingFormatField,
                                          m_outlets.decimalPlacesFormatField, m_outlets.percentageFormatField};
    for (int i = 0; i < sources.size(); ++i) {
        // The proxy carries all alternatives of its group, but the field shows it as one token:
        // the grouping field offers a single token with the choices "1,000", "1,0000" and "10000".
        auto proxy = std::make_shared<TLTokenProxy>();
        for (const TLTokenProxy::MenuItem& item : tokenTable().at(i).second)
            proxy->addToken(item.format, item.title);
        // The sources are only dragged from, so they are made read-only and drawn without a frame
        // or background.
        sources[i]->setEditable(false);
        sources[i]->setBezeled(false);
        sources[i]->setDrawsBackground(false);
        proxy->setTokenField(sources[i]);
        sources[i]->setObjectValue({QVariant::fromValue(proxy)});
    }
}

bool TLNumberEditor::isPatternField(const kit::TokenField& field) const {
    return &field == m_outlets.positiveTokenField.data() || &field == m_outlets.zeroTokenField.data() ||
           &field == m_outlets.negativeTokenField.data();
}

// --- Running

void TLNumberEditor::displayPanel(TLColumnTypeInspector* inspector) {
    // An inspector that is already set stays; a later call with a different one does not replace
    // it.
    if (!m_inspector)
        m_inspector = inspector;
    kit::Panel* panel = m_outlets.numberFormatPanel;
    // A second call during a run is ignored, so modal runs of this panel do not nest.
    if (!panel || m_running)
        return;
    // Clears away the message a refused pattern may have left in the previous run.
    m_outlets.errorLabel->hide();
    // Must be set before the modal run, because Save, Cancel and the window button do nothing
    // while it is false.
    m_running = true;
    runFormatPanelModally(*panel);
    if (m_running) // the run ended some other way: as a cancel
        cancelSettingCustomFormat();
}

void TLNumberEditor::end() {
    // Cleared first, so a close event that arrives while the panel is taken down does not cancel a
    // run that is already over. displayPanel() also reads it after the modal run to see that the
    // end was regular.
    m_running = false;
    kit::ModalPresenter::shared().stopModal();
    if (m_outlets.numberFormatPanel)
        m_outlets.numberFormatPanel->orderOut();
}

QString TLNumberEditor::sectionForObjects(const QVariantList& objects) {
    QString section;
    for (const QVariant& object : objects) {
        if (TLTokenProxyPtr token = tokenProxyOf(object)) {
            // A token contributes its format text unquoted, so the formatter reads it as part of
            // the pattern.
            section += token->selectedToken();
            continue;
        }
        // Typed text becomes a quoted literal: the token "#,##0" followed by " kg" gives #,##0'
        // kg'. An apostrophe inside would end the literal early and is turned into a double quote,
        // so it's becomes 'it"s'.
        QString literal = object.toString();
        literal.replace(QLatin1Char('\''), QLatin1Char('"'));
        section += QLatin1Char('\'') + literal + QLatin1Char('\'');
    }
    return section;
}

QString TLNumberEditor::pattern() const {
    // The order is fixed as positive, zero, negative. Fields holding "#,##0", "0" and a typed "-"
    // before "#,##0" give #,##0;0;'-'#,##0. An empty field still keeps its place, so three empty
    // ones give ";;".
    return QStringList{sectionForObjects(m_outlets.positiveTokenField->objectValue()),
                       sectionForObjects(m_outlets.zeroTokenField->objectValue()),
                       sectionForObjects(m_outlets.negativeTokenField->objectValue())}
        .join(QLatin1Char(';'));
}

void TLNumberEditor::doneSettingCustomFormat() {
    if (!m_running)
        return;
    const QString format = pattern();
    // A new formatter for each save, since the inspector receives it as a shared object; the one
    // behind stringFromNumberWithFormat() changes its format with every call.
    auto formatter = std::make_shared<TLNumberFormatter>();
    kit::Error error;
    // Checked before end(): on a refusal the panel stays open and the run goes on, with the user's
    // tokens untouched.
    if (!formatter->setFormat(format, &error)) {
        // Not a usable pattern: say so and let the user mend it.
        m_outlets.errorLabel->setText(error.localizedDescription());
        m_outlets.errorLabel->show();
        return;
    }
    // The modal run is stopped before the inspector is told, so whatever it does with the new
    // format happens outside the run.
    end();
    qInfo().noquote() << kit::formatString(QStringLiteral("the number format is:%@, the formatter is: %@"),
                                           {format, formatter->format()});
    if (m_inspector)
        m_inspector->setNumberFormat(formatter);
}

void TLNumberEditor::cancelSettingCustomFormat() {
    if (!m_running)
        return;
    // No pattern is read on this path; the inspector keeps its format and is only asked to
    // redisplay.
    end();
    if (m_inspector)
        m_inspector->redisplay();
}

void TLNumberEditor::forceTokenFieldUpdate(kit::TokenField* field) {
    // Writes the field's own value back, which leaves its content alone and prompts it to show its
    // tokens afresh.
    if (field)
        field->setObjectValue(field->objectValue());
}

void TLNumberEditor::updateUI() {
    if (m_outlets.saveButton)
        m_outlets.saveButton->setEnabled(true);
    // Source fields are refreshed along with the pattern fields, because a token in either kind
    // can have its alternative changed.
    for (kit::TokenField* field : {m_outlets.positiveTokenField.data(), m_outlets.zeroTokenField.data(),
                                   m_outlets.negativeTokenField.data(), m_outlets.currencyFormatField.data(),
                                   m_outlets.groupingFormatField.data(), m_outlets.decimalPlacesFormatField.data(),
                                   m_outlets.percentageFormatField.data()})
        forceTokenFieldUpdate(field);
}

// --- Token field answers

QString TLNumberEditor::displayStringForRepresentedObject(kit::TokenField&, const QVariant& object) {
    // A token shows the example title of its chosen alternative.
    if (TLTokenProxyPtr token = tokenProxyOf(object)) {
        // Looks the chosen format up among the alternatives, so a token set to ".00" reads ".99".
        for (const TLTokenProxy::MenuItem& item : token->menuItems())
            if (item.format == token->selectedToken())
                return item.title;
        // With no matching alternative the format text itself is shown.
        return token->selectedToken();
    }
    return object.toString();
}

bool TLNumberEditor::hasMenuForRepresentedObject(kit::TokenField&, const QVariant& object) {
    // Typed text has no alternatives to choose from; menuForRepresentedObject() likewise returns
    // null for it.
    return tokenProxyOf(object) != nullptr;
}

kit::Menu* TLNumberEditor::menuForRepresentedObject(kit::TokenField& field, const QVariant& object) {
    const TLTokenProxyPtr token = tokenProxyOf(object);
    // The menu gets its heading only in the three pattern fields, not in the source fields.
    return token ? token->menuIncludingHeading(isPatternField(field)) : nullptr;
}

kit::TokenStyle TLNumberEditor::styleForRepresentedObject(kit::TokenField&, const QVariant& object) {
    // Uses the same test as sectionForObjects(), so what looks like plain text is also what ends
    // up quoted in the pattern.
    return tokenProxyOf(object) ? kit::TokenStyle::Default : kit::TokenStyle::PlainText;
}

// Tokens travel between the fields as the date editor's do, under a type of their own.
bool TLNumberEditor::writeRepresentedObjectsToPasteboard(kit::TokenField&, const QVariantList& objects,
                                                         kit::Pasteboard& pasteboard) {
    return TLWriteTokenObjects(objects, pasteboard, PasteboardType, this);
}

std::optional<QVariantList> TLNumberEditor::readFromPasteboard(kit::TokenField& field,
                                                               const kit::Pasteboard& pasteboard) {
    return TLReadTokenObjects(field, pasteboard, PasteboardType);
}
