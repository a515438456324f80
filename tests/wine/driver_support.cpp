/*
 * Gives the Wine test drivers their log, their tally of failed checks and their handling of a
 * program run as a separate process. Each check adds to one file-wide counter, which the exit code
 * reads at the end, so a driver asks for that code after its last check. A started program passes
 * through one PROCESS_INFORMATION: starting fills it, the waits use its process id and handle, and
 * stopping closes and clears it. Screenshots are read straight from the screen and written to the
 * artifacts folder.
 */
#include "driver_support.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

static int failureCount = 0;

// Uses up args; the caller that started the list must still end it.
static void PrintLine(const char* lead, const char* format, va_list args) {
  fputs(lead, stdout);
  vfprintf(stdout, format, args);
  fputc('\n', stdout);
  fflush(stdout);
}

void DriverLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLine("", format, args);
  va_end(args);
}

bool DriverCheck(bool passed, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLine(passed ? "ok: " : "FAILED: ", format, args);
  va_end(args);
  // A failure is only counted, never thrown, so the caller decides from the returned value whether
  // to go on.
  if (!passed) ++failureCount;
  return passed;
}

int DriverFailureCount() { return failureCount; }

int DriverExitCode() {
  DriverLog("%s: %d check(s) failed", failureCount == 0 ? "PASSED" : "FAILED", failureCount);
  return failureCount == 0 ? 0 : 1;
}

std::string DriverWindowsPath(const char* path) {
  std::string result(path);
  // A relative or empty path comes back as it was, its slashes untouched; "/tmp/a.exe" becomes
  // "Z:\tmp\a.exe".
  if (result.empty() || result[0] != '/') return result;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return "Z:" + result;
}

std::string DriverArtifactPath(const char* fileName) {
  const char* folder = getenv("TARVEL_ARTIFACTS_WIN");
  if (folder == NULL || folder[0] == '\0') return fileName;
  std::string path(folder);
  // back() needs a non-empty string, which the test above ensures.
  if (path.back() != '\\') path += '\\';
  return path + fileName;
}

bool DriverStartProgram(const char* exePath, const char* arguments, PROCESS_INFORMATION* process) {
  // The quotes keep a path with spaces together as the program's first argument.
  std::string commandLine = "\"" + std::string(exePath) + "\"";
  if (arguments != NULL && arguments[0] != '\0') commandLine += std::string(" ") + arguments;
  // CreateProcessA takes the command line through a non-const pointer, so it gets a writable copy
  // with its own terminating zero.
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // Cleared before the attempt, so after a failed start the handles are null and DriverStopProgram
  // has nothing to close.
  ZeroMemory(process, sizeof *process);
  return CreateProcessA(exePath, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        process) != 0;
}

static HWND FindProcessWindow(DWORD processId, const char* className, const char* caption) {
  HWND window = NULL;
  // Each search resumes behind the window found last, so windows of other processes with the same
  // class and caption are passed over.
  while ((window = FindWindowExA(NULL, window, className, caption)) != NULL) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId && IsWindowVisible(window)) return window;
  }
  return NULL;
}

HWND DriverWaitForWindow(DWORD processId, const char* className, const char* caption,
                         DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindProcessWindow(processId, className, caption);
    if (window != NULL) return window;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. As the search comes first, a timeout of 0 still looks once.
    if (GetTickCount() - start >= timeoutMs) return NULL;
    Sleep(50);
  }
}

bool DriverWaitForExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode) {
  // A timeout and a failed wait both give false and leave exitCode as it was.
  if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(process, exitCode) != 0;
}

void DriverStopProgram(PROCESS_INFORMATION* process) {
  if (process->hProcess != NULL) {
    if (WaitForSingleObject(process->hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process->hProcess, 1);
      // TerminateProcess only starts the ending, so this waits up to five seconds for it to
      // finish.
      WaitForSingleObject(process->hProcess, 5000);
    }
    CloseHandle(process->hProcess);
  }
  if (process->hThread != NULL) CloseHandle(process->hThread);
  // With the handles null again, a second call does nothing.
  ZeroMemory(process, sizeof *process);
}

static bool WriteBmp(const char* path, int width, int height, const void* bits, DWORD bitsSize) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = bitsSize;
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow both headers directly: 14 + 40 = 54 bytes in.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + bitsSize;
  FILE* out = fopen(path, "wb");
  if (out == NULL) return false;
  bool written = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
                 fwrite(bits, 1, bitsSize, out) == bitsSize;
  // The file is closed even after a failed write, and a failed close, which may lose buffered
  // data, also counts as failure.
  return fclose(out) == 0 && written;
}

bool DriverSaveScreen(const char* fileName, const RECT* area) {
  RECT rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (area != NULL) rect = *area;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up rows, as a BMP file stores them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = NULL;
  // The bitmap owns the memory behind bits, so the file must be written before DeleteObject.
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  bool saved = false;
  if (memory != NULL && bitmap != NULL) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch drawing calls; the flush makes the copied pixels present before bits is read
    // directly.
    GdiFlush();
    SelectObject(memory, old);
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    saved = copied && WriteBmp(DriverArtifactPath(fileName).c_str(), width, height, bits,
                               stride * static_cast<DWORD>(height));
  }
  if (bitmap != NULL) DeleteObject(bitmap);
  if (memory != NULL) DeleteDC(memory);
  ReleaseDC(NULL, screen);
  return saved;
}
