// The start-up yardstick: the least a Qt Widgets program can do to show a dialog. It shows one
// dialog with a label and ends as soon as the dialog has been painted once.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class PaintOnceDialog : public QDialog {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QDialog::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
    }

private:
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PaintOnceDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);  // owned by the dialog
    layout->addWidget(new QLabel("A dialog", &dialog));
    dialog.resize(500, 360);
    dialog.show();
    return app.exec();
}
