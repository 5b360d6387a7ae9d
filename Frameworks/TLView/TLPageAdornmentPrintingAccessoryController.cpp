/*
 * Builds two print panel tabs and keeps their widgets in step with the objects being printed. Each
 * controller registers the scenes, loads its own view, finds the widgets by object name and
 * connects them. Setters push the adornment or print info into the widgets; a user's edit goes the
 * other way, straight into that shared object, followed by previewDidChange(). Header and footer
 * texts are converted on the way between variable attachments and readable tokens, margins between
 * points and the display unit.
 */
#include "Frameworks/TLView/TLPageAdornmentPrintingAccessoryController.h"

#include "Frameworks/TLDataTypes/TLLengthFormatter.h"
#include "Frameworks/TLDataTypes/TLVariableAttachment.h"
#include "Frameworks/TLModel/TLVariableDomain.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Text/AttributedString.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Position = TLPageAdornment::Position;

const QString adornmentSceneName = QStringLiteral("TLPageAdornmentPrintingAccessory");
const QString marginsSceneName = QStringLiteral("TLMarginsPrintingAccessory");

// Gives both the menu titles and the names inside the tokens. Reading a token back relies on
// getting the same name here as when it was written. An unknown identifier stands for itself.
QString variableName(const QString& identifier) {
    if (identifier == TLPageNumberVariableIdentifier)
        return kit::localized(QStringLiteral("Page Number"));
    if (identifier == TLPageCountVariableIdentifier)
        return kit::localized(QStringLiteral("Page Count"));
    if (identifier == TLPrintJobTimestampVariableIdentifier)
        return kit::localized(QStringLiteral("Print Date"));
    if (identifier == TLDocumentTimestampVariableIdentifier)
        return kit::localized(QStringLiteral("Document Date"));
    if (identifier == TLSectionTitleVariableIdentifier)
        return kit::localized(QStringLiteral("Section Title"));
    return identifier;
}

// Both controllers call this, and the static initialiser makes sure the scenes are registered only
// once. The object names given to the widgets are what the loadView() methods search for, so they
// must be changed in both places.
void registerScenes() {
    static const bool registered = [] {
        kit::SceneRegistry& registry = kit::SceneRegistry::shared();
        registry.registerScene(adornmentSceneName, [](const kit::SceneContext&) -> std::any {
            auto* view = new QWidget;
            view->setObjectName(adornmentSceneName);
            auto* grid = new QGridLayout(view);
            const QString rows[2] = {kit::localized(QStringLiteral("Header")), kit::localized(QStringLiteral("Footer"))};
            const QString columns[3] = {kit::localized(QStringLiteral("Left")), kit::localized(QStringLiteral("Center")),
                                        kit::localized(QStringLiteral("Right"))};
            for (int c = 0; c < 3; ++c)
                grid->addWidget(new QLabel(columns[c], view), 0, c + 1);
            // Positions run left, centre, right for the header and then for the footer, so index 4
            // lands in grid row 2, column 2: the centre of the footer. Row 0 and column 0 hold the
            // labels.
            for (int i = 0; i < TLPageAdornment::PositionCount; ++i) {
                if (i % 3 == 0)
                    grid->addWidget(new QLabel(rows[i / 3], view), 1 + i / 3, 0);
                auto* field = new QLineEdit(view);
                field->setObjectName(QStringLiteral("field%1").arg(i));
                grid->addWidget(field, 1 + i / 3, 1 + i % 3);
            }
            auto* insert = new QToolButton(view);
            insert->setObjectName(QStringLiteral("insertVariable"));
            insert->setText(kit::localized(QStringLiteral("Insert Variable")));
            insert->setPopupMode(QToolButton::InstantPopup);
            grid->addWidget(insert, 3, 1, 1, 3, Qt::AlignLeft);
            // The empty last row takes up spare height, which keeps the fields together at the
            // top.
            grid->setRowStretch(4, 1);
            return view;
        });
        registry.registerScene(marginsSceneName, [](const kit::SceneContext&) -> std::any {
            auto* view = new QWidget;
            view->setObjectName(marginsSceneName);
            auto* form = new QFormLayout(view);
            // This order fixes the meaning of the margin indexes; the switch in the margins tab's
            // loadView() and the values in refresh() follow it.
            const char* names[4] = {"Left", "Top", "Right", "Bottom"};
            for (int i = 0; i < 4; ++i) {
                auto* field = new QDoubleSpinBox(view);
                field->setObjectName(QStringLiteral("margin%1").arg(i));
                field->setDecimals(2);
                // The spin box's own maximum of 99.99 would be too small for margins shown in
                // points.
                field->setRange(0, 10000);
                form->addRow(kit::localized(QString::fromLatin1(names[i])), field);
            }
            auto* mirror = new QCheckBox(kit::localized(QStringLiteral("Mirror margins on facing pages")), view);
            mirror->setObjectName(QStringLiteral("mirrorMargins"));
            form->addRow(mirror);
            return view;
        });
        return true;
    }();
    (void)registered;
}

} // namespace

// --- Headers and footers

TLPageAdornmentPrintingAccessoryController::TLPageAdornmentPrintingAccessoryController() {
    registerScenes();
    loadView();
}

// The connected lambdas hold this, so the widgets must not outlive the controller. The QPointer is
// null if a parent widget has already deleted the view, which avoids a second delete.
TLPageAdornmentPrintingAccessoryController::~TLPageAdornmentPrintingAccessoryController() {
    delete m_view.data();
}

QString TLPageAdornmentPrintingAccessoryController::tokenForVariable(const QString& identifier) {
    return QStringLiteral("«%1»").arg(variableName(identifier));
}

// Flattens a text to a single line. Variable attachments become tokens, while other attachments
// and line breaks are dropped, so two lines "a" and "b" read "ab". Character formatting is not
// carried over either.
QString TLPageAdornmentPrintingAccessoryController::fieldTextForText(const TLTextStorage* text) {
    if (!text)
        return {};
    const kit::AttributedString string = text->attributedString();
    QString field;
    const QString plain = string.string();
    for (int i = 0; i < plain.size(); ++i) {
        const QString identifier = TLVariableIdentifierOfAttachment(string.attachment(i));
        if (!identifier.isEmpty())
            field += tokenForVariable(identifier);
        else if (plain[i] != QChar(0xFFFC) && plain[i] != u'\n')
            field += plain[i];
    }
    return field;
}

// A token counts wherever it occurs in the line, whether the menu inserted it or the user typed
// it. An empty field gives null, which fieldEdited() stores as no text at all.
TLTextStoragePtr TLPageAdornmentPrintingAccessoryController::textForFieldText(const QString& field,
                                                                              std::shared_ptr<VSStyle> baseStyle) {
    if (field.isEmpty())
        return nullptr;
    auto text = std::make_shared<TLTextStorage>(field, baseStyle);
    // Tokens become variable attachments, last first so earlier positions stay valid.
    QList<std::pair<int, QString>> found;
    for (const QString& identifier : TLVariableDomain::documentVariableIdentifiers()) {
        const QString token = tokenForVariable(identifier);
        for (int at = int(field.indexOf(token)); at >= 0; at = int(field.indexOf(token, at + 1)))
            found.append({at, identifier});
    }
    // In "«Page Number» of «Page Count»" the tokens start at 0 and 17. Replacing the one at 17
    // first leaves position 0 valid; the other way round, the shorter attachment would move the
    // second token away from 17.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, identifier] : found) {
        const kit::AttributedString attachment =
            kit::AttributedString::fromAttachment(TLMakeVariableAttachment(identifier, variableName(identifier)));
        text->replaceCharacters(kit::TextRange(at, int(tokenForVariable(identifier).size())), attachment);
    }
    return text;
}

// If the scene gives no view, or a field is not found in it, the pointers stay null; the methods
// that use them check for that.
void TLPageAdornmentPrintingAccessoryController::loadView() {
    m_view = kit::SceneRegistry::shared().loadSceneAs<QWidget*>(adornmentSceneName);
    if (!m_view)
        return;
    for (int i = 0; i < TLPageAdornment::PositionCount; ++i) {
        QLineEdit* field = m_view->findChild<QLineEdit*>(QStringLiteral("field%1").arg(i));
        m_fields[size_t(i)] = field;
        // textEdited, unlike textChanged, is not sent for setText(), so filling the fields in
        // setPageAdornment() does not write the texts back.
        if (field)
            QObject::connect(field, &QLineEdit::textEdited, [this, i] { fieldEdited(Position(i)); });
    }
    if (auto* insert = m_view->findChild<QToolButton*>(QStringLiteral("insertVariable"))) {
        auto* menu = new QMenu(insert);
        for (const QString& identifier : TLVariableDomain::documentVariableIdentifiers())
            menu->addAction(variableName(identifier), [this, identifier] {
                // Into the field that was last being edited (the first header field otherwise).
                QLineEdit* target = m_fields[0];
                for (const auto& field : m_fields)
                    if (field && field->hasFocus())
                        target = field;
                if (!target)
                    return;
                target->insert(tokenForVariable(identifier));
                for (int i = 0; i < TLPageAdornment::PositionCount; ++i)
                    if (m_fields[size_t(i)] == target)
                        fieldEdited(Position(i));
            });
        insert->setMenu(menu);
        // The button must not take the focus when clicked, because the menu's actions find their
        // target field by asking which one has it.
        insert->setFocusPolicy(Qt::NoFocus);
    }
}

void TLPageAdornmentPrintingAccessoryController::setPageAdornment(std::shared_ptr<TLPageAdornment> adornment) {
    m_pageAdornment = std::move(adornment);
    for (int i = 0; i < TLPageAdornment::PositionCount; ++i)
        if (m_fields[size_t(i)])
            m_fields[size_t(i)]->setText(
                m_pageAdornment ? fieldTextForText(m_pageAdornment->text(Position(i)).get()) : QString());
}

// Rebuilds the whole text from the plain line in the base style. Formatting the stored text had is
// therefore replaced at the first edit of its field, while texts whose fields are not edited stay
// as they were.
void TLPageAdornmentPrintingAccessoryController::fieldEdited(Position position) {
    if (!m_pageAdornment || !m_fields[size_t(position)])
        return;
    m_pageAdornment->setText(position, textForFieldText(m_fields[size_t(position)]->text(), m_baseStyle));
    previewDidChange();
}

QWidget* TLPageAdornmentPrintingAccessoryController::accessoryView() {
    return m_view;
}

QString TLPageAdornmentPrintingAccessoryController::title() const {
    return kit::localized(QStringLiteral("Headers and Footers"));
}

QStringList TLPageAdornmentPrintingAccessoryController::keyPathsForValuesAffectingPreview() const {
    return {QStringLiteral("pageAdornment")};
}

// --- Margins

TLMarginsPrintingAccessoryController::TLMarginsPrintingAccessoryController() {
    registerScenes();
    const QString unit = TLLengthFormatter::defaultDisplayUnit();
    for (const TLLengthUnit& descriptor : TLLengthFormatter::lengthUnitDescriptors())
        if (descriptor.name == unit && descriptor.points > 0)
            m_pointsPerUnit = descriptor.points;
    loadView();
}

// As in the other controller, the view goes first because its connections use this.
TLMarginsPrintingAccessoryController::~TLMarginsPrintingAccessoryController() {
    delete m_view.data();
}

void TLMarginsPrintingAccessoryController::loadView() {
    m_view = kit::SceneRegistry::shared().loadSceneAs<QWidget*>(marginsSceneName);
    if (!m_view)
        return;
    QString suffix;
    // The exact comparison of doubles works because the factor was copied from this same table.
    for (const TLLengthUnit& descriptor : TLLengthFormatter::lengthUnitDescriptors())
        if (descriptor.points == m_pointsPerUnit)
            suffix = u' ' + descriptor.abbreviation;
    for (int i = 0; i < 4; ++i) {
        QDoubleSpinBox* field = m_view->findChild<QDoubleSpinBox*>(QStringLiteral("margin%1").arg(i));
        m_margins[size_t(i)] = field;
        if (!field)
            continue;
        field->setSuffix(suffix);
        field->setSingleStep(m_pointsPerUnit >= 36 ? 0.125 : 1);
        QObject::connect(field, &QDoubleSpinBox::valueChanged, [this, i](double value) {
            // Changes made by refresh() must not be written back: the fields round to two
            // decimals. At 72 points per unit, a margin of 50 points shows as 0.69, which would
            // return as 49.68.
            if (m_refreshing || !m_printInfo)
                return;
            const double points = value * m_pointsPerUnit;
            switch (i) {
            case 0: m_printInfo->setLeftMargin(points); break;
            case 1: m_printInfo->setTopMargin(points); break;
            case 2: m_printInfo->setRightMargin(points); break;
            default: m_printInfo->setBottomMargin(points); break;
            }
            previewDidChange();
        });
    }
    m_mirror = m_view->findChild<QCheckBox*>(QStringLiteral("mirrorMargins"));
    // Mirroring belongs to the adornment and not to the print info, so this box works on a
    // different object from the margin fields.
    if (m_mirror)
        QObject::connect(m_mirror, &QCheckBox::toggled, [this](bool on) {
            if (m_refreshing || !m_pageAdornment)
                return;
            m_pageAdornment->setShouldMirrorMargins(on);
            previewDidChange();
        });
}

// Loads both objects into the widgets, with the flag raised so that the change handlers ignore it.
// Both setters end here, so they can be called in either order. Without a print info the margins
// show 0 and are disabled.
void TLMarginsPrintingAccessoryController::refresh() {
    m_refreshing = true;
    const double values[4] = {m_printInfo ? m_printInfo->leftMargin() : 0, m_printInfo ? m_printInfo->topMargin() : 0,
                              m_printInfo ? m_printInfo->rightMargin() : 0,
                              m_printInfo ? m_printInfo->bottomMargin() : 0};
    for (int i = 0; i < 4; ++i)
        if (m_margins[size_t(i)]) {
            m_margins[size_t(i)]->setValue(values[i] / m_pointsPerUnit);
            m_margins[size_t(i)]->setEnabled(m_printInfo != nullptr);
        }
    if (m_mirror)
        m_mirror->setChecked(m_pageAdornment && m_pageAdornment->shouldMirrorMargins());
    m_refreshing = false;
}

void TLMarginsPrintingAccessoryController::setPageAdornment(std::shared_ptr<TLPageAdornment> adornment) {
    m_pageAdornment = std::move(adornment);
    refresh();
}

// The pointer is kept without ownership, so the print info has to stay alive until it is replaced
// here.
void TLMarginsPrintingAccessoryController::setRepresentedPrintInfo(kit::PrintInfo* printInfo) {
    m_printInfo = printInfo;
    refresh();
}

QWidget* TLMarginsPrintingAccessoryController::accessoryView() {
    return m_view;
}

QString TLMarginsPrintingAccessoryController::title() const {
    return kit::localized(QStringLiteral("Margins"));
}

// Four of the values belong to the print info and the last to the adornment, matching the two
// objects this tab edits.
QStringList TLMarginsPrintingAccessoryController::keyPathsForValuesAffectingPreview() const {
    return {QStringLiteral("representedObject.leftMargin"), QStringLiteral("representedObject.rightMargin"),
            QStringLiteral("representedObject.topMargin"), QStringLiteral("representedObject.bottomMargin"),
            QStringLiteral("pageAdornment.shouldMirrorMargins")};
}
