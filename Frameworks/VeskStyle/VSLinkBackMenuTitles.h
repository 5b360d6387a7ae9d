#pragma once

#include <QString>

// The Break LinkBack item's title while no LinkBack item is selected.
QString LinkBackBreakNoneMenuTitle();
