#pragma once

#include <QString>

// The domain of every error the application makes itself: the application bundle's identifier.
QString TLErrorDomain();
