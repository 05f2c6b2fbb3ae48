// The floor of the start-up benchmark: the least a Qt Widgets program does
// to show a window with Chinese text. pricecalc's start is measured against it.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("产品价格计算器"));
    auto* label = new QLabel(QStringLiteral("含税单价(A)"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    window.show();
    return application.exec();
}
