#include "app/run/BackgroundRelease.h"

#include <QObject>
#include <QThread>

void DeleteInBackground(QObject* object) {
    QThread* thread = QThread::create([object] { delete object; });
    object->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
