// Renders an SVG icon into the icon theme's layout: OUTPUT/<size>x<size>/<context>/<name>.png for each size.
#include "Platform/Kit/SVGIcon.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Needs at least five arguments after the program name, so one size or more. Returns 2 for wrong
// usage and 1 at the first failure; sizes already written before that stay on disk.
int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s SVG OUTPUT CONTEXT NAME SIZE...\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    const QByteArray svg = source.readAll();
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString context = QString::fromLocal8Bit(argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    for (int i = 5; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // An argument that is not a whole number skips rendering and yields a null image, so it
        // ends in the same error as a failed render.
        const QImage image = ok ? kit::renderSVG(svg, size) : QImage();
        if (image.isNull()) {
            std::fprintf(stderr, "%s: cannot render at size %s\n", argv[1], argv[i]);
            return 1;
        }
        // %2 is used twice: size 48 with context apps gives OUTPUT/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/%3").arg(output).arg(size).arg(context);
        const QString path = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
