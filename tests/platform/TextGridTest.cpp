/*
 * Checks TextGrid as a table whose row 0 holds the column titles and whose later rows form the
 * model's body. Both tests use how cell counts, resizing and body replacement keep or drop texts.
 */
#include <gtest/gtest.h>

#include "platform/TextGrid.h"

using platform::TextGrid;

// setCell takes the column first and then the row, and rowCount leaves out the title row. So a
// 7x15 grid shows 14 model rows, and grid row 14 is model row 13.
TEST(TextGrid, RowZeroIsTheHeaderAndCountsKeepCells) {
  TextGrid grid(7, 15);
  EXPECT_EQ(grid.rowCount(), 14);
  grid.setCell(0, 0, "   №");
  grid.setCell(3, 14, "last");
  grid.setCell(7, 1, "outside");  // ignored, not a crash
  EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "   №");
  EXPECT_EQ(grid.data(grid.index(13, 3), Qt::DisplayRole).toString(), "last");
  // Growing keeps "last". Shrinking to 2 drops row 14, so growing back to 15 finds it empty.
  grid.setRows(20);
  EXPECT_EQ(grid.cell(3, 14), "last");
  grid.setRows(2);
  EXPECT_EQ(grid.cell(0, 0), "   №");
  grid.setRows(15);
  EXPECT_EQ(grid.cell(3, 14), "");
}

TEST(TextGrid, ClearBodyKeepsTitlesAndCounts) {
  TextGrid grid(3, 4);
  for (int r = 0; r < 4; ++r) grid.setRowTexts(r, {"a", "b", "c", "extra"});
  // clearBody empties every row but the title row. Even a grid that has only its title row keeps
  // its one row.
  grid.clearBody();
  EXPECT_EQ(grid.rowTexts(0), QStringList({"a", "b", "c"}));
  for (int r = 1; r < 4; ++r) EXPECT_EQ(grid.rowTexts(r), QStringList({"", "", ""}));
  EXPECT_EQ(grid.rows(), 4);
  TextGrid titleOnly(3, 1);
  titleOnly.clearBody();
  EXPECT_EQ(titleOnly.rows(), 1);
}

TEST(TextGrid, ABodyBuiltApartReplacesTheRowsBelowTheTitlesAtOnce) {
  TextGrid grid(3, 10);
  grid.setRowTexts(0, {"a", "b", "c"});
  grid.setRowTexts(9, {"old", "old", "old"});
  int resets = 0;
  QObject::connect(&grid, &TextGrid::modelReset, [&] { ++resets; });

  // The body is 4 wide against the grid's 3 columns, so column 3 is cut off. Its two rows give
  // rows() = 1 title + 2 = 3, all in one model reset.
  TextGrid::Body wide(4);
  for (const char* first : {"1", "2"}) {
    QString* row = wide.appendRow();
    row[0] = QString::fromUtf8(first);
    row[2] = "x";
    row[3] = "beyond the last column";
  }
  grid.setBody(std::move(wide));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.rowTexts(0), QStringList({"a", "b", "c"}));
  EXPECT_EQ(grid.rowTexts(1), QStringList({"1", "", "x"}));
  EXPECT_EQ(grid.rowTexts(2), QStringList({"2", "", "x"}));

  TextGrid::Body narrow(2);
  narrow.appendRow()[1] = "y";
  narrow.appendRow();
  narrow.appendRow()[0] = "gone";
  // The truncate drops the "gone" row. The 2-wide body leaves the grid's third column empty.
  narrow.truncate(2);
  grid.setBody(std::move(narrow));
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.rowTexts(1), QStringList({"", "y", ""}));
  EXPECT_EQ(grid.rowTexts(2), QStringList({"", "", ""}));

  grid.setBody(TextGrid::Body(3));
  EXPECT_EQ(grid.rows(), 1);
  EXPECT_EQ(grid.rowTexts(0), QStringList({"a", "b", "c"}));
}
