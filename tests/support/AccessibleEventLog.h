#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

namespace guitest {

/// The accessibility events the program sends, as a screen reader's bridge receives them, recorded
/// while a log lives. A test program takes them in by Q_IMPORT_PLUGIN(RecordingBridgePlugin), a
/// bridge Qt loads like the one that speaks to AT-SPI.
class AccessibleEventLog {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
        QString text;               // the new text of a text update, or the new value
        QAccessible::State changed; // the states a state change changed
    };

    AccessibleEventLog();
    ~AccessibleEventLog();
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    const QList<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    /// The events of type sent for object.
    QList<Event> of(const QObject* object, QAccessible::Event type) const;

    /// Called by the bridge for each event.
    static void record(QAccessibleEvent* event);

private:
    QList<Event> m_events;
};

} // namespace guitest
