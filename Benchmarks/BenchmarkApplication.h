#pragma once

// The one application object a benchmark of fonts, images or exporters needs, made on first use.

#include <QGuiApplication>

namespace BenchmarkApplication {

inline void startGui(const char* programName) {
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    qstrncpy(name, programName, sizeof name);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace BenchmarkApplication
