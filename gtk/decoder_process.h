#pragma once
// Decoding a picture file in the confined decoder (gtk/decoding/), while the main loop runs. The
// game reads the file itself (gtk/decoding/picture_file_bytes.h), checks its header, picks the
// loader, and starts the decoder program with limits of its own (below) in a private empty
// temporary folder, which is removed when the load ends, however it ends. The answer is checked
// before anything is allocated for it; a decoder that crashes, is stopped at a limit or answers
// wrongly is a load that failed.
//
// The decoder program is tarvel-shuffle-decoder in ../libexec/tarvel-shuffle/ from the folder of
// the running program (installed: /usr/libexec/tarvel-shuffle/ beside /usr/games/).
#include <cairo.h>

// The decoder's limits: address space, processor time, wall-clock time (enforced by the game,
// which kills it), open files; it may write no file of any size and leaves no core.
const unsigned long long DECODER_ADDRESS_SPACE_BYTES = 1ULL * 1024 * 1024 * 1024;
const unsigned DECODER_PROCESSOR_SECONDS = 8;
const unsigned DECODER_WALL_CLOCK_MS = 10000;
const unsigned DECODER_OPEN_FILES = 32;

// Called from the main loop once the load has ended: the picture (the callee takes it over) or
// none when the file did not load.
typedef void (*PictureDecodeEnded)(int loadNumber, cairo_surface_t* picture);

// Starts the load of a file; it always ends in one call to `ended`, from the main loop, unless it
// is dropped first. A load that was still running is dropped.
void StartPictureDecode(const char* path, int loadNumber, PictureDecodeEnded ended);

// Ends the running load, if any, without its call: the decoder is killed and its folder removed.
void DropPictureDecode();

// A load has been started and has not ended or been dropped.
bool PictureDecodeRunning();
