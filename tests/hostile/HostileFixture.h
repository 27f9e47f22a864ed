#pragma once

#include "DataModule.h"
#include "MsgBoxSpy.h"
#include "TestDatabase.h"

#include <memory>

class TfrmMain;
class QWidget;

// A database with a little of everything the windows pick from (products, customers,
// suppliers, warehouses, fleet, banks), an operator holding every role, and the main
// window with its real menu, so that each window opens as the operator opens it.
struct HostileFixture {
    TestDatabase db;
    TDM dm;
    std::shared_ptr<MsgBoxSpy> spy = MsgBoxSpy::install();
    std::unique_ptr<TfrmMain> main;

    HostileFixture();
    ~HostileFixture();

    // Triggers the menu item and returns the document window it opened.
    QWidget *open(const QString &item);
};
