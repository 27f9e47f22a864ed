#pragma once

#include "frmPrtAll.h"

#include <QWidget>

// A document window inside the main window: placed at the top left of the work area,
// 60 % of the main window wide (or its designed width when larger) and 70 % high, at
// least 600 × 300; closing it destroys it. One window per kind (FindMDIChild).
class TfrmPrtMDIChild : public QWidget, public TfrmPrtAll
{
    Q_OBJECT
public:
    // objectName is the form name FindMDIChild looks for ("frmBillSell").
    TfrmPrtMDIChild(const QString &formName, QWidget *parent = nullptr);

    // Sizes a window of the given designed width inside a main window of the given size.
    static QSize placementSize(const QSize &mainWindow, int designedWidth);

    // The width the window was designed for (its layout's preferred width by default).
    int designedWidth() const;
    void setDesignedWidth(int w) { m_designedWidth = w; }

    // Whether the window reads its data again when brought to the front, so it shows what
    // is stored now after work in other windows or workstations. A setting per window
    // (its context menu), remembered; defaultOn is the window kind's choice.
    bool refreshesOnFront() const;
    void setRefreshesOnFront(bool on);
    void offerRefreshOnFront(bool defaultOn);
    // The work area brought this window to the front (not when it first opens).
    void broughtToFront();
    // A document being entered or changed here, not yet saved: closing the window now
    // (a change of operator, for one) would leave it half done.
    virtual bool isEditingDocument() const { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    // Reads the data again; called when brought to the front with the setting on.
    virtual void refreshFromStore() {}

private:
    int m_designedWidth = 0;
    bool m_styled = false;
    bool m_refreshOffered = false;
    bool m_refreshDefault = false;
};
