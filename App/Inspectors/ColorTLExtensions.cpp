/*
 * Loads the suggested colours from a property list, decodes them, resolves aliases between
 * purposes and keeps the result for later calls. A lookup in suggestedColorsForPurpose goes
 * through the cached map; on a miss a path is found and the file is read in two passes, first
 * decoding the lists and then following the names. The cache and the path override are
 * function-local statics shared by these functions without a lock. The sidebar functions use none
 * of this state and compute a colour directly.
 */
#include "App/Inspectors/ColorTLExtensions.h"

#include "App/Application/TandrelAppearance.h"
#include "Frameworks/VeskAppKit/VAColorExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>

namespace {
const QString ResourceName = QStringLiteral("TLSuggestedColors");
const QString ColorKey = QStringLiteral("color");
const QString NameKey = QStringLiteral("name");

QString& resourcePathOverride() {
    static QString path;
    return path;
}
// Without a value until a read succeeds. A file with no entries still gives a value, so it is not
// read again.
std::optional<QVariantMap>& cachedColors() {
    static std::optional<QVariantMap> cache;
    return cache;
}

QString describe(const QVariant& value) {
    QString text;
    QDebug(&text).noquote().nospace() << value;
    return text;
}

void log(const QString& text) {
    qWarning().noquote() << text;
}
} // namespace

// An invalid colour fails the descriptor. A string name is looked up as a key in the string table;
// without one, the name comes from the similar colour in the colour lists.
std::optional<QVariantMap> _decodedDescriptorForRawSuggestedColorDescriptor(const QVariant& descriptor) {
    const QColor color = colorFromPropertyListRepresentation(descriptor);
    if (!color.isValid()) {
        log(QStringLiteral("Unable to create a color from: %1").arg(describe(descriptor)));
        return std::nullopt;
    }
    const QVariant nameKey = descriptor.toMap().value(NameKey);
    const QString name = nameKey.typeId() == QMetaType::QString
                             ? kit::localized(nameKey.toString(), QStringLiteral("TLSuggestedColorNames"))
                             : similarColorNameFromColorLists(color);
    return QVariantMap{{ColorKey, color}, {NameKey, name}};
}

// Unreadable, non-UTF-8 or non-dictionary input gives none, and so does one bad entry: the caller
// gets either the complete map or nothing.
std::optional<QVariantMap> suggestedColorsByPurposeFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder returns a proxy and converts only when it is assigned to a QString. Keep the
    // explicit type here: with auto, hasError below would be asked before any decoding had
    // happened.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        log(QStringLiteral("Unable to read %1: %2").arg(path, QStringLiteral("The file is not UTF-8 text.")));
        return std::nullopt;
    }
    const QVariant parsed = kit::PropertyList::read(text.toUtf8());
    if (parsed.typeId() != QMetaType::QVariantMap) {
        log(QStringLiteral("Unable to read a dictionary from %1").arg(path));
        return std::nullopt;
    }
    QVariantMap colors;
    const QVariantMap raw = parsed.toMap();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString) {
            colors.insert(it.key(), it.value());
        } else if (it.value().typeId() == QMetaType::QVariantList) {
            QVariantList decoded;
            for (const QVariant& element : it.value().toList()) {
                const std::optional<QVariantMap> descriptor = _decodedDescriptorForRawSuggestedColorDescriptor(element);
                if (!descriptor) {
                    log(QStringLiteral("Unabled to decode color descriptor: %1").arg(describe(element)));
                    return std::nullopt;
                }
                decoded.append(*descriptor);
            }
            colors.insert(it.key(), decoded);
        } else {
            log(QStringLiteral("Unable to read entry for %1").arg(it.key()));
            return std::nullopt;
        }
    }
    // Aliases lead, through other aliases, to a list. A cycle (a damaged resource) is dropped, not followed.
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        // For example, with A -> "B", B -> "C" and C a list, A visits B, finds the raw string "C",
        // visits C and takes its decoded list. With X -> "Y" and Y -> "X", X visits Y and then
        // meets itself, so it is dropped.
        if (it.value().typeId() != QMetaType::QString)
            continue;
        QSet<QString> visited{it.key()};
        QVariant found = it.value();
        while (found.typeId() == QMetaType::QString) {
            const QString target = found.toString();
            if (visited.contains(target)) {
                log(QStringLiteral("Ignoring the cyclic alias %1 in %2").arg(it.key(), ResourceName));
                // The key stays in the map with an invalid value, which suggestedColorsForPurpose
                // answers with none because it is not a list.
                found = QVariant();
                break;
            }
            visited.insert(target);
            if (!raw.contains(target))
                break; // leads nowhere: stays an alias
            // The decoded list is preferred because the raw one still holds undecoded descriptors.
            // For a target that is itself an alias, the raw string gives the next name to follow.
            found = colors.value(target).typeId() == QMetaType::QVariantList ? colors.value(target) : raw.value(target);
        }
        if (found.typeId() == QMetaType::QVariantList)
            it.value() = found;
        else if (!found.isValid())
            it.value() = QVariant();
    }
    return colors;
}

std::optional<QVariantMap> _suggestedColorsByPurpose() {
    if (cachedColors())
        return cachedColors();
    // An override naming a file that does not exist fails here; it does not fall back to the
    // bundle.
    QString path = resourcePathOverride();
    if (path.isEmpty()) {
        const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
        path = bundle ? bundle->pathForResource(ResourceName, QStringLiteral("plist")) : QString();
        if (path.isEmpty()) {
            log(QStringLiteral("Unable to find %1.plist").arg(ResourceName));
            return std::nullopt;
        }
    } else if (!QFile::exists(path)) {
        log(QStringLiteral("Unable to find %1.plist").arg(ResourceName));
        return std::nullopt;
    }
    // A failed read stores an empty optional, so the cache check above lets the next call try
    // again.
    cachedColors() = suggestedColorsByPurposeFromFile(path);
    return cachedColors();
}

void setSuggestedColorsResourcePathForTesting(const QString& path) {
    resourcePathOverride() = path;
    // Needed because the cache is checked before the path: without the reset, colours already read
    // would hide the new file.
    cachedColors().reset();
}

// With names, the colour of descriptor i is at index 2 * i and its name follows it, so two
// descriptors give four elements. An empty list in the resource gives an empty result, not none.
std::optional<QVariantList> suggestedColorsForPurpose(const QString& purpose, bool includeNames) {
    const std::optional<QVariantMap> colors = _suggestedColorsByPurpose();
    if (!colors || colors->value(purpose).typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList result;
    for (const QVariant& descriptor : colors->value(purpose).toList()) {
        const QVariantMap map = descriptor.toMap();
        result.append(map.value(ColorKey));
        if (includeNames)
            result.append(map.value(NameKey));
    }
    return result;
}

QColor colorForSidebarBackground(const QColor& base, const QColor& tint) {
    const QColor over = VACompositeColors(base, Qt::white).toHsv();
    const QColor tinted = tint.toHsv();
    const double brightness = (tinted.valueF() - over.valueF()) * tinted.alphaF() + over.valueF();
    // A grey has a negative hue in Qt, replaced here by 0. The clamp keeps the brightness in the
    // range fromHsvF accepts.
    return QColor::fromHsvF(over.hsvHueF() < 0 ? 0 : over.hsvHueF(), std::min(over.hsvSaturationF(), 0.25f),
                            float(std::clamp(brightness, 0.0, 1.0)), 1.0f);
}

QColor colorForSidebarBackground(const QColor& base) {
    return colorForSidebarBackground(
        base, TandrelAppearance::appearance().colorForKeyPath(QStringLiteral("SidebarTintColor")));
}
