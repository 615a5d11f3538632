#include "app/ErrorGuard.h"

#include "app/MessageBox.h"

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

FailureReport CurrentFailure() {
    FailureReport report;
    report.message = CurrentFailureText();
    try {
        throw;
    } catch (const zelkomo::MoveLineFailure& failure) {
        report.site = failure.site();
        report.placed = QString::fromStdString(failure.placedMessage());
    } catch (...) {
    }
    return report;
}

void ShowFailureBox(QWidget* parent, const FailureReport& failure, const OpenAtLine& openAt) {
    const QString text = ErrorBoxText(failure.message);
    if (failure.placed.isEmpty()) {
        ShowMessageBox(parent, MessageBoxKind::Error, text);
        return;
    }
    const QString placed = text + QLatin1Char('\n') + failure.placed;
    if (!openAt) {
        ShowMessageBox(parent, MessageBoxKind::Error, placed);
        return;
    }
    if (ShowMessageBox(parent, MessageBoxKind::Error, placed, QStringLiteral("技表の点検でこの行を開く(&T)")))
        openAt(failure.site);
}

bool RunGuarded(QWidget* parent, const std::function<void()>& step, const OpenAtLine& openAt) {
    FailureReport failure;
    try {
        step();
        return true;
    } catch (...) {
        failure = CurrentFailure();
    }
    // The box runs outside the catch block, so the exception is gone before events are processed.
    ShowFailureBox(parent, failure, openAt);
    return false;
}
