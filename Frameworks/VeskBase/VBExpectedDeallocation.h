#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A debugging aid: objects that should be freed soon (a closing window's controllers) are registered, and a later
// check logs those still alive. Off unless the environment sets TANDREL_EXPECT_DEALLOCATION=1 or a test turns it
// on; callers register only when it is on.
bool VBExpectedDeallocationCheckEnabled();
void VBSetExpectedDeallocationCheckEnabled(bool enabled);

void VBExpectDeallocation(QObject* object);
void VBExpectDeallocation(const std::weak_ptr<const void>& object, const QString& description);

// Logs and returns the descriptions of registered objects still alive, and forgets every registration.
// Also runs by itself a few seconds after the first registration when an event loop is running.
QStringList VBCheckExpectedDeallocations();
