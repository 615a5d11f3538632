/*
 * Copies the selected rows and saves the rows shown as CSV; a save starts in saveCsvTo, is written
 * by the worker off the user-interface thread, and has its outcome reported by finishSave.
 */
#include "app/ranking/RankingWindow.h"

#include "app/FileChooser.h"
#include "app/MessageBox.h"
#include "app/ranking/RankingCopy.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>

// The ranking's copy and its CSV file.

void RankingWindow::copySelectedRows() {
    if (!m_model->isKeeping())
        CopyRows(this, *m_model, grdRanking->selectionModel()->selection(), kMaxCopiedRows);
}

void RankingWindow::btnRankCsvClick() {
    FileChoice choice;
    choice.caption = QStringLiteral("CSV で保存");
    choice.folder = m_saveFolder;
    choice.fileName = QStringLiteral("ranking.csv");
    choice.filters = {QStringLiteral("CSV ファイル (*.csv)")};
    choice.defaultSuffix = QStringLiteral("csv");
    const QString path = ChooseFileToSave(this, choice);
    if (path.isEmpty())
        return;
    // Kept before the outcome is known, so the next choice starts in this folder even after a
    // failed save.
    m_saveFolder = QFileInfo(path).absolutePath();
    saveCsvTo(path);
}

void RankingWindow::saveCsvTo(const QString& path) {
    // A call turned away here emits no csvSaved.
    if (!m_store || m_worker->saving() || m_model->isKeeping())
        return;
    lblRankStatus->setText(QStringLiteral("保存しています…"));
    actRankSave->setEnabled(false);
    // Takes the model's store, not m_store, which for best lines stays the first list while the
    // rows may index a later search's store.
    m_worker->saveCsv(m_model->store(), m_model->ranks(), m_model->rows(), path);
}

void RankingWindow::finishSave(const QString& path, const QString& error) {
    showCount();
    const QString name = QDir::toNativeSeparators(path);
    // The worker leaves error empty only once the file is committed.
    if (error.isEmpty()) {
        lblRankStatus->setText(QStringLiteral("保存しました: %1").arg(QFileInfo(path).fileName()));
        emit csvSaved(true);
        return;
    }
    lblRankStatus->setText(QStringLiteral("保存できませんでした"));
    ShowMessageBox(this, MessageBoxKind::Error,
                   QStringLiteral("CSV ファイルを保存できませんでした。\n%1\n%2").arg(name, error));
    emit csvSaved(false);
}
