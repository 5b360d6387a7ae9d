/*
 * Holds the shared strings by which the model's notifications, their user info and its observed
 * keys are recognised. Being inline variables, they are one object each across all source files
 * that include them. Matching is by text, so a constant can be renamed freely, but changing its
 * text breaks whoever compares against the old one.
 */
#pragma once

#include <QString>

// Names the model posts and the keys of their user info. The texts are part of the interface: callers compare them.

inline const QString TLModelErrorDomain = QStringLiteral("com.veskgroup.TLModel.ErrorDomain");

// Outline notifications.
inline const QString TLOutlineDidChangeNotification = QStringLiteral("TLOutlineDidChangeNotification");
// From here to TLSchemaColumnsDidChangeNotification each kind of change has a notification name of
// its own. None of them equals TLOutlineDidChangeNotification, so a comparison with that name does
// not catch them.
inline const QString TLOutlineFiltersDidChangeNotification = QStringLiteral("TLOutlineFiltersDidChangeNotification");
inline const QString TLOutlineAlternateColorDidChangeNotification =
    QStringLiteral("TLOutlineAlternateColorDidChangeNotification");
inline const QString TLOutlineVerticalGridColorDidChangeNotification =
    QStringLiteral("TLOutlineVerticalGridColorDidChangeNotification");
inline const QString TLOutlineHorizontalGridColorDidChangeNotification =
    QStringLiteral("TLOutlineHorizontalGridColorDidChangeNotification");
inline const QString TLOutlineMarginColorDidChangeNotification =
    QStringLiteral("TLOutlineMarginColorDidChangeNotification");
inline const QString TLOutlineAutothemingDidChangeNotification =
    QStringLiteral("TLOutlineAutothemingDidChangeNotification");
inline const QString TLSchemaColumnsDidChangeNotification = QStringLiteral("TLSchemaColumnsDidChangeNotification");

// TLOutlineDidChangeNotification user info: the operation key and its values.
inline const QString TLOutlineChangeOperationKey = QStringLiteral("TLOutlineChangeOperationKey");
// This text differs from both TLModificationReasonTitle and the plain "title" of
// TLColumnTitleBinding; the three cannot stand in for one another.
inline const QString TLOutlineChangeTitle = QStringLiteral("TLOutlineChangeTitle");
inline const QString TLOutlineChangeIsEditable = QStringLiteral("TLOutlineChangeIsEditable");
inline const QString TLOutlineChangeStatusColumn = QStringLiteral("TLOutlineChangeStatusColumn");
inline const QString TLOutlineChangeItems = QStringLiteral("TLOutlineChangeItems");
inline const QString TLOutlineChangeValues = QStringLiteral("TLOutlineChangeValues");
inline const QString TLOutlineChangeColumns = QStringLiteral("TLOutlineChangeColumns");
// Three constants speak of editability with three texts: "TLOutlineChangeIsEditable",
// "TLOutlineIsEditableUserInfoKey" and, as an observed key, "isEditable". Looking one up under
// another's text finds nothing.
inline const QString TLOutlineIsEditableUserInfoKey = QStringLiteral("TLOutlineIsEditableUserInfoKey");

// Load state user info.
inline const QString TLModificationReasonTitle = QStringLiteral("TLModificationReasonTitle");
inline const QString TLModificationReasonDescription = QStringLiteral("TLModificationReasonDescription");

// Editor state notifications and the change-operation values of TLEditorDidChangeNotification.
inline const QString TLEditorDidChangeNotification = QStringLiteral("TLEditorDidChangeNotification");
inline const QString TLEditorChangeOperationKey = QStringLiteral("TLEditorChangeOperationKey");
// A notification name of its own, although it stands between the operation key and the operation
// values that start at TLEditorNoteHeight.
inline const QString TLEditorStateFocusedItemIDsDidChangeNotification =
    QStringLiteral("TLEditorStateFocusedItemIDsDidChangeNotification");
inline const QString TLEditorNoteHeight = QStringLiteral("TLEditorNoteHeight");
inline const QString TLEditorContinuousSpellChecking = QStringLiteral("TLEditorContinuousSpellChecking");
inline const QString TLEditorToolbarConfiguration = QStringLiteral("TLEditorToolbarConfiguration");
inline const QString TLEditorNotesDisplayedInline = QStringLiteral("TLEditorNotesDisplayedInline");
inline const QString TLEditorFoldedEditingEnabled = QStringLiteral("TLEditorFoldedEditingEnabled");
inline const QString TLEditorInlineNotesSpanDocument = QStringLiteral("TLEditorInlineNotesSpanDocument");
inline const QString TLEditorRulerVisible = QStringLiteral("TLEditorRulerVisible");
inline const QString TLEditorOutlineColumnShouldAutosize = QStringLiteral("TLEditorOutlineColumnShouldAutosize");

// Focus set.
inline const QString TLItemSetDidUnfocusNotification = QStringLiteral("TLItemSetDidUnfocusNotification");

// Observed keys ("bindings"): the key names that observers pass.
inline const QString TLOutlineIsEditableBinding = QStringLiteral("isEditable");
// In this group the text is a bare key name, not a copy of the constant's name as in the groups
// above. Code that holds the text "outlineColumn" matches this constant; the text
// "TLOutlineOutlineColumnBinding" matches nothing here.
inline const QString TLOutlineOutlineColumnBinding = QStringLiteral("outlineColumn");
// Texts such as "title", "type" and "rank" carry no owner prefix, so the key alone does not tell
// which kind of object is observed.
inline const QString TLColumnTitleBinding = QStringLiteral("title");
inline const QString TLColumnTypeBinding = QStringLiteral("type");
inline const QString TLColumnFormatterBinding = QStringLiteral("formatter");
inline const QString TLColumnBackgroundColorBinding = QStringLiteral("backgroundColor");
// The constant mentions the editor state but the text is only "summary".
inline const QString TLColumnEditorStateSummaryBinding = QStringLiteral("summary");
inline const QString TLEnumerationMemberRankBinding = QStringLiteral("rank");
inline const QString TLEditorStateScaleForMacBinding = QStringLiteral("scaleForMac");
inline const QString TLEditorStateColumnHeaderDisplayModeBinding = QStringLiteral("columnHeaderDisplayMode");
inline const QString TLEditorStateBottomBarVisibleBinding = QStringLiteral("bottomBarVisible");
inline const QString TLEditorStateSidebarVisibleBinding = QStringLiteral("sidebarVisible");
// Unlike its neighbours this text starts with "is" and says "InspectorSidebar", so it cannot be
// derived from the pattern of "sidebarVisible" or "toolbarVisible".
inline const QString TLEditorStateInspectorVisibleBinding = QStringLiteral("isInspectorSidebarVisible");
inline const QString TLEditorStateToolbarVisibleBinding = QStringLiteral("toolbarVisible");
inline const QString TLTreeControllerSelectedNodesBinding = QStringLiteral("selectedNodes");

// Item keys.
inline const QString TLHasNonEmptyNoteKey = QStringLiteral("hasNonEmptyNote");
// The text is the short "heading", without the prefix the constant has.
inline const QString TLItemHeading = QStringLiteral("heading");
