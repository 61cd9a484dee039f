// Resources identified by number, as on the platform. Each program describes its own in
// res/: dialog templates as data tables, strings, and binary files (icons, bitmaps, the
// application manifest) embedded at build time. A program registers them from a static
// object in its res/ sources; the framework looks them up by number.
#pragma once

#include "win32/Types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace afx {

// One control of a dialog template. Positions and sizes are in dialog units.
struct DialogControl {
    int id;                 // dialog identifier; -1 for none
    std::string className;  // "Button", "Static", "Edit", "SysListView32"
    std::string text;       // caption; empty for none
    int x, y, cx, cy;
    DWORD style;            // WS_*, BS_*, SS_*, ES_*, LVS_* bits
    DWORD exStyle;          // WS_EX_* bits
    int imageId = 0;        // bitmap or icon resource for SS_BITMAP / SS_ICON statics
};

struct DialogTemplate {
    std::string caption;
    int x, y, cx, cy;       // dialog units
    DWORD style;
    DWORD exStyle;
    std::string fontFace;   // e.g. "MS Shell Dlg"
    int fontPoints;
    std::vector<DialogControl> controls;  // template order, which is also the tab order
};

struct VersionInfo {
    std::string fileVersion;     // "4.6.0.1"
    std::string productVersion;
    std::string fileDescription;
    std::string productName;
    std::string internalName;
    std::string originalFilename;
    std::string companyName;
    std::string legalCopyright;
};

enum class BinaryKind { Icon, Bitmap };

void RegisterDialog(int id, DialogTemplate tmpl);
void RegisterString(int id, std::string text);
// An icon file (.ico, several sizes) or a bitmap file (.bmp), as the bytes of the file.
void RegisterBinary(BinaryKind kind, int id, const unsigned char* data, std::size_t size);
void RegisterManifest(std::string xml);
void RegisterVersionInfo(VersionInfo info);

const DialogTemplate* FindDialog(int id);
const std::string* FindString(int id);
const std::vector<unsigned char>* FindBinary(BinaryKind kind, int id);
const std::string& ApplicationManifest();
// "requireAdministrator", "asInvoker", ... as the embedded manifest requests; empty if none.
std::string RequestedExecutionLevel();
const VersionInfo& ApplicationVersionInfo();

}  // namespace afx
