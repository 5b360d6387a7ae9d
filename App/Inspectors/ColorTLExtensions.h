#pragma once

#include <QColor>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Suggested colours of the inspectors' colour pop-ups, by purpose ("Background", "Text", "Gutter",
// "AlternateRows", "Margin", "Grid"), from the main bundle's "TLSuggestedColors.plist": a dictionary whose values
// are lists of colour descriptors (a colour's property-list form plus an optional "name", the key of its name in the
// string table "TLSuggestedColorNames") or the name of another purpose whose colours it shares. Read once; a
// failed read keeps nothing, so the next call tries again.

// Colour, name, colour, name, ... (colours only without names); none when the purpose has no colours or the
// resource could not be read.
std::optional<QVariantList> suggestedColorsForPurpose(const QString& purpose, bool includeNames);
// Purpose to a list of {"color", "name"} dictionaries (an alias that leads nowhere stays a string); none on failure.
std::optional<QVariantMap> _suggestedColorsByPurpose();
// {"color": QColor, "name": text}; none when the descriptor is no colour.
std::optional<QVariantMap> _decodedDescriptorForRawSuggestedColorDescriptor(const QVariant& descriptor);
// The sidebar's background made from a base colour and the appearance's "SidebarTintColor".
QColor colorForSidebarBackground(const QColor& base);
QColor colorForSidebarBackground(const QColor& base, const QColor& tint);

// Reads a resource file as the main bundle's is read (no caching); for the loader's own use and tests.
std::optional<QVariantMap> suggestedColorsByPurposeFromFile(const QString& path);
// Points the cached read at another file (empty: the main bundle's) and forgets what was read.
void setSuggestedColorsResourcePathForTesting(const QString& path);
