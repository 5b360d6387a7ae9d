/*
 * Describes what an outline's file type allows as one type number and a long row of boolean flags.
 * The flags are written once, in a macro list, and the class expands that list to make the members
 * and their accessors; the equality operator in the source file expands it again. A new entry in
 * the list therefore gets storage, getter, setter and comparison together. It also starts as true
 * in both factories until one of them turns it off.
 */
#pragma once

#include <QString>

#include <memory>

// The features an outline's file type allows; the interface enables its menus, panes and inspectors from these.
// X-macro list: each entry is a flag with a getter of its name and a setter set<Name>.
#define TL_SUPPORTED_FEATURES(X)                                                                                       \
    X(supportsStyling, SupportsStyling)                                                                                \
    X(supportsOnlyLimitedStyling, SupportsOnlyLimitedStyling)                                                          \
    X(supportsAttachments, SupportsAttachments)                                                                        \
    X(supportsMultipleColumns, SupportsMultipleColumns)                                                                \
    X(supportsNonRichTextColumns, SupportsNonRichTextColumns)                                                          \
    X(supportsColumnSummaries, SupportsColumnSummaries)                                                                \
    X(supportsNonDescructiveSorting, SupportsNonDescructiveSorting)                                                    \
    X(supportsHidingColumns, SupportsHidingColumns)                                                                    \
    X(supportsRowNumbering, SupportsRowNumbering)                                                                      \
    X(supportsSidebar, SupportsSidebar)                                                                                \
    X(supportsChangingSidebarTabs, SupportsChangingSidebarTabs)                                                        \
    X(supportsStylesView, SupportsStylesView)                                                                          \
    X(supportsFilters, SupportsFilters)                                                                                \
    X(supportsFocusing, SupportsFocusing)                                                                              \
    X(supportsAudioRecording, SupportsAudioRecording)                                                                  \
    X(supportsTheming, SupportsTheming)                                                                                \
    X(supportsFontPanel, SupportsFontPanel)                                                                            \
    X(supportsLinkDisplayTitles, SupportsLinkDisplayTitles)                                                            \
    X(supportsEncryption, SupportsEncryption)                                                                          \
    X(supportsInspectors, SupportsInspectors)                                                                          \
    X(supportsSelectionInspection, SupportsSelectionInspection)                                                        \
    X(supportsDocumentInspection, SupportsDocumentInspection)                                                          \
    X(supportsOPMLDocumentInspection, SupportsOPMLDocumentInspection)                                                  \
    X(supportsJavaScriptInspection, SupportsJavaScriptInspection)                                                      \
    X(supportsParagraphInspector, SupportsParagraphInspector)                                                          \
    X(supportsFontInspector, SupportsFontInspector)                                                                    \
    X(supportsStyleAttributesInspector, SupportsStyleAttributesInspector)                                              \
    X(supportsPreviewInspector, SupportsPreviewInspector)                                                              \
    X(supportsRowInspector, SupportsRowInspector)                                                                      \
    X(supportsColumnInspector, SupportsColumnInspector)                                                                \
    X(supportsDocumentInspector, SupportsDocumentInspector)                                                            \
    X(supportsDocumentMetaDataInspector, SupportsDocumentMetaDataInspector)                                            \
    X(supportsDocumentMetaData, SupportsDocumentMetaData)                                                              \
    X(supportsOPMLDocumentInspector, SupportsOPMLDocumentInspector)

// A plain value object: the factories hand out a fresh, separately owned instance on each call, so
// changing one through its setters does not affect another. The constructor is the implicit one
// and gives a native type with all flags true, which is not quite what tloutlineSupportedFeatures
// returns, since that turns three flags off.
class TLOutlineSupportedFeatures {
public:
    // What supportedFeaturesType answers: the native formats, OPML, and a type that cannot be encrypted.
    enum Type { NativeType = 0, OPMLType = 1, UnencryptedType = 2 };

    // Everything on: the native document types.
    static std::shared_ptr<TLOutlineSupportedFeatures> tloutlineSupportedFeatures();
    // OPML keeps a topic and a note per row and nothing else: no styles, columns, attachments or recordings.
    static std::shared_ptr<TLOutlineSupportedFeatures> opmlSupportedFeatures();
    // The features of a file type (OPML types get the OPML set, every other type the native set).
    static std::shared_ptr<TLOutlineSupportedFeatures> supportedFeaturesForFileType(const QString& fileType);

    // The type is kept as an int, so the setter accepts numbers outside the Type enum as well;
    // code that switches on the result needs a default case.
    int supportedFeaturesType() const { return m_type; }
    // Changes the number alone and leaves the flags as they are. Setting OPMLType on a native set
    // does not make it equal to opmlSupportedFeatures(), because operator== compares the flags
    // too.
    void setSupportedFeaturesType(int type) { m_type = type; }

// Turns one list entry into a getter and a setter. For X(supportsTheming, SupportsTheming) it
// gives supportsTheming() and setSupportsTheming(bool), both working on m_supportsTheming. The two
// spellings are needed because the preprocessor cannot capitalise a name.
#define TL_FEATURE_ACCESSORS(name, Name)                                                                               \
    bool name() const {                                                                                                \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void set##Name(bool value) {                                                                                       \
        m_##name = value;                                                                                              \
    }
    // The accessors use members declared further down; that compiles because the bodies of member
    // functions see the whole class.
    TL_SUPPORTED_FEATURES(TL_FEATURE_ACCESSORS)
#undef TL_FEATURE_ACCESSORS

    bool operator==(const TLOutlineSupportedFeatures& other) const;

private:
    // Native unless a factory or the setter says otherwise; tloutlineSupportedFeatures relies on
    // this and does not set the type itself.
    int m_type = NativeType;
// The default of true is what lets the factories list just the features to remove. Changing it to
// false would silently empty both sets, since neither factory sets a flag that it wants on, apart
// from limited styling for OPML.
#define TL_FEATURE_MEMBER(name, Name) bool m_##name = true;
    TL_SUPPORTED_FEATURES(TL_FEATURE_MEMBER)
#undef TL_FEATURE_MEMBER
};
