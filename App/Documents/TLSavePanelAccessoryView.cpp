/*
 * Shows the file format pop-up in a save panel and reports the user's choice to a delegate.
 * accessoryView loads a fresh view from a scene that is registered on first use. setFileTypes
 * turns types into named, sorted records, and each menu item carries its record, from which the
 * type is read back. A choice in the menu goes through _takeFileTypeFrom and
 * _changeSelectedFileTypeTo and reaches the delegate, while setSelectedFileType changes the
 * selection silently. The delegate and the save operation should be set before the types and the
 * selection.
 */
#include "App/Documents/TLSavePanelAccessoryView.h"

#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TLSavePanelAccessoryView::TLSavePanelAccessoryView(QWidget* parent)
    : kit::View(parent) {
    // These two name lists are taken once and later tell sortRecords which records are native and
    // which are of the older format.
    setObjectName(QStringLiteral("TLSavePanelAccessoryView"));
    // No delegate yet: these are the document controller's names.
    m_nativeNames = {_displayNameForFileType(TLUTI::tloutlinePackage()),
                     _displayNameForFileType(TLUTI::tltemplatePackage())};
    m_olderNames = {_displayNameForFileType(TLUTI::tl3Package()), _displayNameForFileType(TLUTI::tl3templatePackage())};
}

TLSavePanelAccessoryView::~TLSavePanelAccessoryView() = default;

// Safe to repeat: the scene is registered once, and the builder below runs anew for each load.
void TLSavePanelAccessoryView::registerScene() {
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    if (registry.hasScene(SceneName))
        return;
    registry.registerScene(SceneName, [](const kit::SceneContext&) -> std::any {
        // The root is owned by whoever loads it (the save panel it is installed in).
        auto* view = new TLSavePanelAccessoryView();
        auto* label = new QLabel(view);
        label->setObjectName(QStringLiteral("FileTypeLabel"));
        auto* popUp = new kit::PopUpButton(false, view);
        popUp->setObjectName(QStringLiteral("FileFormatPopUp"));
        popUp->setMinimumWidth(220);
        label->setBuddy(popUp);
        auto* description = new QLabel(view);
        description->setObjectName(QStringLiteral("FileTypeDescription"));
        description->setWordWrap(true);
        // Hidden until setSelectedFileType meets one of the OPML types.
        description->setHidden(true);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(label);
        row->addWidget(popUp);
        row->addStretch(1);
        auto* column = new QVBoxLayout(view);
        column->setContentsMargins(0, 6, 0, 0);
        column->addLayout(row);
        column->addWidget(description);
        view->m_labelField = label;
        view->m_popUp = popUp;
        view->m_description = description;
        // Loaded: the pop-up reports to the accessory.
        popUp->setTarget(view);
        // This string has to match the action name registered on the view below, or a choice in
        // the menu would reach nothing.
        popUp->setAction(QStringLiteral("_takeFileTypeFrom:"));
        view->kit::Responder::addAction(QStringLiteral("_takeFileTypeFrom:"),
                                        [view](QObject* sender) { view->_takeFileTypeFrom(sender); });
        view->_rebuildPopUp();
        // The cast is needed: any_cast matches the exact stored type, and accessoryView asks for a
        // QWidget*. Returning the view under its own type would make every load fail there.
        return static_cast<QWidget*>(view);
    });
}

// Each call makes a new view, which the caller has to place or delete. Null means the scene gave
// no usable root.
TLSavePanelAccessoryView* TLSavePanelAccessoryView::accessoryView() {
    registerScene();
    kit::Error error;
    std::any root = kit::loadScene(SceneName, {}, &error);
    if (!root.has_value())
        return nullptr;
    QWidget* const* widget = std::any_cast<QWidget*>(&root);
    auto* accessory = widget ? qobject_cast<TLSavePanelAccessoryView*>(*widget) : nullptr;
    if (!accessory) {
        VBRecordBacktrace("NOTREACHED");
        // A widget of the wrong class has no owner yet, so it is deleted here to avoid a leak.
        if (widget)
            delete *widget;
        return nullptr;
    }
    return accessory;
}

// --- Types and records ---

QString TLSavePanelAccessoryView::_displayNameForFileType(const QString& type) {
    // The delegate is asked first, and the document controller only if the delegate gives no
    // value. An empty name from the delegate counts as a value, so it leads straight to the raw
    // type, never to the controller.
    std::optional<QString> name;
    if (m_delegate)
        name = m_delegate->savePanelAccessoryViewDisplayNameForFileType(*this, type);
    if (!name)
        name = kit::DocumentController::shared().displayNameForType(type);
    return name->isEmpty() ? type : *name;
}

// Lists the types in the sorted order of the menu, which can differ from the order given to
// setFileTypes.
QStringList TLSavePanelAccessoryView::fileTypes() const {
    QStringList types;
    for (const auto& record : m_fileTypeRecords)
        types.append(record.fileType);
    return types;
}

void TLSavePanelAccessoryView::sortRecords(QList<TLSavePanelFileTypeRecord>& records, const QStringList& nativeNames,
                                           const QStringList& olderNames) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(records.begin(), records.end(),
                     [&collator](const TLSavePanelFileTypeRecord& a, const TLSavePanelFileTypeRecord& b) {
                         return collator.compare(a.displayName, b.displayName) < 0;
                     });
    // Every native name ahead of every older-format one, the rest alphabetical: a rule "native before older, else
    // alphabetical" as a comparator is no strict weak order once another name sorts between the two.
    auto isOlder = [&](const TLSavePanelFileTypeRecord& r) { return olderNames.contains(r.displayName); };
    auto firstOlder = std::find_if(records.begin(), records.end(), isOlder);
    if (firstOlder == records.end())
        return;
    // For example, take Alpha (older), Beta (neither) and Gamma (native), already sorted. insertAt
    // starts at 0, Beta is passed over, and Gamma moves to 0, giving Gamma, Alpha, Beta. Several
    // native names keep their alphabetical order because insertAt advances with each move, and a
    // move never shifts records not yet visited.
    qsizetype insertAt = firstOlder - records.begin();
    for (qsizetype i = insertAt + 1; i < records.size(); ++i) {
        if (nativeNames.contains(records[i].displayName))
            records.move(i, insertAt++);
    }
}

void TLSavePanelAccessoryView::setFileTypes(const QStringList& types) {
    QList<TLSavePanelFileTypeRecord> records;
    // The name is looked up once and kept in the record, so sorting and the menu titles use the
    // same text.
    for (const QString& type : types)
        records.append({_displayNameForFileType(type), type});
    sortRecords(records, m_nativeNames, m_olderNames);
    m_fileTypeRecords = records;
    _rebuildPopUp();
}

void TLSavePanelAccessoryView::_rebuildPopUp() {
    if (!m_popUp)
        return;
    m_popUp->removeAllItems();
    for (const auto& record : m_fileTypeRecords) {
        // As the platform's pop-up does: an item of equal title gives way to the new one.
        for (int i = 0; i < m_popUp->numberOfItems(); ++i) {
            // If two types share a title, the later record replaces the earlier one, and the
            // earlier type can't be picked from the menu. One match at most can exist, because
            // this check runs before each addition.
            if (m_popUp->itemAtIndex(i)->title() == record.displayName) {
                m_popUp->menu()->removeItemAtIndex(i);
                break;
            }
        }
        kit::MenuItem* item = m_popUp->addItemWithTitle(record.displayName);
        // The selection code reads the type from this record, so titles can be changed or
        // localized freely.
        item->setRepresentedObject(QVariant::fromValue(record));
    }
    // Keeps an entry showing even when no type has been chosen yet; that entry isn't recorded as
    // the selected type.
    if (m_popUp->numberOfItems() > 0 && !m_popUp->selectedItem())
        m_popUp->selectItemAtIndex(0);
    if (!m_hasSelectedFileType)
        return;
    // Rebuilding dropped the old items, so the recorded type is looked up again. If it is no
    // longer in the menu, the pop-up keeps the entry selected above and the recorded type stays.
    for (int i = 0; i < m_popUp->numberOfItems(); ++i) {
        if (m_popUp->itemAtIndex(i)->representedObject().value<TLSavePanelFileTypeRecord>().fileType ==
            m_selectedFileType) {
            m_popUp->selectItemAtIndex(i);
            break;
        }
    }
}

// --- Selection ---

QString TLSavePanelAccessoryView::descriptionStringForOPMLFiles() {
    return kit::localized(QStringLiteral("OPML does not support the same set of features that our other native types "
                                         "support.  Some unsupported features include: styling, filters, attachments "
                                         "and encryption."));
}

void TLSavePanelAccessoryView::setSelectedFileType(const QString& type) {
    // Setting the same type again leaves the description as it is, even if the save operation has
    // changed in between.
    if (m_hasSelectedFileType && type == m_selectedFileType)
        return;
    m_selectedFileType = type;
    // A null type clears the selection, while an empty but non-null string counts as one.
    m_hasSelectedFileType = !type.isNull();
    if (m_popUp) {
        for (int i = 0; i < m_popUp->numberOfItems(); ++i) {
            if (m_popUp->itemAtIndex(i)->representedObject().value<TLSavePanelFileTypeRecord>().fileType == type) {
                m_popUp->selectItemAtIndex(i);
                break;
            }
        }
    }
    if (m_description) {
        // The text depends on the operation and the visibility on the type. An OPML type with Save
        // shows the explanation; with SaveTo the label is shown but has no text.
        m_description->setText(m_saveOperationType != kit::SaveOperation::SaveTo ? descriptionStringForOPMLFiles()
                                                                                 : QString());
        m_description->setHidden(type != TLUTI::opml() && type != TLUTI::opmltemplate());
    }
}

void TLSavePanelAccessoryView::_changeSelectedFileTypeTo(const QString& type) {
    // Copied before setSelectedFileType overwrites it, since the delegate is told both the old and
    // the new type.
    const QString old = m_hasSelectedFileType ? m_selectedFileType : QString();
    // Null and empty count as the same here, so going from no selection to an empty type isn't
    // reported as a change.
    if ((type.isEmpty() && old.isEmpty()) || type == old)
        return;
    setSelectedFileType(type);
    if (m_delegate)
        m_delegate->savePanelAccessoryViewDidChangeFromFileType(*this, old, m_selectedFileType);
}

void TLSavePanelAccessoryView::_takeFileTypeFrom(QObject* sender) {
    auto* popUp = qobject_cast<kit::PopUpButton*>(sender);
    // A call from anything other than a pop-up button falls back to the view's own pop-up.
    if (!popUp)
        popUp = m_popUp;
    kit::MenuItem* item = popUp ? popUp->selectedItem() : nullptr;
    if (!item)
        return;
    // Picking the entry that is already selected ends in the equality check there and doesn't
    // notify the delegate.
    _changeSelectedFileTypeTo(item->representedObject().value<TLSavePanelFileTypeRecord>().fileType);
}

QString TLSavePanelAccessoryView::fileTypeLabel() const {
    return m_labelField ? m_labelField->text() : QString();
}

void TLSavePanelAccessoryView::setFileTypeLabel(const QString& label) {
    if (m_labelField)
        m_labelField->setText(label);
}
