#pragma once

#include "app/BackgroundJob.h"

#include <memory>

class QObject;

/// Drops a last reference on a thread of its own: freeing a run's store of many million lines takes
/// long enough to hold up the window.
template <typename T> void ReleaseInBackground(std::shared_ptr<T> owner) {
    if (owner && owner.use_count() == 1)
        BackgroundJob::release([last = std::move(owner)]() mutable { last.reset(); });
}

/// Deletes an object that has no parent on a thread of its own, moving it there first.
void DeleteInBackground(QObject* object);
