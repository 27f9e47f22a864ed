#pragma once

#include "Fixture.h"

#include <functional>
#include <memory>

class TfrmMain;
class QDialog;
class QWidget;

// The company data set with the operator holding every role, and the main window with
// its real menu, so that each window opens as the operator opens it.
struct HostileFixture : Fixture {
    std::unique_ptr<TfrmMain> main;

    HostileFixture();
    ~HostileFixture();

    // Triggers the menu item and returns the document window it opened.
    QWidget *open(const QString &item);
    // Triggers a menu item that shows a modal dialog and runs walk on the dialog while it
    // is shown; then the dialog is put away, whatever it would ask. False when the item
    // showed no dialog.
    bool walkDialog(const QString &item, const std::function<void(QDialog *)> &walk);
};
