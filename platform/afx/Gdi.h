// Colours and the GDI classes.
#pragma once

#include "afx/Bitmap.h"
#include "afx/Brush.h"
#include "afx/DC.h"
#include "afx/Font.h"
#include "afx/Geometry.h"
#include "afx/GdiObject.h"
#include "afx/PaintDC.h"
#include "afx/WinGdi.h"
#include "afx/Pen.h"
#include "win32/Types.h"
