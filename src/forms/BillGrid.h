#pragma once

#include "FooterGrid.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class BillLines;

// The line grid of a bill window. In browse state it only shows; in edit state cells
// are edited in place, Insert adds a line, Ctrl+Del deletes one, Enter moves to the
// next cell, Escape gives up the line being typed, Down on the last line adds one, and
// leaving a line posts it (a refused line keeps the cursor until corrected).
class BillGrid : public FooterGrid
{
    Q_OBJECT
public:
    // An editor for a field and the stored field it writes (a code column writes the
    // item's ID); nullptr for the default editor.
    struct Editor {
        QWidget *widget = nullptr;
        QString target;
        // A typed value that names no record of the list is written to the target as
        // typed (a grade number), instead of leaving the target empty (an item code).
        bool typedToTarget = false;
    };
    using EditorFactory = std::function<Editor(QWidget *parent, const QString &field, int row)>;

    explicit BillGrid(QWidget *parent = nullptr);

    void setLines(BillLines *lines);
    BillLines *lines() const { return m_lines; }
    void setEditorFactory(EditorFactory f) { m_factory = std::move(f); }
    EditorFactory editorFactory() const { return m_factory; }

    void setEditing(bool on);
    bool isEditing() const { return m_editing; }

    // Shows the visible fields in this order; the others are hidden.
    void showFields(const QStringList &fields);
    QStringList shownFields() const { return m_shown; }
    // The most characters a typed cell of field takes (0: as many as the column holds).
    void setMaxLength(const QString &field, int chars) { m_maxLength.insert(field, chars); }
    int maxLength(const QString &field) const { return m_maxLength.value(field); }
    int columnOf(const QString &field) const;
    void setFooter(const QString &field, const QString &text);

    // Moves to a field of a line (and opens its editor while editing, when asked).
    void goTo(int row, const QString &field, bool openEditor = true);
    // Commits the open editor into the line; false when its value was refused.
    bool commitEditor();
    // Adds a line and puts the cursor on its first editable field.
    bool addLine();
    bool deleteCurrentLine();
    // Posts the line under edit; false (cursor on the refused field) when refused.
    bool postLine();

    QWidget *openEditor() const;

signals:
    void keyPressedInGrid(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class BillGridDelegate;
    void moveToNextCell();
    int firstEditableColumn() const;

    BillLines *m_lines = nullptr;
    EditorFactory m_factory;
    QStringList m_shown;
    QHash<QString, int> m_maxLength;
    bool m_editing = false;
    bool m_moving = false;
    bool m_closingQuietly = false;
    QPointer<QWidget> m_openEditor;
};
