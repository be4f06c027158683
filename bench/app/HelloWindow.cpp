// The peer of the start-up race: the plainest Qt window of the game's size and kind, a main
// window with four labels and five buttons, built like the game against the same Qt.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("TonLotto");
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString("Zeile %1").arg(i + 1)), i, 0);
    }
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QPushButton(QString("Knopf %1").arg(i + 1)), i, 1);
    }
    window.setCentralWidget(central);
    window.show();
    return app.exec();
}
