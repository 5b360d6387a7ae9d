/*
 * Gives a row its script insertion, its style clean-up after an import, and its per-domain conduit
 * settings. The domains live in a vector that exists while at least one entry does, so a null
 * pointer means no settings. The two property setters edit a copy of that vector and pass it to
 * setConduitDomains, which compares, stores and registers undo; the importer's setter stores its
 * result directly, with no undo.
 */
#include "Frameworks/TLModel/TLItem.h"

#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskStyle/VSStyle.h"

// A negative index appends: with three children, -1 becomes 3.
void TLItem::scriptInsertChildItem(const Ptr& child, int index) {
    insertChildItem(child, index < 0 ? countOfChildren() : index);
}

void TLItem::recursivelyCleanupStylesAfterImport() {
    apply([](TLItem* row) {
        if (row->m_style && !row->m_style->hasLocallyDefinedAttributes() && row->m_style->inheritedStyles().isEmpty()) {
            // The owner is cleared before the pointer is dropped, so a style still held elsewhere
            // does not go on naming a row that no longer uses it.
            if (row->m_style->owner() == row)
                row->m_style->setOwner(nullptr);
            row->m_style.reset();
        }
        return true;
    });
    updateStyleCascades();
}

QStringList TLItem::conduitSettingDomainNames() const {
    QStringList names;
    if (m_conduitDomains)
        for (const ConduitDomain& domain : *m_conduitDomains)
            names.append(domain.name);
    return names;
}

int TLItem::countOfConduitSettingDomains() const {
    return m_conduitDomains ? int(m_conduitDomains->size()) : 0;
}

QMap<QString, QString> TLItem::valuesForConduit(const QString& domain) const {
    if (m_conduitDomains)
        for (const ConduitDomain& entry : *m_conduitDomains)
            if (entry.name == domain)
                return entry.values;
    return {};
}

QString TLItem::externalIdentifierForConduitSettingDomainForIdentifier(const QString& domain) const {
    if (m_conduitDomains)
        for (const ConduitDomain& entry : *m_conduitDomains)
            if (entry.name == domain)
                return entry.externalIdentifier;
    return {};
}

void TLItem::setConduitDomains(std::vector<ConduitDomain> domains) {
    // Copied before the replacement, because both the comparison and the undo action need the
    // earlier list.
    std::vector<ConduitDomain> old = m_conduitDomains ? *m_conduitDomains : std::vector<ConduitDomain>();
    if (old == domains)
        return;
    m_conduitDomains = domains.empty() ? nullptr : std::make_unique<std::vector<ConduitDomain>>(std::move(domains));
    if (TLOutline* o = outline(); o && m_inOutline) {
        // The undo action holds the row by shared pointer, so the row lives as long as the action
        // does. Running it comes back through this method, which registers the opposite change.
        auto self = shared_from_this();
        o->registerUndo(this, [self, old] { self->setConduitDomains(old); });
    }
}

namespace {

template <class Domain, class Change>
std::vector<Domain> changedDomains(const std::vector<Domain>* current, const QString& name, Change change) {
    std::vector<Domain> domains = current ? *current : std::vector<Domain>();
    auto it = std::find_if(domains.begin(), domains.end(), [&name](const Domain& d) { return d.name == name; });
    if (it == domains.end())
        it = domains.insert(domains.end(), Domain{name, {}, {}});
    change(*it);
    // An entry with neither values nor identifier is dropped, so clearing the second of the two
    // deletes the domain.
    if (it->values.isEmpty() && it->externalIdentifier.isEmpty())
        domains.erase(it);
    return domains;
}

} // namespace

void TLItem::setValues(const QMap<QString, QString>& values, const QString& domain) {
    setConduitDomains(changedDomains(m_conduitDomains.get(), domain, [&values](ConduitDomain& d) { d.values = values; }));
}

void TLItem::setExternalIdentifier(const QString& identifier, const QString& domain) {
    setConduitDomains(
        changedDomains(m_conduitDomains.get(), domain, [&identifier](ConduitDomain& d) { d.externalIdentifier = identifier; }));
}

void TLItem::importerSetConduitSettingDomain(const QString& domain, const QString& externalIdentifier,
                                             const QMap<QString, QString>& values) {
    std::vector<ConduitDomain> domains = changedDomains(m_conduitDomains.get(), domain, [&](ConduitDomain& d) {
        d.externalIdentifier = externalIdentifier;
        d.values = values;
    });
    m_conduitDomains = domains.empty() ? nullptr : std::make_unique<std::vector<ConduitDomain>>(std::move(domains));
}
