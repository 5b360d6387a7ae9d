#pragma once

#include "FileTypes/Text/TLRTFExporter.h"

// Lays out an outline that shows one column: each row's text after its gutter, each further line of the text
// wrapping to the text start, its note below one level deeper.
class TLSingleColumnRTFExporter : public TLRTFExporter {
public:
    using TLRTFExporter::TLRTFExporter;

protected:
    void appendColumnTitles() override;
    void appendRepresentationForEntry(const TLExportEntry& entry) override;
};
