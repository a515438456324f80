#include "gtk/tile_pixels.h"

#include "gtk/edition_state.h"
#include "puzzle/geometry.h"

const double OUTLINE_CORNER_RADIUS = 4;  // a corner ellipse of 8 x 8, as the Windows tile draws it

int NearestPiecePixel(int tilePixel, int tileSize, int pieceSize)
{
    return static_cast<int>((2LL * tilePixel + 1) * pieceSize / (2LL * tileSize));
}

// This tile's piece of the current picture, stretched over the whole image by the rule above.
static void StretchPiece(cairo_surface_t* image, int tileId)
{
    cairo_surface_t* currentPicture = edition.currentPicture;
    cairo_surface_flush(currentPicture);
    const int pictureWidth = cairo_image_surface_get_width(currentPicture);
    const int pictureHeight = cairo_image_surface_get_height(currentPicture);
    PieceRect pieceRects[SLOT_TABLE_SIZE];
    ComputePieceRects(pictureWidth, pictureHeight, pieceRects);
    const PieceRect& piece = pieceRects[tileId];
    // A piece of no pixels leaves nothing to copy.
    if (piece.width <= 0 || piece.height <= 0) {
        return;
    }
    const unsigned char* source = cairo_image_surface_get_data(currentPicture);
    const int sourceStride = cairo_image_surface_get_stride(currentPicture);
    unsigned char* target = cairo_image_surface_get_data(image);
    const int targetStride = cairo_image_surface_get_stride(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // Both are 32 bits a pixel: pictures are opaque images of that format, and so is the tile's.
    for (int y = 0; y < height; ++y) {
        const int sourceY = piece.y + NearestPiecePixel(y, height, piece.height);
        const guint32* sourceRow =
            reinterpret_cast<const guint32*>(source + static_cast<size_t>(sourceY) * sourceStride);
        guint32* targetRow = reinterpret_cast<guint32*>(target + static_cast<size_t>(y) * targetStride);
        for (int x = 0; x < width; ++x) {
            targetRow[x] = sourceRow[piece.x + NearestPiecePixel(x, width, piece.width)];
        }
    }
    cairo_surface_mark_dirty(image);
}

// The black frame along the edges and the rounded outline inside it go on every tile.
static void DrawOutline(cairo_t* cr, int width, int height)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    const double left = 0.5;
    const double top = 0.5;
    const double right = width - 0.5;
    const double bottom = height - 0.5;
    const double r = OUTLINE_CORNER_RADIUS - 0.5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - r, top + r, r, -G_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, G_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, left + r, top + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The tile's pixels made in the program's memory, where the rule is exact, then copied once to
// a surface of the server.
static cairo_surface_t* MakeTilePixels(GdkWindow* window, int tileId, int width, int height)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    // The Windows tile's background brush is black; it shows where no piece is drawn.
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(image);
    if (edition.currentPicture != nullptr) {
        StretchPiece(image, tileId);
    }
    DrawOutline(cr, width, height);
    cairo_destroy(cr);
    cairo_surface_t* kept = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
    cr = cairo_create(kept);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    if (cairo_surface_status(kept) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(kept);
        return nullptr;
    }
    return kept;
}

static void LetGo(cairo_surface_t** surface)
{
    if (*surface != nullptr) {
        cairo_surface_destroy(*surface);
        *surface = nullptr;
    }
}

cairo_surface_t* TilePixels(GtkWidget* tile, int tileId, int width, int height)
{
    GdkWindow* window = gtk_widget_get_window(tile);
    if (tileId < 1 || tileId > TILE_COUNT || width <= 0 || height <= 0 || window == nullptr) {
        return nullptr;
    }
    KeptTile& kept = edition.keptTiles[tileId];
    if (kept.pixels == nullptr || kept.pictureSerial != edition.currentPictureSerial || kept.width != width ||
        kept.height != height) {
        LetGo(&kept.pixels);
        kept.pixels = MakeTilePixels(window, tileId, width, height);
        kept.pictureSerial = edition.currentPictureSerial;
        kept.width = width;
        kept.height = height;
    }
    return kept.pixels;
}

cairo_surface_t* TextureOnServer(GdkWindow* window, cairo_surface_t* texture)
{
    cairo_surface_t*& keptTexture = edition.keptTexture;
    if (keptTexture == nullptr && texture != nullptr && window != nullptr) {
        const int width = cairo_image_surface_get_width(texture);
        const int height = cairo_image_surface_get_height(texture);
        keptTexture = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
        cairo_t* cr = cairo_create(keptTexture);
        cairo_set_source_surface(cr, texture, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return keptTexture;
}

void ReleaseTilePixels()
{
    for (KeptTile& kept : edition.keptTiles) {
        LetGo(&kept.pixels);
    }
    LetGo(&edition.keptTexture);
}
