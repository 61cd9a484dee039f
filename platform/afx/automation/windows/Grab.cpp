// Screenshots on Windows: the active dialog's client area, controls included, as the system
// paints it, copied into a device-independent bitmap.
#include "afx/automation/Driver.h"

#include "afx/automation/windows/Session.h"
#include "afx/automation/windows/Windows.h"

#include <cstring>

namespace afx::testing {
namespace {

Image GrabClient(HWND dialog)
{
    RECT client{};
    GetClientRect(dialog, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) {
        return Image();
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(dialog);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Image image;
    if (bitmap != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        // What is on screen in the client area, children included.
        if (BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY)) {
            GdiFlush();
            image = Image(width, height);
            std::memcpy(image.pixels.data(), bits, image.pixels.size() * sizeof image.pixels[0]);
            for (std::uint32_t& pixel : image.pixels) {
                pixel |= 0xFF000000u;  // the DIB leaves the top byte unused
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(dialog, screen);
    return image;
}

}  // namespace

Image Driver::Grab()
{
    Image image;
    automation::windows::Session::Call([&] {
        const HWND dialog = automation::windows::ActiveDialog();
        if (dialog != nullptr) {
            // Pending paints first, so that the picture is the current one.
            RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            image = GrabClient(dialog);
        }
    });
    return image;
}

}  // namespace afx::testing
