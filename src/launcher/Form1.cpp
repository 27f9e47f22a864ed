/*
 * Shows the launcher's borderless progress window while FirstRunSetup prepares a data folder, and
 * asks for the first administrator when the command line does not give one. prepare wires the
 * set-up's callbacks to the progress bar and label. Each callback pumps events without user input
 * so the window repaints during a step. When run needs an administrator it calls administrator,
 * which reads the scripted password file or falls back to askAdministrator. askAdministrator shows
 * the hidden panel and spins a local QEventLoop kept in m_asking: btnOKClick ends it with 0 after
 * validating, and btnCancelClick or Esc end it with 1. A SetupError is shown in a message box and
 * becomes false.
 */
#include "Form1.h"

#include "Launcher.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The dialog is frameless, so paintEvent draws its edge and centre places it. The administrator
// panel is built here but stays hidden until askAdministrator needs it.
TForm1::TForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    const QString caption = QStringLiteral("数据库正在初始化...");
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption);

    Label1 = new QLabel(caption, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    // The caption is 1.3 times the default size; a 9-point font becomes 11.7 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label1->setFont(big);

    ProBar = new QProgressBar(this);
    ProBar->setObjectName(QStringLiteral("ProBar"));
    ProBar->setRange(0, 100);
    ProBar->setValue(0);
    ProBar->setMinimumWidth(400);

    pnlAdmin = new QFrame(this);
    pnlAdmin->setObjectName(QStringLiteral("pnlAdmin"));
    auto *hint = new QLabel(QStringLiteral("首次使用：请设置系统管理员（拥有全部权限）的工号和密码。"), pnlAdmin);
    hint->setWordWrap(true);
    edAdminNo = new QLineEdit(pnlAdmin);
    edAdminNo->setObjectName(QStringLiteral("edAdminNo"));
    // Staff numbers are cut off at 10 characters in this field.
    edAdminNo->setMaxLength(10);
    edAdminPsw = new QLineEdit(pnlAdmin);
    edAdminPsw->setObjectName(QStringLiteral("edAdminPsw"));
    edAdminPsw->setEchoMode(QLineEdit::Password);
    edAdminPsw2 = new QLineEdit(pnlAdmin);
    edAdminPsw2->setObjectName(QStringLiteral("edAdminPsw2"));
    edAdminPsw2->setEchoMode(QLineEdit::Password);
    chkDemoData = new QCheckBox(QStringLiteral("附带演示数据"), pnlAdmin);
    chkDemoData->setObjectName(QStringLiteral("chkDemoData"));
    chkDemoData->setToolTip(QStringLiteral("建立一家演示用的瓷砖公司：产品、客户、员工和几个月的单据，便于熟悉系统。"));
    btnOK = new QPushButton(QStringLiteral("确  定"), pnlAdmin);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取  消"), pnlAdmin);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter walks through the edits instead of pressing a default button.
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("管理员工号："), edAdminNo);
    form->addRow(QStringLiteral("密　　码："), edAdminPsw);
    form->addRow(QStringLiteral("确认密码："), edAdminPsw2);
    form->addRow(QString(), chkDemoData);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *adminLayout = new QVBoxLayout(pnlAdmin);
    adminLayout->setContentsMargins(0, 8, 0, 0);
    adminLayout->addWidget(hint);
    adminLayout->addLayout(form);
    adminLayout->addLayout(buttons);
    // Hidden at first, so a scripted set-up, or a database that already has an administrator,
    // shows only the caption and the bar.
    pnlAdmin->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(Label1);
    layout->addWidget(ProBar);
    layout->addWidget(pnlAdmin);
    // SetFixedSize makes the window follow its layout's size hint, so showing pnlAdmin makes the
    // window grow; askAdministrator then calls centre again.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter moves from the number to the password, then to the confirmation, and there it acts
    // like OK.
    connect(edAdminNo, &QLineEdit::returnPressed, edAdminPsw, qOverload<>(&QWidget::setFocus));
    connect(edAdminPsw, &QLineEdit::returnPressed, edAdminPsw2, qOverload<>(&QWidget::setFocus));
    connect(edAdminPsw2, &QLineEdit::returnPressed, this, &TForm1::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TForm1::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TForm1::btnCancelClick);
}

void TForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is centred each time it is shown, using its size at that moment.
    centre();
}

// Without a frame the window needs an edge of its own to stand out from the desktop.
void TForm1::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0x7F, 0x93, 0xA8));
    // adjusted(0, 0, -1, -1) keeps the right and bottom lines inside the widget, because a 1-pixel
    // outline of a QRect reaches one pixel past its width and height.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TForm1::centre()
{
    // adjustSize comes first, so rect() already includes a panel that was just shown. The window's
    // centre is then moved onto the centre of the screen's available area.
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool TForm1::prepare(const LaunchOptions &options)
{
    FirstRunSetup setup(options.dataDir);
    setup.onProgress = [this](int percent) {
        ProBar->setValue(percent);
        // Input events are left out, so the bar repaints during a step but no clicks or keys reach
        // the window between steps.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The box starts ticked from --demo-data. withDemoData reads it only when run asks, which is
    // after the administrator, so a change the operator makes in the panel counts.
    chkDemoData->setChecked(options.demoData);
    setup.withDemoData = [this] { return chkDemoData->isChecked(); };
    // The progress text is ignored; the caption only switches to a fixed line while the demo
    // company is made.
    setup.onDemoProgress = [this](const QString &) {
        Label1->setText(QStringLiteral("正在建立演示数据..."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        // run calls the lambda only when an administrator is needed; a nullopt from it makes run
        // return false.
        return setup.run([&] { return administrator(options); });
    } catch (const SetupError &e) {
        MsgBox(mbError, QStringLiteral("数据库初始化失败。\n%1\n下次启动时将重新初始化。").arg(e.text()));
        return false;
    }
}

std::optional<AdminAccount> TForm1::administrator(const LaunchOptions &options)
{
    // The scripted path needs both the number and the file. A number on its own only pre-fills the
    // field.
    if (options.adminNumber.isEmpty() || options.adminPasswordFile.isEmpty())
        return askAdministrator(options.adminNumber);
    return AdminAccount{options.adminNumber, ReadAdminPasswordFile(options.adminPasswordFile)};
}

std::optional<AdminAccount> TForm1::askAdministrator(const QString &number)
{
    edAdminNo->setText(number);
    pnlAdmin->show();
    centre();
    (number.isEmpty() ? edAdminNo : edAdminPsw)->setFocus();

    QEventLoop loop;
    // A non-null m_asking tells btnOKClick and btnCancelClick that a question is open; at any
    // other time they do nothing.
    m_asking = &loop;
    // exec returns the code passed to exit: 0 from btnOKClick, 1 from btnCancelClick.
    const bool confirmed = loop.exec() == 0;
    m_asking = nullptr;
    // The panel stays visible but is disabled, so the answer cannot be edited while the remaining
    // steps run.
    pnlAdmin->setEnabled(false);
    if (!confirmed)
        return std::nullopt;
    return AdminAccount{edAdminNo->text(), edAdminPsw->text()};
}

void TForm1::btnOKClick()
{
    if (!m_asking)
        return;
    const AdminAccount admin{edAdminNo->text(), edAdminPsw->text()};
    if (const QString problem = FirstRunSetup::adminProblem(admin); !problem.isEmpty()) {
        MsgBox(mbError, problem);
        const bool numberGiven = !admin.number.trimmed().isEmpty();
        (numberGiven && admin.password.trimmed().isEmpty() ? edAdminPsw : edAdminNo)->setFocus();
        return;
    }
    // Both entries are trimmed before they are compared, so "abc " and "abc" count as the same.
    if (edAdminPsw->text().trimmed() != edAdminPsw2->text().trimmed()) {
        MsgBox(mbError, QStringLiteral("两次输入的密码不相同！"));
        edAdminPsw2->selectAll();
        edAdminPsw2->setFocus();
        return;
    }
    m_asking->exit(0);
}

void TForm1::btnCancelClick()
{
    if (m_asking)
        m_asking->exit(1);
}

// Esc cancels while the administrator is asked; the preparation itself is not interrupted.
void TForm1::reject()
{
    // Outside a question btnCancelClick does nothing, so Esc never closes the window while it is
    // preparing.
    btnCancelClick();
}
