#include "app/ErrorGuard.h"

#include "app/MessageBox.h"

#include "data/Failure.h"

#include <exception>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

bool RunGuarded(QWidget* parent, const std::function<void()>& step) {
    QString message;
    try {
        step();
        return true;
    } catch (const zelkomo::Failure& failure) {
        message = QString::fromUtf8(failure.what());
    } catch (const std::exception& failure) {
        message = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        message = QStringLiteral("不明なエラーが発生しました");
    }
    // The box runs outside the catch block, so the exception is gone before events are processed.
    ShowMessageBox(parent, MessageBoxKind::Error, ErrorBoxText(message));
    return false;
}
