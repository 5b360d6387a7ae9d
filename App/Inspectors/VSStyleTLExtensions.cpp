/*
 * Picks, from the styles behind a list of inspected objects, the ones to edit together. One
 * function does it in three passes over a single list: it resolves objects to shared styles, sorts
 * them by owner into ranked categories or an excluded set, then filters the list by that set.
 * Exclusion goes by pointer, so a style listed twice stays or goes in both places.
 */
#include "App/Inspectors/VSStyleTLExtensions.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"

#include <QMap>
#include <QSet>

namespace {
// The values are ranks as well as keys: the map sorts by them and the greatest present wins.
enum Category { BaseStyleCategory = 1, LevelStyleCategory = 2, ColumnStyleCategory = 3 };
}

VSStyleList itemStylesFrom(const QList<std::any>& objects) {
    VSStyleList styles;
    for (const std::any& object : objects)
        if (VSStyle* style = VSSimpleStyleInspector::styleFromObject(object))
            if (std::shared_ptr<VSStyle> shared = style->weak_from_this().lock())
                styles.append(shared);

    // Styles are gathered first and judged afterwards, because whether a category survives depends
    // on what else is in the list.
    QSet<const VSStyle*> excluded;
    QMap<int, QSet<const VSStyle*>> categories;
    bool namedOrRowStyle = false;
    for (const auto& style : std::as_const(styles)) {
        if (style->isNamedStyle()) {
            namedOrRowStyle = true;
            continue;
        }
        VSStyleOwner* owner = style->owner();
        if (auto* item = dynamic_cast<TLItem*>(owner)) {
            TLOutline* outline = item->schema() ? item->schema()->outline() : nullptr;
            if (outline && outline->columnTitleStyle().get() == style.get())
                excluded.insert(style.get());
            else
                namedOrRowStyle = true;
        } else if (auto* outline = dynamic_cast<TLOutline*>(owner)) {
            if (outline->baseStyle().get() == style.get())
                categories[BaseStyleCategory].insert(style.get());
            else if (outline->depthForLevelStyle(style.get()) != 0) // 0: no level style
                categories[LevelStyleCategory].insert(style.get());
            else
                excluded.insert(style.get());
        } else if (dynamic_cast<TLColumn*>(owner)) {
            categories[ColumnStyleCategory].insert(style.get());
        } else {
            excluded.insert(style.get());
        }
    }
    if (namedOrRowStyle) {
        for (const auto& members : std::as_const(categories))
            excluded.unite(members);
    } else if (categories.size() >= 2) {
        // With level and column styles present the keys are 2 and 3, so the level styles are
        // excluded. A single category has no rival and is kept whole.
        const int highest = categories.lastKey();
        for (auto it = categories.cbegin(); it != categories.cend(); ++it)
            if (it.key() != highest)
                excluded.unite(it.value());
    }
    VSStyleList result;
    for (const auto& style : std::as_const(styles))
        if (!excluded.contains(style.get()))
            result.append(style);
    return result;
}
