/*
 * Shows and edits the head metadata of an outline's OPML document in an inspector pane. The
 * registered scene creates the controls and stores them in the outlets; awakeFromNib then fills
 * the encoding pop-up, binds the text fields to key paths and connects the check box. Choices in
 * the pop-up and clicks on the check box are written with setMetadataValue after canEdit agrees,
 * while redisplay carries the stored values back into those two controls. The outlets must be
 * filled before awakeFromNib runs, and both it and redisplay leave early if the pop-up is missing.
 */
#include "App/Inspectors/TLOPMLDocumentInspector.h"

#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/TextField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {
constexpr int OPMLFeaturesType = 1;
} // namespace

TLOPMLDocumentInspector::TLOPMLDocumentInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLDocumentMetadataInspectorBase(dictionary, registry) {
    // The sender may be the pop-up itself or one of its menu items. Both come down to a title,
    // because the title is the very string stored as the encoding. A pop-up with nothing selected
    // is ignored.
    addAction(QStringLiteral("selectEncoding:"), [this](QObject* sender) {
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender); popUp && popUp->selectedItem())
            selectEncoding(popUp->selectedItem()->title());
        else if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            selectEncoding(item->title());
    });
}

TLOPMLDocumentInspector::~TLOPMLDocumentInspector() = default;

void TLOPMLDocumentInspector::registerClass() {
    // The static initializer runs a single time, so repeated calls do not register the class and
    // scene twice.
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLOPMLDocumentInspector>(
            QStringLiteral("TLOPMLDocumentInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLOPMLDocumentInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector);
            // The row number advances once, after the field is placed, so that a label and its
            // field share a row. The outlet is passed by reference because it is filled here.
            auto field = [&](const char* text, QPointer<kit::TextField>& outlet) {
                form.addLabel(text);
                outlet = new kit::TextField(QString(), form.view);
                form.grid->addWidget(outlet, form.row++, 1);
            };
            field("Title:", o.titleTextField);
            field("Owner:", o.ownerTextField);
            field("E-mail:", o.ownerEmailTextField);
            field("Owner URL:", o.ownerURLTextField);
            field("Docs:", o.docsTextField);
            field("Created:", o.dateCreatedTextField);
            o.shouldUseDateModifiedButton =
                new QCheckBox(kit::localized(QStringLiteral("Write the date modified")), form.view);
            // The check box's text is long for the narrow pane: it takes the label column too.
            form.grid->addWidget(o.shouldUseDateModifiedButton, form.row++, 0, 1, 2, Qt::AlignLeft);
            form.addLabel("Encoding:");
            // Left empty here; awakeFromNib adds the encodings.
            o.encodingPopUpButton = new kit::PopUpButton(false, form.view);
            form.grid->addWidget(o.encodingPopUpButton, form.row++, 1);
            form.column->addStretch();
            return static_cast<QWidget*>(form.view);
        });
        return true;
    }();
    (void)registered;
}

bool TLOPMLDocumentInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() &&
           outline->supportedFeatures()->supportedFeaturesType() == OPMLFeaturesType;
}

// Asks for the features' own OPML flag, not for the type number that canInspectOutline compares.
// The null checks come first, so no outline or no features means not editable.
bool TLOPMLDocumentInspector::canEdit() const {
    TLOutline* current = outline();
    return current && current->isEditable() && current->supportedFeatures() &&
           current->supportedFeatures()->supportsOPMLDocumentInspector() && current->isValid();
}

// Each name is both the menu title and the stored value, so respelling one changes what is written
// and what redisplay can match. The two empty names split the list into groups of three, four and
// three.
const QStringList& TLOPMLDocumentInspector::encodingNames() {
    static const QStringList names{"UTF-8",    "UTF-16",   "UTF-32", "",           "UTF-16BE",    "UTF-16LE",
                                   "UTF-32BE", "UTF-32LE", "",       "ISO-8859-1", "ISO-2022-JP", "SHIFT_JIS"};
    return names;
}

void TLOPMLDocumentInspector::selectEncoding(const QString& name) {
    if (canEdit())
        setMetadataValue(name, TLBookMetadataEncodingKey);
}

QString TLOPMLDocumentInspector::httpDate(const QDateTime& date) {
    // The C locale keeps day and month names in English whatever the user's language. The date
    // goes to UTC first because the zone is fixed text: 19:00 at UTC+1 comes out as 18:00:00 GMT.
    // The quotes keep the M of GMT from being read as a month.
    return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

void TLOPMLDocumentInspector::changeShouldUseDateModified(bool on) {
    if (canEdit())
        setMetadataValue(on ? httpDate(QDateTime::currentDateTimeUtc()) : QString(), TLBookMetadataDateModifiedKey);
    // Runs even when the edit was refused: the click has already toggled the box, and this puts it
    // back to what the document holds.
    redisplay();
}

QList<std::pair<kit::TextField*, QString>> TLOPMLDocumentInspector::textFields() const {
    const Outlets& o = m_outlets;
    // The head's title is the outline's own title: that is what OPML files read and write.
    return {{o.titleTextField, QStringLiteral("outline.outlineTitle")},
            {o.ownerTextField, metadataKeyPath(TLBookMetadataOwnerNameKey)},
            {o.ownerEmailTextField, metadataKeyPath(TLBookMetadataOwnerEmailKey)},
            {o.ownerURLTextField, metadataKeyPath(TLBookMetadataOwnerIdKey)},
            {o.docsTextField, metadataKeyPath(TLBookMetadataDocsKey)},
            {o.dateCreatedTextField, metadataKeyPath(TLBookMetadataDateCreatedKey)}};
}

void TLOPMLDocumentInspector::fillEncodings() {
    kit::PopUpButton* popUp = m_outlets.encodingPopUpButton;
    popUp->removeAllItems();
    for (const QString& name : encodingNames()) {
        if (name.isEmpty()) {
            // A separator is added only after a real item, so a leading or doubled empty name adds
            // nothing.
            const int count = popUp->numberOfItems();
            if (count > 0 && !popUp->itemAtIndex(count - 1)->isSeparatorItem())
                popUp->menu()->addSeparatorItem();
        } else {
            popUp->addItemWithTitle(name);
        }
    }
}

void TLOPMLDocumentInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.encodingPopUpButton)
        return;
    // The list must be there before redisplay at the end, which selects the encoding by its title.
    fillEncodings();
    o.encodingPopUpButton->setTarget(this);
    o.encodingPopUpButton->setAction(QStringLiteral("selectEncoding:"));
    for (const auto& [textField, keyPath] : textFields())
        bindTextField(textField, keyPath);
    // Listens to clicked, which setChecked does not emit, so redisplay can set the box without
    // writing to the document.
    QObject::connect(o.shouldUseDateModifiedButton, &QCheckBox::clicked, o.shouldUseDateModifiedButton,
                     [this](bool on) { changeShouldUseDateModified(on); });
    redisplay();
}

void TLOPMLDocumentInspector::redisplay() {
    Outlets& o = m_outlets;
    TLDocumentMetadataInspectorBase::redisplay();
    if (!o.encodingPopUpButton)
        return;
    const bool editable = canEdit();
    const QVariant encoding = metadataValue(TLBookMetadataEncodingKey);
    if (encoding.isValid() && !encoding.toString().isEmpty()) {
        const QString name = encoding.toString();
        kit::PopUpButton* popUp = o.encodingPopUpButton;
        if (!popUp->menu()->itemWithTitle(name)) {
            // An encoding the list does not offer shows on top, above a separator.
            fillEncodings();
            // The refill above drops an extra name left from an earlier encoding, so at most one
            // stands on top. With "windows-1252" the menu starts windows-1252, separator, UTF-8.
            popUp->menu()->insertItem(new kit::MenuItem(name), 0);
            popUp->menu()->insertItem(kit::MenuItem::separatorItem(), 1);
        }
        popUp->selectItemWithTitle(name);
    }
    o.encodingPopUpButton->setEnabled(editable);
    const QVariant modified = metadataValue(TLBookMetadataDateModifiedKey);
    // The box is on for a non-empty string, the form changeShouldUseDateModified writes; the empty
    // string it writes for off, or a value of another type, leaves it unchecked.
    o.shouldUseDateModifiedButton->setChecked(modified.typeId() == QMetaType::QString &&
                                              !modified.toString().isEmpty());
    o.shouldUseDateModifiedButton->setEnabled(editable);
}
