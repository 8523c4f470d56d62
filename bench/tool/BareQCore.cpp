// The start-up peer of torva-tool: a Qt Core program that makes its application object and ends.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return app.arguments().isEmpty() ? 1 : 0;
}
