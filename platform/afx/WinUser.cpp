#include "afx/WinUser.h"

#include "afx/GdiTable.h"
#include "afx/ImageCodec.h"
#include "afx/MessageBoxes.h"
#include "afx/core/Resources.h"
#include "afx/UiThread.h"
#include "afx/WindowBridge.h"
#include "win32/Errors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    // The controls are always there; the call only checks its argument, as the platform does.
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        return FALSE;
    }
    return TRUE;
}

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
        // Icon and frame sizes are fixed values; only the screen size is asked of the host.
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        const QSize size = afx::UiThread::Call([] {
            QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
            // With no application the call runs on the calling thread and answers 1024 by 768; the
            // same holds when there is no primary screen.
            return screen != nullptr ? screen->size() : QSize(1024, 768);
        });
        return nIndex == SM_CXSCREEN ? size.width() : size.height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    default:
        // Any index not listed answers 0.
        return 0;
    }
}

namespace {

// The stand-in for the platform's stock application icon: a small window shape.
std::unique_ptr<afx::IconData> StandardIcon()
{
    auto icon = std::make_unique<afx::IconData>();
    icon->shared = true;
    // Two images, 16 and 32 pixels, matching SM_CXSMICON and SM_CXICON.
    for (int size : {16, 32}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(QRect(1, 2, size - 2, size - 4), QColor(255, 255, 255));
        // The title band is a fifth of the height: 3 pixels at size 16 (16 / 5) and 6 at size 32.
        p.fillRect(QRect(1, 2, size - 2, size / 5), QColor(0, 84, 166));
        p.setPen(QColor(64, 64, 64));
        // With a one-pixel pen, drawRect covers one pixel more than its size, so size - 3 by size
        // - 5 outlines exactly the filled size - 2 by size - 4 area.
        p.drawRect(QRect(1, 2, size - 3, size - 5));
        p.end();
        icon->images.push_back(image);
    }
    return icon;
}

}  // namespace

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    // Only numeric ids are looked up; a string name fails as not found.
    if (lpIconName == nullptr || !IS_INTRESOURCE(lpIconName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpIconName));
    // Icons from resources are shared: the same handle for every load, never destroyed.
    static std::mutex mutex;
    // The cache is keyed by id alone, so after the first load a call with another hInstance gets
    // the same handle.
    static std::map<int, HICON> loaded;
    // One lock covers the whole look-up, so two threads loading the same id get one handle.
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(id); it != loaded.end()) {
        return it->second;
    }
    std::unique_ptr<afx::IconData> icon;
    if (const std::vector<unsigned char>* bytes = afx::FindBinary(afx::BinaryKind::Icon, id)) {
        icon = std::make_unique<afx::IconData>();
        icon->shared = true;
        icon->images = afx::ImageCodec::DecodeIconFile(bytes->data(), bytes->size());
        // Bytes that decode to no image fail without being cached, so each later load tries again.
        if (icon->images.empty()) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
    } else if (hInstance == nullptr && id == 32512) {
        icon = StandardIcon();
    } else {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HICON handle = afx::GdiTable::AddIcon(std::move(icon));
    loaded[id] = handle;
    return handle;
}

BOOL DestroyIcon(HICON hIcon)
{
    // Shared icons stay; destroying one is not an error, as on the platform.
    if (afx::GdiTable::FindIcon(hIcon) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    afx::GdiTable::RemoveIcon(hIcon);
    return TRUE;
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    const std::string* text = afx::FindString(static_cast<int>(uID));
    if (lpBuffer == nullptr) {
        return 0;
    }
    if (cchBufferMax == 0) {
        // A zero size asks for a read-only pointer to the resource itself.
        *reinterpret_cast<const char**>(lpBuffer) = text != nullptr ? text->c_str() : nullptr;
        return text != nullptr ? static_cast<int>(text->size()) : 0;
    }
    if (text == nullptr) {
        lpBuffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Leaves room for the terminator: a 6-character string in a 4-character buffer copies 3
    // characters and returns 3.
    const int n = std::min(static_cast<int>(text->size()), cchBufferMax - 1);
    std::memcpy(lpBuffer, text->data(), static_cast<std::size_t>(n));
    lpBuffer[n] = '\0';
    return n;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::string text = lpText != nullptr ? lpText : "";
    // A null caption reads Error.
    const std::string caption = lpCaption != nullptr ? lpCaption : "Error";
    // Returns 0 when the call could not run on the user-interface thread.
    return afx::UiThread::Call([&] { return afx::MessageBoxes::Show(hWnd, text, caption, uType); }, 0);
}

void MessageBeep(UINT)
{
    afx::UiThread::Call([] {
        if (QGuiApplication::instance() != nullptr) {
            QApplication::beep();
        }
    });
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return afx::WindowBridge::Send(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return afx::WindowBridge::Post(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    // FALSE when the call could not run.
    return afx::UiThread::Call([&]() -> BOOL { return afx::WindowBridge::Find(hWnd) != nullptr; });
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    return afx::UiThread::Call([&]() -> HWND {
        afx::NativeWindow* dialog = afx::WindowBridge::Find(hDlg);
        if (dialog == nullptr || dialog->Widget() == nullptr) {
            return nullptr;
        }
        // Only direct children of the dialog's widget are searched, and the first match wins; an
        // id shared by several controls, such as IDC_STATIC, finds only the first.
        for (QObject* child : dialog->Widget()->children()) {
            auto* window = dynamic_cast<afx::NativeWindow*>(child);
            if (window != nullptr && window->Id() == nIDDlgItem) {
                return window->Handle();
            }
        }
        return nullptr;
    });
}

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) {
        return -1;
    }
    // Rounded half away from zero, in 64 bits; -1 when the result does not fit.
    const std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    const std::int64_t d = nDenominator;
    const bool negative = (product < 0) != (d < 0);
    const std::int64_t a = product < 0 ? -product : product;
    const std::int64_t b = d < 0 ? -d : d;
    // Adding half the divisor rounds the magnitude half up: MulDiv(5, 1, 2) is (5 + 1) / 2 = 3,
    // and MulDiv(-5, 1, 2) is -3.
    std::int64_t q = (a + b / 2) / b;
    if (negative) {
        q = -q;
    }
    // For example, MulDiv(INT_MAX, 2, 1) gives -1, the same result as a zero divisor.
    if (q > INT32_MAX || q < INT32_MIN) {
        return -1;
    }
    return static_cast<int>(q);
}
