#pragma once
// Picture files: the open-file dialog's settings and the decoder that turns a file into a bitmap.
#include <windows.h>
#include <commdlg.h>
#include <olectl.h>

#include "pictures/picture_store.h"

extern OPENFILENAMEA openFileParams;
// The dialog returns paths of up to MAX_PATH - 1 UTF-16 units; with the UTF-8 code page each unit
// takes up to 3 bytes (a pair of surrogates 4).
const DWORD FILE_NAME_BUFFER_SIZE = 3 * (MAX_PATH - 1) + 1;
extern char fileNameBuffer[FILE_NAME_BUFFER_SIZE];   // the chosen file's full path
extern char fileTitleBuffer[FILE_NAME_BUFFER_SIZE];  // the chosen file's name; nothing reads it
extern const char pictureFileFilter[];               // text and pattern pairs, ended by a double NUL

// Sets up openFileParams once, for every later open-file dialog owned by this window.
void FillOpenFileParams(HWND owner);

// Shows the open-file dialog; true when the player chose a file, whose path is then in
// fileNameBuffer.
bool ChooseFileToOpen();

// Reads the whole file and decodes it: with the OLE picture decoder, or else with the imaging
// component; an icon or metafile is drawn into a bitmap. On success *picture is the decoded
// picture's bitmap, which lives as long as decodedPicture (picture_store.h). Returns false when
// no decoder takes the file, or its header claims too large a picture or more bytes than the file
// has (picture_header.h).
bool LoadPictureFile(const char* path, HBITMAP* picture);
