#include "app/Unit1.h"

#include "app/ErrorGuard.h"
#include "app/FileChooser.h"
#include "app/MessageBox.h"
#include "app/ShiftJisText.h"
#include "app/lists/DataLineModel.h"
#include "app/lists/MoveCheckModel.h"
#include "app/ranking/RankingWindow.h"
#include "app/rules/RulesControl.h"
#include "app/setup/SetupFile.h"

#include "data/MoveData.h"
#include "data/Unitini.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// The window's set-ups: what the user set up for a question, saved to a file and put back from one
// when the user asks.

using namespace zelkomo;

namespace {

QString decoded(const std::string& bytes) {
    return FromShiftJis(bytes);
}

/// The move names of every line of a table, as a set-up names them.
QStringList moveNames(const DataLineModel& lines) {
    QStringList names;
    names.reserve(lines.rowCount());
    for (int row = 0; row < lines.rowCount(); ++row)
        names.push_back(decoded(MoveName(lines.rawLine(row))));
    return names;
}

/// The set-up dialogs' question: in the folder of the last set-up of the session, else Documents.
FileChoice setupChoice(const QString& caption, const QString& folder) {
    FileChoice choice;
    choice.caption = caption;
    choice.folder = folder;
    choice.filters = {QStringLiteral("セットアップ (*.json)"), QStringLiteral("すべてのファイル (*)")};
    choice.defaultSuffix = QStringLiteral("json");
    return choice;
}

} // namespace

WindowSetup TMainForm::currentSetup() const {
    WindowSetup setup;
    setup.character = decoded(m_loadedKey);
    for (std::size_t p = 0; p < cmbSel.size(); ++p) {
        setup.modes[p] = cmbSel[p]->currentIndex();
        const int row = cmbP[p]->currentIndex();
        if (row >= 0)
            setup.fixedMoves[p] = decoded(MoveName(m_moveListModel->rawLine(row)));
    }
    for (int row : m_candidateModel->checkedRows())
        setup.candidates.push_back(decoded(MoveName(m_candidateModel->rawLine(row))));
    setup.hitState = cmbHit1->currentIndex();
    setup.rates = RatesDiffering(CorrectionSettings, m_fileSettings);
    if (m_method != CalcMethod::Truncate)
        setup.method = m_method;
    if (!m_loadedKey.empty())
        setup.rules = m_rules->inForce() != nullptr;
    return setup;
}

void TMainForm::openSetupFile(const QString& path) {
    openSetupFile(NativeFilePath(path));
}

void TMainForm::openSetupFile(const std::string& nativePath) {
    RunGuarded(this, [this, &nativePath] {
        WindowSetup setup;
        const QString error = ReadSetupFile(nativePath, setup);
        const QString path = FilePathText(nativePath);
        if (!error.isEmpty()) {
            ShowMessageBox(this, MessageBoxKind::Error,
                           QStringLiteral("セットアップを開けませんでした。\n%1\n%2")
                               .arg(QDir::toNativeSeparators(path), error));
            return;
        }
        m_setupFolder = QFileInfo(path).absolutePath();
        applySetup(setup);
    });
}

bool TMainForm::chooseCharacterRow(int row, std::function<void()> then) {
    // The last choice wins: the table of one before it that is still being read is not taken.
    m_tableLoad.abandon();
    showCommandStates();
    cmbChr->setCurrentIndex(row);
    const QByteArray line = cmbChr->itemData(row).toByteArray();
    const std::string key = CharacterKey(std::string_view(line.constData(), line.size()));
    if (!MoveTableExists(key)) {
        ShowMessageBox(this, MessageBoxKind::Plain, QStringLiteral("技表データファイルが見つかりません"));
        return false;
    }
    loadMoveTable(key, std::move(then));
    return true;
}

/// The set-up's character chosen as the user would choose it, then its rows, candidates, hit state,
/// rates and method; what the set-up names that is not there is told in one box at the end.
void TMainForm::applySetup(const WindowSetup& setup) {
    QStringList missing;
    if (!setup.character.isEmpty()) {
        int row = 0;
        while (row < cmbChr->count()) {
            const QByteArray line = cmbChr->itemData(row).toByteArray();
            if (decoded(CharacterKey(std::string_view(line.constData(), line.size()))) == setup.character)
                break;
            ++row;
        }
        if (row == cmbChr->count())
            missing << QStringLiteral("キャラクター: %1").arg(setup.character);
        else if (chooseCharacterRow(row, [this, setup] { applySetupRows(setup, {}, true); }))
            return; // the rest once the lists hold the character's table
    }
    applySetupRows(setup, std::move(missing), false);
}

void TMainForm::applySetupRows(const WindowSetup& setup, QStringList missing, bool loaded) {
    if (loaded) {
        const QStringList names = moveNames(*m_moveListModel);
        for (std::size_t p = 0; p < cmbP.size(); ++p) {
            if (!setup.fixedMoves[p])
                continue;
            const qsizetype row = names.indexOf(*setup.fixedMoves[p]);
            if (row < 0)
                missing << QStringLiteral("%1の固定技: %2")
                               .arg(QString::fromUtf8(kPositionCaptions[p]), *setup.fixedMoves[p]);
            else
                cmbP[p]->setCurrentIndex(static_cast<int>(row));
        }
        const CandidateRows candidates = FindCandidateRows(names, setup.candidates);
        m_candidateModel->setChecked(candidates.rows, true);
        // The first names, and how many more: a set-up may name thousands the table lacks.
        constexpr qsizetype kNamesShown = 20;
        if (!candidates.missing.isEmpty())
            missing << QStringLiteral("候補技: %1")
                               .arg(candidates.missing.mid(0, kNamesShown).join(QStringLiteral("、"))) +
                           (candidates.missing.size() > kNamesShown
                                ? QStringLiteral("、ほか %1 件").arg(candidates.missing.size() - kNamesShown)
                                : QString());
        if (setup.rules && *setup.rules && !m_rules->available())
            missing << QStringLiteral("つながり表: %1").arg(m_rules->fileName());
        else if (setup.rules)
            m_rules->setOn(*setup.rules);
    }
    for (std::size_t p = 0; p < cmbSel.size(); ++p) {
        cmbSel[p]->setCurrentIndex(setup.modes[p]);
        cmbSel1Change(cmbSel[p]);
    }
    cmbHit1->setCurrentIndex(setup.hitState);
    setRates(RatesApplied(m_fileSettings, setup.rates));
    m_method = setup.method.value_or(CalcMethod::Truncate);
    if (!missing.isEmpty())
        ShowMessageBox(
            this, MessageBoxKind::Plain,
            QStringLiteral("セットアップのうち、次のものは見つかりませんでした。ほかは設定しました。\n") +
                missing.join(QLatin1Char('\n')));
}

/// Ticks the candidates a search can use, and only them: the lines of the table without a fault.
void TMainForm::checkUsableCandidates() {
    std::vector<int> usable;
    for (int row = 0; row < m_candidateModel->rowCount(); ++row) {
        if (!m_moveCheck || !m_moveCheck->find(static_cast<std::size_t>(row) + 1))
            usable.push_back(row);
    }
    m_candidateModel->setAllChecked(false);
    m_candidateModel->setChecked(usable, true);
}

void TMainForm::btnOpenSetupClick() {
    if (m_run->isRunning())
        return;
    const QString path =
        ChooseFileToOpen(this, setupChoice(QStringLiteral("セットアップを開く"), m_setupFolder));
    if (!path.isEmpty())
        openSetupFile(path);
}

void TMainForm::btnSaveSetupClick() {
    if (m_run->isRunning())
        return;
    FileChoice choice = setupChoice(QStringLiteral("セットアップを保存"), m_setupFolder);
    const QString character = decoded(m_loadedKey);
    choice.fileName = (character.isEmpty() ? QStringLiteral("setup") : character) + QStringLiteral(".json");
    const QString path = ChooseFileToSave(this, choice);
    if (path.isEmpty())
        return;
    m_setupFolder = QFileInfo(path).absolutePath();
    const QString error = WriteSetupFile(path, currentSetup());
    if (!error.isEmpty())
        ShowMessageBox(this, MessageBoxKind::Error,
                       QStringLiteral("セットアップを保存できませんでした。\n%1\n%2")
                           .arg(QDir::toNativeSeparators(path), error));
}

/// The run that starts is of the set-up as it stands; the ranking's rows are of it until it changes.
void TMainForm::rememberRunSetUp() {
    m_runCharacter = decoded(m_loadedKey);
    m_runSetUpChanged = false;
    m_ranking->setSetUpNote(QString());
}

/// Once the set-up changes after a run started (a character chosen again, a row, a candidate), the
/// ranking's rows, which the run goes on to fill, are not the window's: the ranking says whose they are.
void TMainForm::noteSetUpChange() {
    if (!m_runCharacter || m_runSetUpChanged)
        return;
    m_runSetUpChanged = true;
    const QString character =
        m_runCharacter->isEmpty() ? QString() : QStringLiteral("（%1）").arg(*m_runCharacter);
    m_ranking->setSetUpNote(
        QStringLiteral("この行は検索を始めたときの設定%1のものです。設定はその後変わりました")
            .arg(character));
}
