/*
 * Maps the platform's button control onto Qt widgets. CreateButtonWindow reads the BS_* type and
 * builds a ButtonWindow over QCheckBox, QRadioButton, QGroupBox or QPushButton, each also a
 * QtWindow of class "Button". For the three QAbstractButton kinds, the constructor turns Qt's
 * clicked signal into WM_COMMAND with BN_CLICKED sent to the parent, and DefProc answers
 * BM_GETCHECK, BM_SETCHECK and BM_CLICK from the widget's checked state. A group box gets only its
 * title and enabled state.
 */
#include "afx/qt/ButtonWindow.h"

#include "afx/WindowBridge.h"
#include "afx/WinUser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace afx {
namespace {

template <class Base>
class ButtonWindow : public Base, public QtWindow {
public:
    ButtonWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
        : Base(parent), QtWindow(this, "Button", id, style, exStyle)
    {
        const DWORD type = style & BS_TYPEMASK;
        if constexpr (std::is_same_v<Base, QPushButton>) {
            // The page decides what Enter does; the button only looks like the default.
            this->setAutoDefault(false);
            this->setDefault(type == BS_DEFPUSHBUTTON);
        }
        // QGroupBox is not a QAbstractButton, so a group box gets no click signal, no
        // auto-exclusivity and no BM_* handling.
        if constexpr (std::is_base_of_v<QAbstractButton, Base>) {
            this->setAutoExclusive(type == BS_AUTORADIOBUTTON);
            const HWND hWnd = Handle();
            // Qt toggles a checkable button before it emits clicked, so the flip below restores
            // the state from before the click.
            QObject::connect(this, &QAbstractButton::clicked, [this, hWnd, id] {
                // Non-automatic check boxes and radio buttons leave their state to the program.
                const DWORD t = Style() & BS_TYPEMASK;
                if (t == BS_CHECKBOX || t == BS_RADIOBUTTON) {
                    this->setChecked(!this->isChecked());
                }
                if (NativeWindow* parentWindow = ParentWindow()) {
                    WindowBridge::Send(parentWindow->Handle(), WM_COMMAND, MAKELONG(id, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(hWnd));
                }
            });
            // Push buttons stay non-checkable, so a click on one never changes a checked state.
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
                this->setCheckable(true);
            }
        }
    }

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if constexpr (std::is_base_of_v<QAbstractButton, Base>) {
            switch (message) {
            case BM_GETCHECK:
                return this->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            case BM_SETCHECK:
                // Any wParam other than BST_CHECKED, including BST_INDETERMINATE, unchecks the
                // box.
                this->setChecked(wParam == BST_CHECKED);
                return 0;
            case BM_CLICK:
                // A disabled or hidden button ignores BM_CLICK, so no BN_CLICKED reaches the
                // parent.
                if (this->isEnabled() && this->isVisible()) {
                    this->click();
                }
                return 0;
            default:
                break;
            }
        }
        return NativeWindow::DefProc(message, wParam, lParam);
    }

protected:
    void ApplyText(const std::string& utf8) override
    {
        if constexpr (std::is_same_v<Base, QGroupBox>) {
            this->setTitle(QString::fromStdString(utf8));
        } else {
            this->setText(QString::fromStdString(utf8));
        }
    }
    void ApplyStyle() override { this->setEnabled((Style() & WS_DISABLED) == 0); }
};

}  // namespace

QtWindow* CreateButtonWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
{
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return new ButtonWindow<QCheckBox>(parent, id, style, exStyle);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return new ButtonWindow<QRadioButton>(parent, id, style, exStyle);
    case BS_GROUPBOX:
        return new ButtonWindow<QGroupBox>(parent, id, style, exStyle);
    // BS_PUSHBUTTON, BS_DEFPUSHBUTTON and any other type value fall back to a push button.
    default:
        return new ButtonWindow<QPushButton>(parent, id, style, exStyle);
    }
}

bool IsPushButton(const NativeWindow& window)
{
    const DWORD type = window.Style() & BS_TYPEMASK;
    // The class-name test stops windows of other classes whose style bits happen to match these
    // values from counting.
    return window.ClassName() == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace afx
