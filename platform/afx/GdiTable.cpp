/*
 * Keeps the data of every GDI object in one process-wide map from handle number to a shared
 * GdiData, guarded by one mutex. Add hands out numbers from a counter and never reuses them. Find
 * returns a shared pointer, so the data stays alive for the caller even after Remove. Stock
 * objects and system colour brushes are made once and flagged stock, and Remove refuses them. The
 * free DeleteObject and GetStockObject are the platform entry points over this table.
 */
#include "afx/GdiTable.h"

#include "afx/Backend.h"
#include "afx/GdiWrappers.h"
#include "afx/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace afx {
namespace {

// GDI objects may be made on any thread (a worker building a font); drawing happens on the
// user-interface thread. One lock guards the table and the handle counter.
struct Table {
    std::mutex mutex;
    // Apart from window handles' numbers, so that one kind passed for the other finds nothing.
    std::uintptr_t next = 0x40000010;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiData>> objects;
};

Table& TheTable()
{
    // Built on first use, so any caller, even during static initialisation elsewhere, finds it
    // ready.
    static Table table;
    return table;
}

std::uintptr_t Key(HGDIOBJ handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

HGDIOBJ GdiTable::Add(std::unique_ptr<GdiData> data)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const std::uintptr_t key = table.next;
    // Handles step by 4: the first is 0x40000010, the next 0x40000014, and so on.
    table.next += 4;
    table.objects.emplace(key, std::move(data));
    return reinterpret_cast<HGDIOBJ>(key);
}

std::shared_ptr<GdiData> GdiTable::Find(HGDIOBJ handle)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(Key(handle));
    // A copy of the shared pointer, so a Remove on another thread cannot free the data the caller
    // holds.
    return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<GdiData> GdiTable::Find(HGDIOBJ handle, GdiKind kind)
{
    std::shared_ptr<GdiData> data = Find(handle);
    // A handle of another kind gives null, just like an unknown one.
    return data != nullptr && data->kind == kind ? data : nullptr;
}

bool GdiTable::Remove(HGDIOBJ handle)
{
    Table& table = TheTable();
    std::shared_ptr<GdiData> removed;  // freed outside the lock
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(Key(handle));
    // Stock entries stay in the map.
    if (it == table.objects.end() || it->second->stock) {
        return false;
    }
    // removed is declared before the lock, so it is destroyed after the lock is released, and the
    // last release of the data (its host font or images) happens unlocked.
    removed = std::move(it->second);
    table.objects.erase(it);
    return true;
}

HGDIOBJ GdiTable::Stock(int index)
{
    // Built once on the first call. Each helper registers through Add, which takes the table's
    // lock itself; Stock holds no lock of its own.
    static const std::map<int, HGDIOBJ> stock = [] {
        std::map<int, HGDIOBJ> table;
        auto brush = [&](int i, COLORREF c) {
            auto d = std::make_unique<GdiData>();
            d->kind = GdiKind::Brush;
            d->stock = true;
            d->color = c;
            table[i] = Add(std::move(d));
        };
        auto pen = [&](int i, int style, COLORREF c) {
            auto d = std::make_unique<GdiData>();
            d->kind = GdiKind::Pen;
            d->stock = true;
            d->penStyle = style;
            d->color = c;
            table[i] = Add(std::move(d));
        };
        brush(WHITE_BRUSH, 0xFFFFFF);
        brush(LTGRAY_BRUSH, 0xC0C0C0);
        brush(GRAY_BRUSH, 0x808080);
        brush(DKGRAY_BRUSH, 0x404040);
        brush(BLACK_BRUSH, 0x000000);
        brush(NULL_BRUSH, 0xFFFFFFFF);
        pen(WHITE_PEN, PS_SOLID, 0xFFFFFF);
        pen(BLACK_PEN, PS_SOLID, 0x000000);
        pen(NULL_PEN, PS_NULL, 0);
        auto font = std::make_unique<GdiData>();
        font->kind = GdiKind::Font;
        font->stock = true;
        // A negative height: a character height of 11 pixels.
        font->logFont.lfHeight = -11;
        font->logFont.lfWeight = FW_NORMAL;
        font->hostFont = backend::NewHostFont(font->logFont);
        table[DEFAULT_GUI_FONT] = Add(std::move(font));
        return table;
    }();
    auto it = stock.find(index);
    // An index outside the stock set gives null.
    return it == stock.end() ? nullptr : it->second;
}

HBRUSH GdiTable::SysColorBrush(int index)
{
    // One brush per index, made on the first request and handed out again on later ones; this
    // cache has its own lock apart from the table's.
    static std::map<int, HGDIOBJ> brushes;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto it = brushes.find(index);
    if (it != brushes.end()) {
        return static_cast<HBRUSH>(it->second);
    }
    auto d = std::make_unique<GdiData>();
    d->kind = GdiKind::Brush;
    d->stock = true;
    // An index SysColor does not know gives a black brush.
    d->color = SysColor(index);
    HGDIOBJ handle = Add(std::move(d));
    brushes[index] = handle;
    return static_cast<HBRUSH>(handle);
}

// The platform's classic system colours, so that pages look the same on every host.
DWORD SysColor(int index)
{
    // The value is 0x00BBGGRR, as in COLORREF; any index not listed answers black.
    switch (index) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWFRAME: return 0x646464;
    case COLOR_WINDOWTEXT: return 0x000000;
    case COLOR_HIGHLIGHT: return 0xD77800;
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    case COLOR_BTNFACE: return 0xF0F0F0;
    case COLOR_BTNSHADOW: return 0xA0A0A0;
    case COLOR_GRAYTEXT: return 0x6D6D6D;
    case COLOR_BTNTEXT: return 0x000000;
    case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
    case COLOR_3DDKSHADOW: return 0x696969;
    case COLOR_3DLIGHT: return 0xE3E3E3;
    case COLOR_BACKGROUND: return 0x000000;
    case COLOR_ACTIVECAPTION: return 0xD1B499;
    case COLOR_SCROLLBAR: return 0xC8C8C8;
    default: return 0x000000;
    }
}

}  // namespace afx

BOOL DeleteObject(HGDIOBJ ho)
{
    // An icon is not a GDI object: DestroyIcon is its end.
    const std::shared_ptr<afx::GdiData> data = afx::GdiTable::Find(ho);
    // The icon check comes before Remove, so icon data stays in the table; Remove itself refuses
    // stock and unknown handles.
    if (data == nullptr || data->kind == afx::GdiKind::Icon || !afx::GdiTable::Remove(ho)) {
        return FALSE;
    }
    // Drops any wrapper registered for the deleted handle.
    afx::GdiWrappers::Forget(ho);
    return TRUE;
}

HGDIOBJ GetStockObject(int i)
{
    return afx::GdiTable::Stock(i);
}
