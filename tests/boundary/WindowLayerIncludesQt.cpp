// A file of the window layer that reaches for the toolkit of the backend beneath it: must not
// compile. The layer asks the window system for what it needs through Backend.h alone.
#include <QWidget>
