/*
 * A read-only dialog listing the journal entries of one document. The constructor reads
 * Journal::history once and expands each entry into its listed lines. It fills a five-column
 * QTableWidget and writes a heading with the line count. showFor refuses an empty document number
 * with a message; otherwise it opens a modeless dialog that deletes itself on close. rowCount
 * reports the number of grid rows.
 */
#include "JournalHistory.h"

#include "Dialect.h"
#include "Journal.h"
#include "MsgBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

JournalHistory::JournalHistory(const QSqlDatabase &db, const QString &kind, const QString &billNo, QWidget *parent)
    : QDialog(parent), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmJournalHistory"));
    setWindowTitle(QStringLiteral("%1 %2 的历史").arg(Journal::kindName(kind), billNo.trimmed()));
    auto *root = new QVBoxLayout(this);
    // A save's listing of a bill's lines is shown a line a row, as the lines were entered.
    QList<Journal::Row> rows;
    // Each text that Journal::listedLines returns becomes its own grid row, sharing the time,
    // operator, workstation and action of its journal entry. The count in the heading therefore
    // counts these lines, not journal entries.
    for (const Journal::Row &r : Journal::history(db, kind, billNo))
        for (const QString &text : Journal::listedLines(r)) {
            Journal::Row shown = r;
            shown.detail = text;
            rows << shown;
        }
    // With no lines the heading says so; otherwise it names the document kind and number and gives
    // the line count.
    auto *title = new QLabel(rows.isEmpty() ? QStringLiteral("日志中没有这张单据的记录。")
                                            : QStringLiteral("%1 %2：共 %3 条记录").arg(Journal::kindName(kind), billNo.trimmed()).arg(rows.size()),
                             this);
    title->setObjectName(QStringLiteral("lbHistory"));
    root->addWidget(title);

    m_grid->setObjectName(QStringLiteral("dbgHistory"));
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("工作站"),
                                       QStringLiteral("动作"), QStringLiteral("内容")});
    m_grid->setRowCount(int(rows.size()));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    for (int i = 0; i < rows.size(); ++i) {
        const Journal::Row &r = rows.at(i);
        const QStringList cells{Dialect::dateText(r.time), r.stfName, r.workstation, Journal::actionNameOf(r.action), r.detail};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Only the content column gets a tooltip, so text cut off by the column width can
            // still be read.
            if (c == 4)
                item->setToolTip(cells.at(c));
            m_grid->setItem(i, c, item);
        }
    }
    // The columns first take their content widths; then the content column is set to 420 px, and
    // the stretched last section takes any spare width.
    m_grid->resizeColumnsToContents();
    m_grid->setColumnWidth(4, 420);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(m_grid, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    resize(860, 420);
}

JournalHistory *JournalHistory::showFor(const QSqlDatabase &db, const QString &kind, const QString &billNo, QWidget *parent)
{
    // A number that is empty after trimming brings up a message and returns nullptr, so callers
    // must check the result.
    if (billNo.trimmed().isEmpty()) {
        MsgBox(mbInformation, QStringLiteral("没有选中单据！"));
        return nullptr;
    }
    auto *dlg = new JournalHistory(db, kind, billNo, parent);
    // The dialog deletes itself when closed, so the returned pointer is valid only while the
    // dialog is open.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    return dlg;
}

int JournalHistory::rowCount() const
{
    return m_grid->rowCount();
}
