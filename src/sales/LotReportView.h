#pragma once

class QWidget;
class TfrmF1Book;

// "批次库存表": the lots in stock of every product in the spreadsheet viewer, remnants to
// sell first pointed out. Modal, or (modal false) shown and returned, freeing itself
// when closed; nullptr when refused (local mode) or after a modal showing.
TfrmF1Book *ShowLotReport(QWidget *parent, bool modal = true);
