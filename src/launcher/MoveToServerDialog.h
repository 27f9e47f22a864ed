#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
namespace ServerMove {
struct TableProgress;
}

// The launcher's window for moving a data folder from the embedded database onto a
// PostgreSQL server. Only a staff member with role A may start it; while it runs the
// table list shows each table's rows and rows per second.
class MoveToServerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MoveToServerDialog(const QString &dataDir, QWidget *parent = nullptr);

    QLineEdit *edStaffNo = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edTargetIni = nullptr;
    QPushButton *btnBrowse = nullptr;
    QTableWidget *tblTables = nullptr;
    QLabel *lblStage = nullptr;
    QProgressBar *ProBar = nullptr;
    QPushButton *btnMove = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void btnBrowseClick();
    void btnMoveClick();
    void reject() override;

private:
    // The operator's number and password against the embedded database; true for role A.
    bool administratorConfirmed();
    void showTable(const ServerMove::TableProgress &p);
    void setBusy(bool busy);

    QString m_dataDir;
    bool m_busy = false;
};
