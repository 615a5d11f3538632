#include "WindowFixture.h"
#include "WindowProbe.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListView>
#include <QToolButton>

namespace guitest {

QList<QByteArray> kaedeFourMoves(const char* tsubameGaeshiDamage) {
    return {moveLine("足払い", "20"), moveLine("掌底", "10"), moveLine("回し蹴り", "12"),
            moveLine("燕返し", tsubameGaeshiDamage)};
}

QList<Character> kaedeAndGonta(const QList<QByteArray>& kaedeTable) {
    return {{"kaede", "楓", kaedeTable}, {"gonta", "権太", {moveLine("張り手", "10")}}};
}

WindowFixture::WindowFixture() = default;

WindowFixture::WindowFixture(const QList<Character>& characters, const QByteArray& settings) {
    QList<QByteArray> lines;
    for (const Character& character : characters) {
        lines << QByteArray(character.key).leftJustified(8, ' ') + sjis(character.name);
        if (character.hasTable)
            m_folder.writeLines(QString::fromLatin1(character.key) + QStringLiteral(".txt"), character.table);
    }
    m_folder.writeLines(QStringLiteral("chr.txt"), lines);
    if (!settings.isNull())
        m_folder.write(QStringLiteral("zelkomo.ini"), settings);
}

WindowFixture::~WindowFixture() = default;

TMainForm& WindowFixture::open() {
    return open(m_folder.programDir());
}

TMainForm& WindowFixture::open(const std::string& programDir) {
    m_window.reset();
    m_window = std::make_unique<TMainForm>(programDir);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("the window did not come on the screen");
    return *m_window;
}

TMainForm& WindowFixture::openWithCharacter(int index) {
    open();
    chooseCharacter(index);
    return *m_window;
}

void WindowFixture::activate() const {
    window().activateWindow();
    if (!QTest::qWaitForWindowActive(&window()))
        qFatal("the window did not become active");
}

std::unique_ptr<TMainForm> WindowFixture::takeWindow() {
    return std::move(m_window);
}

void WindowFixture::closeWindow() {
    m_window.reset();
}

TMainForm& WindowFixture::window() const {
    if (!m_window)
        qFatal("no window open");
    return *m_window;
}

QToolButton* WindowFixture::button(const char* name) const {
    return get<QToolButton>(name);
}

QComboBox* WindowFixture::modeBox(int position) const {
    return window().SelBoxes.at(static_cast<std::size_t>(position));
}

QComboBox* WindowFixture::moveBox(int position) const {
    return window().MoveBoxes.at(static_cast<std::size_t>(position));
}

bool WindowFixture::isChecked(int row) const {
    const QAbstractItemModel* model = get<QListView>("clbWaza")->model();
    return model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void WindowFixture::chooseCharacter(int index) const {
    choose(get<QComboBox>("cmbChr"), index);
}

void WindowFixture::setPositions(const QList<int>& modes, const QList<int>& fixedRows) const {
    for (qsizetype p = 0; p < modes.size(); ++p)
        choose(modeBox(static_cast<int>(p)), modes[p]);
    for (qsizetype p = 0; p < fixedRows.size(); ++p) {
        if (fixedRows[p] >= 0)
            choose(moveBox(static_cast<int>(p)), fixedRows[p]);
    }
}

void WindowFixture::checkRows(const QList<int>& rows) const {
    for (int row : rows)
        check(get<QListView>("clbWaza"), row);
}

void WindowFixture::search() const {
    QTest::mouseClick(button("btnExec"), Qt::LeftButton);
    waitForRun(window());
}

QStringList WindowFixture::paneLines() const {
    return guitest::paneLines(window());
}

int WindowFixture::searchedMode(int position) const {
    return WindowProbe(window()).searchRun().Mode(position);
}

std::string WindowFixture::searchedFixedLine(int position) const {
    return WindowProbe(window()).searchRun().FixedMoveLine(position);
}

} // namespace guitest
