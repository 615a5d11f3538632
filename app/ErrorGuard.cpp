#include "app/ErrorGuard.h"

#include "app/MessageBox.h"

#include "data/Failure.h"

#include <exception>

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString CurrentFailureText() {
    try {
        throw;
    } catch (const zelkomo::Failure& failure) {
        return QString::fromUtf8(failure.what());
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
        return QStringLiteral("不明なエラーが発生しました");
    }
}

bool RunGuarded(QWidget* parent, const std::function<void()>& step) {
    QString message;
    try {
        step();
        return true;
    } catch (...) {
        message = CurrentFailureText();
    }
    // The box runs outside the catch block, so the exception is gone before events are processed.
    ShowMessageBox(parent, MessageBoxKind::Error, ErrorBoxText(message));
    return false;
}
