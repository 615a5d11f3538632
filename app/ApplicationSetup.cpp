#include "ApplicationSetup.h"

#include "CompactItemDelegate.h"
#include "MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

/// The Windows look, with the check boxes of list items a little smaller than the 12-pixel items.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) &&
            qobject_cast<const QAbstractItemView*>(widget))
            return CompactItemDelegate::kItemHeight - 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void SetUpApplication() {
    const QString title = QString::fromUtf8(kApplicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    // Group frames with their caption on the frame line and plain drop-down lists, as the window
    // was designed; the popup list also stays short however long the move table is.
    QApplication::setStyle(new WindowStyle);
}
