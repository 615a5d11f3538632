#include "app/WheelGuard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class WheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* box = qobject_cast<QComboBox*>(watched);
        if (!box || box->hasFocus())
            return false;
        // Left unhandled, the event goes on to the box's parent, as over a label.
        event->ignore();
        return true;
    }
};

QObject* wheelFilter() {
    static auto* filter = new WheelFilter(QCoreApplication::instance());
    return filter;
}

} // namespace

void GuardWheel(QComboBox* box) {
    // The default focus policy of a drop-down lets the wheel give it focus, and so its value.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(wheelFilter());
}
