/*
 * Connects standard output and error to runMetadataCommand and exits with the code it returns.
 */
#include "Extensions/Spotlight/MetadataCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runMetadataCommand(QCoreApplication::arguments(), out, err);
}
