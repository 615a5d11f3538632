#include "AccessibleEventLog.h"

#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>

namespace guitest {

namespace {

AccessibleEventLog* g_log = nullptr;

/// A bridge that hands each event to the log that is open, if any.
class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface* /*root*/) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override { AccessibleEventLog::record(event); }
};

} // namespace

AccessibleEventLog::AccessibleEventLog() {
    g_log = this;
}

AccessibleEventLog::~AccessibleEventLog() {
    g_log = nullptr;
}

QList<AccessibleEventLog::Event> AccessibleEventLog::of(const QObject* object,
                                                        QAccessible::Event type) const {
    QList<Event> found;
    for (const Event& event : m_events) {
        if (event.object == object && event.type == type)
            found.push_back(event);
    }
    return found;
}

void AccessibleEventLog::record(QAccessibleEvent* event) {
    if (!g_log)
        return;
    Event seen{event->type(), event->object(), event->child(), QString(), QAccessible::State()};
    if (event->type() == QAccessible::TextUpdated)
        seen.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::ValueChanged)
        seen.text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    else if (event->type() == QAccessible::StateChanged)
        seen.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    g_log->m_events.push_back(seen);
}

} // namespace guitest

/// The plugin Qt finds the bridge by.
class RecordingBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "RecordingBridge.json")

public:
    // Qt keeps the bridges it creates to the end and never deletes them: one of static storage.
    QAccessibleBridge* create(const QString& /*key*/) override {
        static guitest::RecordingBridge bridge;
        return &bridge;
    }
};

#include "AccessibleEventLog.moc"
