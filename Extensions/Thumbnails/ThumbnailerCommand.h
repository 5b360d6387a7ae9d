#pragma once

#include <QStringList>
#include <QTextStream>

// The freedesktop thumbnailer: "tandrel-thumbnailer -s SIZE INPUT OUTPUT", INPUT a path or a file:// URI. Returns
// the exit status: 0 with a PNG at OUTPUT, non-zero with a message on err when there is no thumbnail.
int runThumbnailerCommand(const QStringList& arguments, QTextStream& err);
