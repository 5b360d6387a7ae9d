/*
 * Builds the feature sets that decide what an outline of a given file type may do. Both factories
 * start from a new object whose flags are all true and whose type is native, then switch off what
 * their format lacks, so a flag that neither mentions stays on for both. The file type picks the
 * factory through the OPML check, and equality compares the results by value.
 */
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"

#include "Frameworks/TLModel/TLUTI.h"

std::shared_ptr<TLOutlineSupportedFeatures> TLOutlineSupportedFeatures::tloutlineSupportedFeatures() {
    auto features = std::make_shared<TLOutlineSupportedFeatures>();
    // The flags turned off here describe OPML documents or a reduced form of styling, so they do
    // not apply to a native outline.
    features->m_supportsOnlyLimitedStyling = false;
    features->m_supportsOPMLDocumentInspection = false;
    features->m_supportsOPMLDocumentInspector = false;
    return features;
}

std::shared_ptr<TLOutlineSupportedFeatures> TLOutlineSupportedFeatures::opmlSupportedFeatures() {
    auto features = std::make_shared<TLOutlineSupportedFeatures>();
    // The two OPML document flags are not listed below and so stay true, as do sidebar, filters
    // and focusing.
    features->m_type = OPMLType;
    features->m_supportsStyling = false;
    features->m_supportsOnlyLimitedStyling = true;
    features->m_supportsAttachments = false;
    features->m_supportsMultipleColumns = false;
    features->m_supportsNonRichTextColumns = false;
    features->m_supportsColumnSummaries = false;
    features->m_supportsNonDescructiveSorting = false;
    features->m_supportsHidingColumns = false;
    features->m_supportsRowNumbering = false;
    features->m_supportsAudioRecording = false;
    features->m_supportsTheming = false;
    features->m_supportsEncryption = false;
    features->m_supportsFontPanel = false;
    features->m_supportsStylesView = false;
    features->m_supportsParagraphInspector = false;
    features->m_supportsFontInspector = false;
    features->m_supportsStyleAttributesInspector = false;
    features->m_supportsColumnInspector = false;
    features->m_supportsDocumentInspection = false;
    features->m_supportsDocumentInspector = false;
    features->m_supportsDocumentMetaDataInspector = false;
    features->m_supportsDocumentMetaData = false;
    return features;
}

std::shared_ptr<TLOutlineSupportedFeatures>
TLOutlineSupportedFeatures::supportedFeaturesForFileType(const QString& fileType) {
    return TLUTI::isOPMLType(fileType) ? opmlSupportedFeatures() : tloutlineSupportedFeatures();
}

bool TLOutlineSupportedFeatures::operator==(const TLOutlineSupportedFeatures& other) const {
    // Each factory call makes a new object, so compare the objects, not their pointers.
    bool equal = m_type == other.m_type;
#define TL_FEATURE_EQUAL(name, Name) equal = equal && m_##name == other.m_##name;
    TL_SUPPORTED_FEATURES(TL_FEATURE_EQUAL)
#undef TL_FEATURE_EQUAL
    return equal;
}
