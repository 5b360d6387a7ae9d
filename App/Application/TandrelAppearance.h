#pragma once

#include "Frameworks/VeskAppKit/VAAppearance.h"

#include <QColor>
#include <QFont>

class QWidget;

// The application's look, from the "TandrelAppearance" table of the main bundle. Made once.
class TandrelAppearance : public VAAppearance {
public:
    static const TandrelAppearance& appearance();

    // "SidebarTextColor" for the application's effective appearance; the view is not consulted.
    static QColor sidebarTextColorForView(const QWidget* view);
    // The system font at "TLSidebarFontSize".
    QFont TLSidebarFont() const;

private:
    TandrelAppearance();
};
