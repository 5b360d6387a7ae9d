#pragma once

#include <QString>

// Downloads scripts named by URLs. The application gives it the scheme its own script URLs use (run, install and
// callback links arrive with it).
class VJSURLDownloader {
public:
    static void setUrlScheme(const QString& scheme);
    static QString urlScheme();
};
