#pragma once

class QTableView;

// Sizes a table's columns and rows to their contents. Columns look at a
// sample of the rows (the header's resize precision); rows all take the
// height of the first: each cell holds one line, and measuring every row
// of a table of hundreds of thousands of rows held the window for seconds.
void fitTableToContents(QTableView *view);
