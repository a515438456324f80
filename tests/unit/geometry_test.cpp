/*
 * Checks the layout arithmetic of a 5 by 5 board: where the slots lie in a client area, how many
 * copies of a texture cover it and how a picture is cut into pieces. ComputeSlotRects fills the
 * shared table slotRects and SlotArea turns one of its records into edges, so a test has to fill
 * or clear the table before it reads it. Slots and pieces are numbered 1 to 25 down the columns,
 * and record 0 lies outside the board. Whole-number division drops the remainders throughout.
 */
#include <gtest/gtest.h>

#include "puzzle/geometry.h"

TEST(ComputeSlotRects, MatchesTheWorkedExampleFor501By330)
{
    ComputeSlotRects(501, 330);

    // Numbers run down a column first: slot 13 has column (13 - 1) / 5 = 2 and row (13 - 1) % 5 =
    // 2, so it lies at x = 22 + 2 * 90 = 202 and y = 15 + 2 * 60 = 135.
    struct Case {
        int slot;
        int x;
        int y;
    } cases[] = {
        {1, 22, 15}, {5, 22, 255}, {6, 112, 15}, {7, 112, 75}, {13, 202, 135}, {21, 382, 15}, {25, 382, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(slotRects[c.slot].x, c.x);
        EXPECT_EQ(slotRects[c.slot].y, c.y);
    }
    for (int slot = 1; slot <= 25; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slotRects[slot].width, 90);
        EXPECT_EQ(slotRects[slot].height, 60);
    }

    AreaRect area = SlotArea(7);
    EXPECT_EQ(area.left, 112);
    EXPECT_EQ(area.top, 75);
    EXPECT_EQ(area.right, 202);
    EXPECT_EQ(area.bottom, 135);

    // The board runs from (22, 15) to (472, 315).
    EXPECT_EQ(SlotArea(1).left, 22);
    EXPECT_EQ(SlotArea(1).top, 15);
    EXPECT_EQ(SlotArea(25).right, 472);
    EXPECT_EQ(SlotArea(25).bottom, 315);
}

TEST(ComputeSlotRects, CellSizeIsAFifthLessATenthOfIt)
{
    // The fifth is cut to a whole number before its tenth comes off: 49 gives 9 - 0 = 9, and 50
    // gives 10 - 1 = 9 as well. The margins equal a quarter of the cell, cut too: 90 / 4 = 22.
    struct Case {
        int size;
        int cell;
        int margin;
    } cases[] = {
        {0, 0, 0}, {4, 0, 0}, {5, 1, 0}, {9, 1, 0}, {49, 9, 2}, {50, 9, 2}, {100, 18, 4}, {330, 60, 15}, {501, 90, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);

        // One side varies while the other stays fixed, so a mix-up of width and height would show.
        ComputeSlotRects(c.size, 330);
        EXPECT_EQ(slotRects[1].x, c.margin);
        EXPECT_EQ(slotRects[21].x, 4 * c.cell + c.margin);
        EXPECT_EQ(slotRects[25].width, c.cell);
        EXPECT_EQ(slotRects[25].height, 60);

        ComputeSlotRects(501, c.size);
        EXPECT_EQ(slotRects[1].y, c.margin);
        EXPECT_EQ(slotRects[5].y, 4 * c.cell + c.margin);
        EXPECT_EQ(slotRects[25].height, c.cell);
        EXPECT_EQ(slotRects[25].width, 90);
    }
}

TEST(ComputeSlotRects, AClientAreaUnderFivePixelsPutsEverySlotAtTheOrigin)
{
    ComputeSlotRects(4, 3);
    for (int slot = 1; slot <= 25; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slotRects[slot].x, 0);
        EXPECT_EQ(slotRects[slot].y, 0);
        EXPECT_EQ(slotRects[slot].width, 0);
        EXPECT_EQ(slotRects[slot].height, 0);
    }
}

TEST(ComputeSlotRects, LeavesRecordZeroAlone)
{
    slotRects[0] = SlotRect{-1, -2, -3, -4};
    ComputeSlotRects(501, 330);
    EXPECT_EQ(slotRects[0].x, -1);
    EXPECT_EQ(slotRects[0].y, -2);
    EXPECT_EQ(slotRects[0].height, -3);
    EXPECT_EQ(slotRects[0].width, -4);
}

TEST(SlotArea, BeforeTheFirstPaintCoversNothing)
{
    // The table is shared by the whole process, so results of an earlier test must be wiped to get
    // the state before any layout.
    for (SlotRect& rect : slotRects) {
        rect = SlotRect{};
    }
    for (int slot = 1; slot <= 25; ++slot) {
        SCOPED_TRACE(slot);
        AreaRect area = SlotArea(slot);
        EXPECT_EQ(area.left, 0);
        EXPECT_EQ(area.top, 0);
        EXPECT_EQ(area.right, 0);
        EXPECT_EQ(area.bottom, 0);
    }
}

TEST(SlotArea, UsesWidthForTheRightAndHeightForTheBottom)
{
    slotRects[9] = SlotRect{10, 20, 30, 45};  // x, y, height, width
    AreaRect area = SlotArea(9);
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 20);
    EXPECT_EQ(area.right, 55);
    EXPECT_EQ(area.bottom, 50);
}

TEST(ComputeTextureGrid, CoversTheClientAreaWithOneCopyMoreEachWay)
{
    // The results are the indexes of the last column and row, not counts: 501 / 140 = 3 means
    // columns 0 to 3.
    struct Case {
        int width;
        int height;
        int lastColumn;
        int lastRow;
    } cases[] = {
        {501, 330, 3, 4},  // 20 copies, x at 0 to 420 and y at 0 to 280
        {420, 330, 3, 4},  // the fourth column starts at 420, wholly outside
        {419, 69, 2, 0},  {140, 70, 1, 1}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TextureGrid grid = ComputeTextureGrid(c.width, c.height, 140, 70);
        EXPECT_EQ(grid.lastColumn, c.lastColumn);
        EXPECT_EQ(grid.lastRow, c.lastRow);
    }
}

TEST(ComputePieceRects, CutsThePictureIntoFiveByFivePieces)
{
    // Unlike SlotRect, PieceRect lists width before height. Tile 24 is column 4, row 3, so with
    // 153 rows a piece its y is 3 * 153 = 459.
    struct Case {
        int pictureWidth;
        int pictureHeight;
        int tileId;
        PieceRect piece;
    } cases[] = {
        {1024, 768, 1, {0, 0, 204, 153}},
        {1024, 768, 7, {204, 153, 204, 153}},
        {1024, 768, 25, {816, 612, 204, 153}},  // columns 1020 on and rows 765 on are never shown
        {640, 480, 7, {128, 96, 128, 96}},
        {640, 480, 25, {512, 384, 128, 96}},
        {640, 480, 5, {0, 384, 128, 96}},
        {640, 480, 21, {512, 0, 128, 96}},
        {4, 3, 13, {0, 0, 0, 0}},
        {4, 768, 24, {0, 459, 0, 153}},
        {1024, 4, 24, {816, 0, 204, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictureWidth) + " x " + std::to_string(c.pictureHeight) + ", tile " +
                     std::to_string(c.tileId));
        PieceRect pieces[26] = {};
        pieces[0] = PieceRect{-1, -1, -1, -1};

        ComputePieceRects(c.pictureWidth, c.pictureHeight, pieces);

        EXPECT_EQ(pieces[c.tileId].x, c.piece.x);
        EXPECT_EQ(pieces[c.tileId].y, c.piece.y);
        EXPECT_EQ(pieces[c.tileId].width, c.piece.width);
        EXPECT_EQ(pieces[c.tileId].height, c.piece.height);
        EXPECT_EQ(pieces[0].x, -1);
        EXPECT_EQ(pieces[0].width, -1);
    }
}
