#pragma once

#include <QStringList>
#include <QTextStream>

// "tandrel-metadata INPUT": prints the document's attributes as one JSON object on out, diagnostics on err.
// Returns the exit status (0 when the import succeeded).
int runMetadataCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
