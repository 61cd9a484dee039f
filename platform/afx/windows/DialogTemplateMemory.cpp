/*
 * Turns a dialog of the resource tables into the in-memory template of 16-bit words that the
 * system's dialog manager reads, then puts the template's images onto the controls it made.
 * BuildDialogTemplate writes the header and then each control, starting each on a four-byte
 * boundary. For an image static it writes the image id as an ordinal where the text would go.
 * TemplateImages::SetOn later walks the dialog's children beside the template's controls, builds
 * bitmaps and icons from .bmp and .ico bytes, and sends them with STM_SETIMAGE. It keeps these
 * images, and its destructor frees them.
 */
#include "afx/windows/DialogTemplateMemory.h"

#include <cstring>
#include <string>

namespace afx {
namespace {

class TemplateWriter {
public:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value)
    {
        // The low word goes first, matching the little-endian layout of a DWORD.
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // ANSI text in the program's code page, written as the template's UTF-16.
    void Text(const std::string& text)
    {
        if (!text.empty()) {
            // The first call measures the UTF-16 length and the second converts. An empty text
            // writes only the terminator, while "OK" writes three words.
            const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(n), L'\0');
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
            for (wchar_t c : wide) {
                Word(static_cast<WORD>(c));
            }
        }
        Word(0);
    }
    void Ordinal(int id)
    {
        // 0xFFFF marks the following word as a numeric id rather than a string.
        Word(0xFFFF);
        Word(static_cast<WORD>(id));
    }
    void AlignToDword()
    {
        // Words are two bytes each, so an odd count is padded with one zero word to reach a
        // four-byte boundary.
        if (m_words.size() % 2 != 0) {
            Word(0);
        }
    }
    std::vector<WORD> Take() { return std::move(m_words); }

private:
    std::vector<WORD> m_words;
};

bool IsImageStatic(const DialogControl& control)
{
    const DWORD type = control.style & SS_TYPEMASK;
    // Only bitmap and icon statics with a nonzero image id count as image statics.
    return control.imageId != 0 && (type == SS_BITMAP || type == SS_ICON);
}

// A .bmp file's bytes as a device-dependent bitmap of the screen.
HBITMAP BitmapFromFile(const std::vector<unsigned char>& file)
{
    if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    // The file is rejected if its type word is not the expected one or if its pixel offset lies
    // outside the bytes.
    if (header.bfType != 0x4D42 || header.bfOffBits >= file.size()) {
        return nullptr;
    }
    // The info header directly follows the file header.
    const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof header);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, file.data() + header.bfOffBits, info,
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The image of an .ico file's bytes nearest to the system's icon size.
HICON IconFromFile(const std::vector<unsigned char>& file)
{
    constexpr std::size_t kDirectory = 6;
    constexpr std::size_t kEntry = 16;
    if (file.size() < kDirectory) {
        return nullptr;
    }
    // The image count is a little-endian 16-bit value at bytes 4 and 5.
    const int count = file[4] | (file[5] << 8);
    const int wanted = GetSystemMetrics(SM_CXICON);
    int bestDistance = 0x7fffffff;
    DWORD bestOffset = 0;
    DWORD bestSize = 0;
    // The loop stops at the image count or when the next 16-byte entry would run past the end of
    // the bytes.
    for (int i = 0; i < count && kDirectory + (i + 1) * kEntry <= file.size(); ++i) {
        const unsigned char* entry = file.data() + kDirectory + i * kEntry;
        // A width byte of 0 means 256.
        const int width = entry[0] == 0 ? 256 : entry[0];
        DWORD size;
        DWORD offset;
        std::memcpy(&size, entry + 8, sizeof size);
        std::memcpy(&offset, entry + 12, sizeof offset);
        // E.g. with a wanted size of 32 and entries of 16, 32 and 48, the distances are 16, 0 and
        // 16, so the 32 entry is chosen. Because of the strict less-than, a tie keeps the earlier
        // entry.
        const int distance = width > wanted ? width - wanted : wanted - width;
        // Entries whose data would run past the end are skipped; comparing against the remaining
        // length avoids overflowing offset + size.
        if (offset < file.size() && size <= file.size() - offset && distance < bestDistance) {
            bestDistance = distance;
            bestOffset = offset;
            bestSize = size;
        }
    }
    // Returns null when no entry was usable.
    if (bestSize == 0) {
        return nullptr;
    }
    return CreateIconFromResourceEx(const_cast<unsigned char*>(file.data() + bestOffset), bestSize, TRUE, 0x00030000,
                                    wanted, wanted, LR_DEFAULTCOLOR);
}

}  // namespace

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& tmpl)
{
    TemplateWriter out;
    const bool hasFont = (tmpl.style & DS_SETFONT) != 0;
    out.Dword(tmpl.style);
    out.Dword(tmpl.exStyle);
    // The control count is written as a single word.
    out.Word(static_cast<WORD>(tmpl.controls.size()));
    for (int v : {tmpl.x, tmpl.y, tmpl.cx, tmpl.cy}) {
        out.Word(static_cast<WORD>(v));
    }
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(tmpl.caption);
    // The point size and face are written only with DS_SETFONT, matching the style written above.
    if (hasFont) {
        out.Word(static_cast<WORD>(tmpl.fontPoints));
        out.Text(tmpl.fontFace);
    }
    for (const DialogControl& control : tmpl.controls) {
        // Each control item starts on a four-byte boundary.
        out.AlignToDword();
        out.Dword(control.style);
        out.Dword(control.exStyle);
        for (int v : {control.x, control.y, control.cx, control.cy}) {
            out.Word(static_cast<WORD>(v));
        }
        out.Word(static_cast<WORD>(control.id));
        out.Text(control.className);
        if (IsImageStatic(control)) {
            // An image static gets its id as an ordinal instead of text; the actual image is put
            // on it later by SetOn.
            out.Ordinal(control.imageId);
        } else {
            out.Text(control.text);
        }
        out.Word(0);  // no creation data
    }
    return out.Take();
}

TemplateImages::~TemplateImages()
{
    // Frees every image made by SetOn.
    for (HBITMAP bitmap : m_bitmaps) {
        DeleteObject(bitmap);
    }
    for (HICON icon : m_icons) {
        DestroyIcon(icon);
    }
}

void TemplateImages::SetOn(HWND hDlg, const DialogTemplate& tmpl)
{
    // The dialog manager makes the controls in template order, which is their sibling order;
    // identifiers may repeat (IDC_STATIC), so the controls are matched by place.
    HWND child = GetWindow(hDlg, GW_CHILD);
    for (const DialogControl& control : tmpl.controls) {
        if (child == nullptr) {
            break;
        }
        HWND current = child;
        // The next sibling is taken before any skip, which keeps controls and children paired by
        // position; the walk stops if there are fewer children than controls.
        child = GetWindow(child, GW_HWNDNEXT);
        if (!IsImageStatic(control)) {
            continue;
        }
        const bool isBitmap = (control.style & SS_TYPEMASK) == SS_BITMAP;
        const std::vector<unsigned char>* file =
            FindBinary(isBitmap ? BinaryKind::Bitmap : BinaryKind::Icon, control.imageId);
        // Without image bytes, the control is left as the dialog manager made it.
        if (file == nullptr) {
            continue;
        }
        if (isBitmap) {
            if (HBITMAP bitmap = BitmapFromFile(*file)) {
                m_bitmaps.push_back(bitmap);
                // The bitmap is kept in m_bitmaps, so it stays valid while this object lives.
                SendMessageA(current, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
            }
        } else if (HICON icon = IconFromFile(*file)) {
            m_icons.push_back(icon);
            SendMessageA(current, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        }
    }
}

}  // namespace afx
