#pragma once

#include <QString>
#include <QUrl>

// Where templates come from for new documents and themes. What exists so far: the theme every OPML document gets,
// the template last chosen as OPML theme ("TLOPMLThemeTemplate").
class OutlinerResourcePickerSourceProvider {
public:
    static OutlinerResourcePickerSourceProvider& shared();

    // The OPML theme's file; empty when none is chosen or the chosen file is gone.
    QUrl defaultOPMLThemeURL() const;

    static inline const QString OPMLThemeTemplateKey = QStringLiteral("TLOPMLThemeTemplate");
};
