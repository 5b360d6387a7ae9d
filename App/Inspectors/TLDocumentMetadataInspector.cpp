#include "App/Inspectors/TLDocumentMetadataInspector.h"

#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/TextField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The "Localizable" table's text for the key, else the English text.
QString localizedOr(const QString& key, const QString& english) {
    const QString text = kit::localized(key, QStringLiteral("Localizable"));
    return text == key ? kit::localized(english) : text;
}
} // namespace

TLDocumentMetadataInspector::TLDocumentMetadataInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLDocumentInspector(dictionary, registry)
    , m_metadata(*this) {
    m_stringListKey = TLBookMetadataAuthorsKey;
}

TLDocumentMetadataInspector::~TLDocumentMetadataInspector() = default;

void TLDocumentMetadataInspector::registerClass() {
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLDocumentMetadataInspector>(
            QStringLiteral("TLDocumentMetadataInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLDocumentMetadataInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector);
            TLInspectorView* view = form.view;
            QGridLayout* grid = form.grid;
            int& row = form.row;
            auto field = [&](const char* text, QPointer<kit::TextField>& outlet) {
                form.addLabel(text);
                outlet = new kit::TextField(QString(), view);
                grid->addWidget(outlet, row++, 1);
            };
            field("Title:", o.titleTextField);
            field("Comment:", o.commentTextField);
            field("Copyright:", o.copyrightTextField);
            o.stringListPopUpButton = new kit::PopUpButton(false, view);
            grid->addWidget(o.stringListPopUpButton, row++, 0, 1, 2, Qt::AlignLeft);
            o.stringListTableView = new QListWidget(view);
            o.stringListTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
            o.stringListTableView->setMinimumHeight(90);
            grid->addWidget(o.stringListTableView, row++, 0, 1, 2);
            auto* buttons = new QHBoxLayout;
            o.addButton = new QPushButton(QStringLiteral("+"), view);
            o.deleteButton = new QPushButton(QStringLiteral("\u2212"), view);
            for (QPushButton* button : {o.addButton.data(), o.deleteButton.data()}) {
                button->setFixedWidth(32);
                buttons->addWidget(button);
            }
            buttons->addStretch();
            grid->addLayout(buttons, row++, 0, 1, 2);
            form.addLabel("Save as:");
            o.typeOfFilePopUpButton = new kit::PopUpButton(false, view);
            const std::pair<const char*, int> types[] = {{"Automatic", TLBookTypeOfFileOnDiskByType},
                                                         {"Single File", TLBookTypeOfFileOnDiskFlat},
                                                         {"Folder", TLBookTypeOfFileOnDiskPackage}};
            for (const auto& [title, tag] : types)
                o.typeOfFilePopUpButton->addItemWithTitle(kit::localized(QString::fromUtf8(title)))->setTag(tag);
            grid->addWidget(o.typeOfFilePopUpButton, row++, 1);
            o.encryptionLabel = form.addLabel("Encryption:");
            o.encryptionSummaryField = new VALabelField(QString(), view);
            o.encryptionSummaryField->setWordWrap(true);
            grid->addWidget(o.encryptionSummaryField, row, 1);
            o.compressOnDiskButton = new QCheckBox(kit::localized(QStringLiteral("Compress on disk")), view);
            grid->addWidget(o.compressOnDiskButton, row++, 1);
            form.column->addStretch();
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

const QList<std::pair<QString, QString>>& TLDocumentMetadataInspector::stringLists() {
    static const QList<std::pair<QString, QString>> lists = {
        {TLBookMetadataAuthorsKey, QStringLiteral("Authors")},
        {TLBookMetadataOrganizationsKey, QStringLiteral("Organizations")},
        {TLBookMetadataLanguagesKey, QStringLiteral("Languages")},
        {TLBookMetadataKeywordsKey, QStringLiteral("Keywords")},
        {TLBookMetadataProjectsKey, QStringLiteral("Projects")},
    };
    return lists;
}

bool TLDocumentMetadataInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() &&
           outline->supportedFeatures()->supportsDocumentMetaDataInspector();
}

bool TLDocumentMetadataInspector::canEdit() const {
    TLOutline* current = outline();
    return current && current->isEditable() && current->supportedFeatures() &&
           current->supportedFeatures()->supportsDocumentMetaData() && current->isValid();
}

bool TLDocumentMetadataInspector::canAddStringListEntry() const {
    return outline() && outline()->supportedFeatures() && outline()->supportedFeatures()->supportsDocumentMetaData();
}

bool TLDocumentMetadataInspector::canEditTypeOfFileOnDisk() const {
    return canEdit() && book() && TLBook::canChangeTypeOfFileOnDisk(book()->fileType());
}

int TLDocumentMetadataInspector::typeOfFileOnDisk() const {
    return book() ? book()->typeOfFileOnDisk() : TLBookTypeOfFileOnDiskByType;
}

void TLDocumentMetadataInspector::setTypeOfFileOnDisk(int type) {
    if (book() && canEditTypeOfFileOnDisk())
        book()->setTypeOfFileOnDisk(type);
    redisplay();
}

bool TLDocumentMetadataInspector::canEditIsCompressedOnDisk() const {
    return canEdit() && book() && TLBook::canStoreCompressed(book()->fileType());
}

bool TLDocumentMetadataInspector::canEncryptFile() const {
    return book() && book()->supportsEncryption() && canEdit();
}

QString TLDocumentMetadataInspector::encryptionSummary() const {
    return VFDocumentEncryptionSettings::describeEncryptionSettings(book() ? book()->encryptionSettings() : nullptr);
}

void TLDocumentMetadataInspector::didChangeOutline() {
    Outlets& o = m_outlets;
    if (!o.encryptionLabel)
        return;
    const bool sized =
        outline() && outline()->supportedFeatures() && outline()->supportedFeatures()->supportedFeaturesType() == 2;
    o.encryptionLabel->setText(sized ? localizedOr(QStringLiteral("label.FileSize"), QStringLiteral("File Size:"))
                                     : localizedOr(QStringLiteral("label.Encryption"), QStringLiteral("Encryption:")));
    o.encryptionLabel->setToolTip(o.encryptionLabel->text());
    o.encryptionSummaryField->setVisible(!sized);
    o.compressOnDiskButton->setVisible(sized);
}

bool TLDocumentMetadataInspector::canDeleteStringListEntry() const {
    return m_outlets.stringListTableView && !m_outlets.stringListTableView->selectedItems().isEmpty();
}

// --- Metadata

QVariant TLDocumentMetadataInspector::metadataValue(const QString& key) const {
    return m_metadata.valueForKey(key);
}

void TLDocumentMetadataInspector::setMetadataValue(const QVariant& value, const QString& key) {
    m_metadata.setValueForKey(value, key);
}

void TLDocumentMetadataInspector::willChangeBook() {
    m_metadata.stopFollowingBook();
}

void TLDocumentMetadataInspector::didChangeBook() {
    m_metadata.followBook([this] { redisplay(); });
}

// --- String lists

void TLDocumentMetadataInspector::setStringListKey(const QString& key) {
    if (key == m_stringListKey)
        return;
    m_stringListKey = key;
    redisplay();
}

void TLDocumentMetadataInspector::rebuildStringList() {
    QStringList strings;
    const QVariant stored = metadataValue(m_stringListKey);
    const bool isList =
        stored.metaType().id() == QMetaType::QStringList || stored.metaType().id() == QMetaType::QVariantList;
    bool dropped = false;
    if (isList)
        for (const QVariant& entry : stored.toList()) {
            if (entry.metaType().id() == QMetaType::QString)
                strings.append(entry.toString());
            else
                dropped = true;
        }
    m_stringList = strings;
    if (dropped && canEdit())
        setMetadataValue(strings, m_stringListKey); // what is no string is written away
}

void TLDocumentMetadataInspector::setStringList(const QStringList& list) {
    if (list == m_stringList)
        return;
    m_stringList = list;
    QStringList kept;
    for (const QString& entry : list)
        if (!entry.isEmpty())
            kept.append(entry);
    setMetadataValue(kept, m_stringListKey);
}

void TLDocumentMetadataInspector::addStringListItem() {
    QListWidget* table = m_outlets.stringListTableView;
    if (!table || !canEdit())
        return;
    m_stringList.append(QString());
    auto* item = new QListWidgetItem(QString(), table);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    table->setCurrentItem(item);
    table->editItem(item);
}

void TLDocumentMetadataInspector::deleteSelectedStringListEntries() {
    QListWidget* table = m_outlets.stringListTableView;
    if (!table || !canEdit())
        return;
    QStringList remaining;
    for (int i = 0; i < table->count(); ++i)
        if (!table->item(i)->isSelected())
            remaining.append(table->item(i)->text());
    setStringList(remaining);
    redisplay();
}

void TLDocumentMetadataInspector::takeStringListFromTable() {
    if (m_redisplaying)
        return;
    QStringList strings;
    for (int i = 0; i < m_outlets.stringListTableView->count(); ++i)
        strings.append(m_outlets.stringListTableView->item(i)->text());
    setStringList(strings);
}

// --- Interface

void TLDocumentMetadataInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.stringListPopUpButton)
        return;
    o.stringListPopUpButton->removeAllItems();
    for (const auto& [key, title] : stringLists())
        o.stringListPopUpButton->addItemWithTitle(localizedOr(key, title))->setRepresentedObject(key);
    o.stringListPopUpButton->setTarget(this);
    o.stringListPopUpButton->setAction(QStringLiteral("selectStringList:"));
    addAction(QStringLiteral("selectStringList:"), [this](QObject*) {
        if (kit::MenuItem* item = m_outlets.stringListPopUpButton->selectedItem())
            setStringListKey(item->representedObject().toString());
    });
    const std::pair<kit::TextField*, QString> fields[] = {{o.titleTextField, TLBookMetadataTitleKey},
                                                          {o.commentTextField, TLBookMetadataCommentKey},
                                                          {o.copyrightTextField, TLBookMetadataCopyrightKey}};
    for (const auto& [textField, key] : fields) {
        const QString metadataKey = key;
        kit::TextField* fieldPointer = textField;
        QObject::connect(textField, &QLineEdit::editingFinished, textField, [this, fieldPointer, metadataKey] {
            if (fieldPointer->isModified())
                setMetadataValue(fieldPointer->text(), metadataKey);
            fieldPointer->setModified(false);
        });
    }
    QObject::connect(o.stringListTableView, &QListWidget::itemChanged, o.stringListTableView,
                     [this](QListWidgetItem*) { takeStringListFromTable(); });
    QObject::connect(o.stringListTableView, &QListWidget::itemSelectionChanged, o.stringListTableView, [this] {
        m_outlets.deleteButton->setEnabled(canEdit() && canDeleteStringListEntry());
    });
    QObject::connect(o.addButton, &QPushButton::clicked, o.addButton, [this] { addStringListItem(); });
    QObject::connect(o.deleteButton, &QPushButton::clicked, o.deleteButton,
                     [this] { deleteSelectedStringListEntries(); });
    o.addButton->setToolTip(kit::localized(QStringLiteral("Add an entry")));
    o.deleteButton->setToolTip(kit::localized(QStringLiteral("Delete the selected entries")));
    o.typeOfFilePopUpButton->setTarget(this);
    o.typeOfFilePopUpButton->setAction(QStringLiteral("selectTypeOfFileOnDisk:"));
    addAction(QStringLiteral("selectTypeOfFileOnDisk:"), [this](QObject* sender) {
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender); popUp && popUp->selectedItem())
            setTypeOfFileOnDisk(popUp->selectedItem()->tag());
        else if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            setTypeOfFileOnDisk(item->tag());
    });
    didChangeOutline();
    QObject::connect(o.compressOnDiskButton, &QCheckBox::clicked, o.compressOnDiskButton, [this](bool on) {
        if (book() && canEdit())
            book()->setShouldStoreCompressed(on);
    });
    redisplay();
}

void TLDocumentMetadataInspector::redisplay() {
    Outlets& o = m_outlets;
    ++m_redisplayCount;
    if (m_redisplaying || !o.stringListTableView)
        return;
    m_redisplaying = true;
    const bool editable = canEdit();
    const std::pair<kit::TextField*, QString> fields[] = {{o.titleTextField, TLBookMetadataTitleKey},
                                                          {o.commentTextField, TLBookMetadataCommentKey},
                                                          {o.copyrightTextField, TLBookMetadataCopyrightKey}};
    for (const auto& [textField, key] : fields) {
        textField->setText(metadataValue(key).toString());
        textField->setModified(false);
        textField->setEnabled(editable);
    }
    for (int i = 0; i < o.stringListPopUpButton->numberOfItems(); ++i)
        if (o.stringListPopUpButton->itemAtIndex(i)->representedObject().toString() == m_stringListKey)
            o.stringListPopUpButton->selectItemWithTitle(o.stringListPopUpButton->itemAtIndex(i)->title());
    rebuildStringList();
    o.stringListTableView->clear();
    for (const QString& entry : std::as_const(m_stringList)) {
        auto* item = new QListWidgetItem(entry, o.stringListTableView);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    o.stringListTableView->setEnabled(editable);
    o.addButton->setEnabled(editable && outline());
    o.deleteButton->setEnabled(editable && canDeleteStringListEntry());
    o.compressOnDiskButton->setChecked(book() && book()->shouldStoreCompressed());
    o.compressOnDiskButton->setEnabled(canEditIsCompressedOnDisk());
    o.typeOfFilePopUpButton->selectItemWithTag(typeOfFileOnDisk());
    o.typeOfFilePopUpButton->setEnabled(canEditTypeOfFileOnDisk());
    o.encryptionSummaryField->setText(encryptionSummary());
    m_redisplaying = false;
}
