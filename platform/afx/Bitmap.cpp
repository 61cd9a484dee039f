/*
 * Loads bitmap resources and reports their layout. LoadBitmapA looks up a bitmap resource's .bmp
 * bytes by integer id, has the backend decode them and adds the result to the GDI table.
 * CBitmap::LoadBitmap then attaches that handle to the wrapper. GetBitmap reads the size back from
 * the table entry and describes it as one plane of 32-bit pixels.
 */
#include "afx/Bitmap.h"

#include "afx/Backend.h"
#include "afx/GdiTable.h"
#include "afx/GdiWrappers.h"
#include "afx/core/Resources.h"
#include "afx/WinUser.h"
#include "win32/Errors.h"

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDResource)));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    // A handle with no bitmap entry, or a null out pointer, returns 0 and leaves *pBitMap as it
    // was.
    std::shared_ptr<afx::GdiData> data = afx::GdiTable::Find(m_hObject, afx::GdiKind::Bitmap);
    if (data == nullptr || pBitMap == nullptr) {
        return 0;
    }
    *pBitMap = BITMAP{};
    pBitMap->bmWidth = data->bitmapSize.cx;
    pBitMap->bmHeight = data->bitmapSize.cy;
    pBitMap->bmWidthBytes = data->bitmapSize.cx * 4;  // 32 bits a pixel: rows need no padding
    pBitMap->bmPlanes = 1;
    pBitMap->bmBitsPixel = 32;
    return static_cast<int>(sizeof(BITMAP));
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return afx::GdiWrappers::For<CBitmap>(hBitmap);
}

// Each call gives a new bitmap the caller owns (DeleteObject), as on the platform.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    if (lpBitmapName == nullptr || !IS_INTRESOURCE(lpBitmapName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Only integer ids reach here; the id is the pointer's value, so MAKEINTRESOURCEA(130) gives
    // 130.
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpBitmapName));
    const std::vector<unsigned char>* bytes = afx::FindBinary(afx::BinaryKind::Bitmap, id);
    if (bytes == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::unique_ptr<afx::GdiData> data = afx::backend::BitmapFromFile(bytes->data(), bytes->size());
    if (data == nullptr) {
        // The resource exists, but its bytes do not decode to a bitmap, so this error differs from
        // a missing name.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The table takes ownership of the decoded data; the handle is the caller's to delete.
    return static_cast<HBITMAP>(afx::GdiTable::Add(std::move(data)));
}
