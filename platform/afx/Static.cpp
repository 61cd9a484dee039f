/*
 * Wraps the static-control image messages. Each member sends one message to the control through
 * SendMessage and casts the LRESULT back to an icon or bitmap handle. The getters are const but
 * sending is not, so they cast const away first.
 */
#include "afx/Static.h"

namespace {
constexpr UINT kGetIcon = 0x0171;   // STM_GETICON
constexpr UINT kGetImage = 0x0173;  // STM_GETIMAGE
constexpr WPARAM kImageBitmap = 0;
}  // namespace

HICON CStatic::SetIcon(HICON hIcon)
{
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}

HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(kGetIcon, 0, 0));
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, kImageBitmap, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(kGetImage, kImageBitmap, 0));
}
