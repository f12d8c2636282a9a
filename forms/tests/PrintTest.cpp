// Printing a form through the Windows print path. The test installs a PostScript printer
// into its Wine prefix (Wine's PostScript driver with a small PPD of our own) whose port
// is a file, makes it the default printer, prints a form and reads the PostScript back:
// printed on the default printer, on a device context the host gives, and cancelled.
#include "EngineFixture.h"
#include <winspool.h>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <iterator>
#include "PictureFixtures.h"

extern "C" {
__declspec(dllimport) void IOBJPrintForm(HCTL formObject, HDC dc);
__declspec(dllimport) HGLOBAL IOBJRenderForm(HCTL formObject);
}

namespace {

const char kPrinter[] = "Elvane Test PostScript";


// The printer, its driver and its PPD; installing twice keeps the first.
bool InstallPrinter(const std::string& port) {
    char directory[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory), sizeof directory, &needed))
        return false;
    std::string version = std::string(directory) + "\\3";
    CreateDirectoryA(version.c_str(), nullptr);
    if (!CopyFileA(KV_TEST_PPD, (version + "\\elvane_test.ppd").c_str(), FALSE)) return false;
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>("Elvane Test PostScript Driver");
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>("elvane_test.ppd");
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver));
    PRINTER_INFO_2A printer = {};
    printer.pPrinterName = const_cast<char*>(kPrinter);
    printer.pPortName = const_cast<char*>(port.c_str());
    printer.pDriverName = driver.pName;
    printer.pPrintProcessor = const_cast<char*>("WinPrint");
    printer.pDatatype = const_cast<char*>("RAW");
    if (HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer))) ClosePrinter(added);
    std::string device = std::string(kPrinter) + ",winspool," + port;
    return WriteProfileStringA("windows", "Device", device.c_str()) != 0;
}

class PrintTest : public EngineTest {};

// The printer keeps the port it was first added with, so its file is one fixed name of
// the prefix, not one of this process's own; no other test prints.
std::string PrinterPort() {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + "kv_print.ps";
}

std::string ReadPrinted(const std::string& port) {
    std::ifstream in(port, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The size on the page (printer pixels) of the first image of the PostScript page: the
// driver scales the unit square to it ("w h scale") just before the image dictionary.
bool PrintedImageSize(const std::string& text, int* width, int* height) {
    size_t image = text.find("/ImageType");
    size_t scale = text.rfind(" scale", image);
    if (image == std::string::npos || scale == std::string::npos) return false;
    size_t line = text.rfind('\n', scale);
    return sscanf(text.c_str() + (line == std::string::npos ? 0 : line + 1), "%d %d scale", width, height) == 2;
}

// Presses Cancel in the print box as soon as it is made: the press waits in the queue
// until the print pumps messages before sending the page.
int g_cancelPresses = 0;
LRESULT CALLBACK CancelPrintBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        if (create->lpcs->lpszName && !IS_INTRESOURCE(create->lpcs->lpszName) &&
            strcmp(create->lpcs->lpszName, "Print Form") == 0)
            g_cancelPresses += PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDCANCEL, 0) ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PrintTest, FormPrintsToThePostScriptFileOfTheDefaultPrinter) {
    std::string port = PrinterPort();
    DeleteFileA(port.c_str());
    ASSERT_TRUE(InstallPrinter(port));
    LoadControls();
    UINT form = ShownForm(200, 120);
    HCTL shape = Add(form, "KVTestFrame");
    Place(shape, 20, 20, 60, 40);
    Pump();
    IObject* formObject = Record(form)->objects[0];

    // The rendered form shows the frame's blue where the frame lies.
    HGLOBAL dib = IOBJRenderForm(formObject);
    ASSERT_TRUE(dib);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(h->biWidth, 200);
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + h->biSize;
    int stride = ((h->biWidth * 24 + 31) & ~31) / 8;
    const uint8_t* pixel = bits + (h->biHeight - 1 - 40) * stride + 50 * 3;  // (50, 40), rows bottom up
    EXPECT_EQ(pixel[0], 255);                                               // blue
    EXPECT_EQ(pixel[2], 0);
    GlobalUnlock(dib);
    GlobalFree(dib);

    IOBJPrintForm(formObject, nullptr);
    std::ifstream in(port, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(text.find("%%Title: PrintForm"), std::string::npos);
    EXPECT_NE(text.find("%%Page: 1 1"), std::string::npos);
    EXPECT_EQ(text.find("%%Page: 2"), std::string::npos);
    EXPECT_NE(text.find("image"), std::string::npos);
    EXPECT_NE(text.find("%%EOF"), std::string::npos);
    in.close();
    DeleteFileA(port.c_str());

    // A device context the host gives is printed on and stays the host's, still usable.
    HDC given = CreateDCA("WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_TRUE(given);
    IOBJPrintForm(formObject, given);
    EXPECT_GT(GetDeviceCaps(given, HORZRES), 0);
    EXPECT_TRUE(DeleteDC(given));
    EXPECT_NE(ReadPrinted(port).find("%%Page: 1 1"), std::string::npos);
    DeleteFileA(port.c_str());

    // The form keeps its physical size: on this 600-pixels-per-inch printer a form 400
    // screen pixels wide at 96 pixels per inch is 2,500 printer pixels wide (and 240
    // high is 1,500). The scale is taken from the devices' sizes in whole millimetres,
    // each of which may be up to one millimetre off the true size, so the printed size
    // may be off by that share of each device's width (or height).
    UINT wide = ShownForm(400, 240);
    HDC printer = CreateDCA("WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_TRUE(printer);
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    double across = 2500 * (1.0 / GetDeviceCaps(printer, HORZSIZE) + 1.0 / GetDeviceCaps(screen, HORZSIZE)) + 1;
    double down = 1500 * (1.0 / GetDeviceCaps(printer, VERTSIZE) + 1.0 / GetDeviceCaps(screen, VERTSIZE)) + 1;
    ReleaseDC(nullptr, screen);
    IOBJPrintForm(Record(wide)->objects[0], printer);
    DeleteDC(printer);
    int width = 0, height = 0;
    ASSERT_TRUE(PrintedImageSize(ReadPrinted(port), &width, &height));
    EXPECT_NEAR(width, 2500, across);
    EXPECT_NEAR(height, 1500, down);
    DeleteFileA(port.c_str());

    // Cancelled from its box before the page goes out, the job leaves no page behind.
    HHOOK hook = SetWindowsHookExA(WH_CBT, CancelPrintBox, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    IOBJPrintForm(formObject, nullptr);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_cancelPresses, 1);
    EXPECT_EQ(ReadPrinted(port).find("%%Page:"), std::string::npos);
    DeleteFileA(port.c_str());
}

}  // namespace
