#pragma once

#include <QString>

// Names the outline view posts and binds; callers compare the texts.

inline const QString TLOutlineViewSelectionDidChangeNotification =
    QStringLiteral("TLOutlineViewSelectionDidChangeNotification");
inline const QString TLOutlineViewWillBeginEditingNotification =
    QStringLiteral("TLOutlineViewWillBeginEditingNotification");
inline const QString TLOutlineViewDidBeginEditingNotification =
    QStringLiteral("TLOutlineViewDidBeginEditingNotification");
inline const QString TLOutlineViewMarginColorDidChangeNotification =
    QStringLiteral("TLOutlineViewMarginColorDidChangeNotification");

// The view's observable key for the selected nodes (bound to the tree controller's "selectedNodes").
inline const QString TLOutlineViewSelectedNodesBinding = QStringLiteral("selectedNodes");

// The identifiers of the columns the layout makes for the note icon and the row headings.
inline const QString TLNoteIconColumnIdentifier = QStringLiteral("noteIconColumnIdentifier");
inline const QString TLHeadingColumnIdentifier = QStringLiteral("headingColumnIdentifier");

// The MIME type of rows dragged inside one process: the row identifiers, one per line.
inline const QString TLOutlineViewRowsMimeType = QStringLiteral("application/x-tandrel-outline-rows");

// The outline view's touch bars (one per context) and its own items.
inline const QString OutlineViewEditingTouchBarItemIdentifier =
    QStringLiteral("OutlineViewEditingTouchBarItemIdentifier");
inline const QString OutlineViewSelectedRowTouchBarItemIdentifier =
    QStringLiteral("OutlineViewSelectedRowTouchBarItemIdentifier");
inline const QString OutlineViewSelectedColumnTouchBarItemIdentifier =
    QStringLiteral("OutlineViewSelectedColumnTouchBarItemIdentifier");
inline const QString OutlineViewGeneralTouchBarItemIdentifier =
    QStringLiteral("OutlineViewGeneralTouchBarItemIdentifier");
inline const QString OutlineViewAddColumnTouchBarItemIdentifier =
    QStringLiteral("OutlineViewAddColumnTouchBarItemIdentifier");
inline const QString OutlineViewRemoveColumnTouchBarItemIdentifier =
    QStringLiteral("OutlineViewRemoveColumnTouchBarItemIdentifier");
