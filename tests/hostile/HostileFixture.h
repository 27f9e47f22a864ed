#pragma once

#include "Fixture.h"

#include <memory>

class TfrmMain;
class QWidget;

// The company data set with the operator holding every role, and the main window with
// its real menu, so that each window opens as the operator opens it.
struct HostileFixture : Fixture {
    std::unique_ptr<TfrmMain> main;

    HostileFixture();
    ~HostileFixture();

    // Triggers the menu item and returns the document window it opened.
    QWidget *open(const QString &item);
};
