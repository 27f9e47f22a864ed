#pragma once

class QWidget;

// Opens the stock query of a product (0: none) modally, for staff with role A, B or C;
// the others are told they may not see the stock.
void ShowStockQuery(int prodId, QWidget *parent = nullptr);
