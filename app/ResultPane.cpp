#include "ResultPane.h"

#include "ShiftJisText.h"

#include "BackgroundRelease.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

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
    if (document()->blockCount() < kLargeDocumentLines) {
        clear();
        return;
    }
    // Freeing a document of many lines holds the window up for a tenth of a second or more: an empty
    // document takes its place and the old one is freed on a thread of its own.
    QTextDocument* old = document();
    auto* fresh = new QTextDocument(this);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setUndoRedoEnabled(false);
    old->setParent(nullptr); // so that the editor does not delete it itself
    setDocument(fresh);
    DeleteInBackground(old);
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
