/*
 * Lets an administrator move the data folder's embedded database onto a PostgreSQL server from a
 * window. btnMoveClick checks that the fields are filled, confirms the operator against the
 * embedded database and asks a yes/no question naming the target. It then calls ServerMove::run
 * with callbacks that update the stage label, the table list and the bar, pumping events without
 * user input. While the move runs, setBusy locks every input, and m_busy makes btnMoveClick and
 * reject ignore new requests. Success accepts the dialog; a DbError leaves it open with the reason
 * shown, so the operator can try again.
 */
#include "MoveToServerDialog.h"

#include "Connections.h"
#include "DbError.h"
#include "MsgBox.h"
#include "ServerMove.h"
#include "StaffLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A named connection is used only for the login check. Both paths in administratorConfirmed close
// it, so each attempt opens it afresh.
const QString kLoginConnection = QStringLiteral("move-login");

// The enum values are the column indexes and follow the order of the header labels set below.
enum Column { ColTable, ColTotal, ColCopied, ColSpeed, ColState };

} // namespace

MoveToServerDialog::MoveToServerDialog(const QString &dataDir, QWidget *parent)
    : QDialog(parent), m_dataDir(QDir(dataDir).absolutePath())
{
    setObjectName(QStringLiteral("MoveToServerDialog"));
    setWindowTitle(QStringLiteral("迁移到数据库服务器"));

    auto *hint = new QLabel(QStringLiteral("把本数据文件夹内嵌数据库中的全部数据复制到一个空的 PostgreSQL 数据库，"
                                           "核对无误后本数据文件夹改用该服务器，原来的 kilnbook.ini 保留为备份。"
                                           "迁移期间请关闭所有 Kilnbook 程序。"),
                            this);
    hint->setWordWrap(true);

    auto *folder = new QLabel(m_dataDir, this);
    folder->setObjectName(QStringLiteral("lblDataDir"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edStaffNo = new QLineEdit(this);
    edStaffNo->setObjectName(QStringLiteral("edStaffNo"));
    edStaffNo->setMaxLength(10);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edTargetIni = new QLineEdit(this);
    edTargetIni->setObjectName(QStringLiteral("edTargetIni"));
    edTargetIni->setPlaceholderText(QStringLiteral("含 [Server] Driver=QPSQL 的 kilnbook.ini"));
    btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    auto *target = new QHBoxLayout;
    target->addWidget(edTargetIni, 1);
    target->addWidget(btnBrowse);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("数据文件夹："), folder);
    form->addRow(QStringLiteral("管理员工号："), edStaffNo);
    form->addRow(QStringLiteral("密　　码："), edPassword);
    form->addRow(QStringLiteral("目标数据库设置："), target);

    tblTables = new QTableWidget(0, 5, this);
    tblTables->setObjectName(QStringLiteral("tblTables"));
    tblTables->setHorizontalHeaderLabels({QStringLiteral("表"), QStringLiteral("行数"), QStringLiteral("已复制"),
                                          QStringLiteral("行/秒"), QStringLiteral("状态")});
    tblTables->verticalHeader()->hide();
    tblTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblTables->setSelectionMode(QAbstractItemView::NoSelection);
    tblTables->setFocusPolicy(Qt::NoFocus);
    tblTables->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblTables->setMinimumHeight(260);

    lblStage = new QLabel(this);
    lblStage->setObjectName(QStringLiteral("lblStage"));
    ProBar = new QProgressBar(this);
    ProBar->setObjectName(QStringLiteral("ProBar"));
    ProBar->setRange(0, 100);
    ProBar->setValue(0);

    btnMove = new QPushButton(QStringLiteral("开始迁移"), this);
    btnMove->setObjectName(QStringLiteral("btnMove"));
    btnClose = new QPushButton(QStringLiteral("关  闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, Enter in an edit presses no button; the returnPressed connections
    // below decide what Enter does.
    for (QPushButton *b : {btnMove, btnClose, btnBrowse})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnMove);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(tblTables, 1);
    layout->addWidget(lblStage);
    layout->addWidget(ProBar);
    layout->addLayout(buttons);
    resize(720, 600);

    // Enter walks through the edits; on the last one it starts the move.
    connect(edStaffNo, &QLineEdit::returnPressed, edPassword, qOverload<>(&QWidget::setFocus));
    connect(edPassword, &QLineEdit::returnPressed, edTargetIni, qOverload<>(&QWidget::setFocus));
    connect(edTargetIni, &QLineEdit::returnPressed, this, &MoveToServerDialog::btnMoveClick);
    connect(btnBrowse, &QPushButton::clicked, this, &MoveToServerDialog::btnBrowseClick);
    connect(btnMove, &QPushButton::clicked, this, &MoveToServerDialog::btnMoveClick);
    // Close goes through reject, which does nothing while a move runs.
    connect(btnClose, &QPushButton::clicked, this, &MoveToServerDialog::reject);
    edStaffNo->setFocus();
}

void MoveToServerDialog::btnBrowseClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("目标数据库的设置文件"), m_dataDir,
                                                      QStringLiteral("设置文件 (*.ini);;所有文件 (*)"));
    if (!file.isEmpty())
        edTargetIni->setText(QDir::toNativeSeparators(file));
}

bool MoveToServerDialog::administratorConfirmed()
{
    StaffLogin::Lookup who;
    try {
        const QString file = ServerMove::embeddedFile(m_dataDir);
        // The number and password are checked against the embedded database file that
        // ServerMove::embeddedFile names for this folder.
        who = StaffLogin::find(Connections::openSqlite(file, kLoginConnection, true), edStaffNo->text(), edPassword->text());
    } catch (const DbError &e) {
        // The connection is closed before the message box as well, so a failed lookup leaves no
        // open connection behind.
        Connections::close(kLoginConnection);
        MsgBox(mbError, e.text());
        return false;
    }
    Connections::close(kLoginConnection);
    // Every status other than Found gets the same message, so the operator is not told whether the
    // number or the password was wrong.
    if (who.status != StaffLogin::Lookup::Found) {
        MsgBox(mbError, QStringLiteral("工号或密码不对！"));
        edPassword->selectAll();
        edPassword->setFocus();
        return false;
    }
    // The role is a string of letters, and any role containing 'A' passes. For example, "AB" may
    // move and "B" may not.
    if (!who.staff.Role.contains(u'A')) {
        MsgBox(mbError, QStringLiteral("只有拥有系统管理员权限（A）的员工才能迁移数据库。"));
        edStaffNo->selectAll();
        edStaffNo->setFocus();
        return false;
    }
    return true;
}

void MoveToServerDialog::btnMoveClick()
{
    // A second Enter or click while a move runs is ignored.
    if (m_busy)
        return;
    // Only the number is checked here; a blank password is left to the login lookup to refuse.
    if (edStaffNo->text().trimmed().isEmpty()) {
        MsgBox(mbError, QStringLiteral("请输入管理员工号。"));
        edStaffNo->setFocus();
        return;
    }
    const QString targetIni = edTargetIni->text().trimmed();
    if (targetIni.isEmpty()) {
        MsgBox(mbError, QStringLiteral("请选择目标数据库的设置文件。"));
        edTargetIni->setFocus();
        return;
    }
    if (!administratorConfirmed())
        return;
    // The target settings are read here only to name the host, port and database in the question;
    // ServerMove::run reads the file itself.
    const ServerSettings target = ServerSettings::load(targetIni);
    if (MsgBox(mbOkCancel, QStringLiteral("将把 %1 的数据迁移到 %2:%3 上的数据库 %4，之后本数据文件夹改用该服务器。\n"
                                          "迁移期间请不要使用 Kilnbook。继续吗？")
                               .arg(m_dataDir, target.host)
                               .arg(target.port)
                               .arg(target.database))
        != mrOk)
        return;

    setBusy(true);
    // Rows left from an earlier, failed attempt are cleared before the new run starts.
    tblTables->setRowCount(0);
    ServerMove::Callbacks cb;
    cb.onStage = [this](const QString &stage) {
        lblStage->setText(stage);
        // Input events are left out, so the window repaints during the move without letting clicks
        // or keys through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    cb.onTable = [this](const ServerMove::TableProgress &p) {
        showTable(p);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        const ServerMove::Report r = ServerMove::run({m_dataDir, QDir::fromNativeSeparators(targetIni)}, cb);
        setBusy(false);
        ProBar->setValue(100);
        lblStage->setText(QStringLiteral("迁移完成"));
        QString text = QStringLiteral("迁移完成：共 %1 行，用时 %2 秒。本数据文件夹已改用数据库服务器。")
                           .arg(r.rows)
                           .arg(r.seconds, 0, 'f', 1);
        if (!r.backupIni.isEmpty())
            text += QStringLiteral("\n原来的设置保存在 %1").arg(QDir::toNativeSeparators(r.backupIni));
        MsgBox(mbInformation, text);
        // Accepting makes exec in main return Accepted, which gives exit code 0.
        accept();
    } catch (const DbError &e) {
        // The inputs are enabled again and the dialog stays open, so the same fields can be used
        // for another attempt.
        setBusy(false);
        lblStage->setText(QStringLiteral("迁移没有完成"));
        MsgBox(mbError, QStringLiteral("迁移没有完成：%1\n内嵌数据库保持原样，可以照常使用。").arg(e.text()));
    }
}

void MoveToServerDialog::showTable(const ServerMove::TableProgress &p)
{
    // A row is added only when the reported table differs from the last row's table. Repeated
    // reports for one table update its row, so the code expects each table's reports to arrive
    // together.
    int row = tblTables->rowCount() - 1;
    if (row < 0 || tblTables->item(row, ColTable)->text() != p.table) {
        row = tblTables->rowCount();
        tblTables->insertRow(row);
        for (int c = ColTable; c <= ColState; ++c) {
            auto *item = new QTableWidgetItem;
            // Names and states are left-aligned; the numeric columns are right-aligned.
            item->setTextAlignment(c == ColTable || c == ColState ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            tblTables->setItem(row, c, item);
        }
        tblTables->item(row, ColTable)->setText(p.table);
    }
    tblTables->item(row, ColTotal)->setText(QString::number(p.total));
    tblTables->item(row, ColCopied)->setText(QString::number(p.rows));
    // The speed cell stays empty until a positive rate is reported.
    tblTables->item(row, ColSpeed)->setText(p.rowsPerSecond > 0 ? QString::number(qint64(p.rowsPerSecond)) : QString());
    tblTables->item(row, ColState)->setText(p.done ? QStringLiteral("已复制") : QStringLiteral("复制中"));
    tblTables->scrollToItem(tblTables->item(row, ColTable));
    // Copying is most of the work; the check after it fills the last tenth.
    if (p.allRows > 0)
        ProBar->setValue(int(90 * p.allCopied / p.allRows));
}

void MoveToServerDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The close button is locked too; together with reject this keeps the window open until the
    // move ends.
    for (QWidget *w : std::initializer_list<QWidget *>{edStaffNo, edPassword, edTargetIni, btnBrowse, btnMove, btnClose})
        w->setEnabled(!busy);
}

// The move cannot be left half-way from the window: Esc and the close button wait for it.
void MoveToServerDialog::reject()
{
    // Esc and the title bar's close button both arrive here; while busy they are ignored.
    if (!m_busy)
        QDialog::reject();
}
