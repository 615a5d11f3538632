#include "app/ProForm.h"

#include "app/MessageBox.h"
#include "app/WindowFont.h"

#include "search/Damage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

using namespace zelkomo;

namespace {

/// One rate field: its control name, its label and the setting it edits (a member of the record, or
/// the air-combo rate of hit airHit when member is null).
struct RateField {
    const char* name;
    const char* caption;
    int32_t CorrectionSettingsRec::*member;
    int airHit;
};

const RateField kRateFields[ProForm::kFieldCount] = {
    {"edtCounter", "カウンター", &CorrectionSettingsRec::Counter, 0},
    {"edtKouka", "硬化カウンター", &CorrectionSettingsRec::Kouka, 0},
    {"edtHalf", "ガード半減", &CorrectionSettingsRec::Half, 0},
    {"edtBound", "バウンド", &CorrectionSettingsRec::Bound, 0},
    {"edtWallHit", "壁ヒット", &CorrectionSettingsRec::WallHit, 0},
    {"edtHit1", "１発目", nullptr, 1},
    {"edtHit2", "２発目", nullptr, 2},
    {"edtHit3", "３発目", nullptr, 3},
    {"edtHit4", "４発目", nullptr, 4},
    {"edtHit5", "５発目", nullptr, 5},
    {"edtHit6", "６発目", nullptr, 6},
    {"edtHit7", "７発目", nullptr, 7},
    {"edtHit8", "８発目", nullptr, 8},
};
constexpr int kHitFieldCount = 5;

constexpr QSize kDialogSize(294, 263);
constexpr int kRowTop = 20;
constexpr int kRowStep = 24;
constexpr QSize kFieldSize(41, 20);
constexpr QSize kButtonSize(75, 23);
/// The largest rate the form 9.99 shows.
constexpr int32_t kLargestShown = 999;
const QColor kHeldColour(255, 236, 179);

int32_t& rateOf(CorrectionSettingsRec& settings, const RateField& entry) {
    return entry.member ? settings.*entry.member : settings.AirHit[static_cast<std::size_t>(entry.airHit)];
}

QString fieldName(const RateField& entry) {
    const QString caption = QString::fromUtf8(entry.caption);
    return entry.member ? caption : QStringLiteral("空中コンボ補正 ") + caption;
}

/// The rate a complete field holds: its three digits, which may be full-width ones typed through an
/// input method.
int32_t fieldRate(const QLineEdit& edit) {
    int32_t rate = 0;
    for (QChar c : edit.text()) {
        if (c.isDigit())
            rate = rate * 10 + c.digitValue();
    }
    return rate;
}

} // namespace

ProForm::ProForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProForm"));
    setWindowTitle(QStringLiteral("プロパティ"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setFixedSize(kDialogSize);
    createHitBox();
    createAirHitBox();
    createMethodBox();
    createButtons();
}

void ProForm::createHitBox() {
    grpHit = new QGroupBox(QStringLiteral("ヒット補正"), this);
    grpHit->setObjectName(QStringLiteral("grpHit"));
    grpHit->setGeometry(8, 8, 161, 144);
    for (int field = 0; field < kHitFieldCount; ++field)
        createField(grpHit, field, {104, kRowTop + kRowStep * field});
}

void ProForm::createAirHitBox() {
    grpAirHit = new QGroupBox(QStringLiteral("空中コンボ補正"), this);
    grpAirHit->setObjectName(QStringLiteral("grpAirHit"));
    grpAirHit->setGeometry(177, 8, 109, 216);
    for (int field = kHitFieldCount; field < kFieldCount; ++field)
        createField(grpAirHit, field, {56, kRowTop + kRowStep * (field - kHitFieldCount)});
}

void ProForm::createMethodBox() {
    rgpMethod = new QGroupBox(QStringLiteral("計算方法"), this);
    rgpMethod->setObjectName(QStringLiteral("rgpMethod"));
    rgpMethod->setGeometry(8, 160, 161, 64);
    rbtTruncate = new QRadioButton(QStringLiteral("端数切捨て"), rgpMethod);
    rbtTruncate->setObjectName(QStringLiteral("rbtTruncate"));
    rbtTruncate->setGeometry(10, 18, 135, 18);
    rbtKeepFractions = new QRadioButton(QStringLiteral("端数も保持"), rgpMethod);
    rbtKeepFractions->setObjectName(QStringLiteral("rbtKeepFractions"));
    rbtKeepFractions->setGeometry(10, 40, 135, 18);
    rbtTruncate->setChecked(true);
    // Tab enters the group on its checked button, as a radio group does: Qt leaves that to the button
    // that had the focus last, which may be the other one, where Space would switch the method.
    connect(rbtTruncate, &QRadioButton::toggled, this, &ProForm::tabToCheckedMethod);
    tabToCheckedMethod();
}

void ProForm::tabToCheckedMethod() {
    for (QRadioButton* button : {rbtTruncate, rbtKeepFractions}) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

void ProForm::createButtons() {
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry({{130, 232}, kButtonSize});
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry({{211, 232}, kButtonSize});
    btnDefaults = new QPushButton(QStringLiteral("既定値に戻す"), this);
    btnDefaults->setObjectName(QStringLiteral("btnDefaults"));
    btnDefaults->setGeometry(8, 232, 100, 23);
    btnDefaults->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &ProForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &ProForm::reject);
    connect(btnDefaults, &QPushButton::clicked, this, &ProForm::restoreFileRates);
}

/// The field at place in parent, with its label to the left at the parent's margin.
QLineEdit* ProForm::createField(QWidget* parent, int field, QPoint place) {
    const RateField& entry = kRateFields[field];
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(entry.name));
    edit->setGeometry({place, kFieldSize});
    edit->setInputMask(QStringLiteral("9.99;_"));
    edit->setAccessibleName(fieldName(entry));
    auto* label = new QLabel(QString::fromUtf8(entry.caption), parent);
    label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(entry.name + 3));
    label->move(8, place.y() + 4);
    label->adjustSize();
    label->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, field] { fieldEdited(field); });
    m_fields[static_cast<std::size_t>(field)].edit = edit;
    return edit;
}

void ProForm::setValues(const CorrectionSettingsRec& rates, CalcMethod method) {
    m_values = {rates, method};
    loadFields(rates, method);
}

void ProForm::restoreFileRates() {
    loadFields(m_fileRates, CalcMethod::Truncate);
}

void ProForm::loadFields(const CorrectionSettingsRec& rates, CalcMethod method) {
    m_base = rates;
    for (int field = 0; field < kFieldCount; ++field) {
        Field& f = m_fields[static_cast<std::size_t>(field)];
        f.loaded = rateOf(m_base, kRateFields[field]);
        f.edited = false;
        const bool shown = f.loaded >= 0 && f.loaded <= kLargestShown;
        f.edit->setText(shown ? QString::fromStdString(HundredthsText(f.loaded)) : QString());
        markHeld(field, !shown);
    }
    (method == CalcMethod::KeepFractions ? rbtKeepFractions : rbtTruncate)->setChecked(true);
    m_fields.front().edit->setFocus();
    m_fields.front().edit->selectAll();
}

/// A held value is one the field cannot show: the field is tinted and tells the value in force.
void ProForm::markHeld(int field, bool held) {
    QLineEdit* edit = m_fields[static_cast<std::size_t>(field)].edit;
    const QString inForce =
        held ? QStringLiteral("現在の値: ") +
                   QString::fromStdString(HundredthsText(m_fields[static_cast<std::size_t>(field)].loaded))
             : QString();
    edit->setToolTip(inForce);
    edit->setAccessibleDescription(inForce);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, held ? kHeldColour : this->palette().color(QPalette::Base));
    edit->setPalette(palette);
}

void ProForm::fieldEdited(int field) {
    Field& f = m_fields[static_cast<std::size_t>(field)];
    if (!f.edited) {
        f.edited = true;
        markHeld(field, false);
    }
}

void ProForm::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // Showing gives the field its focus as a Tab would, which puts the cursor of a masked field at its
    // start: typing ".5" would then overwrite the digits in place and leave "1.50", which OK or Enter
    // takes without a word.
    if (visible) {
        if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()))
            edit->selectAll();
    }
}

void ProForm::accept() {
    CorrectionSettingsRec rates = m_base;
    for (int field = 0; field < kFieldCount; ++field) {
        const Field& f = m_fields[static_cast<std::size_t>(field)];
        if (!f.edited)
            continue;
        if (!f.edit->hasAcceptableInput()) {
            ShowMessageBox(this, MessageBoxKind::Plain,
                           QStringLiteral("「%1」は 9.99 の形（例: 1.25）で入力してください")
                               .arg(fieldName(kRateFields[field])));
            f.edit->setFocus();
            f.edit->selectAll();
            return;
        }
        rateOf(rates, kRateFields[field]) = fieldRate(*f.edit);
    }
    m_values = {rates, rbtKeepFractions->isChecked() ? CalcMethod::KeepFractions : CalcMethod::Truncate};
    QDialog::accept();
}
