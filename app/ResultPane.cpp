#include "ResultPane.h"

#include "ShiftJisText.h"

#include <QScrollBar>

ResultPane::ResultPane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // An undo history of every appended line would cost more than the lines themselves.
    setUndoRedoEnabled(false);
}

void ResultPane::clearLines() {
    m_pending.clear();
    m_pendingLines = 0;
    m_lineCount = 0;
    clear();
}

void ResultPane::appendLine(const QString& line) {
    ++m_lineCount;
    if (m_pendingLines > 0)
        m_pending += QLatin1Char('\n');
    m_pending += line;
    ++m_pendingLines;
}

void ResultPane::appendShiftJisLine(std::string_view bytes) {
    appendLine(FromShiftJis(bytes));
}

void ResultPane::flush() {
    if (m_pendingLines == 0)
        return;
    appendPlainText(m_pending);
    m_pending.resize(0); // keeps the buffer for the next batch
    m_pendingLines = 0;
}
