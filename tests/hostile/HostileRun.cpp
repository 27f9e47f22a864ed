/*
 * Types hostile values through one window's fields, bill grids and table views, and records
 * faults. For each field it snapshots the tables of every database, then types each value. After
 * each value it leaves the field, commits, and lets afterValue scan the messages the spy caught
 * for driver wording. Finally checkTables compares new snapshots with the earlier ones and records
 * changed rows. begin, commit and abandon bracket each step. The members skip, mayChange, faults,
 * typed and fieldsTyped are shared by all passes.
 */
#include "HostileRun.h"

#include "BillGrid.h"
#include "BillLines.h"
#include "DictGrid.h"
#include "DictModel.h"
#include "FieldWalker.h"
#include "MsgBoxSpy.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

HostileRun::HostileRun(QString window, QWidget *root, QList<QSqlDatabase> databases, std::shared_ptr<MsgBoxSpy> spy)
    : m_window(std::move(window)), m_root(root), m_dbs(std::move(databases)), m_spy(std::move(spy))
{
    // The clock runs from construction, so the first timing logged also covers setup before the
    // first field.
    m_clock.start();
}

bool HostileRun::carriesDriverText(const QString &message)
{
    // A message counts as leaking driver text when it contains any of these fragments, ignoring
    // case. For example, "Unable to save" matches on "Unable to".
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
    // One snapshot per database, in the order of m_dbs, so checkTables can pair before and after
    // by index.
    for (const QSqlDatabase &db : m_dbs)
        out << TableSnapshot::take(db);
    return out;
}

void HostileRun::checkTables(const QString &field, const QList<TableSnapshot> &before)
{
    // restart returns the milliseconds since the last restart and resets the clock, so each line
    // gives the time spent on one field.
    qInfo("%s/%s: %.1f s", qPrintable(m_window), qPrintable(field), m_clock.restart() / 1000.0);
    const QList<TableSnapshot> after = snapshots();
    // Tables in mayChange are handed to changesSince. At most five changes are reported per
    // database.
    for (int i = 0; i < after.size(); ++i)
        for (const QString &change : after[i].changesSince(before[i], mayChange).mid(0, 5))
            faults << QStringLiteral("%1/%2: row changed: %3").arg(m_window, field, change);
}

// A value as a report line can show it: control characters and lone surrogates escaped.
static QString printable(const QString &value, int length = 40)
{
    QString out;
    for (const QChar c : value.left(length))
        out += c.isPrint() || c.isHighSurrogate() || c.isLowSurrogate() ? QString(c)
                                                                          : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    return out;
}

void HostileRun::afterValue(const QString &field, const QString &value)
{
    // Each call counts one value; the grid's save lambda undoes this for saves.
    ++typed;
    // What the window let go of (closed cell editors, replaced models) goes now, as it would
    // when the operator's event loop comes round again; processEvents() leaves it queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every message since the last clear is checked. The spy is then emptied so the next value's
    // messages stand apart.
    for (const MsgBoxSpy::Message &m : std::as_const(m_spy->messages))
        if (carriesDriverText(m.text))
            faults << QStringLiteral("%1/%2: \"%3\" -> %4").arg(m_window, field, printable(value), printable(m.text, 200));
    m_spy->clear();
}

void HostileRun::typeIntoFields(const QStringList &values)
{
    begin();
    // Names are gathered once up front. Empty names are skipped below, because a field without a
    // name cannot be found again.
    QStringList names;
    for (QWidget *f : FieldWalker::typableFields(m_root))
        names << FieldWalker::fieldName(f);
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        if (skip.contains(name) || name.isEmpty())
            continue;
        // One snapshot before the whole run of values, so table changes are compared once per
        // field.
        const QList<TableSnapshot> before = snapshots();
        const qint64 typedBefore = typed;
        QString original;
        // If several widgets share the name, the last one found gives the original text.
        for (QWidget *f : FieldWalker::typableFields(m_root))
            if (FieldWalker::fieldName(f) == name)
                original = FieldWalker::textOf(f);
        for (const QString &v : values) {
            begin();
            // Found again by name: a window may rebuild its controls between values.
            QWidget *field = nullptr;
            for (QWidget *f : FieldWalker::typableFields(m_root))
                if (FieldWalker::fieldName(f) == name)
                    field = f;
            if (!field) {
                qInfo("%s/%s: gone after %lld values", qPrintable(m_window), qPrintable(name), typed - typedBefore);
                break; // the field is gone in this state
            }
            FieldWalker::typeInto(field, v);
            FieldWalker::leave(field);
            // The commit comes before processEvents, so any message or table update from the save
            // is in place before afterValue checks it.
            commit();
            QCoreApplication::processEvents();
            if (qEnvironmentVariableIsSet("KB_HOSTILE_DEBUG"))
                for (const auto &m : std::as_const(m_spy->messages))
                    qInfo("save: %s", qPrintable(m.text));
            afterValue(name, v);
        }
        // A field counts as typed only when at least one value reached it; one gone from the start
        // is left out.
        if (typed > typedBefore)
            fieldsTyped << name;
        checkTables(name, before);
        // The field as it was, so that the next field's values meet a sound window.
        begin();
        // Every widget with this name gets the original text back.
        for (QWidget *f : FieldWalker::typableFields(m_root))
            if (FieldWalker::fieldName(f) == name) {
                FieldWalker::typeInto(f, original);
                FieldWalker::leave(f);
            }
        // Messages raised while restoring are dropped without being checked.
        m_spy->clear();
    }
}

void HostileRun::typeIntoGrid(BillGrid *grid, const QStringList &fields, const std::function<bool()> &newLine,
                              int linesPerSave, const QStringList &values)
{
    for (const QString &field : fields) {
        if (skip.contains(field))
            continue;
        const QString name = QStringLiteral("grid.") + field;
        // Each field starts from a given-up bill, so earlier fields' lines do not carry over.
        abandon();
        const QList<TableSnapshot> before = snapshots();
        const qint64 typedBefore = typed;
        int pending = 0;
        // Saving goes through afterValue so that its messages are checked, but typed is taken back
        // down, leaving it a count of values.
        auto save = [&] {
            commit();
            QCoreApplication::processEvents();
            if (qEnvironmentVariableIsSet("KB_HOSTILE_DEBUG"))
                for (const auto &m : std::as_const(m_spy->messages))
                    qInfo("save of %d lines: %s", pending, qPrintable(m.text));
            afterValue(name, QStringLiteral("(the last %1 lines)").arg(pending));
            --typed; // a save, not a value
            pending = 0;
        };
        for (const QString &v : values) {
            begin();
            // When no new line can be added, the pending lines are saved. If that still leaves no
            // room, the bill is abandoned. A third refusal ends this field.
            if (!newLine()) {
                save();
                begin();
                if (!newLine()) {
                    // The save was refused as a whole: the bill is given up for a new one.
                    abandon();
                    begin();
                }
                if (!newLine()) {
                    qInfo("%s/%s: no new line after %lld values: %s", qPrintable(m_window), qPrintable(name),
                          typed - typedBefore, qPrintable(m_spy->lastText()));
                    break;
                }
            }
            const int row = grid->lines()->editRow();
            grid->goTo(row, field);
            QWidget *editor = grid->openEditor();
            // A missing editor or a negative edit row ends this field; Escape closes whatever was
            // opened.
            if (!editor || row < 0) {
                if (typed > typedBefore)
                    qInfo("%s/%s: no editor after %lld values", qPrintable(m_window), qPrintable(name), typed - typedBefore);
                QTest::keyClick(grid, Qt::Key_Escape);
                break; // not editable on a new line
            }
            FieldWalker::typeInto(editor, v);
            // A drop-down's Return goes to its line edit, where the key is handled; other editors
            // get it directly.
            QWidget *focus = qobject_cast<QComboBox *>(editor) ? static_cast<QComboBox *>(editor)->lineEdit() : editor;
            QTest::keyClick(focus ? focus : editor, Qt::Key_Return);
            // A refused line is given up, as Escape does; an accepted one waits for the save.
            if (grid->postLine())
                ++pending;
            else
                QTest::keyClick(grid->openEditor() ? grid->openEditor() : static_cast<QWidget *>(grid), Qt::Key_Escape);
            QCoreApplication::processEvents();
            afterValue(name, v);
            // With linesPerSave 3, saves come after the third, sixth, and so on accepted lines,
            // and once more after the loop for any remainder.
            if (pending >= linesPerSave)
                save();
        }
        if (pending > 0)
            save();
        if (typed > typedBefore)
            fieldsTyped << name;
        checkTables(name, before);
    }
}

// The cell editor the grid opened, once earlier editors are really gone.
static QWidget *openCellEditor(QAbstractItemView *grid)
{
    // Deferred deletes are flushed first, so an old editor still alive is not taken for the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setFocus();
    grid->edit(grid->currentIndex());
    // The new editor is recognised as the focus widget inside the viewport. An inner line edit of
    // a drop-down is mapped to the drop-down.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !grid->viewport()->isAncestorOf(editor))
        return nullptr;
    if (auto *inner = qobject_cast<QLineEdit *>(editor); inner && qobject_cast<QComboBox *>(inner->parentWidget()))
        return inner->parentWidget();
    return editor;
}

void HostileRun::typeIntoTable(QTableView *grid, const std::function<int()> &row, const QStringList &values)
{
    QAbstractItemModel *model = grid->model();
    for (int col = 0; col < model->columnCount(); ++col) {
        begin();
        const int first = row();
        // Hidden columns are skipped, as are all columns when row() gives no row, and columns
        // whose cell on that row is not editable.
        if (grid->isColumnHidden(col) || first < 0 || !(model->flags(model->index(first, col)) & Qt::ItemIsEditable))
            continue;
        const QString name = QStringLiteral("grid.") + model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        if (skip.contains(name))
            continue;
        // Unlike the other passes, the name is recorded before any value is typed.
        fieldsTyped << name;
        const QList<TableSnapshot> before = snapshots();
        for (const QString &v : values) {
            begin();
            const int r = row();
            // The row is asked for again for each value, because the model may lose rows between
            // values.
            if (r < 0 || r >= model->rowCount())
                break;
            const QModelIndex at = model->index(r, col);
            // The whole row is selected and the cell made current, so edit() opens the editor on
            // this column.
            grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            grid->scrollTo(at);
            QWidget *editor = openCellEditor(grid);
            if (!editor)
                break;
            FieldWalker::typeInto(editor, v);
            QWidget *focus = qobject_cast<QComboBox *>(editor) ? static_cast<QComboBox *>(editor)->lineEdit() : editor;
            QTest::keyClick(focus ? focus : editor, Qt::Key_Return);
            commit();
            QCoreApplication::processEvents();
            if (qEnvironmentVariableIsSet("KB_HOSTILE_DEBUG"))
                qInfo("%s <- \"%s\": %s", qPrintable(name), qPrintable(printable(v)),
                      qPrintable(model->index(r, col).data().toString() + u' ' + m_spy->lastText()));
            afterValue(name, v);
        }
        checkTables(name, before);
    }
}

void HostileRun::typeIntoDictGrid(DictGrid *grid, const QStringList &values)
{
    // Always row 0, or -1 when the model is empty, which makes typeIntoTable skip every column.
    typeIntoTable(grid, [grid] { return grid->dictModel()->rowCount() > 0 ? 0 : -1; }, values);
}
