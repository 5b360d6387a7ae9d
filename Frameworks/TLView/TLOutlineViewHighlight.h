#pragma once

#include <QColor>

class TLItemTreeNode;

// A coloured bar over a row (find results, collaborators' positions).
struct TLOutlineViewHighlight {
    TLItemTreeNode* node = nullptr;
    QColor color = QColor(255, 220, 0, 110);
    bool operator==(const TLOutlineViewHighlight&) const = default;
};
