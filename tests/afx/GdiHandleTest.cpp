#include "afx/Gdi.h"
#include "afx/WinUser.h"
#include "win32/Errors.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Freed objects' memory is handed out again at once; a handle must not be.
TEST(GdiHandles, AreNeverReusedAndADeletedOneIsRefused)
{
    std::set<HGDIOBJ> deleted;
    for (int i = 0; i < 64; ++i) {
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
        const HGDIOBJ handle = pen.m_hObject;
        EXPECT_EQ(deleted.count(handle), 0u) << "handle handed out again after its object was deleted";
        ASSERT_TRUE(pen.DeleteObject());
        deleted.insert(handle);
        EXPECT_FALSE(DeleteObject(handle));
    }
}

TEST(GdiHandles, IconsShareTheTableButNotTheEndOfObjects)
{
    const HICON icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(32512));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(DeleteObject(icon)) << "DeleteObject must not end an icon";
    // A shared icon outlives DestroyIcon and loads as the same handle.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(32512)), icon);

    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
    const HGDIOBJ handle = brush.m_hObject;
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(handle))) << "a brush is not an icon";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(brush.DeleteObject());
}

}  // namespace
