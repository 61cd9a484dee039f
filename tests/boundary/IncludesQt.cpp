// A program that reaches for the toolkit beneath the framework: must not compile.
#include <QWidget>
