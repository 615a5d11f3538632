#include "app/run/BackgroundRelease.h"

#include <QObject>
#include <QThread>

void DeleteInBackground(QObject* object) {
    // A QObject is deleted on the thread it belongs to, with its timers: a thread of Qt's, not a job.
    QThread* thread = QThread::create([object] { delete object; });
    object->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
