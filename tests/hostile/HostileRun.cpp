#include "HostileRun.h"

#include "BillGrid.h"
#include "BillLines.h"
#include "DictGrid.h"
#include "DictModel.h"
#include "FieldWalker.h"
#include "MsgBoxSpy.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

HostileRun::HostileRun(QString window, QWidget *root, QList<QSqlDatabase> databases, std::shared_ptr<MsgBoxSpy> spy)
    : m_window(std::move(window)), m_root(root), m_dbs(std::move(databases)), m_spy(std::move(spy))
{
}

bool HostileRun::carriesDriverText(const QString &message)
{
    static const char *const wording[] = {
        "QSQLITE", "QPSQL", "ERROR:", "syntax error", "near \"", "SQLSTATE", "Unable to", "unrecognized token",
        "no such table", "no such column", "value too long", "invalid input", "out of range", "violates",
        "constraint failed", "datatype mismatch", "invalid byte sequence", "byte sequence", "overflow",
        "Parameter count", "database is locked", "not an error", "unterminated"};
    for (const char *w : wording)
        if (message.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

QList<TableSnapshot> HostileRun::snapshots() const
{
    QList<TableSnapshot> out;
    for (const QSqlDatabase &db : m_dbs)
        out << TableSnapshot::take(db);
    return out;
}

void HostileRun::checkTables(const QString &field, const QList<TableSnapshot> &before)
{
    const QList<TableSnapshot> after = snapshots();
    for (int i = 0; i < after.size(); ++i)
        for (const QString &change : after[i].changesSince(before[i], mayChange).mid(0, 5))
            faults << QStringLiteral("%1/%2: row changed: %3").arg(m_window, field, change);
}

void HostileRun::afterValue(const QString &field, const QString &value)
{
    ++typed;
    for (const MsgBoxSpy::Message &m : std::as_const(m_spy->messages))
        if (carriesDriverText(m.text))
            faults << QStringLiteral("%1/%2: \"%3\" -> %4").arg(m_window, field, value.left(40), m.text.left(200));
    m_spy->clear();
}

void HostileRun::typeIntoFields(const QStringList &values)
{
    begin();
    QStringList names;
    for (QWidget *f : FieldWalker::typableFields(m_root))
        names << FieldWalker::fieldName(f);
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        if (skip.contains(name) || name.isEmpty())
            continue;
        fieldsTyped << name;
        const QList<TableSnapshot> before = snapshots();
        for (const QString &v : values) {
            begin();
            // Found again by name: a window may rebuild its controls between values.
            QWidget *field = nullptr;
            for (QWidget *f : FieldWalker::typableFields(m_root))
                if (FieldWalker::fieldName(f) == name)
                    field = f;
            if (!field)
                break; // the field is gone in this state
            FieldWalker::typeInto(field, v);
            QTest::keyClick(field, Qt::Key_Tab);
            commit();
            QCoreApplication::processEvents();
            afterValue(name, v);
        }
        checkTables(name, before);
    }
}

void HostileRun::typeIntoGrid(TBillGrid *grid, const QStringList &fields, const std::function<int()> &line,
                              const QStringList &values)
{
    for (const QString &field : fields) {
        if (skip.contains(field))
            continue;
        fieldsTyped << QStringLiteral("grid.") + field;
        const QList<TableSnapshot> before = snapshots();
        for (const QString &v : values) {
            begin();
            const int row = line();
            if (row < 0)
                break;
            grid->goTo(row, field);
            QWidget *editor = grid->openEditor();
            if (!editor)
                break; // not editable on this line
            FieldWalker::typeInto(editor, v);
            QWidget *focus = qobject_cast<QComboBox *>(editor) ? static_cast<QComboBox *>(editor)->lineEdit() : editor;
            QTest::keyClick(focus ? focus : editor, Qt::Key_Return);
            commit();
            QCoreApplication::processEvents();
            afterValue(QStringLiteral("grid.") + field, v);
        }
        checkTables(QStringLiteral("grid.") + field, before);
    }
}

void HostileRun::typeIntoDictGrid(TDictGrid *grid, const QStringList &values)
{
    TDictModel *model = grid->dictModel();
    for (int col = 0; col < model->columnCount(); ++col) {
        begin();
        if (grid->isColumnHidden(col) || model->rowCount() == 0)
            continue;
        grid->goToRow(0, col);
        grid->edit(grid->currentIndex());
        const auto probe = grid->viewport()->findChildren<QWidget *>();
        bool editable = false;
        for (QWidget *e : probe)
            editable = editable || (e->isVisible() && (qobject_cast<QLineEdit *>(e) || qobject_cast<QComboBox *>(e)));
        grid->cancelCurrent();
        if (!editable)
            continue;
        const QString name = QStringLiteral("grid.") + model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        if (skip.contains(name))
            continue;
        fieldsTyped << name;
        const QList<TableSnapshot> before = snapshots();
        for (const QString &v : values) {
            begin();
            grid->setFocus();
            grid->goToRow(0, col);
            grid->edit(grid->currentIndex());
            QWidget *editor = nullptr;
            for (QWidget *e : grid->viewport()->findChildren<QWidget *>())
                if (e->isVisible() && (qobject_cast<QLineEdit *>(e) || qobject_cast<QComboBox *>(e)))
                    editor = e;
            if (!editor)
                break;
            FieldWalker::typeInto(editor, v);
            QWidget *focus = qobject_cast<QComboBox *>(editor) ? static_cast<QComboBox *>(editor)->lineEdit() : editor;
            QTest::keyClick(focus ? focus : editor, Qt::Key_Return);
            commit();
            QCoreApplication::processEvents();
            afterValue(name, v);
        }
        checkTables(name, before);
    }
}
