#include "app/run/BackgroundRelease.h"

#include <QObject>
#include <QThread>

void DeleteInBackground(QObject* object) {
    // A QObject is deleted on the thread it belongs to: it leaves this one for none, and the thread
    // that frees it takes it first, which an object of no thread allows.
    object->moveToThread(nullptr);
    BackgroundJob::release([object] {
        object->moveToThread(QThread::currentThread());
        delete object;
    });
}
