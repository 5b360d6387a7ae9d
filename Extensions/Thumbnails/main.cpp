#include "Extensions/Thumbnails/ThumbnailerCommand.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The provider's progress lines are for debugging; QT_LOGGING_RULES turns them on again.
    QLoggingCategory::setFilterRules(QStringLiteral("com.veskgroup.Tandrel.ThumbnailProvider.General.debug=false"));
    QTextStream err(stderr);
    return runThumbnailerCommand(QCoreApplication::arguments(), err);
}
