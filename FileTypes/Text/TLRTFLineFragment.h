#pragma once

#include "Platform/Text/AttributedString.h"

// One wrapped line of one cell: a range of the laid-out cell text.
class TLRTFLineFragment {
public:
    TLRTFLineFragment(kit::AttributedString sourceString, kit::TextRange range, double usedWidth, bool firstLine)
        : m_sourceString(std::move(sourceString))
        , m_range(range)
        , m_usedWidth(usedWidth)
        , m_firstLine(firstLine) {}

    const kit::AttributedString& sourceString() const { return m_sourceString; }
    kit::TextRange range() const { return m_range; }
    double usedWidth() const { return m_usedWidth; }
    bool isFirstLine() const { return m_firstLine; }
    kit::AttributedString fragmentString() const { return m_sourceString.attributedSubstring(m_range); }

private:
    kit::AttributedString m_sourceString; // shared by the fragments of one cell (implicitly shared)
    kit::TextRange m_range;
    double m_usedWidth;
    bool m_firstLine;
};
